// Capstow's main window read as its users see it, in both of the suite's skins: the program's
// hooks attach the skin as at start-up, and on each tab every text it draws stands out from what
// is under it and shows whole. The pictures are kept.

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowCommandHandlers.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/TCapstowMainForm.h"

#include "capstow/tests/CapstowModules.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/lang/TsiLangDispatcher.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CapstowContrastTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        if (!SkinData) {
            Application->CreateForm(SkinData);
        }
        InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
        InstallCapstowPanelHooks(GetCapstowMainFormHooks());
        InstallCapstowCommandHooks(GetCapstowMainFormHooks());
    }
    void TearDown() override
    {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(SkinData->GlobalStoredSkin);
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }
};

TEST_F(CapstowContrastTest, EveryTabIsReadableAndUncutInBothSkins)
{
    const auto check = [](TCapstowMainForm* form, const std::string& picture) {
        TestSupport::ExpectReadableAndUncut(form, picture);
    };
    const struct
    {
        const char* name;
        TspCompressedStoredSkin* skin;
    } skins[] = {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
    // Without a device most controls are disabled; with one every control shows its value.
    const struct
    {
        const char* name;
        const char* table;
    } devices[] = {{"nodevice", ""}, {"device", "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n"}};
    for (const auto& s : skins) {
        for (const auto& d : devices) {
            SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
            UseTable(d.table);
            auto form = std::make_unique<TCapstowMainForm>(nullptr);
            form->Show();
            form->InitializeCapture();
            // The window takes its captions from its store when the language changes; the
            // language of LANG was chosen before this window was made, so it is chosen again for
            // it (by way of another one, a choice of the same language changing nothing).
            TsiLangDispatcher* languages = LanguageData->LangDispatcher;
            const int language = languages->ActiveLanguage();
            languages->SetActiveLanguage(language == 1 ? 2 : 1);
            languages->SetActiveLanguage(language);
            const struct
            {
                const char* tab;
                TTabSheet* page;
            } tabs[] = {{"capture", form->TabSheetCapture},
                        {"scheduler", form->TabSheetSheduller},
                        {"parameters", form->TabSheetParameters}};
            for (const auto& t : tabs) {
                form->PageControl->SetActivePage(t.page);
                check(form.get(),
                      std::string("contrast-capstow-main-") + d.name + "-" + t.tab + "-" + s.name + ".png");
            }
            if (*d.table) {
                // The capture history in front: the preview button offers the way back (its caption
                // changes, in whatever language the test runs).
                form->PageControl->SetActivePage(form->TabSheetCapture);
                const UnicodeString previewCaption = form->ButtonPreview->Caption();
                form->ActionPreview->Execute();
                ASSERT_TRUE(TestSupport::PumpUntil(
                    [&] { return form->ButtonPreview->Caption() != previewCaption; }, 10000));
                check(form.get(), std::string("contrast-capstow-main-history-") + s.name + ".png");
            }
            form.reset();
        }
    }
}

} // namespace
