/*
 * Adds the `localization` texts to a profile read by XMLProfile and prefers the English name over
 * the profile's own.
 */
#include "capture/LocalizedXMLProfile.h"

#include "capture/ProfileXmlText.h"

namespace PX3 {

LocalizedXMLProfile::~LocalizedXMLProfile() = default;

bool LocalizedXMLProfile::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"profile");
}

bool LocalizedXMLProfile::Read(const XML::XMLNodeWrapper& node)
{
    // The base result is not looked at: the attributes are taken even when this method then
    // returns false for want of a localization.
    XMLProfile::Read(node);
    XML::XMLNodeWrapper localization = node.FindNode(u"localization");
    if (!localization.IsValid()) {
        return false;
    }
    return Locales.Load(localization);
}

UnicodeString LocalizedXMLProfile::GetName()
{
    if (Locale* english = Locales.FindLocale(u"en")) {
        UnicodeString name = english->GetValue(u"name");
        if (!name.IsEmpty()) {
            return name;
        }
    }
    return Name;
}

} // namespace PX3
