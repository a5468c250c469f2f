#pragma once

// The languages of a profile: the `locale` children of its `localization` element.

#include "capture/Locale.h"

#include <memory>
#include <vector>

namespace PX3 {

class LocaleList
{
public:
    LocaleList() = default;
    virtual ~LocaleList() = default;

    // Replaces the locales by those of the node's children that read; true when any did.
    virtual bool Read(const XML::XMLNodeWrapper& node);
    // The node is a `localization` element.
    virtual bool CanRead(const XML::XMLNodeWrapper& node);

    bool Load(const XML::XMLNodeWrapper& node) { return CanRead(node) && Read(node); }

    // The first locale of exactly that language (case-sensitive); null when there is none.
    Locale* FindLocale(const UnicodeString& language) const;

private:
    std::vector<std::unique_ptr<Locale>> Locales;
};

} // namespace PX3
