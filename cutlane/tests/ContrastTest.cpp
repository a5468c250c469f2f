// The editor's windows read as its users see them, in both of the suite's skins: the main window
// with its empty file list ("Click here to add files") and the output dialog of a timeline of two
// clips. Every text stands out from what is under it and shows whole; the pictures are kept.

#include "cutlane/TMainForm.h"
#include "cutlane/TSaveMovieForm.h"
#include "cutlane/tests/MainFormDoubles.h"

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

namespace {

using namespace TimeLineEditing;

void Check(TCustomForm* form, const std::string& picture)
{
    TestSupport::ExpectReadableAndUncut(form, picture);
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
    const struct
    {
        const char* name;
        TspCompressedStoredSkin* skin;
    } skins[] = {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
    for (const auto& s : skins) {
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

} // namespace
