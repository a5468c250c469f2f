// The view engine over a small grid: viewport and scroll bars, soft and aligned scrolling, idle
// reports, press/move/release gestures, the rubber band and auto-scroll.

#include "ViewFixtures.h"

#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ItemViewTest;

namespace {

TShiftState Ctrl()
{
    return TShiftState() << ssCtrl;
}

// ---- viewport -----------------------------------------------------------------------------------

TEST(ViewViewportTest, ContentExactlyAsWideAsTheAreaNeedsNoBar)
{
    // Four 50-pixel columns fill the 200-pixel container exactly; the rows (12 items, 3 rows)
    // fit too.
    GridFixture f(12);
    TspSkinScrollBar* h = f.container->HorizontalScrollBar();
    TspSkinScrollBar* v = f.container->VerticalScrollBar();
    // Max holds the content width, 4 columns * 50 = 200, and PageSize the visible width, also 200.
    // Equal values leave nothing to scroll, so treating equality as overflow would fail here.
    EXPECT_EQ(h->Max(), 200);
    EXPECT_EQ(h->PageSize(), 200);
    EXPECT_FALSE(h->Enabled());
    EXPECT_FALSE(h->Visible());
    EXPECT_FALSE(v->Visible());
    EXPECT_EQ(f.view.GetScrollOffsetX(), 0);

    // In usmEnable the bar is only disabled: it stays as it was shown by the connection.
    f.view.SetUpdateScrollMode(usmEnable);
    EXPECT_FALSE(h->Enabled());
}

TEST(ViewViewportTest, ShrinkingWhileScrolledToTheEndClampsToRangeMinusPagePlusOne)
{
    GridFixture f(40); // 10 rows of 50: range 500, page 200
    // Without soft scrolling the view's offset follows the bar at once. With it the offset would
    // still be 0 at the check below, as the clock is frozen.
    f.view.SetAllowSoftScroll(false);
    TspSkinScrollBar* v = f.container->VerticalScrollBar();
    ASSERT_TRUE(v->Visible());
    const int page = v->PageSize();
    v->SetPosition(500 - page + 1);
    EXPECT_EQ(f.view.GetScrollOffsetY(), 500 - page + 1);

    // Twenty items go: 5 rows, range 250.
    for (int i = 0; i < 20; ++i) {
        f.collection.Extract(f.collection.GetCount() - 1);
    }
    EXPECT_EQ(v->Max(), 250);
    // The old position lies past the new end, so the layout has to pull it back: with a page of
    // 200, from 301 to 51.
    EXPECT_EQ(v->Position(), 250 - v->PageSize() + 1);
    EXPECT_EQ(f.view.GetScrollOffsetY(), 250 - v->PageSize() + 1);
}

TEST(ViewViewportTest, ABarNeededBecauseTheOtherAppearedRepeatsTheLayoutAtMostThreeTimes)
{
    // 195 pixels of width fit until the vertical bar takes its 17 pixels; then the horizontal
    // bar is needed too, which in turn changes the height once more.
    GridFixture f(12);
    f.view.ContentWidth = 195;
    f.view.ContentHeight = 190;
    f.view.scrollUpdates = 0;
    f.view.UpdateViewportParams();
    EXPECT_FALSE(f.container->VerticalScrollBar()->Visible());
    EXPECT_EQ(f.view.scrollUpdates, 1);

    f.view.ContentHeight = 400;
    f.view.scrollUpdates = 0;
    f.view.UpdateViewportParams();
    EXPECT_TRUE(f.container->VerticalScrollBar()->Visible());
    EXPECT_TRUE(f.container->HorizontalScrollBar()->Visible());
    // Content 400 high brings up the vertical bar; the remaining 200 - 17 = 183 is too narrow for
    // 195, so the horizontal bar follows. One pass cannot settle that, and the upper limit keeps
    // the two bars from triggering each other without end.
    EXPECT_LE(f.view.scrollUpdates, 3);
    EXPECT_GE(f.view.scrollUpdates, 2);
    EXPECT_EQ(f.view.GetVisibleArea().Width(), 200 - f.container->VerticalScrollBar()->Width());
}

TEST(ViewViewportTest, SkinPrefixOfBlanksKeepsTheOldOneAndALeadingBlankIsKept)
{
    GridFixture f;
    // Blanks count as no prefix, so the value from before stays. What is stored is not trimmed:
    // the space in front of Dark is kept.
    f.view.SetSkinPrefix(u"   ");
    EXPECT_EQ(f.view.GetSkinPrefix(), u"Default");
    f.view.SetSkinPrefix(u" Dark");
    EXPECT_EQ(f.view.GetSkinPrefix(), u" Dark");
}

// ---- scrolling ----------------------------------------------------------------------------------

TEST(ViewScrollTest, SoftScrollCoversAFifthOfTheDistancePerTickAndEndsExactly)
{
    GridFixture f(80); // 20 rows: range 1000
    TspSkinScrollBar* v = f.container->VerticalScrollBar();
    v->SetPosition(100);
    EXPECT_EQ(f.view.GetScrollOffsetY(), 0);
    EXPECT_EQ(f.view.FSoftScrollAnimation->GetState(), asPlaying);

    std::vector<int> steps;
    int last = 0;
    // The limit of 100 ticks turns an animation that does not stop into a failed check instead of
    // an endless loop.
    for (int tick = 0; tick < 100 && f.view.FSoftScrollAnimation->GetState() == asPlaying; ++tick) {
        f.view.OnSoftScroll(nullptr);
        steps.push_back(f.view.GetScrollOffsetY() - last);
        last = f.view.GetScrollOffsetY();
    }
    ASSERT_GE(steps.size(), 4u);
    // Each step is a fifth of what is left, rounded up: 100 / 5 = 20, 80 / 5 = 16, 64 / 5 = 12.8
    // gives 13, 51 / 5 = 10.2 gives 11. Rounded down, the last few pixels would give steps of 0
    // and the target would not be reached.
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 4), (std::vector<int>{20, 16, 13, 11}));
    EXPECT_EQ(f.view.GetScrollOffsetY(), 100);
    EXPECT_EQ(f.view.FSoftScrollAnimation->GetState(), asStopped);
}

TEST(ViewScrollTest, AlignedOffsetsLandOnTheRowAtOrBeforeThePosition)
{
    GridFixture f(80);
    f.view.SetAllowScrollAlignment(true);
    TspSkinScrollBar* v = f.container->VerticalScrollBar();
    struct Case
    {
        int from;
        int position;
        int offset;
    } cases[] = {{0, 120, 100}, {200, 120, 100}, {0, 150, 150}, {300, 49, 0}};
    // Rows are 50 high, so 120 falls back to 100 and 49 to 0, while 150 is a row top and stays.
    // The position 120 is approached from both sides, since the result must not depend on the
    // direction.
    for (const Case& c : cases) {
        v->SetPosition(c.from);
        ASSERT_EQ(f.view.GetScrollOffsetY(), c.from);
        v->SetPosition(c.position);
        EXPECT_EQ(f.view.GetScrollOffsetY(), c.offset) << c.from << " -> " << c.position;
    }
}

TEST(ViewScrollTest, ScrollingDuringABandKeepsItsStartOnTheSameContent)
{
    GridFixture f(80);
    f.view.SetAllowSoftScroll(false);
    f.Selection()->SetMultiSelect(true);
    // With offset 0 the band starts on content y 120. After scrolling by 50 that content sits at
    // client y 70, so the start has to move there; the end follows the pointer and is not shifted.
    f.view.StartAreaSelection(60, 120);
    f.container->VerticalScrollBar()->SetPosition(50);
    f.view.UpdateAreaSelection(60, 160);
    // The start moved up by the 50 pixels scrolled: (60, 70), spanning to (60, 160).
    EXPECT_EQ(f.view.GetScrollOffsetY(), 50);
    EXPECT_EQ(f.view.FAreaStart, TPoint(60, 70));
    EXPECT_EQ(f.view.FAreaEnd, TPoint(60, 160));
    f.view.EndAreaSelection();
}

TEST(ViewScrollTest, IdleIsReportedOnceTheIntervalHasPassed)
{
    GridFixture f;
    int idle = 0;
    f.view.OnIdle = [&](TObject*) { ++idle; };
    f.view.ResetIdle();
    EXPECT_FALSE(f.view.IsIdle());
    // 80 ms per tick: 480 ms after six ticks, 560 after seven.
    for (int tick = 0; tick < 6; ++tick) {
        f.view.FIdleAnimation->DoAnimationTick();
    }
    EXPECT_EQ(idle, 0);
    f.view.FIdleAnimation->DoAnimationTick();
    EXPECT_EQ(idle, 1);
    EXPECT_TRUE(f.view.IsIdle());
    // The report stops the animation, so one idle period gives one report until ResetIdle is
    // called again.
    EXPECT_EQ(f.view.FIdleAnimation->GetState(), asStopped);

    // With an interval of 0 the first tick is enough. The animation has stopped after the last
    // report, so ResetIdle has to start it again first.
    f.view.SetIdleInterval(0);
    f.view.ResetIdle();
    f.view.FIdleAnimation->DoAnimationTick();
    EXPECT_EQ(idle, 2);
}

// ---- gestures -----------------------------------------------------------------------------------

struct GestureCase
{
    const char* name;
    int dx;
    int dy;
    bool starts;
};

TEST(ViewGestureTest, FivePixelsStartNothingAndSixStartTheBand)
{
    // The threshold applies to each axis alone: (5, 5) is about 7 pixels away in a straight line
    // and still starts nothing, while 6 on one axis is enough, in either direction.
    const GestureCase cases[] = {
        {"5,5", 5, 5, false}, {"-5,-5", -5, -5, false}, {"6,0", 6, 0, true}, {"0,-6", 0, -6, true}};
    for (const GestureCase& c : cases) {
        GridFixture f(4); // one row: everything below y 50 is empty space
        f.Selection()->SetMultiSelect(true);
        f.view.DispatchMouseDown(mbLeft, TShiftState(), 100, 120);
        f.view.DispatchMouseMove(TShiftState(), 100 + c.dx, 120 + c.dy);
        EXPECT_EQ(f.view.IsAreaSelecting(), c.starts) << c.name;
        f.view.DispatchMouseUp(mbLeft, TShiftState(), 100 + c.dx, 120 + c.dy);
        EXPECT_FALSE(f.view.IsAreaSelecting());
        EXPECT_EQ(f.view.GetCaptureCount(), 0);
    }
}

TEST(ViewGestureTest, SixPixelsOnASelectedItemStartADrag)
{
    GridFixture f(12);
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 20, 20);
    EXPECT_TRUE(f.Selection()->IsSelected(0));
    // Both moves are measured from the press point (20, 20), not from the move before: (25, 25) is
    // 5 on each axis, (26, 20) is 6 on x, though just 1 pixel further right than the last move.
    f.view.DispatchMouseMove(TShiftState(), 25, 25);
    EXPECT_FALSE(f.container->Dragging());
    f.view.DispatchMouseMove(TShiftState(), 26, 20);
    EXPECT_TRUE(f.container->Dragging());
    EXPECT_FALSE(f.view.IsAreaSelecting());
    f.container->EndDrag(false);
    f.view.DispatchMouseUp(mbLeft, TShiftState(), 26, 20);
}

TEST(ViewGestureTest, ClicksReduceOrToggleTheSelection)
{
    GridFixture f(12);
    MubSelectedItems* s = f.Selection();
    s->SetMultiSelect(true);
    s->Select(0);
    s->Select(1);
    s->Select(2);
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 70, 20); // item 1
    f.view.DispatchMouseUp(mbLeft, TShiftState(), 70, 20);
    EXPECT_EQ(Indices(s), std::vector<int>{1});
    EXPECT_EQ(f.itemView.clicks, 1);

    s->Select(2);
    f.view.DispatchMouseDown(mbLeft, Ctrl(), 70, 20);
    f.view.DispatchMouseUp(mbLeft, Ctrl(), 70, 20);
    EXPECT_EQ(Indices(s), std::vector<int>{2});

    // A click on empty space clears the selection.
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 100, 180);
    f.view.DispatchMouseUp(mbLeft, TShiftState(), 100, 180);
    EXPECT_EQ(s->GetCount(), 0);
}

TEST(ViewGestureTest, CtrlBandShowsSelectedItemsInsideItUnselected)
{
    GridFixture f(8); // two rows
    MubSelectedItems* s = f.Selection();
    s->SetMultiSelect(true);
    s->Select(0); // inside the band
    s->Select(3); // outside it
    // The press is below the two rows, which end at 100, so it hits no item and can start a band.
    // Dragged to (120, 30), the band spans x 10 to 120 and y 30 to 150: columns 0 to 2 of both
    // rows, but not items 3 and 7, which begin at x 150.
    f.view.DispatchMouseDown(mbLeft, Ctrl(), 10, 150);
    f.view.DispatchMouseMove(Ctrl(), 120, 30);
    ASSERT_TRUE(f.view.IsAreaSelecting());
    // Asks for the state the grid passes to DrawItem, so the checks concern the look during the
    // band, not the selection list.
    auto selected = [&](int i) { return f.view.GetItemState(i, f.view.GetItemRect(i)).Contains(sfSelected); };
    EXPECT_FALSE(selected(0)); // selected, inside: Ctrl toggles it off
    EXPECT_TRUE(selected(1));  // unselected, inside
    EXPECT_TRUE(selected(3));  // selected, outside, Ctrl held: keeps its look
    EXPECT_FALSE(selected(7)); // unselected, outside
    f.view.DispatchMouseUp(mbLeft, Ctrl(), 120, 30);
    // The grid replaces the selecting step with a counter, so this shows that the release finished
    // the band once; which items end up selected is not tested here.
    EXPECT_EQ(f.view.bandsEnded, 1);
}

TEST(ViewGestureTest, RightButtonBandOnlyWithMultiSelect)
{
    for (bool multi : {false, true}) {
        GridFixture f(12);
        f.Selection()->SetMultiSelect(multi);
        f.view.DispatchMouseDown(mbRight, TShiftState(), 20, 20);
        f.view.DispatchMouseMove(TShiftState(), 90, 90);
        EXPECT_EQ(f.view.IsAreaSelecting(), multi);
        f.view.DispatchMouseUp(mbRight, TShiftState(), 90, 90);
        EXPECT_FALSE(f.view.IsAreaSelecting());
    }
}

TEST(ViewGestureTest, LeavingClearsTheActivatedLook)
{
    GridFixture f(12);
    f.view.SetAllowActivatedItemState(true);
    f.view.DispatchMouseMove(TShiftState(), 20, 20);
    EXPECT_TRUE(f.view.GetItemState(0, f.view.GetItemRect(0)).Contains(sfActivated));
    EXPECT_EQ(f.view.GetActiveItemIndex(nullptr), 0);
    // No further move tells the view that the pointer has gone, so leaving must itself clear the
    // active item; -1 stands for none.
    f.view.DispatchMouseLeave();
    EXPECT_FALSE(f.view.GetItemState(0, f.view.GetItemRect(0)).Contains(sfActivated));
    EXPECT_EQ(f.view.GetActiveItemIndex(nullptr), -1);
}

// ---- auto-scroll ----------------------------------------------------------------------------------

TEST(ViewAutoScrollTest, StepGrowsWithTheDistanceAndStaysWithinTheRangeFarOutside)
{
    // At 300 pixels the step is 300 times the factor; 1 pixel out it is truncated to 0.
    EXPECT_EQ(MubAutoScrollStep(300, 2.0f, 100000), 600);
    EXPECT_EQ(MubAutoScrollStep(-300, 2.0f, 100000), -600);
    // 300 ^ (1 / 300) is about 1.02; times 0.5 that is 0.51, which truncates to 0.
    EXPECT_EQ(MubAutoScrollStep(1, 0.5f, 100000), 0);
    // 300 ^ (2000 / 300) is about 3.6e16: far beyond 32 bits. The step keeps its sign and stops
    // at the range.
    EXPECT_EQ(MubAutoScrollStep(-2000, 2.0f, 800), -800);
    EXPECT_EQ(MubAutoScrollStep(2000, 2.0f, 800), 800);
    int previous = 0;
    // The steps are 13, 89 and 600 for 100, 200 and 300 pixels, and from 400 on they stay at the
    // limit of 800. So the check allows equal neighbours but no drop, as an overflow would cause.
    for (int d = 100; d <= 3000; d += 100) {
        const int step = MubAutoScrollStep(d, 2.0f, 800);
        EXPECT_GE(step, previous) << d;
        previous = step;
    }
}

TEST(ViewAutoScrollTest, TwoThousandPixelsOutsideScrollsTowardThePointer)
{
    GridFixture f(80);
    f.view.SetAllowSoftScroll(false);
    f.Selection()->SetMultiSelect(true);
    TspSkinScrollBar* v = f.container->VerticalScrollBar();
    v->SetPosition(400);
    f.view.StartAreaSelection(100, 100);
    f.view.UpdateAreaSelection(100, -2000);
    EXPECT_LT(f.view.FAutoScrollStepY, 0);
    EXPECT_GE(f.view.FAutoScrollStepY, -(v->Max() - v->Min()));
    f.view.OnAutoScroll(nullptr);
    EXPECT_EQ(v->Position(), 0);

    f.view.UpdateAreaSelection(100, 2200);
    EXPECT_GT(f.view.FAutoScrollStepY, 0);
    f.view.OnAutoScroll(nullptr);
    EXPECT_EQ(v->Position(), v->Max());
    f.view.EndAreaSelection();
    // Ending the band resets the step, so a late tick has nothing left to scroll.
    EXPECT_EQ(f.view.FAutoScrollStepY, 0);
}

// ---- hints and drag window --------------------------------------------------------------------

TEST(ViewHintTest, BlankHintTextShowsNoHint)
{
    GridFixture f(12);
    f.itemView.hintText = u"   ";
    f.view.DispatchShowHint(20, 20);
    EXPECT_FALSE(f.view.GetHintWindow()->Visible());
    // Blanks around real text do not suppress the hint; text of blanks alone does.
    f.itemView.hintText = u" item ";
    f.view.DispatchShowHint(20, 20);
    EXPECT_TRUE(f.view.GetHintWindow()->Visible());
    f.view.HideHint();
    EXPECT_FALSE(f.view.GetHintWindow()->Visible());
}

TEST(ViewDragInfoTest, AnItemViewAnsweringZeroByZeroGetsNoDragWindow)
{
    GridFixture f(12);
    f.view.SetAllowShowDragInfo(true);
    // A move of 20 pixels on an item starts the drag. The item view's default size of 0 x 0 means
    // no drag window, yet the drag itself goes on.
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 20, 20);
    f.view.DispatchMouseMove(TShiftState(), 40, 40);
    ASSERT_TRUE(f.container->Dragging());
    EXPECT_EQ(f.view.GetDragWindow(), nullptr);
    f.container->EndDrag(false);

    f.itemView.dragWindowSize = TSize(60, 40);
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 20, 20);
    f.view.DispatchMouseMove(TShiftState(), 40, 40);
    ASSERT_TRUE(f.container->Dragging());
    ASSERT_NE(f.view.GetDragWindow(), nullptr);
    EXPECT_EQ(f.view.GetDragWindow()->Width(), 60);
    const LONG exStyle = GetWindowLong(f.view.GetDragWindow()->Handle(), GWL_EXSTYLE);
    // Layered lets the window be blended with an alpha value, transparent lets mouse input through
    // to the windows below it, and no-activate keeps it from taking the activation from the form.
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(exStyle & WS_EX_TRANSPARENT);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    f.container->EndDrag(false);
    EXPECT_EQ(f.view.GetDragWindow(), nullptr);
}

} // namespace
