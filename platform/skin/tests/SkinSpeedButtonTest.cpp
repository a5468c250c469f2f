// The skinned speed button: its faces from a button entry by state, the plain and flat looks for
// a missing or damaged entry, group clicks on the real widget, the glyph, and a skin change.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

// One colour for each face, so a single pixel tells which face was painted.
const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kGrey(90, 90, 90);

// Four 4 x 4 faces side by side: normal red, hot green, down blue, disabled grey.
std::string Faces()
{
    QImage image(16, 4, QImage::Format_ARGB32);
    const QColor colors[4] = {kRed, kGreen, kBlue, kGrey};
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Integer division picks the face: x 0 to 3 gives 0, red, and x 12 to 15 gives 3,
            // grey.
            image.setPixelColor(x, y, colors[x / 4]);
        }
    }
    return SkinTest::PngBytes(image);
}

// Sends one left button event straight to the control's widget. The held buttons are those after
// the event, so none on a release and the left one otherwise. Press and release stay separate so
// that a test can look at the button in between.
void Mouse(TControl* control, QEvent::Type type, int x, int y)
{
    QWidget* w = control->Widget();
    const QPointF p(x, y);
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void ClickOn(TControl* control)
{
    Mouse(control, QEvent::MouseButtonPress, 5, 5);
    Mouse(control, QEvent::MouseButtonRelease, 5, 5);
}

class SkinSpeedButtonTest : public ::testing::Test
{
protected:
    // Replaces the content of the shared container, which buttons already made keep using. With
    // red in the low byte, cBtnFace is grey (50, 50, 50), cBtnShadow red and cBtnHighLight green.
    // An empty section leaves the entry without any keys.
    void Load(const std::string& section)
    {
        skin.LoadFromFiles(
            "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncBtnFace=3289650\ncBtnShadow=255\n"
            "cBtnHighLight=65280\n[SKINCONTROLS]\ncount=1\n0=toolbutton:button\n[toolbutton]\n" +
                section,
            {{"p.png", Faces()}});
    }
    // The form owns the button. No entry name is set, so the button uses its default one, which
    // has to be the "toolbutton" entry that Load writes. At 30 x 24 its centre is (15, 12), the
    // point most checks sample.
    TspSkinSpeedButton* Make(int x)
    {
        auto* b = new TspSkinSpeedButton(&form);
        b->SetParent(&form);
        b->SetBounds(x, 10, 30, 24);
        b->SetSkinData(&skin);
        return b;
    }
    // Takes the point in the control's own coordinates and grabs anew each time, so it shows the
    // current state.
    static QColor At(TControl* control, int x, int y)
    {
        return control->Widget()->grab().toImage().pixelColor(x, y);
    }

    // Declared before the form, so the form and its buttons are destroyed while the container
    // still exists.
    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

// Each area is 4 pixels wide with an exclusive right edge, matching the four faces of the picture
// in order.
const std::string kGood = "pictureindex=0\nskinrect=0,0,4,4\nactiveskinrect=4,0,8,4\ndownskinrect=8,0,12,4\n"
                          "disabledskinrect=12,0,16,4\nstretcheffect=1\n";

TEST_F(SkinSpeedButtonTest, FacesFollowTheStateAndDamagedEntriesGiveThePlainLook)
{
    struct Case
    {
        const char* name;
        std::string section;
        QColor normal, down, disabled;
    };
    const QColor face(50, 50, 50), shadow(255, 0, 0);
    // The picture is 16 x 4. A bad state area, such as one reaching to 40 or starting at -4, falls
    // back to the normal face, so all three columns are red. A missing picture or a bad main area
    // makes the whole entry unusable, and the plain look appears: the face colour, or the shadow
    // colour while down.
    const Case cases[] = {
        {"good", kGood, kRed, kBlue, kGrey},
        {"state faces outside the picture",
         "pictureindex=0\nskinrect=0,0,4,4\ndownskinrect=8,0,40,4\ndisabledskinrect=-4,0,0,4\n", kRed, kRed,
         kRed},
        {"no picture", "pictureindex=5\nskinrect=0,0,4,4\n", face, shadow, face},
        {"area outside the picture", "pictureindex=0\nskinrect=0,0,40,40\n", face, shadow, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.section);
        auto* b = Make(10);
        // Needed for SetDown below, which has no effect on a button outside a group.
        b->SetGroupIndex(1);
        EXPECT_EQ(At(b, 15, 12), c.normal);
        b->SetDown(true);
        EXPECT_EQ(b->State(), 2);
        EXPECT_EQ(At(b, 15, 12), c.down);
        // Raised again before it is disabled, so the last check sees the disabled look alone.
        b->SetDown(false);
        b->SetEnabled(false);
        EXPECT_EQ(At(b, 15, 12), c.disabled);
        // The next case puts its button at the same place, so this one has to go first.
        delete b;
    }
    // Flat without an entry: nothing but what lies behind until the mouse comes.
    Load("");
    // Black is none of the skin's colours, so it can only come from the form behind the button.
    form.SetColor(clBlack);
    auto* flat = Make(10);
    flat->SetFlat(true);
    // Grabs the form, not the button, so that what lies behind is in the picture. With the button
    // at (10, 10), form point (25, 22) is the button's centre (15, 12).
    EXPECT_EQ(form.Widget()->grab().toImage().pixelColor(25, 22), QColor(0, 0, 0));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(flat->Widget(), &enter);
    // The mouse over the button gives state 1, where down gave 2. The flat button then shows a
    // face, in the highlight colour.
    EXPECT_EQ(flat->State(), 1);
    EXPECT_EQ(At(flat, 15, 12), QColor(0, 255, 0));
}

TEST_F(SkinSpeedButtonTest, GroupClicksKeepOneButtonDown)
{
    Load(kGood);
    TspSkinSpeedButton* b[3] = {Make(10), Make(50), Make(90)};
    // Gets no group index and stands for the button outside a group.
    auto* loose = Make(130);
    int clicks = 0;
    for (auto* button : b) {
        button->SetGroupIndex(7);
        button->OnClick = [&](TObject*) { ++clicks; };
    }
    ClickOn(b[0]);
    EXPECT_TRUE(b[0]->Down());
    ClickOn(b[1]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    EXPECT_EQ(At(b[1], 15, 12), kBlue);
    EXPECT_EQ(At(b[0], 15, 12), kRed);
    ClickOn(b[1]); // stays down without AllowAllUp
    EXPECT_TRUE(b[1]->Down());
    // Allows the group to have no button down, so the next click on the pressed button releases
    // it.
    b[1]->SetAllowAllUp(true);
    ClickOn(b[1]);
    EXPECT_FALSE(b[1]->Down());
    // One click on the first button and three on the second. The one that left the button down
    // counts as well.
    EXPECT_EQ(clicks, 4);
    b[2]->SetDown(true);
    EXPECT_TRUE(b[2]->Down());
    // A button outside a group never stays down.
    ClickOn(loose);
    loose->SetDown(true);
    EXPECT_FALSE(loose->Down());
    // Pressed, a loose button shows the down face until released.
    Mouse(loose, QEvent::MouseButtonPress, 5, 5);
    EXPECT_EQ(At(loose, 15, 12), kBlue);
    Mouse(loose, QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(At(loose, 15, 12), kRed);
}

TEST_F(SkinSpeedButtonTest, TheGlyphLeavesOutItsTransparentColourAndASkinChangeRepaints)
{
    Load(kGood);
    auto* b = Make(10);
    // A white 8 x 8 square with a yellow 4 x 4 block in the middle; white is the colour expected
    // to be left out.
    TBitmap glyph(8, 8);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect(TRect(0, 0, 8, 8));
    glyph.Canvas()->Brush()->SetColor(clYellow);
    glyph.Canvas()->FillRect(TRect(2, 2, 6, 6));
    b->SetGlyph(&glyph);
    const QImage shot = b->Widget()->grab().toImage();
    // Centred in 30 x 24, the glyph starts at (11, 8). Button point (15, 12) is then glyph point
    // (4, 4), yellow, and (12, 9) is (1, 1), in the white border, where the red face must show
    // through.
    EXPECT_EQ(shot.pixelColor(15, 12), QColor(255, 255, 0)); // the glyph's centre at the button's
    EXPECT_EQ(shot.pixelColor(12, 9), kRed);                 // its white corner left out
    Load("pictureindex=0\nskinrect=4,0,8,4\n");
    // The new entry takes the second face as its normal one. Green shows that the button follows a
    // reload of the container it already holds.
    EXPECT_EQ(At(b, 2, 2), kGreen);
}

TEST(SkinSpeedButtonRenderTest, PaintsWithTheSuiteSkinsAndWithout)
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
        form.SetBounds(0, 0, 280, 44);
        const char16_t* captions[] = {u"Normal", u"Down", u"Disabled", u"Plain"};
        for (int i = 0; i < 4; ++i) {
            auto* b = new TspSkinSpeedButton(&form);
            b->SetParent(&form);
            // Starts at 8, 76, 144 and 212; the last button ends at 276, inside the 280 wide form.
            b->SetBounds(8 + i * 68, 10, 64, 24);
            b->SetCaption(captions[i]);
            // All four share a group so that the second can be set down.
            b->SetGroupIndex(1);
            // The last button keeps its default entry name, so the picture also shows that entry.
            if (i < 3) {
                b->SetSkinDataName(u"resizebutton");
            }
            b->SetSkinData(skinned ? &skin : nullptr);
            b->SetDown(i == 1);
            b->SetEnabled(i != 2);
        }
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-speedbutton-" + name + ".png"));
        }
    }
}

} // namespace
