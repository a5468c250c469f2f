#pragma once

// A node of named typed values in insertion order (the pen, brush and text properties of the
// drawing objects). Saved as "Property" children with "name" and the typed text as "value";
// read from that form and from the plain one of templates and presets, where "vtype" gives the
// VARIANT type and "value" holds the plain number or string.

#include "discmenu/model/Node.h"
#include "discmenu/model/VariantValue.h"

#include <memory>
#include <utility>
#include <vector>

namespace EditorBase {

class PropertyList : public Node
{
public:
    static constexpr int kTypeId = 0x600;

    PropertyList() = default;

    int GetTypeId() const override { return kTypeId; }
    void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    Node* Clone() const override;
    // Replaces the value of that name or appends it; always a recorded change (merge mode 0),
    // also when the value is the one already stored.
    virtual void SetProperty(const UnicodeString& name, const VARIANT& value);

    // Empty when absent.
    VariantValue GetValue(const UnicodeString& name) const;
    bool HasProperty(const UnicodeString& name) const;
    int GetCount() const;
    // Empty outside 0..count-1.
    UnicodeString GetNameAt(int index) const;
    VariantValue GetValueAt(int index) const;

protected:
    PropertyList(const PropertyList& prototype);
    ~PropertyList() override = default;

private:
    using Entry = std::pair<UnicodeString, VariantValue>;
    const Entry* Find(const UnicodeString& name) const;

    // Made on first use: a list that never held a property has none.
    std::unique_ptr<std::vector<Entry>> properties_;
};

} // namespace EditorBase
