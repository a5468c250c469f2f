// Runs arbitrary text as menu command XML against a small loaded menu: the input's lines are
// commands, each handed to the command dispatcher and to the display command dispatcher, and
// the model is walked after each.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/MenuCommandDispatch.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char16_t kMenu[] =
    u"<menu width=\"720\" height=\"480\" framerate=\"25\" aspectx=\"4\" aspecty=\"3\">"
    u"<page duration=\"1\" bkvideo=\"0\"><sound></sound>"
    u"<button index=\"0\" type=\"mask\"><rect left=\"10\" top=\"10\" right=\"60\" bottom=\"40\"/>"
    u"<move left=\"1\" right=\"1\" up=\"-1\" down=\"-1\"/><action type=\"page\" link=\"1\"/></button>"
    u"<button index=\"1\" type=\"static\"><rect left=\"100\" top=\"10\" right=\"160\" "
    u"bottom=\"40\"/></button>"
    u"</page><page duration=\"2\" bkvideo=\"0\"><sound></sound></page></menu>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    static CGdiPlusInit gdiplus;
    static const bool gdiplusReady = gdiplus.Init();
    (void)comReady;
    (void)gdiplusReady;
    BluRayMenu::CBluRayMenuSimple menu;
    BluRayMenu::CBluRayMenuSimpleFactory factory;
    BluRayMenu::CacheManager cache;
    BluRayMenu::CVisualDisplay display;
    cache.SetMenu(&menu);
    menu.FromXml(kMenu);
    menu.SetActivePage(0);

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int commands = 0; start <= input.size() && commands < 16; ++commands) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        const std::u16string command = Platform::Utf8ToUtf16(input.substr(start, end - start));
        start = end + 1;
        Com::Variant answer;
        BluRayMenu::DispatchMenuCommand(command, &menu, &factory, &cache, nullptr, &answer);
        answer.Clear();
        BluRayMenu::DispatchDisplayCommand(command, &display, &answer);
        for (int p = 0; p < menu.GetPageCount(); ++p) {
            BluRayMenu::IBluRayMenuPage* page = menu.GetPage(p);
            page->MoveDown();
            page->OnMouseMove(20, 20);
            for (int b = 0; b < page->GetButtonCount(); ++b) {
                page->GetButton(b)->GetStateImage(0, 0);
            }
        }
    }
    return 0;
}
