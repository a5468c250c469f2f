// The grouped view over a small stacked layout: each visible group is a 20-pixel header band
// across the container followed, when expanded, by one 30-pixel row per place. A header view
// with one capturing sub-control (20 x 20 at the band's left) sits on every band.

#include "ViewFixtures.h"

#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

// Coordinates written as plain numbers in the tests follow from these two heights, so changing
// either means working those out again.
constexpr int kHeader = 20;
constexpr int kRow = 30;

// Hit tests and rectangles all go through ForEachGroup(), so they share one geometry. The other
// overrides are stubs or record calls for the tests to check.
class StackedGroupView : public MubGroupedView
{
public:
    StackedGroupView() : MubGroupedView(nullptr) {}

    // The result is null while no collection is set or when it is not a grouped one. The walk
    // below then visits nothing.
    MubGroups* Groups()
    {
        auto* collection = dynamic_cast<MubGroupedCollection*>(GetCollection());
        return collection ? collection->GetGroups() : nullptr;
    }
    // The top of each group, the height of each.
    template <class F> void ForEachGroup(F f)
    {
        MubGroups* groups = Groups();
        int top = 0;
        // The index counts hidden groups too, so it matches the collection's numbering, although a
        // hidden group takes up no height.
        for (int g = 0; groups && g < groups->GetCount(); ++g) {
            MubGroup* group = groups->GetItem(g);
            if (!group->Visible()) {
                continue;
            }
            const int rows = group->Expanded() ? group->GetItemsCount() : 0;
            // The callback returns true to end the walk. Until then, each group moves the top down
            // by its full height: group 0 with three rows takes 20 + 3 * 30 = 110 pixels.
            if (f(g, group, top, rows)) {
                return;
            }
            top += kHeader + rows * kRow;
        }
    }
    MubGroup* GetGroupAt(int X, int Y, bool HeaderOnly, TRect* ARect) override
    {
        MubGroup* found = nullptr;
        ForEachGroup([&](int, MubGroup* group, int top, int rows) {
            const int bottom = top + kHeader + (HeaderOnly ? 0 : rows * kRow);
            // The lower edge is left out, so y = 110 belongs to group 1 and not also to group 0.
            if (X >= 0 && X < 200 && Y >= top && Y < bottom) {
                found = group;
                // The rectangle is optional. A point on the band gets the band, a point on a row
                // gets the whole group, and on a miss the rectangle is left as it was.
                if (ARect) {
                    *ARect =
                        Y < top + kHeader ? TRect(0, top, 200, top + kHeader) : TRect(0, top, 200, bottom);
                }
                return true;
            }
            return false;
        });
        return found;
    }
    MubGroupedItemInfo GetItemAtGrouped(int X, int Y, TRect* ARect) override
    {
        // A miss returns this default place. GetItemAt() relies on its item index being negative.
        MubGroupedItemInfo place;
        ForEachGroup([&](int g, MubGroup*, int top, int rows) {
            const int first = top + kHeader;
            if (X >= 0 && X < 200 && Y >= first && Y < first + rows * kRow) {
                // The item index comes first and the group second. At y = 85 this gives (85 - 20)
                // / 30 = 2, which is item 2 of group 0.
                place = MubGroupedItemInfo((Y - first) / kRow, g);
                if (ARect) {
                    *ARect = GetItemRectGrouped(place);
                }
                return true;
            }
            return false;
        });
        return place;
    }
    TRect GetItemRectGrouped(MubGroupedItemInfo AItemInfo) override
    {
        // The rectangle stays empty for a hidden or unknown group. The item index is not checked
        // against the rows, so the caller must pass a valid one.
        TRect rect;
        ForEachGroup([&](int g, MubGroup*, int top, int) {
            if (g != AItemInfo.GroupIndex) {
                return false;
            }
            const int y = top + kHeader + AItemInfo.ItemIndex * kRow;
            rect = TRect(0, y, 200, y + kRow);
            return true;
        });
        return rect;
    }
    // The call is recorded and nothing scrolls, so the coordinates hold throughout a test.
    void MakeVisibleGrouped(MubGroupedItemInfo AItemInfo, bool) override { madeVisible.push_back(AItemInfo); }
    MubItem* GetItemAt(int X, int Y, TRect* ItemRect) override
    {
        auto* collection = dynamic_cast<MubGroupedCollection*>(GetCollection());
        const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, ItemRect);
        // The collection numbers its items across all groups, so the place is translated before
        // the item is fetched.
        return collection && place.ItemIndex >= 0
                   ? collection->GetItem(collection->TranslateIndexToGlobal(place))
                   : nullptr;
    }
    TRect GetItemRect(int) override { return TRect(); }
    void MakeVisible(int, bool) override {}
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        // Counted before the base class acts, so a count of 0 means the move did not get as far as
        // this method.
        ++viewMoves;
        MubGroupedView::MouseMove(Shift, X, Y);
    }

    std::vector<MubGroupedItemInfo> madeVisible;
    int viewMoves = 0;

protected:
    void DrawItems(MubDrawDescriptor*) override {}
    // These areas equal the container's 200 x 200 size, so the content fits and no scroll offset
    // enters the coordinates.
    TRect ComputeBackgroundRect() override { return TRect(0, 0, 200, 200); }
    TRect ComputeVisibleArea() override { return TRect(0, 0, 200, 200); }
    TRect ComputeVisibleItemsRect() override { return TRect(0, 0, 200, 200); }
    TSize ComputeItemsBound() override { return TSize(200, 200); }
};

class CountingSubControl : public MubSubControl
{
public:
    // This flag lets a left press take the mouse capture, which the capture test depends on.
    CountingSubControl() { FCaptureOnLeftPress = true; }
    void MouseMove(TShiftState, int, int) override { ++moves; }
    void MouseUp(TMouseButton, TShiftState, int, int) override { ++releases; }
    int moves = 0;
    int releases = 0;
};

class TestHeaderView : public MubGroupHeaderView
{
public:
    TestHeaderView() : MubGroupHeaderView(nullptr)
    {
        auto* layout = new MubScLayout();
        // The pointer is kept so that the tests can read the counters. The button itself goes into
        // the layout, which goes into the header view.
        button = new CountingSubControl();
        button->Anchors = TAnchors() << akLeft << akTop;
        layout->Add(button);
        GetSubControlLayouts()->Add(layout);
    }
    void DrawGroupHeader(MubGroup*, MubDrawDescriptor*) override {}
    int32_t SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override
    {
        // The header view may be unlinked, so the view is checked first. Asking for bands alone
        // makes a point over a row count as outside, and the rectangle found is the band that the
        // button is placed in.
        if (GetView() && GetView()->GetGroupAt(APoint.x, APoint.y, true, &ARect)) {
            return 0;
        }
        ARect = TRect();
        return -1;
    }
    // Counts releases that reach the header view itself, as opposed to its button.
    void MouseUp(TMouseButton, TShiftState, int, int) override { ++headerReleases; }
    CountingSubControl* button;
    int headerReleases = 0;
};

// Both overrides just count, so a test can tell whether mouse events leaked through to the items.
class MovesItemView : public CellItemView
{
public:
    void MouseMove(TShiftState, int, int) override { ++moves; }
    void MouseUp(TMouseButton, TShiftState, int, int) override { ++releases; }
    int moves = 0;
    int releases = 0;
};

// Group 0: items 0, 1, 2; group 1: items 3, 4.
struct GroupedFixture
{
    GroupedFixture()
    {
        // The clock is shared by all containers, so it is replaced before one is made, and the
        // destructor has to put it back for later tests.
        MubContainer::SetSharedAnimationClock(FrozenClock::Instance());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 260, 260);
        // The form owns the container and frees it, so the fixture holds a plain pointer.
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, 200, 200);
        for (int i = 0; i < 5; ++i) {
            // The fixture owns the items. The collection and its groups get plain pointers, which
            // lets one item stand in several groups.
            items.push_back(std::make_unique<TestItem>("item" + std::to_string(i)));
            collection.Add(items.back().get());
        }
        collection.groups.Add({items[0].get(), items[1].get(), items[2].get()});
        collection.groups.Add({items[3].get(), items[4].get()});
        view.SetGroupHeaderView(&header);
        container->SetView(&view);
        container->SetItemView(&itemView);
        container->SetCollection(&collection);
    }
    ~GroupedFixture()
    {
        // Freeing the form first destroys the container while its view, item view and collection
        // still exist, and before the shared clock is taken away.
        form.reset();
        MubContainer::SetSharedAnimationClock(nullptr);
    }
    MubSelectedItemsGrouped* Selection()
    {
        return dynamic_cast<MubSelectedItemsGrouped*>(view.GetSelectedItems());
    }
    // The middle of a place's row; group 1 starts at 20 + 3 * 30 = 110.
    static TPoint At(MubGroupedItemInfo place)
    {
        // This holds for the first two groups in their initial, expanded state. Item 1 of group 1
        // gives y = 110 + 20 + 30 + 15 = 175.
        const int top = place.GroupIndex == 0 ? 0 : kHeader + 3 * kRow;
        return TPoint(100, top + kHeader + place.ItemIndex * kRow + kRow / 2);
    }

    std::vector<std::unique_ptr<TestItem>> items;
    TestGroupedCollection collection;
    StackedGroupView view;
    TestHeaderView header;
    MovesItemView itemView;
    std::unique_ptr<TForm> form;
    MubContainer* container = nullptr;
};

void Click(MubView& view, TPoint p, TShiftState shift = TShiftState(), TMouseButton button = mbLeft)
{
    // Press and release go through the dispatch calls, so the view decides who receives them: a
    // header, an item or the holder of the capture.
    view.DispatchMouseDown(button, shift, p.x, p.y);
    view.DispatchMouseUp(button, shift, p.x, p.y);
}

TEST(GroupedViewTest, TheViewAndItsHeaderViewLinkFromEitherSide)
{
    GroupedFixture f;
    EXPECT_EQ(f.header.GetView(), &f.view);
    f.header.SetView(nullptr);
    // Unlinking on the header's side must clear the view's pointer too, or the view would go on
    // using a header that has let go of it.
    EXPECT_EQ(f.view.GetGroupHeaderView(), nullptr);
    f.header.SetView(&f.view);
    EXPECT_EQ(f.view.GetGroupHeaderView(), &f.header);
    ASSERT_NE(f.Selection(), nullptr);
}

TEST(GroupedViewTest, APressOnAHeaderBandKeepsTheSelection)
{
    GroupedFixture f;
    MubSelectedItemsGrouped* s = f.Selection();
    // Has to come before the two selections, as both places are to stay selected together.
    s->SetMultiSelect(true);
    s->Select(MubGroupedItemInfo(0, 0));
    s->Select(MubGroupedItemInfo(1, 1));
    // The band covers y from 110 up to 130, and x = 100 lies well past the 20-pixel button.
    Click(f.view, TPoint(100, 120)); // the band of group 1, right of its button
    EXPECT_TRUE(s->IsSelected(MubGroupedItemInfo(0, 0)));
    EXPECT_TRUE(s->IsSelected(MubGroupedItemInfo(1, 1)));
    EXPECT_EQ(s->GetCountGrouped(), 2);

    // A plain click on one place leaves it alone selected.
    Click(f.view, GroupedFixture::At(MubGroupedItemInfo(1, 1)));
    EXPECT_EQ(s->GetCountGrouped(), 1);
    EXPECT_TRUE(s->IsSelected(MubGroupedItemInfo(1, 1)));
    EXPECT_EQ(f.view.GetAnchorItemInfo(), MubGroupedItemInfo(1, 1));
}

TEST(GroupedViewTest, CtrlClickDeselectsAPlaceAndTheRightButtonKeepsTheSelection)
{
    GroupedFixture f;
    MubSelectedItemsGrouped* s = f.Selection();
    // Without multi-select Ctrl deselects too, since AllowSelectionClear is on.
    s->Select(MubGroupedItemInfo(2, 0));
    Click(f.view, GroupedFixture::At(MubGroupedItemInfo(2, 0)), TShiftState() << ssCtrl);
    EXPECT_FALSE(s->IsSelected(MubGroupedItemInfo(2, 0)));

    s->SetMultiSelect(true);
    s->Select(MubGroupedItemInfo(0, 0));
    s->Select(MubGroupedItemInfo(0, 1));
    // The place clicked is one of the two selected. A left click without Ctrl would have left it
    // as the only one.
    Click(f.view, GroupedFixture::At(MubGroupedItemInfo(0, 1)), TShiftState(), mbRight);
    EXPECT_EQ(s->GetCountGrouped(), 2);
}

TEST(GroupedViewTest, AHeaderSubControlHoldingTheCaptureGetsTheMovesAndTheReleaseAlone)
{
    GroupedFixture f;
    // Switched on so that the check for sfActivated below means something: with the state off, it
    // would be absent whoever held the capture.
    f.view.SetAllowActivatedItemState(true);
    // The button of group 0's band: (0, 0, 20, 20).
    f.view.DispatchMouseDown(mbLeft, TShiftState(), 10, 10);
    // The capture is held by the header view, which passes the events on to the button that was
    // pressed.
    ASSERT_EQ(f.view.GetCaptureObject(), &f.header);
    // The press itself may already have caused moves, so the count is compared with this starting
    // value and not with 0.
    const int itemMoves = f.itemView.moves;
    // The stops at 30, 60 and 90 fall on rows 0, 1 and 2 of group 0, so without the capture the
    // items would have been passed over.
    for (int y = 30; y <= 90; y += 30) {
        f.view.DispatchMouseMove(TShiftState(), 100, y);
    }
    EXPECT_EQ(f.header.button->moves, 3);
    EXPECT_EQ(f.itemView.moves, itemMoves);
    EXPECT_EQ(f.view.viewMoves, 0);
    // The place {1, 0} is item 1 of group 0. Its row spans y from 50 to 80, which the move to y =
    // 60 crossed.
    EXPECT_FALSE(f.view.GetItemStateGrouped(MubGroupedItemInfo(1, 0), f.view.GetItemRectGrouped({1, 0}))
                     .Contains(sfActivated));
    // The release happens far from the button and still goes to it, and it ends the capture.
    f.view.DispatchMouseUp(mbLeft, TShiftState(), 100, 90);
    EXPECT_EQ(f.header.button->releases, 1);
    EXPECT_EQ(f.header.headerReleases, 0);
    EXPECT_EQ(f.itemView.releases, 0);
    EXPECT_EQ(f.view.GetCaptureObject(), nullptr);
}

TEST(GroupedViewTest, ADisabledContainersPlacesAreExactlyDisabled)
{
    GroupedFixture f;
    MubSelectedItemsGrouped* s = f.Selection();
    s->Select(MubGroupedItemInfo(0, 1));
    s->SetFocusedItemIndexGrouped(MubGroupedItemInfo(0, 1));
    f.container->SetEnabled(false);
    MubStateFlags disabled;
    disabled << sfDisabled;
    for (MubGroupedItemInfo place : {MubGroupedItemInfo(0, 1), MubGroupedItemInfo(2, 0)}) {
        // The flags are compared for equality, so a disabled place may not show selected or
        // focused as well, although item 0 of group 1 is both.
        EXPECT_EQ(f.view.GetItemStateGrouped(place, f.view.GetItemRectGrouped(place)), disabled);
    }
    f.container->SetEnabled(true);
    // The selection and focus outlast the disabled period and show again without being set anew.
    const MubStateFlags state = f.view.GetItemStateGrouped({0, 1}, f.view.GetItemRectGrouped({0, 1}));
    EXPECT_TRUE(state.Contains(sfSelected));
    EXPECT_TRUE(state.Contains(sfFocused));
}

TEST(GroupedViewTest, FindNextAndPrevSkipCollapsedHiddenAndEmptyGroups)
{
    GroupedFixture f;
    // Groups 2 (collapsed), 3 (hidden), 4 (empty), 5 (navigable).
    f.collection.groups.Add({f.items[0].get()})->SetExpanded(false);
    f.collection.groups.Add({f.items[1].get()})->SetVisible(false);
    f.collection.groups.Add({});
    f.collection.groups.Add({f.items[2].get()});
    // Group 1 is the direct neighbour. From there the search passes 2, 3 and 4 and lands on 5, and
    // past either end it returns -1 without wrapping round.
    EXPECT_EQ(f.view.FindNextGroupIndex(0), 1);
    EXPECT_EQ(f.view.FindNextGroupIndex(1), 5);
    EXPECT_EQ(f.view.FindNextGroupIndex(5), -1);
    EXPECT_EQ(f.view.FindPrevGroupIndex(5), 1);
    EXPECT_EQ(f.view.FindPrevGroupIndex(0), -1);
}

TEST(GroupedViewTest, OnlyAGroupedFocusReportScrollsThePlaceIntoView)
{
    GroupedFixture f;
    f.Selection()->SetFocusedItemIndexGrouped(MubGroupedItemInfo(1, 1));
    // Exactly one entry is expected, so a focus change must not ask for the scroll twice.
    ASSERT_EQ(f.view.madeVisible.size(), 1u);
    EXPECT_EQ(f.view.madeVisible[0], MubGroupedItemInfo(1, 1));
}

TEST(GroupedViewTest, InvalidateInfoOfAPlaceNeedsAWholePlaceAndAnArea)
{
    // Here the item index is valid but the group is -1, so the place is incomplete. The next line
    // has a whole place, but a rectangle of zero height.
    EXPECT_EQ(MubInvalidateInfoItemGrouped::Create(MubGroupedItemInfo(0, -1), TRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(MubInvalidateInfoItemGrouped::Create(MubGroupedItemInfo(0, 0), TRect(0, 0, 10, 0)), nullptr);
    std::unique_ptr<MubInvalidateInfoItemGrouped> info(
        MubInvalidateInfoItemGrouped::Create(MubGroupedItemInfo(2, 1), TRect(0, 0, 10, 10)));
    ASSERT_TRUE(info);
    // The copy is a separate object with its own owner. The cast below relies on Clone() returning
    // the same class, with the place carried over.
    std::unique_ptr<MubInvalidateInfo> copy(info->Clone());
    EXPECT_EQ(static_cast<MubInvalidateInfoItemGrouped*>(copy.get())->FItemInfo, MubGroupedItemInfo(2, 1));
}

} // namespace
