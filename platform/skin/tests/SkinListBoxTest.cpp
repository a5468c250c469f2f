// The skinned list box: entries laid out in the entry's grown client rectangle, their faces from
// the item pictures, the plain look for a missing or damaged entry, keys and clicks on the real
// widget, and a skin change repainting it.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinListBox.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

// Drives a skinned list box through its properties, key presses and mouse events, and reads the
// outcome from its indexes, rectangles and grabbed pixels. Load fills the fixture's skin with one
// picture and one listbox entry, and MakeList puts a filled list on the fixture's form; the
// expected numbers rest on its size of 100 x 66 and its rows of 20. The picture's regions differ
// in colour, so a pixel tells which region painted a spot. A later Load has to reach a list that
// is already attached.
const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kYellow(220, 220, 0), kCyan(0, 200, 200);

// A 12 x 12 picture: at 0,0 nine 3 x 3 blocks (corners red, edges green, centre blue); the
// column 9 ... 12 yellow; the bottom row 9 ... 12 cyan.
std::string Picture()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    // Yellow survives at x 9 ... 11, y 0 ... 8, because the cyan rows run across all 12 columns.
    // So itemrect=9,0,12,9 is wholly yellow and activeitemrect=0,9,12,12 wholly cyan.
    image.fill(kYellow);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    for (int y = 9; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            image.setPixelColor(x, y, kCyan);
        }
    }
    return SkinTest::PngBytes(image);
}

// Frame: the nine blocks with a client 3,3 .. 6,6; entries: 20 high from the yellow column,
// selected from the cyan row.
const std::string kGoodEntry = "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\n"
                               "rbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\nitemrect=9,0,12,9\n"
                               "activeitemrect=0,9,12,12\nitemtextrect=2,0,10,9\n";

class SkinListBoxTest : public ::testing::Test
{
protected:
    void Load(const std::string& section)
    {
        // cWindow 3289650 is 50 in each channel; cHighLight 255 fills just the lowest byte, which
        // is red.
        skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncHighLight=255\n"
                           "[SKINCONTROLS]\ncount=1\n0=listbox:listbox\n[listbox]\n" +
                               section,
                           {{"p.png", Picture()}});
    }
    TspSkinListBox* MakeList()
    {
        auto* list = new TspSkinListBox(&form);
        list->SetParent(&form);
        list->SetBounds(10, 10, 100, 66); // a client of 94 x 60
        for (int i = 0; i < 10; ++i) {
            list->Items()->Add(UnicodeString(u"Entry ") + UnicodeString(std::to_string(i)));
        }
        // The client is 60 high and holds exactly three rows of 20; the page of 3 and the top
        // indexes in the tests follow from this.
        list->SetItemHeight(20);
        list->SetSkinData(&skin);
        return list;
    }
    static QImage Shot(TControl* control) { return control->Widget()->grab().toImage(); }
    static void Key(TControl* control, int key)
    {
        // sendEvent hands the press straight to the widget and returns once it is handled, so the
        // list needs no focus and the caller can check at once.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(control->Widget(), &press);
    }

    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

TEST_F(SkinListBoxTest, EntriesLieInTheGrownClientAndScrollWithTheSelection)
{
    Load(kGoodEntry);
    auto* list = MakeList();
    ASSERT_TRUE(list->Skinned());
    EXPECT_EQ(list->ItemsArea(), TRect(3, 3, 97, 63));
    EXPECT_EQ(list->PageCount(), 3);
    struct Case
    {
        int select;
        int top;
        TRect firstShown;
    };
    // Selecting below the page scrolls it to the bottom; above it, to the top; the end clamps.
    const Case cases[] = {
        {1, 0, TRect(3, 3, 97, 23)}, {5, 3, TRect(3, 3, 97, 23)},  {9, 7, TRect(3, 3, 97, 23)},
        {2, 2, TRect(3, 3, 97, 23)}, {-4, 2, TRect(3, 3, 97, 23)},
    };
    // The cases build on each other, as each starts from the top index the last one left.
    // Selecting 5 from top 0 gives 5 - 3 + 1 = 3, and 9 gives 7; 2 then lies above the page and
    // becomes the top itself. A negative index clears the selection and leaves the top at 2.
    for (const Case& c : cases) {
        list->SetItemIndex(c.select);
        EXPECT_EQ(list->ItemIndex(), c.select < 0 ? -1 : c.select);
        EXPECT_EQ(list->TopIndex(), c.top) << c.select;
        EXPECT_EQ(list->ItemRect(c.top), c.firstShown);
        EXPECT_EQ(list->ItemRect(c.top + 1), TRect(3, 23, 97, 43));
        // The fourth row would begin at y = 63, the client's bottom, so its rectangle is empty.
        EXPECT_TRUE(list->ItemRect(c.top + 3).IsEmpty());
        // (45 - 3) / 20 is 2, the third row shown.
        EXPECT_EQ(list->ItemAtPos(50, 45), c.top + 2);
        EXPECT_EQ(list->ItemAtPos(1, 45), -1); // on the frame
    }
    list->SetTopIndex(99);
    EXPECT_EQ(list->TopIndex(), 7);

    // The top goes back first: from top 7, selecting 1 would scroll to 1 and entry 0 would not be
    // painted.
    list->SetTopIndex(0);
    list->SetItemIndex(1);
    const QImage shot = Shot(list);
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    EXPECT_EQ(shot.pixelColor(50, 1), kGreen);
    EXPECT_EQ(shot.pixelColor(90, 6), kYellow);  // entry 0's face
    EXPECT_EQ(shot.pixelColor(90, 26), kCyan);   // the selected entry 1
    EXPECT_EQ(shot.pixelColor(90, 46), kYellow); // entry 2, the last that fits
}

TEST_F(SkinListBoxTest, AMissingOrDamagedEntryGivesThePlainLook)
{
    struct Case
    {
        const char* name;
        std::string section;
        bool skinned;
        TRect area;
    };
    // A bad frame drops the whole entry: picture 3 of one, an area 90 wide in a 12-pixel picture,
    // a client ending at 60 in a 9-pixel area. Bad item pictures leave the frame in use; that
    // section has no clrect, so the rows take the full 100 x 66.
    const Case cases[] = {
        {"good", kGoodEntry, true, TRect(3, 3, 97, 63)},
        {"no picture", "pictureindex=3\nskinrect=0,0,9,9\nitemrect=9,0,12,9\n", false, TRect(2, 2, 98, 64)},
        {"area outside the picture", "pictureindex=0\nskinrect=0,0,90,9\n", false, TRect(2, 2, 98, 64)},
        {"client outside the area",
         "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nclrect=3,3,"
         "60,60\n",
         false, TRect(2, 2, 98, 64)},
        {"item pictures outside",
         "pictureindex=0\nskinrect=0,0,9,9\nitemrect=9,0,90,90\nactiveitemrect=-3,0,2,2\n", true,
         TRect(0, 0, 100, 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.section);
        auto* list = MakeList();
        list->SetItemIndex(0);
        EXPECT_EQ(list->Skinned(), c.skinned);
        EXPECT_EQ(list->ItemsArea(), c.area);
        const QImage shot = Shot(list); // paints without a crash
        ASSERT_FALSE(shot.isNull());
        if (!c.skinned) {
            EXPECT_EQ(shot.pixelColor(50, 40), QColor(50, 50, 50)); // the skin's window colour
            EXPECT_EQ(shot.pixelColor(90, 6), QColor(255, 0, 0));   // its highlight: 255 is red
        } else if (std::string(c.name) != "good") {
            EXPECT_EQ(shot.pixelColor(98, 4), QColor(255, 0, 0)); // selection without a usable face
        }
        // The cases share the form, so this list goes before the next one is put in the same
        // place.
        delete list;
    }
}

TEST_F(SkinListBoxTest, KeysAndClicksSelectAndRunOnClick)
{
    Load(kGoodEntry);
    auto* list = MakeList();
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    struct Step
    {
        int key;
        int index, top;
    };
    // With nothing selected, the first Down goes to 0. Paging moves by a page less one: 1 + 2 = 3,
    // which pulls the top to 1, and 9 - 2 = 7, which is already the top row.
    const Step steps[] = {
        {Qt::Key_Down, 0, 0}, {Qt::Key_Down, 1, 0},   {Qt::Key_PageDown, 3, 1}, {Qt::Key_End, 9, 7},
        {Qt::Key_Down, 9, 7}, {Qt::Key_PageUp, 7, 7}, {Qt::Key_Home, 0, 0},     {Qt::Key_Up, 0, 0},
    };
    int expectedClicks = 0, last = -1;
    for (const Step& s : steps) {
        Key(list, s.key);
        // A click is due when the index changes, counted from -1, the empty selection. The eight
        // keys give six changes, as Down at 9 and Up at 0 stay put.
        if (s.index != last) {
            ++expectedClicks;
        }
        last = s.index;
        EXPECT_EQ(list->ItemIndex(), s.index) << s.key;
        EXPECT_EQ(list->TopIndex(), s.top) << s.key;
    }
    EXPECT_EQ(clicks, expectedClicks); // moving past an end runs nothing
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 50), QPointF(40, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->Widget(), &press);
    // (50 - 3) / 20 is 2 with the top at 0. Entry 0 was selected until now, so this is a change
    // and runs OnClick once.
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks, expectedClicks + 1);
    // Fewer entries than the selection: nothing stays selected, the top follows.
    list->Items()->Clear();
    list->Items()->Add(u"Only");
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(SkinListBoxTest, OwnerDrawAndASkinChangeRepaint)
{
    Load(kGoodEntry);
    auto* list = MakeList();
    std::vector<int> drawn;
    list->OnDrawItem = [&](TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState) {
        drawn.push_back(Index);
        EXPECT_EQ(Rect, static_cast<TspSkinListBox*>(Control)->ItemRect(Index));
    };
    EXPECT_EQ(Shot(list).pixelColor(0, 0), kRed);
    // The handler gets the three rows of the page in order, once each. The check comes before the
    // next grab, which would add to the same vector.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
    Load("pictureindex=0\nskinrect=9,0,12,9\n");
    // Without a clrect the rows start at 0,0, but the handler paints nothing, so the frame's
    // yellow stays visible there.
    EXPECT_EQ(Shot(list).pixelColor(0, 0), kYellow);
    skin.LoadFromFiles("[SKINCONTROLS]\ncount=0\n", {}); // a skin without the entry
    EXPECT_FALSE(list->Skinned());
    // This skin gives no cWindow, so the test names no expected colour and just rules out two from
    // the earlier picture.
    const QColor plain = Shot(list).pixelColor(50, 50);
    EXPECT_NE(plain, kYellow);
    EXPECT_NE(plain, kBlue);
}

TEST(SkinListBoxRenderTest, PaintsWithTheSuiteSkinsAndWithout)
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
        form.SetBounds(0, 0, 200, 120);
        auto* list = new TspSkinListBox(&form);
        list->SetParent(&form);
        list->SetBounds(10, 10, 180, 100);
        for (const char16_t* text : {u"Documents", u"Videos", u"Music", u"Pictures", u"Browse..."}) {
            list->Items()->Add(text);
        }
        list->SetItemIndex(1);
        list->SetSkinData(skinned ? &skin : nullptr);
        // No entry name is set here, so both suite skins must supply a usable entry under the
        // list's default name.
        EXPECT_EQ(list->Skinned(), skinned);
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-listbox-" + name + ".png"));
        }
    }
}

} // namespace
