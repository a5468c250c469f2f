// The suite's own stored skins (drawn by tools/skingen into the build tree) on a form of every
// skinned control; the picture goes to ORBELLE_TEST_ARTIFACTS when that is set.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

TEST(SkinGalleryTest, EveryControlPaintsFromTheSuiteSkins)
{
    for (const char* name : {"common", "win11"}) {
        const std::string path = std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + name + ".skn";
        TspCompressedStoredSkin stored(nullptr);
        ASSERT_TRUE(stored.LoadFromFile(UnicodeString(path))) << path;
        TspSkinData skin(nullptr);
        ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));

        TForm form(nullptr);
        form.SetBounds(0, 0, 360, 150);
        auto* skinner = new TspDynamicSkinForm(&form);
        skinner->SetSkinData(&skin);
        auto* panel = new TspSkinPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(0, 100, 360, 50);
        panel->SetSkinData(&skin);
        const char16_t* captions[] = {u"OK", u"Cancel", u"Disabled"};
        TspSkinButton* buttons[3];
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new TspSkinButton(&form);
            buttons[i]->SetParent(panel);
            buttons[i]->SetBounds(10 + i * 90, 13, 80, 24);
            buttons[i]->SetCaption(captions[i]);
            buttons[i]->SetSkinDataName(u"resizebutton");
            buttons[i]->SetSkinData(&skin);
        }
        buttons[2]->SetEnabled(false);
        auto* check = new TspSkinCheckRadioBox(&form);
        check->SetParent(&form);
        check->SetBounds(10, 10, 220, 18);
        check->SetCaption(u"Don't show this message again");
        check->SetChecked(true);
        check->SetSkinData(&skin);
        auto* gauge = new TspSkinGauge(&form);
        gauge->SetParent(&form);
        gauge->SetBounds(10, 40, 330, 16);
        gauge->SetValue(62);
        gauge->SetSkinData(&skin);
        auto* bevel = new TspSkinBevel(&form);
        bevel->SetParent(&form);
        bevel->SetBounds(0, 96, 360, 4);
        bevel->SetShape(bsTopLine);
        bevel->SetSkinData(&skin);

        // The client area, below the skinned title bar.
        const QImage shot = form.Widget()
                                ->grab(QRect(0, form.NonClientTop(), form.ClientWidth(), form.ClientHeight()))
                                .toImage();
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-gallery-" + name + ".png"));
        }
        EXPECT_EQ(shot.pixelColor(300, 70), QColor(30, 31, 34)) << name; // the window colour
        EXPECT_EQ(shot.pixelColor(20, 125), QColor(58, 61, 67)) << name; // a button face
        const QColor filled = shot.pixelColor(15, 48), empty = shot.pixelColor(330, 48);
        EXPECT_TRUE(filled.blue() > 200 && filled.red() < 120) << name; // the accent of the filled part
        EXPECT_TRUE(empty.blue() < 60) << name;                         // the dark track beyond it
    }
}

} // namespace
