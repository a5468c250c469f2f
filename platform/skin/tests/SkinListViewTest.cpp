// The skinned report list view: the frame and header buttons from the skin's entries, the skinned
// scroll bar moving the rows when the user clicks it, the plain look and bars for a missing or
// damaged entry, a skin change repainting it, and renders with the suite's skins and without.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinListView.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks a list view made of parts: a frame and header painted by the view itself, with an inner
// list view and two scroll bars laid inside. Load fills the skin with a frame entry and a header
// entry, and MakeView puts a view of fixed size with two columns on the fixture's form and shows
// it. The tests compare the parts' rectangles, probe grabbed pixels, and click bars and header
// with synthetic mouse events, then read the row position, the row order or the recorded columns.
// A reload has to reach a view that is already attached.
QPoint Centre(const TRect& R)
{
    return QPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kYellow(220, 220, 0);

// A 12 x 12 picture: at 0,0 nine 3 x 3 blocks (corners red, edges green, centre blue); the column
// 9 ... 12 yellow.
std::string Picture()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    // Everything outside the blocks stays yellow, down to the last row, so the header's strip can
    // use the full height of 12.
    image.fill(kYellow);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    return SkinTest::PngBytes(image);
}

// The frame: the nine blocks with a client 3,3 .. 6,6. The header buttons: the yellow column.
const std::string kGoodFrame = "pictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\n"
                               "rbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\n";
// The points count from the area's own corner, not the picture's: the area is 12 - 9 = 3 wide and
// 12 high. Points at its four corners leave no border pieces, so the whole strip stretches.
const std::string kGoodHeader = "pictureindex=0\nskinrect=9,0,12,12\nltpoint=0,0\nrtpoint=3,0\nlbpoint=0,12\n"
                                "rbpoint=3,12\nstretcheffect=1\n";

class SkinListViewTest : public ::testing::Test
{
protected:
    // The frame comes from the listbox entry, the header buttons from resizebutton. A test that
    // passes just a frame gets the good header with it.
    void Load(const std::string& frame, const std::string& header = kGoodHeader)
    {
        skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\n"
                           "[SKINCONTROLS]\ncount=2\n0=listbox:listbox\n1=resizebutton:button\n"
                           "[listbox]\n" +
                               frame + "[resizebutton]\n" + header,
                           {{"p.png", Picture()}});
    }
    TspSkinListView* MakeView(int rows)
    {
        form.SetBounds(0, 0, 240, 160);
        auto* view = new TspSkinListView(&form);
        view->SetParent(&form);
        view->SetBounds(10, 10, 206, 126); // a client of 200 x 120
        view->Columns()->Add()->SetCaption(u"Name");
        view->Columns()->Items(0)->SetWidth(100);
        view->Columns()->Add()->SetCaption(u"Size");
        // The columns take 100 + 60 = 160 pixels, less than the 184 the skinned look leaves for
        // the rows; the filler button and the disabled bottom bar in the tests depend on that.
        view->Columns()->Items(1)->SetWidth(60);
        for (int i = 0; i < rows; ++i) {
            TListItem* item = view->Items()->Add();
            item->SetCaption(UnicodeString(u"Row ") + UnicodeString(std::to_string(i)));
            item->SubItems()->Add(u"1 KB");
        }
        view->SetSkinData(&skin);
        form.Show();
        return view;
    }
    static QImage Shot(TControl* control) { return control->Widget()->grab().toImage(); }

    TspSkinData skin{nullptr};
    TForm form{nullptr};
};

TEST_F(SkinListViewTest, FrameHeaderAndScrollBarLieInTheGrownClient)
{
    Load(kGoodFrame);
    auto* view = MakeView(3);
    ASSERT_TRUE(view->Skinned());
    EXPECT_TRUE(view->SkinScrolling());
    EXPECT_EQ(view->ClientArea(), TRect(3, 3, 203, 123));
    // The header takes 19 pixels at the top, 3 + 19 = 22, and each bar is 16 thick: 203 - 16 = 187
    // and 123 - 16 = 107. The vertical bar starts below the header and ends above the horizontal
    // one; the rows get the remaining 184 x 85.
    EXPECT_EQ(view->HeaderRect(), TRect(3, 3, 203, 22));
    EXPECT_EQ(view->VScrollRect(), TRect(187, 22, 203, 107));
    EXPECT_EQ(view->HScrollRect(), TRect(3, 107, 187, 123));
    EXPECT_EQ(view->RowsRect(), TRect(3, 22, 187, 107));
    EXPECT_EQ(view->ListView()->BoundsRect(), view->RowsRect());
    EXPECT_EQ(view->VScrollBar()->BoundsRect(), view->VScrollRect());
    EXPECT_EQ(view->HScrollBar()->BoundsRect(), view->HScrollRect());
    // Three short rows need no scrolling, yet the skinned bars stay visible.
    EXPECT_TRUE(view->VScrollBar()->Visible());
    EXPECT_TRUE(view->HScrollBar()->Visible());
    // The rows take the skin's window colour.
    EXPECT_EQ(view->ListView()->Color(), TColor(3289650));

    const QImage shot = Shot(view);
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    EXPECT_EQ(shot.pixelColor(100, 1), kGreen);
    EXPECT_EQ(shot.pixelColor(50, 5), kYellow);  // the first header button
    // The columns end at 3 + 160 = 163, so x = 180 is past the last one.
    EXPECT_EQ(shot.pixelColor(180, 5), kYellow); // the one filling what the columns leave

    view->SetShowColumnHeaders(false);
    EXPECT_TRUE(view->HeaderRect().IsEmpty());
    // The rows gain the header's 19 pixels, while the room for the bars stays reserved.
    EXPECT_EQ(view->RowsRect(), TRect(3, 3, 187, 107));
    EXPECT_EQ(view->ListView()->BoundsRect(), view->RowsRect());
}

TEST_F(SkinListViewTest, AMissingOrDamagedEntryGivesThePlainLook)
{
    struct Case
    {
        const char* name;
        std::string frame;
        std::string header;
        bool skinned;
        bool skinnedHeader;
    };
    // The frame entry decides for the whole view: when it is unusable, the skinned bars go and the
    // header turns plain too, though its own entry is good. A bad header entry costs just the
    // header buttons. In the case with bad points, 30 lies outside an area 3 wide.
    const Case cases[] = {
        {"good", kGoodFrame, kGoodHeader, true, true},
        {"frame without picture", "pictureindex=3\nskinrect=0,0,9,9\n", kGoodHeader, false, false},
        {"frame outside the picture", "pictureindex=0\nskinrect=0,0,90,90\nclrect=3,3,6,6\n", kGoodHeader,
         false, false},
        {"header outside the picture", kGoodFrame, "pictureindex=0\nskinrect=9,0,40,40\n", true, false},
        {"header points outside its area", kGoodFrame,
         "pictureindex=0\nskinrect=9,0,12,12\nltpoint=0,0\nrtpoint=30,0\nlbpoint=0,12\nrbpoint=30,12\n", true,
         false},
        {"header without picture", kGoodFrame, "pictureindex=7\nskinrect=9,0,12,12\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.frame, c.header);
        auto* view = MakeView(3);
        EXPECT_EQ(view->Skinned(), c.skinned);
        EXPECT_EQ(view->SkinScrolling(), c.skinned);
        EXPECT_EQ(view->VScrollBar()->Visible(), c.skinned);
        EXPECT_EQ(view->HScrollBar()->Visible(), c.skinned);
        EXPECT_EQ(view->ClientArea(), c.skinned ? TRect(3, 3, 203, 123) : TRect(2, 2, 204, 124));
        if (!c.skinned) {
            EXPECT_TRUE(view->VScrollRect().IsEmpty());
            EXPECT_TRUE(view->HScrollRect().IsEmpty());
            // The plain border is 2 pixels, the header is as high as before, 2 + 19 = 21, and no
            // room is kept for skinned bars, so the rows reach the client's right and bottom
            // edges.
            EXPECT_EQ(view->RowsRect(), TRect(2, 21, 204, 124));
        }
        const QImage shot = Shot(view);
        ASSERT_FALSE(shot.isNull());
        // y = 8 is within the header in both looks, 3 ... 22 and 2 ... 21, so one probe serves all
        // cases.
        EXPECT_EQ(shot.pixelColor(50, 8) == kYellow, c.skinnedHeader);
        delete view;
    }
}

TEST_F(SkinListViewTest, TheSkinnedBarMovesTheRows)
{
    Load(kGoodFrame);
    auto* view = MakeView(40);
    TspSkinScrollBar* bar = view->VScrollBar();
    ASSERT_TRUE(view->SkinScrolling());
    // The number of rows that fit is read, not assumed, and the asserts keep the sums below
    // meaningful. With a page of 4, say, the bar runs to 40 - 4 = 36 and the three clicks lead to
    // rows 1, 5 and 4.
    const int page = view->ListView()->VisibleRowCount();
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 40);
    EXPECT_EQ(bar->UserMax(), 40 - page);
    EXPECT_TRUE(bar->Enabled());
    QWidget* w = bar->Widget();

    QTest::mouseClick(w, Qt::LeftButton, {}, Centre(bar->DownButtonRect()));
    EXPECT_EQ(view->TopRow(), 1);
    EXPECT_EQ(view->ListView()->TopItem()->Index(), 1);
    // Read after the first click, since that moved the thumb. A click on the track below it moves
    // a page, not a row.
    const TRect thumb = bar->ThumbRect();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, thumb.bottom + 2)); // the track below the thumb
    EXPECT_EQ(view->TopRow(), 1 + page);
    QTest::mouseClick(w, Qt::LeftButton, {}, Centre(bar->UpButtonRect()));
    EXPECT_EQ(view->TopRow(), page);

    // Scrolling the list view itself moves the bar's thumb with it.
    view->ListView()->Items()->Item(39)->MakeVisible(false);
    // MakeVisible(false) asks for the whole row, so row 39 takes the list to its last position.
    // Row 0 below brings it back, which the sideways check needs for its TopRow() of 0.
    EXPECT_EQ(bar->Position(), 40 - page);
    view->ListView()->Items()->Item(0)->MakeVisible(false);
    EXPECT_EQ(bar->Position(), 0);

    // Wider columns than the rows' area: the bottom bar moves them sideways, the header with them.
    TspSkinScrollBar* across = view->HScrollBar();
    // 160 pixels of columns fit in 184, so there is nothing to move. With 300 for the second they
    // add up to 400, and the bar must reach at least 400 - 184 = 216.
    EXPECT_FALSE(across->Enabled());
    view->Columns()->Items(1)->SetWidth(300);
    ASSERT_TRUE(across->Enabled());
    EXPECT_GE(across->UserMax(), 400 - view->RowsRect().Width());
    // Just the header above the rows, without the 16 pixels over the vertical bar.
    const QRect header(3, 3, 184, 19);
    const QImage before = Shot(view).copy(header);
    // The bar is 184 wide and still at 0, so x = 164 is to the right of the thumb.
    QTest::mouseClick(across->Widget(), Qt::LeftButton, {}, QPoint(across->Width() - 20, 8)); // the track
    EXPECT_GT(across->Position(), 0);
    EXPECT_EQ(view->TopRow(), 0);
    EXPECT_NE(Shot(view).copy(header), before); // the captions moved with the rows
}

// A click on a header button runs OnColumnClick with that column, as on the plain list view, also
// after the header scrolled sideways and in the plain look; the handler's sort reorders the rows.
TEST_F(SkinListViewTest, HeaderClicksRunOnColumnClickAndTheHandlerSorts)
{
    struct Case
    {
        const char* name;
        std::string frame;
    };
    const Case cases[] = {{"skinned", kGoodFrame}, {"plain", "pictureindex=3\nskinrect=0,0,9,9\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.frame);
        // The view starts without rows; the three added below give a different order for each
        // sort: abc by caption, cab by the sizes 1, 2, 3.
        auto* view = MakeView(0);
        const char16_t* rows[][2] = {{u"b", u"3"}, {u"c", u"1"}, {u"a", u"2"}};
        for (const auto& row : rows) {
            TListItem* item = view->Items()->Add();
            item->SetCaption(row[0]);
            item->SubItems()->Add(row[1]);
        }
        std::vector<int> clicked;
        int sortColumn = -1;
        view->OnColumnClick = [&](TObject* Sender, TListColumn* Column) {
            // The sender is the outer view, not the list view inside it.
            EXPECT_EQ(Sender, view);
            clicked.push_back(Column->Index());
            sortColumn = Column->Index();
            if (sortColumn == 0) {
                view->SetSortType(stText);
            } else {
                // The caption sort that the first click switched on is turned off first, so that
                // it does not compete with the custom order.
                view->SetSortType(stNone);
                view->CustomSort(
                    [](LPARAM a, LPARAM b, LPARAM column) -> int {
                        auto* x = reinterpret_cast<TListItem*>(a);
                        auto* y = reinterpret_cast<TListItem*>(b);
                        // CustomSort passes its last argument, 1 here, through as column. The
                        // caption is column 0, so column 1 is sub item 0; a column of 0 would give
                        // -1 and must not be passed.
                        const int i = static_cast<int>(column) - 1;
                        return x->SubItems()->Strings(i).CompareIC(y->SubItems()->Strings(i));
                    },
                    1);
            }
        };
        auto order = [&] {
            UnicodeString text;
            for (int i = 0; i < view->Items()->Count(); ++i) {
                text += view->Items()->Item(i)->Caption();
            }
            return text;
        };
        QWidget* w = view->Widget();
        // The header starts at 3 in the skinned look and at 2 in the plain one, so the clicks are
        // placed relative to it: 50 is in the first column, 130 in the second, 100 ... 160.
        const TRect header = view->HeaderRect();
        const int y = (header.top + header.bottom) / 2;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 50, y));
        EXPECT_EQ(order(), u"abc");
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 130, y));
        EXPECT_EQ(order(), u"cab");
        // Beside the columns, below the header or with the right button: no column.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 180, y));
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(header.left + 50, y));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 50, header.bottom + 1));
        EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
        // Scrolled sideways by 40 pixels, the second column's button starts at 60.
        view->Columns()->Items(1)->SetWidth(300);
        view->HScrollBar()->SetPosition(40);
        // In the skinned look the bar carries the list along. In the plain look the bars are not
        // in use, so the list view is scrolled directly.
        if (!view->SkinScrolling()) {
            view->ListView()->Scroll(40, 0);
        }
        // Without the scroll, 65 would still be the first column, so this click shows that the hit
        // test follows the offset.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 65, y));
        EXPECT_EQ(clicked.back(), 1);
        // ColumnClick off: the buttons do not click.
        view->SetColumnClick(false);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(header.left + 20, y));
        // The third entry is the scrolled click, so the one just above added nothing.
        EXPECT_EQ(clicked.size(), 3u);
        // The handler refers to locals of this loop pass, so the view goes while they still exist.
        delete view;
    }
}

TEST_F(SkinListViewTest, ASkinChangeRepaints)
{
    Load(kGoodFrame);
    auto* view = MakeView(3);
    EXPECT_EQ(Shot(view).pixelColor(0, 0), kRed);
    Load("pictureindex=0\nskinrect=9,0,12,9\n");
    // Nothing is called on the view between the reload and the grab, so it has to take the change
    // by itself.
    EXPECT_EQ(Shot(view).pixelColor(0, 0), kYellow);
    skin.LoadFromFiles("[SKINCONTROLS]\ncount=0\n", {}); // a skin without the entries
    EXPECT_FALSE(view->Skinned());
    EXPECT_FALSE(view->VScrollBar()->Visible());
    // Both points probed here were yellow under the skin before: the frame's corner and the first
    // header button.
    const QImage plain = Shot(view);
    EXPECT_NE(plain.pixelColor(0, 0), kYellow);
    EXPECT_NE(plain.pixelColor(50, 8), kYellow);
}

TEST(SkinListViewRenderTest, PaintsWithTheSuiteSkinsAndWithout)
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
        form.SetBounds(0, 0, 300, 180);
        auto* view = new TspSkinListView(&form);
        view->SetParent(&form);
        view->SetBounds(10, 10, 280, 160);
        const char16_t* captions[] = {u"Name", u"Duration", u"Size"};
        for (const char16_t* caption : captions) {
            TListColumn* column = view->Columns()->Add();
            column->SetCaption(caption);
            column->SetWidth(85);
        }
        for (int i = 0; i < 20; ++i) {
            TListItem* item = view->Items()->Add();
            item->SetCaption(UnicodeString(u"Clip ") + UnicodeString(std::to_string(i + 1)) + u".mp4");
            item->SubItems()->Add(u"00:01:30");
            item->SubItems()->Add(u"12 MB");
        }
        view->SetItemIndex(1);
        view->SetSkinData(skinned ? &skin : nullptr);
        form.Show();
        EXPECT_EQ(view->Skinned(), skinned);
        EXPECT_EQ(view->VScrollBar()->Visible(), skinned);
        const QImage shot = form.Widget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            // The skin's name is part of the file name, so the three looks do not overwrite each
            // other.
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-listview-" + name + ".png"));
        }
    }
}

} // namespace
