// The skin pack's labels: the text colour from the entry, the skin or the system, the face of the
// windowed label from its entry with the text in the grown client, the plain look for a missing
// or damaged entry, and a skin change repainting them.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

// Paints the skin labels on a form and checks the grabbed pixels, text areas and colours against a
// small made-up skin. Load puts one picture and the given entries into the fixture's skin object,
// and a label attached to it is then probed at fixed points or searched for its text colour. A
// second Load has to reach a label that is already attached. The last test uses the suite's own
// skins instead and checks that they apply and that painting gives an image.
const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220);

std::string NineBlocks()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            // Both axes in their middle third give the blue centre, one gives a green edge,
            // neither a red corner, so a single pixel tells which block was painted there.
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    return SkinTest::PngBytes(image);
}

// Whether the image holds a pixel of the colour inside the rectangle.
bool Holds(const QImage& image, const QRect& r, const QColor& color)
{
    // right() and bottom() of a QRect are inclusive: QRect(10, 10, 120, 20) ends at 129 and 29, so
    // <= visits exactly its 120 columns and 20 rows.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

class SkinLabelTest : public ::testing::Test
{
protected:
    // The numbers are decimal with red in the lowest byte: 65280 is 0x00FF00, green; 8421504 is
    // 128 in each channel and 3289650 is 50 in each.
    void Load(const std::string& entries)
    {
        skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncBtnText=65280\ncGrayText=8421504\n"
                           "cBtnFace=3289650\n" +
                               entries,
                           {{"p.png", NineBlocks()}});
    }
    void SetUp() override
    {
        form.SetBounds(0, 0, 200, 100);
        form.SetColor(clBlack);
    }

    // The form is declared last and so destroyed first, while the skin its labels point to still
    // exists.
    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

// 16711680 is 0xFF0000, blue in this byte order, and 65535 is 0x00FFFF, yellow. Both differ from
// the skin's cBtnText, so the colour found tells where it came from.
const std::string kEntries = "[SKINCONTROLS]\ncount=2\n0=stdlabel:customcontrol\n1=label:customcontrol\n"
                             "[stdlabel]\nfontcolor=16711680\n"
                             "[label]\npictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\n"
                             "lbpoint=3,6\nrbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\nfontcolor=65535\n";

TEST_F(SkinLabelTest, TheStandardLabelTakesItsColourFromTheEntryTheSkinOrTheSystem)
{
    auto* label = new TspSkinStdLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 120, 20);
    label->SetCaption(u"Disc Label:");
    struct Case
    {
        const char* name;
        const char* entries; // none: no container
        bool enabled;
        QColor color;
    };
    // When disabled, the skin's cGrayText wins over the entry's font colour. The invalid QColor
    // marks the case that is checked through TextColor() instead of by pixel.
    const Case cases[] = {
        {"entry", kEntries.c_str(), true, QColor(0, 0, 255)},
        {"entry, disabled", kEntries.c_str(), false, QColor(128, 128, 128)},
        {"no entry", "[SKINCONTROLS]\ncount=0\n", true, QColor(0, 255, 0)},
        {"no container", nullptr, true, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.entries) {
            Load(c.entries);
            label->SetSkinData(&skin);
        } else {
            label->SetSkinData(nullptr);
        }
        label->SetEnabled(c.enabled);
        const QImage shot = form.Widget()->grab().toImage();
        if (c.color.isValid()) {
            EXPECT_TRUE(Holds(shot, QRect(10, 10, 120, 20), c.color));
        } else {
            EXPECT_EQ(label->TextColor(), clBtnText);
        }
        // The point is still inside the label, which spans 10 ... 129 by 10 ... 29, but clear of
        // the caption.
        EXPECT_EQ(shot.pixelColor(125, 25), QColor(0, 0, 0)); // the form shows through
    }
}

TEST_F(SkinLabelTest, TheLabelPaintsItsFaceAndTextFromTheEntryAndPlainWithoutOne)
{
    Load(kEntries);
    auto* label = new TspSkinLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 120, 24);
    label->SetCaption(u"Speed:");
    label->SetSkinData(&skin);
    ASSERT_TRUE(label->Skinned());
    // The entry keeps 3 pixels on each side of its client, and these stay fixed as the label
    // grows: 120 - 3 = 117 and 24 - 3 = 21.
    EXPECT_EQ(label->TextArea(), TRect(3, 3, 117, 21));
    QImage shot = label->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    EXPECT_EQ(shot.pixelColor(60, 1), kGreen);
    EXPECT_TRUE(Holds(shot, QRect(3, 3, 60, 18), QColor(255, 255, 0))); // fontcolor 65535

    struct Case
    {
        const char* name;
        std::string section;
    };
    const Case damaged[] = {
        {"no picture", "pictureindex=4\nskinrect=0,0,9,9\n"},
        {"area outside the picture", "pictureindex=0\nskinrect=0,0,19,9\n"},
        {"client outside the area",
         "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrbpoint=6,6\nclrect=3,3,16,6\n"},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        // The label gets no new SetSkinData, so it must follow the reload by itself. These
        // sections give no fontcolor, hence the green of cBtnText below.
        Load("[SKINCONTROLS]\ncount=1\n0=label:customcontrol\n[label]\n" + c.section);
        EXPECT_FALSE(label->Skinned());
        EXPECT_EQ(label->TextArea(), TRect(2, 0, 118, 24));
        shot = label->Widget()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(60, 2), QColor(50, 50, 50)); // the skin's button face
        EXPECT_TRUE(Holds(shot, QRect(2, 2, 60, 20), QColor(0, 255, 0)));
    }
}

TEST(SkinLabelRenderTest, PaintsWithTheSuiteSkinsAndWithout)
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
        form.SetBounds(0, 0, 220, 70);
        auto* panel = new TspSkinPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 220, 70);
        panel->SetSkinData(skinned ? &skin : nullptr);
        // The variable may share its name with the namespace: lookup before :: skips variables, so
        // std::getenv below still finds the library.
        auto* std = new TspSkinStdLabel(&form);
        std->SetParent(panel);
        std->SetBounds(10, 8, 200, 16);
        std->SetCaption(u"( CD 1x = 176.4 Kb/sec )");
        std->SetSkinData(skinned ? &skin : nullptr);
        auto* label = new TspSkinLabel(&form);
        label->SetParent(panel);
        label->SetBounds(10, 32, 200, 24);
        label->SetCaption(u"Disc Label:");
        // The label takes its face from the panel entry, so both suite skins need a usable one for
        // Skinned() to hold.
        label->SetSkinDataName(u"panel");
        label->SetSkinData(skinned ? &skin : nullptr);
        EXPECT_EQ(label->Skinned(), skinned);
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-labels-" + name + ".png"));
        }
    }
}

} // namespace
