// Reads arbitrary bytes as builder XML into a menu, writes it back, reads that again and walks
// the model: navigation, hit tests and picture access on every page.

#include "components/bdmenu/BluRayMenuSimple.h"

#include "platform/com/ComRuntime.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)comReady;
    // Every byte pair is one UTF-16 unit, so the reader sees any text at all.
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }
    BluRayMenu::CBluRayMenuSimple menu;
    menu.FromXml(text);
    BluRayMenu::CBluRayMenuSimple again;
    again.FromXml(menu.ToXml());
    for (int p = 0; p < again.GetPageCount(); ++p) {
        again.SetActivePage(p);
        BluRayMenu::IBluRayMenuPage* page = again.GetPage(p);
        page->MoveUp();
        page->MoveRight();
        page->OnMouseMove(100, 100);
        for (int b = 0; b < page->GetButtonCount(); ++b) {
            BluRayMenu::IBluRayMenuButton* button = page->GetButton(b);
            button->GetStateImage(0, 1);
            button->Clone();
        }
        page->Clone();
        page->DeleteButton(0);
    }
    again.DeletePage(0);
    return 0;
}
