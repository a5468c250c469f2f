// The skinned combo box: its frame and button from the skin's entry, the plain look for a missing
// or damaged entry, picking with keys on the real widget, and a skin change repainting it.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kYellow(220, 220, 0);

// A 12 x 9 picture: at 0,0 nine 3 x 3 blocks (corners red, edges green, centre blue); the
// column 9 ... 12 yellow.
std::string Picture()
{
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(kYellow);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    return SkinTest::PngBytes(image);
}

// A skin whose "combobox" entry has the given section body.
std::string Skin(const std::string& section)
{
    return "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncBtnFace=8421504\n"
           "[SKINCONTROLS]\ncount=1\n0=combobox:customcontrol\n[combobox]\n" +
           section;
}

const std::string kGoodEntry = "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\n"
                               "rbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\nfontcolor=65535\n";

bool PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SkinComboBoxTest : public ::testing::Test
{
protected:
    void Load(const std::string& section) { skin.LoadFromFiles(Skin(section), {{"p.png", Picture()}}); }
    TspSkinComboBox* MakeCombo(int w = 120, int h = 21)
    {
        auto* combo = new TspSkinComboBox(&form);
        combo->SetParent(&form);
        combo->SetBounds(10, 10, w, h);
        combo->SetStyle(csDropDownList);
        for (const char16_t* text : {u"Zero", u"One", u"Two", u"Three"}) {
            combo->Items()->Add(text);
        }
        combo->SetSkinData(&skin);
        return combo;
    }
    static QImage Shot(TControl* control) { return control->Widget()->grab().toImage(); }

    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

TEST_F(SkinComboBoxTest, TheEntryGivesTheFrameAndTheClientGrowsWithTheBox)
{
    Load(kGoodEntry);
    auto* combo = MakeCombo();
    ASSERT_TRUE(combo->Skinned());
    // Client 3,3 .. 6,6 of a 9 x 9 area: margins of 3 on every side at any size; the button is
    // the right 17 pixels of the client, the entry lies left of it.
    struct Case
    {
        int w, h;
        TRect item, button;
    };
    const Case cases[] = {
        {120, 21, TRect(4, 3, 99, 18), TRect(100, 3, 117, 18)},
        {60, 30, TRect(4, 3, 39, 27), TRect(40, 3, 57, 27)},
        {15, 21, TRect(4, 3, 4, 18), TRect(3, 3, 12, 18)}, // narrower than the button
    };
    for (const Case& c : cases) {
        combo->SetBounds(10, 10, c.w, c.h);
        EXPECT_EQ(combo->ItemRect(), c.item) << c.w << "x" << c.h;
        EXPECT_EQ(combo->ButtonRect(), c.button) << c.w << "x" << c.h;
    }
    combo->SetBounds(10, 10, 120, 21);
    const QImage shot = Shot(combo);
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    EXPECT_EQ(shot.pixelColor(119, 20), kRed);
    EXPECT_EQ(shot.pixelColor(50, 1), kGreen);
    EXPECT_EQ(shot.pixelColor(50, 10), kBlue); // the client, no entry shown
    // The arrow in the entry's font colour (65535: yellow) at the button's centre.
    EXPECT_EQ(shot.pixelColor(108, 10), QColor(255, 255, 0));
}

TEST_F(SkinComboBoxTest, AFrameThatDrawsItsOwnButtonGetsNoSecondArrow)
{
    // A 40 x 10 frame whose right 20 columns are its drop-down button, grey with its own white
    // arrow, as the suite's skins draw it; the client (blue) lies left of it.
    QImage image(40, 10, QImage::Format_ARGB32);
    image.fill(kBlue);
    QPainter p(&image);
    p.fillRect(20, 0, 20, 10, QColor(90, 90, 90));
    p.fillRect(27, 4, 6, 2, Qt::white);
    p.end();
    skin.LoadFromFiles(Skin("pictureindex=0\nskinrect=0,0,40,10\nltpoint=2,2\nrtpoint=20,2\nlbpoint=2,8\n"
                            "rbpoint=20,8\nclrect=2,2,20,8\nstretcheffect=1\nfontcolor=65535\n"),
                       {{"p.png", SkinTest::PngBytes(image)}});
    auto* combo = MakeCombo();
    ASSERT_TRUE(combo->Skinned());
    EXPECT_TRUE(combo->SkinDrawsButton());
    // The button is the frame's right part; the entry has the whole client.
    EXPECT_EQ(combo->ButtonRect(), TRect(100, 2, 120, 19));
    EXPECT_EQ(combo->ItemRect(), TRect(3, 2, 100, 19));
    // No entry shown: nothing in the font colour (yellow), the frame's own arrow stays.
    const QImage shot = Shot(combo);
    int fontColoured = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            fontColoured += shot.pixelColor(x, y) == QColor(255, 255, 0) ? 1 : 0;
        }
    }
    EXPECT_EQ(fontColoured, 0) << "a second arrow is painted";
    EXPECT_EQ(shot.pixelColor(110, 10), QColor(Qt::white));

    // A frame with a narrow right margin keeps the arrow the box paints.
    Load(kGoodEntry);
    EXPECT_FALSE(combo->SkinDrawsButton());
}

TEST_F(SkinComboBoxTest, AMissingOrDamagedEntryGivesThePlainLook)
{
    struct Case
    {
        const char* name;
        std::string section;
        bool skinned;
    };
    const Case cases[] = {
        {"good", kGoodEntry, true},
        {"no picture", "pictureindex=7\nskinrect=0,0,9,9\n", false},
        {"no picture index", "skinrect=0,0,9,9\n", false},
        {"area outside the picture", "pictureindex=0\nskinrect=4,4,40,40\n", false},
        {"empty area", "pictureindex=0\nskinrect=0,0,0,0\n", false},
        {"negative area", "pictureindex=0\nskinrect=-5,-5,4,4\n", false},
        {"client outside the area",
         "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nclrect=3,3,"
         "60,60\n",
         true},
        {"corners outside the area", "pictureindex=0\nskinrect=0,0,9,9\nltpoint=30,30\nrbpoint=-4,90\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.section);
        auto* combo = MakeCombo();
        combo->SetItemIndex(1);
        EXPECT_EQ(combo->Skinned(), c.skinned);
        const QImage shot = Shot(combo); // paints without a crash
        ASSERT_FALSE(shot.isNull());
        const TRect item = combo->ItemRect();
        EXPECT_TRUE(item.left >= 0 && item.right <= 120 && item.top >= 0 && item.bottom <= 21);
        if (!c.skinned) {
            EXPECT_EQ(shot.pixelColor(60, 16), QColor(50, 50, 50));    // the skin's window colour
            EXPECT_EQ(shot.pixelColor(110, 4), QColor(128, 128, 128)); // its button face
        }
        delete combo;
    }
}

TEST_F(SkinComboBoxTest, OpensAndPicksWithKeys)
{
    Load(kGoodEntry);
    form.SetBounds(0, 0, 200, 100);
    auto* combo = MakeCombo();
    combo->SetItemIndex(0);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    combo->SetFocus();
    // Down on the closed box picks the next entry at once.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->Widget(), &down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // F4 opens the list; two steps down and Enter pick "Three" and close it.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->Widget(), &f4);
    ASSERT_TRUE(combo->DroppedDown());
    QWidget* list = combo->DropDownWindow();
    ASSERT_NE(list, nullptr);
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
    }
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), UnicodeString(u"Three"));
    EXPECT_EQ(changes, 2);
    // Escape in the opened list keeps the pick.
    QCoreApplication::sendEvent(combo->Widget(), &f4);
    ASSERT_TRUE(combo->DroppedDown());
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier),
        escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->DropDownWindow(), &up);
    QCoreApplication::sendEvent(combo->DropDownWindow(), &escape);
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
    EXPECT_EQ(combo->ItemIndex(), 3);
}

TEST_F(SkinComboBoxTest, OwnerDrawnEntriesGetTheirRectangleAndASkinChangeRepaints)
{
    Load(kGoodEntry);
    auto* combo = MakeCombo();
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemIndex(2);
    int drawn = -1;
    TRect drawnRect;
    combo->OnDrawItem = [&](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
        drawn = Index;
        drawnRect = Rect;
        EXPECT_TRUE(State.Contains(odComboBoxEdit));
    };
    EXPECT_EQ(Shot(combo).pixelColor(0, 0), kRed);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(drawnRect, combo->ItemRect());

    // The same container loads a skin whose entry takes the yellow column: the box follows.
    Load("pictureindex=0\nskinrect=9,0,12,9\nltpoint=1,1\nrtpoint=2,1\nlbpoint=1,8\nrbpoint=2,8\n");
    EXPECT_TRUE(combo->Skinned());
    EXPECT_EQ(Shot(combo).pixelColor(0, 0), kYellow);
    skin.LoadFromFiles("[SKINCONTROLS]\ncount=0\n", {}); // a skin without the entry
    EXPECT_FALSE(combo->Skinned());
    EXPECT_NE(Shot(combo).pixelColor(0, 0), kYellow);
}

TEST(SkinComboBoxRenderTest, PaintsWithTheSuiteSkinsAndWithout)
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
        form.SetBounds(0, 0, 200, 70);
        const char16_t* entries[] = {u"combobox", u"edit"};
        for (int i = 0; i < 2; ++i) {
            auto* combo = new TspSkinComboBox(&form);
            combo->SetParent(&form);
            combo->SetBounds(10, 10 + i * 28, 180, 22);
            combo->SetStyle(csDropDownList);
            combo->Items()->Add(u"Documents");
            combo->SetItemIndex(0);
            combo->SetSkinDataName(entries[i]);
            combo->SetSkinData(skinned ? &skin : nullptr);
            EXPECT_EQ(combo->Skinned(), skinned) << "the suite skins have both entries";
        }
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-combobox-" + name + ".png"));
        }
    }
}

} // namespace
