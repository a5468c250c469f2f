// The list viewer's layout: rows and columns of the vertical layout, the gap that astInterval
// chooses, item rectangles and hit tests, the horizontal row with its scroll bar, and the
// selection rules.

#include "widgets/controls/Jexlistviewer.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Drives viewers that have no parent through their setters, their mouse and key handlers and
// window messages, then reads back geometry, scroll position, selection and item order. Items
// start out 90 by 90 with gaps of 10, and most expected numbers follow from that: column c begins
// at 10 + 100c and row r at 10 + 100r, less the scroll position. Gestures are a press, moves with
// the button held and a release, in that order, and some tests stop halfway to look at the state
// in between.
std::unique_ptr<TJEXListViewer> MakeViewer(int width, int height, int count)
{
    auto viewer = std::make_unique<TJEXListViewer>(nullptr);
    viewer->SetBounds(0, 0, width, height);
    viewer->SetCount(count);
    return viewer;
}

TEST(ListViewerLayoutTest, ItemsWrapIntoRowsOfTheColumnsThatFit)
{
    struct Case
    {
        int width, count, columns, rows;
    };
    // Rows are rounded up: 9 items in 4 columns need 3. An empty viewer has no rows but still
    // counts the columns that would fit.
    const Case cases[] = {
        {450, 9, 4, 3}, // (450 - 10) div (90 + 10) = 4 columns
        {100, 5, 1, 5}, // not even one column fits: one anyway
        {450, 0, 4, 0},
        {1000, 3, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.count << " items");
        // The height of 2000 leaves room for the rows of each case, so no scroll bar takes width
        // away from the columns.
        auto viewer = MakeViewer(c.width, 2000, c.count);
        EXPECT_EQ(viewer->Columns(), c.columns);
        EXPECT_EQ(viewer->Rows(), c.rows);
        EXPECT_FALSE(viewer->ScrollBar()->Visible());
    }
}

TEST(ListViewerLayoutTest, IntervalAutoSizeTakesTheFirstGapThatReachesTheMinimum)
{
    auto viewer = MakeViewer(300, 2000, 4);
    viewer->SetMinInterval(10);
    viewer->SetAutoSize(astInterval);
    // k = 3 gives (300 - 270) div 4 = 7, below 10; k = 2 gives (300 - 180) div 3 = 40.
    EXPECT_EQ(viewer->XBetweenItem(), 40);
    EXPECT_EQ(viewer->Columns(), 2);
    // Only the horizontal gap grows to 40; the vertical one stays 10. The second column therefore
    // starts at 40 + 90 + 40 = 170 and the second row at 10 + 90 + 10 = 110.
    EXPECT_EQ(viewer->ItemRect(viewer->Item(0)), TRect(40, 10, 130, 100));
    EXPECT_EQ(viewer->ItemRect(viewer->Item(1)), TRect(170, 10, 260, 100));
    EXPECT_EQ(viewer->ItemRect(viewer->Item(2)), TRect(40, 110, 130, 200));
    EXPECT_EQ(viewer->ItemAt(171, 11), viewer->Item(1));
    EXPECT_EQ(viewer->ItemAt(260, 50), nullptr); // right edges lie outside
    EXPECT_EQ(viewer->ItemAt(150, 50), nullptr);

    // Now the roles swap: the gap is given and the item width takes up what is left.
    viewer->SetAutoSize(astWidth);
    viewer->SetXBetweenItem(10);
    // (300 - 10 x 3) div 2 = 135 wide.
    EXPECT_EQ(viewer->ItemWidth(), 135);
}

TEST(ListViewerLayoutTest, ATallListScrollsAndShowsItsItemsOnRequest)
{
    // Four columns make 10 rows, 10 + 10 x 100 = 1010 pixels in a view of 300, so the bar has to
    // appear.
    auto viewer = MakeViewer(450, 300, 40);
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    const TRect client = viewer->GetClientRect();
    // The bar's strip is taken out of the client area, so items are laid out to the left of it.
    EXPECT_EQ(client.right, viewer->ScrollBar()->Left());
    EXPECT_EQ(viewer->FirstVisibleItem(), viewer->Item(0));
    viewer->MakeItemVisible(viewer->Item(39));
    EXPECT_GT(viewer->ScrollBar()->Position(), 0);
    // Item rectangles already include the scroll offset. Unscrolled, the last row spans 910 to
    // 1000; after the call it must lie within the 300 pixels of the view.
    const TRect last = viewer->ItemRect(viewer->Item(39));
    EXPECT_LE(last.bottom, viewer->Height());
    EXPECT_GE(last.top, 0);
    EXPECT_NE(viewer->FirstVisibleItem(), viewer->Item(0));
}

TEST(ListViewerLayoutTest, AHorizontalRowFillsTheHeightBetweenTheBigButtons)
{
    auto viewer = MakeViewer(400, 120, 10);
    viewer->SetOrientation(Horizontal);
    ASSERT_NE(viewer->BackwardButton(), nullptr);
    ASSERT_NE(viewer->ForwardButton(), nullptr);
    // Each button is 20 wide, which leaves the client area the span from 20 to 380.
    EXPECT_EQ(viewer->ForwardButton()->Left(), 400 - 20);
    // 10 + (10 + 90) x 10 = 1010 is wider than the 360 pixels between the buttons.
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    EXPECT_EQ(viewer->ScrollBar()->Max(), 1010);
    EXPECT_EQ(viewer->GetClientRect().left, 20);
    const TRect first = viewer->ItemRect(viewer->Item(0));
    // In a row the item height follows the control: the client height less a gap of 10 above and
    // below.
    EXPECT_EQ(first.Height(), viewer->GetClientRect().Height() - 20);
    EXPECT_EQ(viewer->ItemRect(viewer->Item(1)).left, first.right + 10);

    // Turning the buttons off removes them altogether, so a pointer fetched earlier must not be
    // used after this; the accessor gives null and the client area starts at 0 again.
    viewer->SetBigScrollButton(false);
    EXPECT_EQ(viewer->BackwardButton(), nullptr);
    EXPECT_EQ(viewer->GetClientRect().left, 0);
}

TEST(ListViewerSelectionTest, SingleSelectionKeepsOneItemAndTellsEveryChange)
{
    auto viewer = MakeViewer(450, 400, 5);
    std::vector<std::pair<int, bool>> told;
    viewer->OnSelectItem = [&](TObject*, TJEXListItem* item, bool selected) {
        told.emplace_back(item->Index(), selected);
    };
    // The bounds may come in either order: 3 and 1 select items 1, 2 and 3.
    viewer->SelectRange(3, 1);
    EXPECT_EQ(viewer->SelectedCount(), 3);
    EXPECT_EQ(viewer->FirstSelected(), viewer->Item(1));
    // The argument counts within the selection, in item order, so 2 means the third selected item;
    // a number past the last one gives null.
    EXPECT_EQ(viewer->GetSelected(2), viewer->Item(3));
    EXPECT_EQ(viewer->GetSelected(3), nullptr);
    told.clear();
    // Leaving multiple selection drops the whole selection instead of keeping one item, and each
    // item that loses its mark is reported once, in index order.
    viewer->SetMultySelect(false);
    EXPECT_EQ(viewer->SelectedCount(), 0);
    EXPECT_EQ(told, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}}));
    viewer->Item(0)->SetSelected(true);
    // Selecting item 4 has to unselect item 0 by itself.
    viewer->Item(4)->SetSelected(true);
    EXPECT_EQ(viewer->SelectedCount(), 1);
    EXPECT_TRUE(viewer->Item(4)->Selected());

    viewer->DeleteItem(0);
    EXPECT_EQ(viewer->Count(), 4);
    // The items behind a deleted one move up and are renumbered: the former item 4 now answers to
    // index 3.
    EXPECT_EQ(viewer->Item(3)->Index(), 3);
    viewer->SetCount(7);
    EXPECT_EQ(viewer->Count(), 7);
    EXPECT_FALSE(viewer->Item(6)->Selected());
}

} // namespace

namespace {

// Painting asks OnDrawItem for the items in view only: the walk ends after the first item
// below the bottom edge, and items scrolled above the top are skipped.
TEST(ListViewerPaintTest, OnlyItemsInViewAreDrawn)
{
    auto viewer = MakeViewer(450, 300, 40);
    ASSERT_EQ(viewer->Columns(), 4);
    std::vector<int> drawn;
    // The default drawing flag arrives as true and is left so; this handler only records which
    // items were asked for.
    viewer->OnDrawItem = [&](TObject*, TBitmap* bmp, TJEXListItem* item, const TRect&, bool& defaultDraw) {
        EXPECT_NE(bmp, nullptr);
        EXPECT_TRUE(defaultDraw);
        drawn.push_back(item->Index());
    };
    (void)viewer->ControlImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 0);
    EXPECT_EQ(drawn.back(), 12); // rows 0 to 2, then the first item of row 3 ends the walk
    drawn.clear();
    // Scrolled by 200, row 0 spans -190 to -100 and is skipped. Row 1 spans -90 to 0: its bottom
    // edge just touches the top of the view and that still counts, so the first item drawn is 4,
    // not 8.
    viewer->ScrollBar()->SetPosition(200);
    (void)viewer->ControlImage();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 4); // row 0 lies wholly above
}

} // namespace

namespace {

// Five items A to E in one row of a wide viewer; the mouse drives the gestures.
class ListViewerInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With (600 - 10) div 100 = 5 columns all five items share one row, and item i spans 10 +
        // 100i to 100 + 100i.
        viewer_ = MakeViewer(600, 300, 5);
        viewer_->CanMoveItem = true;
        for (int i = 0; i < 5; ++i) {
            // The letter travels with the item while its index changes, which is how the order can
            // be read after a move.
            viewer_->Item(i)->Hint =
                UnicodeString(std::u16string(1, static_cast<char16_t>(u'A' + i)).c_str());
        }
    }
    // Computed afresh at each call, because a move or a scroll changes which place an index stands
    // for.
    TPoint Centre(int index)
    {
        const TRect r = viewer_->ItemRect(viewer_->Item(index));
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Click(int x, int y, TShiftState shift = TShiftState())
    {
        viewer_->MouseDown(mbLeft, shift, x, y);
        viewer_->MouseUp(mbLeft, shift, x, y);
    }
    std::string Order()
    {
        std::string order;
        for (int i = 0; i < viewer_->Count(); ++i) {
            // Characters of a UnicodeString are counted from 1.
            order += static_cast<char>(viewer_->Item(i)->Hint[1]);
        }
        return order;
    }
    std::string Selection()
    {
        std::string selected;
        for (int i = 0; i < viewer_->Count(); ++i) {
            selected += viewer_->Item(i)->Selected() ? '1' : '0';
        }
        return selected;
    }
    // Presses on `from`, moves to (x, y) and, when asked, releases there.
    void Drag(int from, int x, int y, bool release = true)
    {
        const TPoint start = Centre(from);
        viewer_->MouseDown(mbLeft, TShiftState(), start.x, start.y);
        // A short move with the button held comes first, so that the drag is under way before the
        // pointer jumps to its target. Without the release the gesture stays open, and the test
        // has to end it itself.
        viewer_->MouseMove(TShiftState() << ssLeft, start.x + 10, start.y);
        viewer_->MouseMove(TShiftState() << ssLeft, x, y);
        if (release) {
            viewer_->MouseUp(mbLeft, TShiftState(), x, y);
        }
    }

    std::unique_ptr<TJEXListViewer> viewer_;
};

TEST_F(ListViewerInputTest, ClicksShiftAndCtrlChooseTheSelection)
{
    Click(Centre(1).x, Centre(1).y);
    EXPECT_EQ(Selection(), "01000");
    // Shift extends the selection from the item clicked before, 1, to this one, 3, and takes in
    // item 2 between them.
    Click(Centre(3).x, Centre(3).y, TShiftState() << ssShift);
    EXPECT_EQ(Selection(), "01110");
    Click(Centre(2).x, Centre(2).y); // a plain click inside the selection keeps it
    EXPECT_EQ(Selection(), "01110");
    // Ctrl flips the clicked item alone and leaves the others as they are, so the same click
    // repeated undoes itself.
    Click(Centre(4).x, Centre(4).y, TShiftState() << ssCtrl);
    EXPECT_EQ(Selection(), "01111");
    Click(Centre(4).x, Centre(4).y, TShiftState() << ssCtrl);
    EXPECT_EQ(Selection(), "01110");
    Click(5, 250); // empty space clears it
    EXPECT_EQ(Selection(), "00000");
}

TEST_F(ListViewerInputTest, ARubberBandSelectsTheItemsItCrosses)
{
    viewer_->MouseDown(mbLeft, TShiftState(), 5, 250);
    // The band now runs from (5, 250) to (255, 55). Items 0, 1 and 2 begin at 10, 110 and 210 and
    // are crossed; item 3 begins at 310. Touching is enough, and the selection changes before the
    // release.
    viewer_->MouseMove(TShiftState() << ssLeft, Centre(2).x, Centre(2).y);
    EXPECT_EQ(Selection(), "11100");
    viewer_->MouseUp(mbLeft, TShiftState(), Centre(2).x, Centre(2).y);
    EXPECT_EQ(Selection(), "11100");
}

TEST_F(ListViewerInputTest, MovingTheFirstTwoBeforeTheLastGivesCDABE)
{
    viewer_->SelectRange(0, 1);
    std::vector<std::pair<int, int>> moves;
    viewer_->OnMoveItem = [&](TObject*, int from, int to) { moves.emplace_back(from, to); };
    const TRect e = viewer_->ItemRect(viewer_->Item(4));
    // The press is on A, but B is selected too and comes along. A point in the left part of E
    // means the gap before E.
    Drag(0, e.left + 5, Centre(4).y, false);
    EXPECT_EQ(viewer_->MoveState(), 1);
    EXPECT_NE(viewer_->DragImage(), nullptr);
    viewer_->MouseUp(mbLeft, TShiftState(), e.left + 5, Centre(4).y);
    EXPECT_EQ(Order(), "CDABE");
    // Each item is moved singly, with indexes as they stand at that moment. Taking A from 0 to 3
    // gives BCDAE; B is then at 0 itself, and going to 3 gives CDABE.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));
    EXPECT_EQ(viewer_->MoveState(), 0);
    EXPECT_EQ(viewer_->DragImage(), nullptr);
    for (int i = 0; i < viewer_->Count(); ++i) {
        EXPECT_EQ(viewer_->Item(i)->Index(), i);
    }
}

TEST_F(ListViewerInputTest, DroppingARunInsideItselfChangesNothing)
{
    viewer_->SelectRange(1, 2);
    const TRect c = viewer_->ItemRect(viewer_->Item(2));
    Drag(1, c.left + 5, Centre(2).y, false); // between B and C
    // The states seen here are 0 for no move, 1 for a place where the items may be dropped and 2
    // for one where they may not.
    EXPECT_EQ(viewer_->MoveState(), 2);
    EXPECT_EQ(viewer_->Cursor(), crNoDrop);
    viewer_->MouseUp(mbLeft, TShiftState(), c.left + 5, Centre(2).y);
    EXPECT_EQ(Order(), "ABCDE");
}

TEST_F(ListViewerInputTest, KeysMoveTheSelection)
{
    WORD key = VK_RIGHT;
    viewer_->KeyDown(key, TShiftState()); // no selection: the item after the first visible one
    EXPECT_EQ(Selection(), "01000");
    key = VK_END;
    viewer_->KeyDown(key, TShiftState());
    EXPECT_EQ(Selection(), "00001");
    key = VK_HOME;
    viewer_->KeyDown(key, TShiftState());
    EXPECT_EQ(Selection(), "10000");
    // At the first item there is nowhere further left to go, so the selection neither wraps round
    // nor disappears.
    key = VK_LEFT;
    viewer_->KeyDown(key, TShiftState());
    EXPECT_EQ(Selection(), "10000");
    key = 'A';
    viewer_->KeyDown(key, TShiftState() << ssCtrl);
    EXPECT_EQ(Selection(), "11111");
}

TEST(ListViewerKeysTest, EndScrollsTheLastItemIntoView)
{
    auto viewer = MakeViewer(450, 300, 40);
    WORD key = VK_END;
    viewer->KeyDown(key, TShiftState());
    EXPECT_TRUE(viewer->Item(39)->Selected());
    const TRect last = viewer->ItemRect(viewer->Item(39));
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, viewer->Height());
}

} // namespace

namespace {

// The timer, the wheel, the big buttons, hints and the end of a drag.
class ListViewerProbe : public TJEXListViewer
{
public:
    using TJEXListViewer::DoEndDrag;
    using TJEXListViewer::TJEXListViewer;
};

// The distance of a notch depends on a setting of the machine, so the test asks for it instead of
// assuming a number; 3 stands in when the query fails.
int WheelLines()
{
    UINT lines = 3;
    if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
        lines = 3;
    }
    return static_cast<int>(lines);
}

TEST(ListViewerWheelTest, ANotchScrollsOneItemStepPerWheelLine)
{
    auto viewer = MakeViewer(450, 300, 40);
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    const int lines = WheelLines();
    // A setting of no lines, or of whole pages, which arrives here as -1, ends the test, as no
    // line count can be expected from it.
    ASSERT_GT(lines, 0);
    struct Case
    {
        short delta;
        int start, expected;
    };
    const int step = 90 + 10;
    // With 3 lines a notch is 300 pixels: 0 goes to 300, 305 comes back to 5, and an upward notch
    // at 0 stays there.
    const Case cases[] = {
        {-120, 0, lines * step},    // towards the user: further down the list
        {120, lines * step + 5, 5}, // away: back up
        {120, 0, 0},                // already at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delta " << c.delta << " from " << c.start);
        viewer->ScrollBar()->SetPosition(c.start);
        // The wheel distance travels in the high word of the first parameter. The cast to WORD
        // keeps a negative value to its 16 bits.
        TMessage wheel{WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0, 0};
        viewer->MouseWheelHandler(wheel);
        EXPECT_EQ(viewer->ScrollBar()->Position(), c.expected);
    }

    // The handler may refuse the wheel: nothing scrolls.
    int asked = 0;
    viewer->OnMouseWheelHandler = [&](TObject* sender, bool& accept) {
        EXPECT_EQ(sender, viewer.get());
        EXPECT_TRUE(accept);
        ++asked;
        accept = false;
    };
    viewer->ScrollBar()->SetPosition(0);
    TMessage wheel{WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0, 0};
    viewer->MouseWheelHandler(wheel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(viewer->ScrollBar()->Position(), 0);
}

TEST(ListViewerTimerTest, BigButtonsScrollEvery25msWhileHeldAndOneStepPerClick)
{
    auto viewer = MakeViewer(400, 120, 10);
    viewer->SetOrientation(Horizontal);
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    TspSkinButton* forward = viewer->ForwardButton();
    TspSkinButton* backward = viewer->BackwardButton();
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_EQ(forward->SkinDataName(), u"button");
    EXPECT_TRUE(forward->Enabled());

    forward->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(viewer->TimerPurpose(), TJEXListViewer::tpBigButton);
    EXPECT_EQ(viewer->Timer()->Interval(), 25u);
    // Direction 2 is forward, 1 is backward and 0 means that no button is held.
    EXPECT_EQ(viewer->ScrollDirection(), 2);
    // Each tick scrolls by the bar's small change.
    viewer->AutoScrollTick();
    EXPECT_EQ(viewer->ScrollBar()->Position(), 10);
    forward->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(viewer->TimerPurpose(), TJEXListViewer::tpNone);
    EXPECT_EQ(viewer->ScrollDirection(), 0);
    // The click of that press and release is one more step.
    EXPECT_EQ(viewer->ScrollBar()->Position(), 20);

    // No tick falls between this press and release, so only the click counts: 20 goes back to 10.
    backward->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(viewer->ScrollDirection(), 1);
    backward->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(viewer->ScrollBar()->Position(), 10);

    // The timer really runs while a button is held.
    forward->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // From 10 this needs five ticks of 10. The comparison is not for equality, since further ticks
    // may run before the pump looks, and the long limit only matters on a slow machine.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return viewer->ScrollBar()->Position() >= 60; }, 30000));
    forward->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Read after the release, because the click itself adds a step. Handling the waiting messages
    // then shows that no late tick moves the list.
    const int stopped = viewer->ScrollBar()->Position();
    Application->ProcessMessages();
    EXPECT_EQ(viewer->ScrollBar()->Position(), stopped);
}

TEST(ListViewerTimerTest, ItemHintsReplaceTheControlHintAfterTheHintPause)
{
    auto viewer = MakeViewer(600, 300, 3);
    viewer->SetHint(u"the viewer");
    viewer->Item(0)->ShowHint = true;
    viewer->Item(0)->Hint = u"first";
    viewer->Item(1)->Hint = u"shown only with ShowHint";
    auto centre = [&](int index) {
        const TRect r = viewer->ItemRect(viewer->Item(index));
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    viewer->MouseMove(TShiftState(), centre(0).x, centre(0).y);
    EXPECT_EQ(viewer->HotItem(), viewer->Item(0));
    EXPECT_TRUE(viewer->Item(0)->Hot);
    EXPECT_EQ(viewer->Hint(), u"first");
    EXPECT_EQ(viewer->TimerPurpose(), TJEXListViewer::tpHint);
    EXPECT_EQ(static_cast<int>(viewer->Timer()->Interval()), Application->HintPause());

    // Item 1 has a text but does not ask for it to be shown. The hint becomes empty rather than
    // falling back to the control's, and the pending hint timer is stopped.
    viewer->MouseMove(TShiftState(), centre(1).x, centre(1).y);
    EXPECT_FALSE(viewer->Item(0)->Hot);
    EXPECT_EQ(viewer->Hint(), u"");
    EXPECT_EQ(viewer->TimerPurpose(), TJEXListViewer::tpNone);

    // This point lies beyond the last item, so the control's own hint, kept aside while items were
    // hovered, must come back.
    viewer->MouseMove(TShiftState(), 590, 290);
    EXPECT_EQ(viewer->HotItem(), nullptr);
    EXPECT_EQ(viewer->Hint(), u"the viewer");
}

TEST(ListViewerTimerTest, ABandPressStartsAutoScrollingAndTheEndOfADragStopsIt)
{
    ListViewerProbe viewer(nullptr);
    viewer.SetBounds(0, 0, 450, 300);
    viewer.SetCount(40);
    ASSERT_TRUE(viewer.ScrollBar()->Visible());
    int ended = 0;
    viewer.OnEndDrag = [&](TObject*, TObject*, int, int) { ++ended; };
    // The point (5, 5) is in the margin before the first item at (10, 10), so the press opens a
    // band instead of taking hold of an item.
    viewer.MouseDown(mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(viewer.TimerPurpose(), TJEXListViewer::tpAutoScroll);
    EXPECT_EQ(viewer.Timer()->Interval(), 100u);
    viewer.MouseMove(TShiftState() << ssLeft, 200, 150);
    EXPECT_GT(viewer.SelectedCount(), 0);
    // Another control's drag ending leaves the gesture alone; the viewer's own ends it.
    viewer.DoEndDrag(nullptr, 0, 0);
    EXPECT_EQ(viewer.TimerPurpose(), TJEXListViewer::tpAutoScroll);
    viewer.DoEndDrag(&viewer, 0, 0);
    EXPECT_EQ(viewer.TimerPurpose(), TJEXListViewer::tpNone);
    // The event is raised for both calls, even for the one that left the gesture running.
    EXPECT_EQ(ended, 2);
    // The band is closed: a move without a button is a hover again.
    const int selected = viewer.SelectedCount();
    // Were the band still open, this move would stretch it from (5, 5) to (400, 250) and select
    // more items.
    viewer.MouseMove(TShiftState(), 400, 250);
    EXPECT_EQ(viewer.SelectedCount(), selected);
}

TEST(ListViewerMessagesTest, ADoubleClickIsNoPressAndEveryKeyIsTold)
{
    auto viewer = MakeViewer(600, 300, 5);
    int doubleClicks = 0, pressed = 0;
    std::vector<WPARAM> keys;
    viewer->OnDblClick = [&](TObject*) { ++doubleClicks; };
    viewer->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++pressed; };
    viewer->OnWMChar = [&](TObject*, TMessage& message) { keys.push_back(message.WParam); };
    const TRect r = viewer->ItemRect(viewer->Item(2));
    // Sent without a press before it, so that a press reported here could only come from the
    // double click itself.
    viewer->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 5));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(viewer->SelectedCount(), 0);
    viewer->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 5));
    viewer->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 5, r.top + 5));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(viewer->Item(2)->Selected());
    // Both an arrow key, which the viewer acts on, and a plain letter have to reach the handler.
    viewer->Perform(CN_KEYDOWN, VK_RIGHT, 0);
    viewer->Perform(CN_KEYDOWN, 'Q', 0);
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_RIGHT, 'Q'}));
    // A result of 1 tells Windows that the background needs no erasing.
    EXPECT_EQ(viewer->Perform(WM_ERASEBKGND, 0, 0), 1);
}

// While items move, the drag image follows the pointer and the insert mark shows where they go.
TEST_F(ListViewerInputTest, MovingPaintsTheDragImageAndTheInsertMark)
{
    viewer_->SelectRange(0, 0);
    const TRect d = viewer_->ItemRect(viewer_->Item(3));
    Drag(0, d.left + 5, Centre(3).y, false);
    ASSERT_EQ(viewer_->MoveState(), 1);
    const TPoint mark = viewer_->InsertMark();
    // The mark lies in the gap before D.
    EXPECT_EQ(mark.x, viewer_->ItemRect(viewer_->Item(2)).right + 5);
    const auto image = viewer_->ControlImage();
    // The highlight colour is a system colour index and has to be resolved before it can be
    // compared with a pixel. The result holds red in its lowest byte, which is why the pixel is
    // put together in that order.
    const int rgb = ColorToRGB(clHighlight);
    const auto pixel = image.pixelColor(mark.x + 2, mark.y + 40);
    EXPECT_EQ(pixel.red() | pixel.green() << 8 | pixel.blue() << 16, rgb);
    viewer_->MouseUp(mbLeft, TShiftState(), d.left + 5, Centre(3).y);
    // A leaves index 0 and lands before D, behind B and C.
    EXPECT_EQ(Order(), "BCADE");
}

} // namespace
