// The editor's windows read as its users see them, in both of the suite's skins: the main window
// with its empty file list ("Click here to add files"), the output dialog of a timeline of two
// clips, the settings, the transition and the multi-trim dialogs. Every text stands out from what is under it
// and shows whole; the pictures are kept.

#include "cutlane/Settings.h"
#include "cutlane/TFormSettings.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TSaveMovieForm.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "cutlane/transitions/TFormMultiTrim.h"
#include "cutlane/transitions/TFormTransition.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;

void Check(TCustomForm* form, const std::string& picture)
{
    TestSupport::ExpectReadableAndUncut(form, picture);
}

// The suite's two skins, each with the name its screenshots carry.
struct SuiteSkin
{
    const char* name;
    TspCompressedStoredSkin* skin;
};

std::vector<SuiteSkin> SuiteSkins()
{
    return {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
}

class CutlaneContrast : public ::testing::Test
{
protected:
    MainFormTesting::ProgramGlobals globals;

    void SetUp() override
    {
        GetMainFormHooks() = MainFormHooks{};
        if (!LanguageData) {
            Application->CreateForm(LanguageData);
        }
        if (!SkinData) {
            Application->CreateForm(SkinData);
        }
    }
    void TearDown() override
    {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(SkinData->GlobalStoredSkin);
        GetMainFormHooks() = MainFormHooks{};
    }
};

TEST_F(CutlaneContrast, TheMainWindowAndTheOutputDialogAreReadableAndUncutInBothSkins)
{
    for (const SuiteSkin& s : SuiteSkins()) {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
        const std::string skin = std::string("-") + s.name + ".png";
        {
            auto main = std::make_unique<TMainForm>(nullptr);
            main->Show();
            Check(main.get(), "contrast-cutlane-main-empty" + skin);
        }
        TimeLine timeline;
        for (int i = 0; i < 2; ++i) {
            auto* clip =
                new SourceLineObject(VideoSource::FromValues(u"/video/Holiday trip.mts", 0, 5000), true);
            clip->Shift(5000.0 * i, true);
            ASSERT_TRUE(timeline.GetSourceLine()->AddObject(clip));
        }
        {
            TSaveMovieForm output(nullptr);
            output.IsTypeSupported = [](int) { return true; };
            output.Initialize(&timeline, nullptr, false, {});
            output.Show();
            Check(&output, "contrast-cutlane-output" + skin);
        }
        timeline.Clear();
    }
}

// The dialogs the main window opens besides the output: the settings in each of their five
// sections, the transition's and the multi-trim's.
TEST_F(CutlaneContrast, TheSettingsTransitionAndMultiTrimDialogsAreReadableAndUncutInBothSkins)
{
    for (const SuiteSkin& s : SuiteSkins()) {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
        const std::string skin = std::string("-") + s.name + ".png";
        // A folder of the length users have: the test's own scratch path is longer than the box.
        Settings settings;
        settings.SetTempDirectory(u"/tmp/");
        for (int section = 0; section < 5; ++section) {
            TFormSettings dialog(nullptr);
            ASSERT_TRUE(dialog.SetSettings(&settings, section, false));
            dialog.Show();
            Check(&dialog, "contrast-cutlane-settings-" + std::to_string(section) + skin);
        }
        {
            TFormTransition dialog(nullptr);
            dialog.Show();
            Check(&dialog, "contrast-cutlane-transition" + skin);
        }
        {
            TFormMultiTrim dialog(nullptr);
            dialog.Show();
            Check(&dialog, "contrast-cutlane-multitrim" + skin);
        }
    }
}

} // namespace
