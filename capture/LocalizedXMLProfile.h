#pragma once

// A profile with localised texts: the `localization` element of its `profile` element, read
// but never written. Its name is the English localised name when there is one.

#include "capture/LocaleList.h"
#include "capture/XMLProfile.h"

namespace PX3 {

class LocalizedXMLProfile : public XMLProfile
{
public:
    LocalizedXMLProfile() = default;
    ~LocalizedXMLProfile() override;

    bool CanRead(const XML::XMLNodeWrapper& node) override;
    // The base attributes, then the locales; true only when the locales read.
    bool Read(const XML::XMLNodeWrapper& node) override;
    // The `name` of the "en" locale when it is not empty, else the own name.
    UnicodeString GetName() override;

    const LocaleList& GetLocales() const { return Locales; }

protected:
    LocaleList Locales;
};

} // namespace PX3
