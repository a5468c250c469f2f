#pragma once

// The metadata a node keeps: named VARIANT values in insertion order, written as the node's
// "mtd_" attributes with typed-text values ("mtd_visible" = "$BL:-1"). Path values ("$PH:")
// pass through the path converter: relative when written, absolute when read.

#include "discmenu/model/VariantValue.h"

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

#include <vector>

namespace EditorBase {

class PathConverter;

class AttributiesList
{
public:
    AttributiesList() = default;
    AttributiesList(const AttributiesList&) = delete;
    AttributiesList& operator=(const AttributiesList&) = delete;

    virtual ~AttributiesList() = default;
    // Replaces the value of the entry with that name (it keeps its place) or appends one.
    virtual void Set(const UnicodeString& name, const VARIANT& value);
    // One "mtd_" attribute for each entry, in order.
    virtual void Save(const XML::XMLNodeWrapper& element, PathConverter* converter) const;
    // Every "mtd_" attribute with a name after the prefix and a typed-text value, through Set.
    // True for a non-empty element.
    virtual bool Load(const XML::XMLNodeWrapper& element, PathConverter* converter);

    // Empty when absent.
    VariantValue Get(const UnicodeString& name) const;
    // Empty outside 0..count-1.
    UnicodeString GetName(int index) const;
    VariantValue GetValue(int index) const;
    int GetCount() const { return static_cast<int>(names_.size()); }
    void Clear();
    // Clears this list, then sets every entry of other in order.
    void CopyFrom(const AttributiesList& other);

private:
    std::vector<UnicodeString> names_;
    std::vector<VariantValue> values_;
};

} // namespace EditorBase
