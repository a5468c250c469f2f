/*
 * Builds one Locale for each child of a `localization` element that loads, and finds them again by
 * language. The list owns the locales and hands out plain pointers to them.
 */
#include "capture/LocaleList.h"

#include "capture/ProfileXmlText.h"

namespace PX3 {

bool LocaleList::Read(const XML::XMLNodeWrapper& node)
{
    int count = node.GetNodesCount();
    Locales.clear();
    try {
        for (int i = 0; i < count; ++i) {
            // A new object per child: one that fails to load is destroyed here and never enters
            // the list.
            auto locale = std::make_unique<Locale>();
            if (locale->Load(node.GetNode(i))) {
                Locales.push_back(std::move(locale));
            }
        }
    } catch (...) {
        // What was read so far stays.
    }
    return !Locales.empty();
}

bool LocaleList::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"localization");
}

Locale* LocaleList::FindLocale(const UnicodeString& language) const
{
    for (const auto& locale : Locales) {
        if (locale->GetLanguage() == language) {
            // The list keeps ownership; the pointer dies with the next Read, which clears the
            // list.
            return locale.get();
        }
    }
    return nullptr;
}

} // namespace PX3
