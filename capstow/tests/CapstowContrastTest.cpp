// Capstow's main window read as its users see it, in both of the suite's skins: on each tab every
// text it draws stands out from what is under it and shows whole. The pictures are kept.

#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(CapstowContrastTest, EveryTabIsReadableAndUncutInBothSkins)
{
    if (!LanguageData) {
        Application->CreateForm(LanguageData);
    }
    if (!SkinData) {
        Application->CreateForm(SkinData);
    }
    if (!XUQivUseful) {
        Application->CreateForm(XUQivUseful);
    }
    const struct
    {
        const char* name;
        TspCompressedStoredSkin* skin;
    } skins[] = {{"common", SkinData->GlobalStoredSkin}, {"win11", SkinData->GlobalStoredSkin11}};
    for (const auto& s : skins) {
        SkinData->GlobalSkinData->SetCompressedStoredSkin(s.skin);
        auto form = std::make_unique<TCapstowMainForm>(nullptr);
        form->Show();
        const struct
        {
            const char* state;
            TTabSheet* page;
        } states[] = {{"capture", form->TabSheetCapture}, {"scheduler", form->TabSheetSheduller}};
        for (const auto& st : states) {
            SCOPED_TRACE(std::string(s.name) + " skin, " + st.state + " tab");
            form->PageControl->SetActivePage(st.page);
            TestSupport::TextRecorder texts;
            texts.PaintWhole(form.get());
            EXPECT_FALSE(texts.Texts().empty());
            for (const std::string& fault : texts.Faults()) {
                ADD_FAILURE() << fault;
            }
            const std::string picture =
                std::string("contrast-capstow-main-") + st.state + "-" + s.name + ".png";
            const std::string path = TestSupport::ArtifactFolder() + "/" + picture;
            EXPECT_TRUE(texts.SaveScreenshot(form.get(), path)) << path;
        }
        form.reset();
    }
}

} // namespace
