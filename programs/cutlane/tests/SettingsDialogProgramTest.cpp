// The real Cutlane under openbox, driven with xdotool: after a click in the Settings dialog's
// section tree, one click ticks a check box and one click on OK closes the dialog, and the value
// is in the registry.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/WaitFor.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The value the program wrote under its settings key; -1 when there is none.
long SettingsValue(const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orbelle\\Cutlane\\Settings", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return -1;
    }
    DWORD type = 0, value = 0, size = sizeof value;
    const LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
}

TEST(SettingsDialogProgramTest, OneClickAfterATreeClickTicksABoxAndClosesTheDialog)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("openbox");
    ORBELLE_REQUIRE_TOOL("import");
    CutlaneProgram cutlane(TestSupport::Desktop::Openbox);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    ASSERT_TRUE(cutlane.Start()) << cutlane.Error();
    const CutlaneProgram::Geometry main = cutlane.SettledClientArea(cutlane.Window());
    cutlane.ClickAt(main.x + 52, main.y + 7);   // Edit
    cutlane.ClickAt(main.x + 96, main.y + 162); // Settings..., below Undo and Redo
    const std::string dialogId = cutlane.WaitForWindow("^Settings$");
    ASSERT_FALSE(dialogId.empty()) << "no Settings dialog";
    const CutlaneProgram::Geometry dialog = cutlane.SettledClientArea(dialogId);
    auto click = [&](int x, int y) { cutlane.ClickAt(dialog.x + x, dialog.y + y); };

    click(39, 30);  // Processing
    click(39, 16);  // General
    click(171, 43); // "Ignore ExtraData differences ...": one click
    EXPECT_TRUE(cutlane.Screenshot("cutlane-settings-ticked.png"));
    click(39, 30);   // Processing again
    click(463, 376); // OK: one click
    // The dialog's own window goes (a search by name may also find the main window).
    const bool closed = TestSupport::WaitFor(
        [&] {
            const std::vector<std::string> shown = cutlane.Windows("^Settings$");
            return std::find(shown.begin(), shown.end(), dialogId) == shown.end();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(cutlane.Screenshot("cutlane-settings-ok.png"));
    EXPECT_TRUE(closed) << "one click on OK did not close the dialog";
    CutlaneProgram::UseRegistry registry(cutlane);
    EXPECT_EQ(SettingsValue(u"IgnoreExtraDataDifferences"), 1) << "the tick did not reach the registry";
    cutlane.CloseWindow(cutlane.Window());
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

} // namespace
