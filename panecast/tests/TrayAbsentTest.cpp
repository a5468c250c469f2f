// A desktop without a tray: the program's main window that would go to the tray is minimised
// instead, so the desktop's window list still brings it back, and it comes back restored.

#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/FakeSelection.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinTray.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TrayAbsent : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        hooks.MakeSelection = [this](TFormQIVPCMain&) {
            auto made = std::make_unique<FakeSelection>();
            selection = made.get();
            return made;
        };
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        Application->SetMainForm(form.get());
        form->Show();
    }
    void TearDown() override
    {
        Application->SetMainForm(nullptr);
        form.reset();
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }

    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCMain> form;
    FakeSelection* selection = nullptr;
};

} // namespace

TEST_F(TrayAbsent, TheMainWindowIsMinimisedRatherThanHidden)
{
    ASSERT_FALSE(TrayAvailable()) << "this test needs a desktop without a tray";
    ASSERT_FALSE(form->CicnTray->InTray());
    // Idle: the caption's tray button.
    CsknFormMouseUpEvent(*form, u"traybutton");
    EXPECT_TRUE(form->Visible()) << "hidden with no tray icon to bring it back";
    EXPECT_EQ(wsMinimized, form->WindowState());
    EXPECT_EQ(smNone, selection->Mode());
    RestoreFromTray(*form);
    EXPECT_EQ(wsNormal, form->WindowState());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(smArea, selection->Mode());

    // Recording: the window leaves the screen the same way and comes back when the take ends.
    form->CbtnCapture->SetDown(true);
    form->SetRecordingControls(true);
    HideWhileRecording(*form);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(wsMinimized, form->WindowState());
    form->CbtnCapture->SetDown(false);
    form->SetRecordingControls(false);
    RestoreFromTray(*form);
    EXPECT_EQ(wsNormal, form->WindowState());
}
