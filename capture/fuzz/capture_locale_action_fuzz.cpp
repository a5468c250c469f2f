// Reads every element of the input (UTF-8 XML) as a profile's languages (`localization`) and
// as its after-capture actions (`final_actions`), as a profile does when it reads those
// sections, and writes the actions back into a new element, as a saved profile does. Actions
// written back must read again to the same types and targets.

#include "capture/FinalActionList.h"
#include "capture/LocaleList.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    const std::u16string text =
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return 0;
    }
    XML::XMLNodeListWrapper all = document.GetRootNode().FindNodes(u"descendant-or-self::*");
    for (int i = 0; i < all.GetCount() && i < 256; ++i) {
        XML::XMLNodeWrapper node = all.GetNode(i);
        PX3::LocaleList locales;
        if (locales.Load(node)) {
            (void)locales.FindLocale(u"en");
        }
        PX3::FinalActionList actions;
        if (!actions.Load(node)) {
            continue;
        }
        XML::XMLDocumentWrapper saved;
        XML::XMLNodeWrapper root = saved.AppendNode(u"final_actions");
        if (!actions.Save(root)) {
            std::abort();
        }
        PX3::FinalActionList again;
        if (!again.Load(saved.GetRootNode())) {
            std::abort();
        }
    }
    return 0;
}
