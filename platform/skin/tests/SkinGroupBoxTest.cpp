// The skinned group box: the frame from its entry, the caption above the grown client and the
// children inside it, the plain etched look for a missing or damaged entry, and a skin change
// moving the children and repainting.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinGroupBox.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220);

// A 30 x 30 picture: a 30 x 20 red caption band over a green frame 3 wide round a blue client.
std::string Picture()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(kGreen);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (y < 20) {
                image.setPixelColor(x, y, kRed);
            } else if (x >= 3 && x < 27 && y < 27) {
                image.setPixelColor(x, y, kBlue);
            }
        }
    }
    return SkinTest::PngBytes(image);
}

bool Holds(const QImage& image, const QRect& r, const QColor& color)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

const std::string kGoodEntry =
    "pictureindex=0\nskinrect=0,0,30,30\nltpoint=3,20\nrtpoint=27,20\nlbpoint=3,27\n"
    "rbpoint=27,27\nclrect=3,20,27,27\nstretcheffect=1\nfontcolor=16777215\n";

class SkinGroupBoxTest : public ::testing::Test
{
protected:
    void Load(const std::string& section)
    {
        skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncBtnFace=3289650\ncBtnText=65280\n"
                           "[SKINCONTROLS]\ncount=1\n0=groupbox:customcontrol\n[groupbox]\n" +
                               section,
                           {{"p.png", Picture()}});
    }

    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

TEST_F(SkinGroupBoxTest, TheEntryPlacesTheCaptionAndTheChildrenAndASkinChangeMovesThem)
{
    Load(kGoodEntry);
    auto* box = new TspSkinGroupBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 10, 160, 90);
    box->SetCaption(u"Options");
    auto* child = new TspSkinStdLabel(&form);
    child->SetParent(box);
    child->SetAlign(alClient);
    box->SetSkinData(&skin);
    ASSERT_TRUE(box->Skinned());
    EXPECT_EQ(box->AdjustedClientRect(), TRect(3, 20, 157, 87));
    EXPECT_EQ(box->CaptionRect(), TRect(5, 0, 155, 20));
    EXPECT_EQ(child->BoundsRect(), TRect(3, 20, 157, 87));
    const QImage shot = box->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 2), kRed);
    EXPECT_EQ(shot.pixelColor(1, 50), kGreen);
    EXPECT_EQ(shot.pixelColor(80, 60), kBlue);
    EXPECT_TRUE(Holds(shot, QRect(5, 0, 60, 20), QColor(255, 255, 255))); // the caption
    // A band lower than the caption: the caption keeps a line and the children stay below it.
    Load("pictureindex=0\nskinrect=0,0,30,30\nltpoint=3,3\nrtpoint=27,3\nlbpoint=3,27\nrbpoint=27,27\n"
         "clrect=3,3,27,27\n");
    ASSERT_TRUE(box->Skinned());
    EXPECT_GE(box->CaptionRect().bottom, 10);
    EXPECT_EQ(box->AdjustedClientRect().top, box->CaptionRect().bottom);
    EXPECT_EQ(child->Top(), box->CaptionRect().bottom);

    // Damaged entries give the plain look; the children move under the caption line.
    const char* damaged[] = {
        "pictureindex=2\nskinrect=0,0,30,30\n", "pictureindex=0\nskinrect=0,0,30,60\n",
        "pictureindex=0\nskinrect=0,0,30,30\nltpoint=3,10\nrbpoint=27,27\nclrect=3,10,27,80\n"};
    for (const char* section : damaged) {
        SCOPED_TRACE(section);
        Load(section);
        EXPECT_FALSE(box->Skinned());
        const TRect client = box->AdjustedClientRect();
        EXPECT_EQ(client.left, 2);
        EXPECT_GT(client.top, 2);
        EXPECT_EQ(client.right, 158);
        EXPECT_EQ(client.bottom, 88);
        EXPECT_EQ(child->BoundsRect(), client);
        const QImage plain = box->Widget()->grab().toImage();
        EXPECT_EQ(plain.pixelColor(80, 60), QColor(50, 50, 50)); // the skin's button face
        EXPECT_TRUE(Holds(plain, QRect(8, 0, 60, client.top), QColor(0, 255, 0)));
    }
}

TEST(SkinGroupBoxRenderTest, PaintsWithTheSuiteSkinsAndWithout)
{
    for (const char* name : {"none", "common", "win11"}) {
        SCOPED_TRACE(name);
        TspCompressedStoredSkin stored(nullptr);
        TspSkinData skin(nullptr);
        const bool skinned = std::string(name) != "none";
        if (skinned) {
            ASSERT_TRUE(SkinTest::LoadSuiteSkin(name, stored, skin));
        }
        TForm form(nullptr);
        form.SetBounds(0, 0, 220, 110);
        for (int i = 0; i < 2; ++i) {
            auto* box = new TspSkinGroupBox(&form);
            box->SetParent(&form);
            box->SetBounds(5 + i * 108, 5, 102, 100);
            box->SetCaption(i == 0 ? u"Groupbox" : u"Panel entry");
            if (i == 1) {
                box->SetSkinDataName(u"panel");
            }
            box->SetSkinData(skinned ? &skin : nullptr);
            EXPECT_EQ(box->Skinned(), skinned) << "the suite skins have both entries";
            auto* label = new TspSkinStdLabel(&form);
            label->SetParent(box);
            label->SetAlign(alClient);
            label->SetCaption(u"Inside");
            label->SetSkinData(skinned ? &skin : nullptr);
        }
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-groupbox-" + name + ".png"));
        }
    }
}

} // namespace
