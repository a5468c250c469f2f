// The suite's own stored skins read as a user reads them: labels, group boxes, radio buttons,
// tool buttons, combo boxes and spin edits on a skinned form draw every text from their own
// entries, light on dark, never the plain look's grey ground under the skin's light font.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/TextContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(SkinContrastTest, ThePackControlsAreReadableInBothSuiteSkins)
{
    for (const char* name : {"common", "win11"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
        TspCompressedStoredSkin stored(nullptr);
        ASSERT_TRUE(stored.LoadFromFile(UnicodeString(path))) << path;
        TspSkinData skin(nullptr);
        ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));

        TForm form(nullptr);
        form.SetName(u"Gallery");
        form.SetBounds(0, 0, 420, 260);
        auto* skinner = new TspDynamicSkinForm(&form);
        skinner->SetSkinData(&skin);
        auto* group = new TspSkinGroupBox(&form);
        group->SetName(u"Group");
        group->SetParent(&form);
        group->SetBounds(8, 8, 400, 150);
        group->SetCaption(u"Quality");
        group->SetSkinData(&skin);
        auto* label = new TspSkinLabel(&form);
        label->SetName(u"Label");
        label->SetParent(group);
        label->SetBounds(12, 24, 180, 21);
        label->SetCaption(u"Output folder");
        label->SetSkinData(&skin);
        auto* stdLabel = new TspSkinStdLabel(&form);
        stdLabel->SetName(u"StdLabel");
        stdLabel->SetParent(group);
        stdLabel->SetBounds(200, 28, 180, 16);
        stdLabel->SetCaption(u"Free space: 12 GB");
        stdLabel->SetSkinData(&skin);
        auto* radio = new TspSkinCheckRadioBox(&form);
        radio->SetName(u"Radio");
        radio->SetParent(group);
        radio->SetBounds(12, 56, 180, 20);
        radio->SetRadio(true);
        radio->SetCaption(u"Recommended");
        radio->SetSkinData(&skin);
        auto* tool = new TspSkinSpeedButton(&form);
        tool->SetName(u"Tool");
        tool->SetParent(group);
        tool->SetBounds(200, 56, 120, 24);
        tool->SetCaption(u"Snapshot");
        tool->SetSkinData(&skin);
        auto* combo = new TspSkinComboBox(&form);
        combo->SetName(u"Combo");
        combo->SetParent(group);
        combo->SetBounds(12, 90, 180, 22);
        combo->Items()->Add(u"MPEG-2");
        combo->SetItemIndex(0);
        combo->SetSkinData(&skin);
        auto* spin = new TspSkinSpinEdit(&form);
        spin->SetName(u"Spin");
        spin->SetParent(group);
        spin->SetBounds(200, 90, 100, 22);
        spin->SetValue(25);
        spin->SetSkinData(&skin);
        form.Show();

        TestSupport::TextRecorder texts;
        texts.PaintWhole(&form);
        for (const char16_t* text :
             {u"Quality", u"Output folder", u"Free space: 12 GB", u"Recommended", u"Snapshot"}) {
            const auto& noted = texts.Texts();
            const auto found =
                std::find_if(noted.begin(), noted.end(), [&](const auto& n) { return n.text == text; });
            ASSERT_NE(found, noted.end()) << UnicodeString(text);
            EXPECT_TRUE(found->backgroundKnown) << UnicodeString(text);
        }
        for (const std::string& fault : texts.Faults()) {
            ADD_FAILURE() << fault;
        }
        texts.SaveScreenshot(&form,
                             TestSupport::ArtifactFolder() + "/contrast-skin-gallery-" + name + ".png");
    }
}

} // namespace
