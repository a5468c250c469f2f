#pragma once

// The texts of one language of a profile: the children of a `locale` element, by their local
// name, in document order (keys may repeat; the first one counts).

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

#include <utility>
#include <vector>

namespace PX3 {

class Locale
{
public:
    Locale() = default;
    virtual ~Locale() = default;

    // The node is a `locale` element.
    virtual bool CanRead(const XML::XMLNodeWrapper& node);
    // Takes `xml:lang` and the children; false (and no entries) without a language or without
    // children.
    virtual bool Read(const XML::XMLNodeWrapper& node);

    bool Load(const XML::XMLNodeWrapper& node) { return CanRead(node) && Read(node); }

    const UnicodeString& GetLanguage() const { return Language; }
    // The value of the first entry of that key; empty when there is none.
    UnicodeString GetValue(const UnicodeString& key) const;
    // False, with the entries unchanged, when the storage cannot grow.
    bool Add(const UnicodeString& key, const UnicodeString& value);

private:
    std::vector<std::pair<UnicodeString, UnicodeString>> Entries;
    UnicodeString Language;
};

} // namespace PX3
