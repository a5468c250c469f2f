// The screen recorder's windows read as its users see them, in both of the suite's skins: the
// main window idle, recording and with the area's size unfolded, every page of the settings dialog and the
// message box with the texts of the start, the delete question and the low-disk warning. Every text stands
// out from what is under it and shows whole; the pictures are kept.

#include "panecast/CaptureFreeSpace.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formqivpcsettings.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

void Check(TCustomForm* form, const std::string& picture)
{
    TestSupport::ExpectReadableAndUncut(form, picture);
}

class PanecastContrast : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        if (!LanguageData) {
            Application->CreateForm(LanguageData);
        }
        if (!SkinData) {
            Application->CreateForm(SkinData);
        }
    }
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        SetPanecastArguments({});
    }
    void TearDown() override
    {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(SkinData->GlobalStoredSkin);
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
        CoUninitialize();
    }

    std::unique_ptr<TSettings> settings;
};

TEST_F(PanecastContrast, EveryWindowIsReadableAndUncutInBothSkins)
{
    const struct
    {
        const char* name;
        TspCompressedStoredSkin* skin;
    } skins[] = {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
    for (const auto& s : skins) {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
        const std::string skin = std::string("-") + s.name + ".png";

        auto main = std::make_unique<TFormQIVPCMain>(nullptr);
        main->Show();
        Check(main.get(), "contrast-panecast-main-idle" + skin);
        main->CbtnCapture->SetDown(true);
        main->SetRecordingControls(true);
        Check(main.get(), "contrast-panecast-main-recording" + skin);
        main->SetRecordingControls(false);
        main->CbtnCapture->SetDown(false);
        // The lower panel unfolded with the area's size.
        main->CpnlDraw->SetVisible(false);
        main->CpnlArea->SetVisible(true);
        main->SetClientHeight(TFormQIVPCMain::OpenClientHeight);
        Check(main.get(), "contrast-panecast-main-areasize" + skin);

        auto dialog = std::make_unique<TFormQIVPCSettings>(nullptr);
        dialog->Show();
        for (int page = 0; page < dialog->CpgcSettings->PageCount(); ++page) {
            dialog->CpgcSettings->SetActivePageIndex(page);
            Check(dialog.get(), "contrast-panecast-settings-page" + std::to_string(page) + skin);
        }
        dialog.reset();

        const struct
        {
            const char* form;
            UnicodeString text;
            int icon; // 0 information, 1 warning
        } boxes[] = {
            {"start", SafeFormat(main->msgStartCapture, u"Ctrl+Shift+F10", Application->Title()), 0},
            {"delete", u"Are you sure you want to delete this video?", 1},
            {"lowdisk", CaptureFreeSpaceMessage(*main, u"/tmp", 0), 1},
        };
        for (const auto& box : boxes) {
            Messagedialog::TMessageButtons buttons(2, &ButtonCaptionYes, mrYes, &ButtonCaptionNo, mrNo);
            Messagedialog::TMessageOptions options;
            ScreenRecTests::Drive<Messagedialog::TMessageResult>(
                [&] {
                    return ShowMessageDialog(main.get(), box.text, box.icon, buttons, options, u"Panecast");
                },
                [&](TFormMessageDialog* shown) {
                    Check(shown, std::string("contrast-panecast-message-") + box.form + skin);
                    shown->SetModalResult(mrNo);
                });
        }
        main.reset();
    }
}

} // namespace
