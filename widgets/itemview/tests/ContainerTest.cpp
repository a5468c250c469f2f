// The container window: the frame cache, partial repaints, the synthetic release on disabling,
// the wheel, and the shared animation timer's lifetime.

#include "ViewFixtures.h"

#include "widgets/itemview/Mubitemview.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

// The shown form's first frame: once it is on the screen, Repaint paints at once.
void WaitForFirstFrame(GridFixture& f)
{
    // Drops any cached frame first, so a cache seen afterwards proves that a paint has taken
    // place.
    f.container->Invalidate();
    // A fatal assertion leaves just this helper; the calling test goes on and needs its own check
    // of the cache.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.container->GetCache() != nullptr; }));
}

TEST(ContainerPaintTest, TwoPaintsWithoutAnInvalidationRenderOnce)
{
    GridFixture f(12);
    WaitForFirstFrame(f);
    // Starts from a frame made by this test, so the counts below do not depend on paints during
    // start-up.
    f.container->Invalidate();
    f.container->Repaint();
    const int frames = f.view.frames;
    const int rendered = f.container->GetRenderedFrames();
    ASSERT_GE(frames, 1);
    ASSERT_NE(f.container->GetCache(), nullptr);
    // Served from the cached frame: neither the view nor the container counts another one.
    f.container->Repaint();
    EXPECT_EQ(f.view.frames, frames);
    EXPECT_EQ(f.container->GetRenderedFrames(), rendered);

    f.container->Invalidate();
    // The cache goes at the moment of the invalidation, not at the next paint.
    EXPECT_EQ(f.container->GetCache(), nullptr);
    f.container->Repaint();
    EXPECT_EQ(f.view.frames, frames + 1);
}

TEST(ContainerPaintTest, PartialRequestsNeedACacheAndOnlyOneMayWait)
{
    GridFixture f(12);
    // The test keeps ownership and passes the bare pointer, which lets one info serve several
    // requests.
    std::unique_ptr<MubInvalidateInfoItem> info(MubInvalidateInfoItem::Create(1, TRect(50, 0, 100, 50)));
    ASSERT_TRUE(info);
    WaitForFirstFrame(f);

    f.container->Invalidate(); // no cache
    // A partial repaint draws into the kept frame, so without one the request is refused and
    // nothing is left pending.
    EXPECT_FALSE(f.container->PartialInvalidate(info.get()));
    EXPECT_FALSE(f.container->GetPartialPending());

    f.container->Repaint();
    ASSERT_NE(f.container->GetCache(), nullptr);
    EXPECT_TRUE(f.container->PartialInvalidate(info.get()));
    EXPECT_TRUE(f.container->GetPartialPending());
    // The second request also cancels the first and drops the frame, so the next repaint is a full
    // one.
    EXPECT_FALSE(f.container->PartialInvalidate(info.get())); // the second before the paint
    EXPECT_FALSE(f.container->GetPartialPending());
    EXPECT_EQ(f.container->GetCache(), nullptr);

    // A partial repaint draws only the item inside the region, into the kept frame.
    f.container->Repaint();
    // The repaint above has rebuilt the frame, so a request is accepted again.
    ASSERT_TRUE(f.container->PartialInvalidate(info.get()));
    const int drawn = f.itemView.drawnItems;
    f.container->Repaint();
    EXPECT_GT(f.itemView.drawnItems, drawn);
    EXPECT_FALSE(f.container->GetPartialPending());
    EXPECT_FALSE(f.container->PartialInvalidate(nullptr));
}

TEST(ContainerInputTest, DisablingWithTheButtonDownGivesOneSyntheticRelease)
{
    GridFixture f(12);
    // Presses inside the view so that it holds the capture when the container is disabled.
    f.container->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(f.view.releases, 0);
    f.container->SetEnabled(false);
    EXPECT_EQ(f.view.releases, 1);
    // The release must also end the capture, since a disabled window gets no real button-up to do
    // so.
    EXPECT_EQ(f.view.GetCaptureCount(), 0);
    f.container->SetEnabled(true);
    // Enabling again neither repeats the release nor adds another.
    EXPECT_EQ(f.view.releases, 1);
    // Every place of a disabled container is drawn disabled only.
    f.container->SetEnabled(false);
    MubStateFlags disabled;
    disabled << sfDisabled;
    f.Selection()->Select(0);
    // Item 0 is selected, yet its state holds the disabled flag alone: disabled replaces the other
    // flags rather than joining them.
    EXPECT_EQ(f.view.GetItemState(0, f.view.GetItemRect(0)), disabled);
}

TEST(ContainerInputTest, OneWheelNotchMovesThreeRowsOrTheStepSize)
{
    struct Case
    {
        // Zero means three rows, here 3 * 50 = 150; a positive value is a distance in pixels; a
        // negative one counts rows, so -2 gives 2 * 50 = 100.
        int stepSize;
        int moved;
    } cases[] = {{0, 150}, {40, 40}, {-2, 100}};
    for (const Case& c : cases) {
        GridFixture f(80);
        // Without soft scrolling the final position can be read as soon as the message returns.
        f.view.SetAllowSoftScroll(false);
        f.view.WheelStepSize = c.stepSize;
        // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the client
        // point has to be converted.
        const TPoint screen = f.container->ClientToScreen(TPoint(20, 20));
        // Turned toward the user: forward.
        f.container->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                             MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(f.container->VerticalScrollBar()->Position(), c.moved) << c.stepSize;
        EXPECT_EQ(f.view.GetScrollOffsetY(), c.moved) << c.stepSize;
    }
}

TEST(ContainerLifetimeTest, TheLastContainerEndsTheTimerAndANewOneStartsIt)
{
    MubContainer::SetSharedAnimationClock(FrozenClock::Instance());
    auto first = std::make_unique<MubContainer>(nullptr);
    auto second = std::make_unique<MubContainer>(nullptr);
    MubAnimationManager* manager = MubContainer::SharedAnimationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(first->GetAnimationManager(), second->GetAnimationManager());
    first.reset();
    // The manager is shared, so it has to survive as long as one container is left.
    EXPECT_EQ(MubContainer::SharedAnimationManager(), manager);
    second.reset();
    // Holds only if no other container is alive in the process at this point.
    EXPECT_EQ(MubContainer::SharedAnimationManager(), nullptr);

    auto third = std::make_unique<MubContainer>(nullptr);
    ASSERT_NE(MubContainer::SharedAnimationManager(), nullptr);
    EXPECT_NE(third->GetAnimationManager()->GetTimer(), nullptr);
    third.reset();
    // The clock is shared by all containers, so it is reset or the frozen one would leak into
    // later tests.
    MubContainer::SetSharedAnimationClock(nullptr);
}

TEST(ItemViewTest, StatePrefixesHitTestAndItemInfos)
{
    MubStateFlags selectedDisabled;
    selectedDisabled << sfSelected << sfDisabled;
    // Each flag adds its name and a dot, selected before disabled, so the result can be put
    // straight in front of a part name.
    EXPECT_EQ(ItemStateToNamePrefix(selectedDisabled), u"Selected.Disabled.");
    EXPECT_EQ(ItemStateToNamePrefix(MubStateFlags()), u"");

    CellItemView itemView;
    const TRect r(10, 10, 20, 20);
    // The left and top edges belong to the item, the right and bottom ones do not: 10 hits, 20
    // misses.
    EXPECT_TRUE(itemView.ItemHitTest(10, 10, nullptr, r));
    EXPECT_FALSE(itemView.ItemHitTest(20, 15, nullptr, r));
    EXPECT_FALSE(itemView.ItemHitTest(15, 20, nullptr, r));

    // A rectangle from x = 5 to 5 has no width, so no info is made; a negative index is refused as
    // well.
    EXPECT_EQ(MubInvalidateInfoItem::Create(3, TRect(5, 5, 5, 20)), nullptr);
    EXPECT_EQ(MubInvalidateInfoItem::Create(-1, r), nullptr);
    std::unique_ptr<MubInvalidateInfoItem> info(MubInvalidateInfoItem::Create(3, r));
    ASSERT_TRUE(info);
    // Clone returns a new object through the base type; the caller owns it, and the cast below
    // checks that the item index came along.
    std::unique_ptr<MubInvalidateInfo> copy(info->Clone());
    EXPECT_EQ(static_cast<MubInvalidateInfoItem*>(copy.get())->FItemIndex, 3);
}

TEST(ItemViewTest, ReleasingTheViewsOwnCaptureChangesNothing)
{
    GridFixture f(12);
    ASSERT_TRUE(f.view.SetCapture(&f.view));
    // The item view does not hold the capture, so its release must not take it from the view.
    f.itemView.ReleaseCapture();
    EXPECT_EQ(f.view.GetCaptureObject(), &f.view);
    EXPECT_EQ(f.view.GetCaptureCount(), 1);
    // A capture that is held cannot be taken over; the view has to release it first.
    EXPECT_FALSE(f.view.SetCapture(&f.itemView));
    f.view.ReleaseCapture();
    f.itemView.SetCapture();
    EXPECT_EQ(f.view.GetCaptureObject(), &f.itemView);
    f.itemView.ReleaseCapture();
    EXPECT_EQ(f.view.GetCaptureObject(), nullptr);
}

TEST(ItemViewTest, FocusLeavingTellsTheFocusedItemViewFirst)
{
    // Counts the calls, so the test can tell one notice from none or two.
    struct FocusItemView : CellItemView
    {
        void OnKillFocus() override { ++killed; }
        int killed = 0;
    };
    GridFixture f(12);
    FocusItemView focusView;
    f.container->SetItemView(&focusView);
    focusView.SetFocused();
    EXPECT_EQ(f.view.GetFocusedObject(), &focusView);
    f.view.DispatchKillFocus();
    EXPECT_EQ(focusView.killed, 1);
    // The view also forgets the focused object once it has been told.
    EXPECT_EQ(f.view.GetFocusedObject(), nullptr);
    // focusView is destroyed before the fixture, so the container is given back the fixture's item
    // view first.
    f.container->SetItemView(&f.itemView);
}

} // namespace
