/*
 * Routes the work of a view that shows its items flat or under group headers, and keeps the
 * vertical arithmetic both modes share. FShowInGroups picks the path on each call: painting,
 * bounds, scroll steps and keys go to the Simple or Grouped hook, clicks and focus to MubView or
 * MubGroupedView. Group positions are running sums of ComputeGroupHeight and the spacings, in a
 * layout space that starts at 0; subtracting FScrollOffsetY and adding the visible rectangle's top
 * gives client coordinates. Hit testing, area selection and scrolling must keep to the same sum,
 * or they would disagree on where a group lies.
 */
#include "widgets/itemview/Mubflatorgroupedview.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mublistnavigation.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>

MubFlatOrGroupedView::MubFlatOrGroupedView(TComponent* AOwner) : MubGroupedView(AOwner) {}

// ---- helpers ------------------------------------------------------------------------------------

MubGroups* MubFlatOrGroupedView::Groups()
{
    // Null as well when the collection is not a grouped one, because GroupedCollection is a
    // dynamic cast.
    MubGroupedCollection* collection = GroupedCollection();
    return collection ? collection->GetGroups() : nullptr;
}

int MubFlatOrGroupedView::GroupCount(int GroupIndex)
{
    MubGroups* groups = Groups();
    MubGroup* group = groups ? groups->GetItem(GroupIndex) : nullptr;
    return group ? group->GetItemsCount() : 0;
}

int MubFlatOrGroupedView::CurrentScrollPosition()
{
    return FAllowScrollAlignment ? FScrollOffsetY : FContainer->VerticalScrollBar()->Position();
}

void MubFlatOrGroupedView::ApplyScrollTarget(int Target, bool Flag)
{
    if (Flag) {
        FContainer->VerticalScrollBar()->SetPosition(Target);
    } else {
        SetScrollsPosHard(Target, -1);
    }
}

MubFlatOrGroupedView::MubArea MubFlatOrGroupedView::SelectionArea()
{
    const TRect& R = FVisibleItemsRect;
    // Min and max allow a drag in any direction. Only y takes the scroll offset: corners at y 50
    // and 20 with offset 300 and a rectangle top of 10 give 310 to 340.
    return MubArea{std::min(FAreaStart.x, FAreaEnd.x) - R.left,
                   std::min(FAreaStart.y, FAreaEnd.y) + FScrollOffsetY - R.top,
                   std::max(FAreaStart.x, FAreaEnd.x) - R.left,
                   std::max(FAreaStart.y, FAreaEnd.y) + FScrollOffsetY - R.top};
}

bool MubFlatOrGroupedView::StartAreaSelection(MubSelectedItems* Selection)
{
    // GetItemStateGrouped reads the same two flags to paint the items while the area is dragged,
    // so the two rules have to change together.
    const bool ctrl = FDownShift.Contains(ssCtrl);
    if (!FDownShift.Contains(ssShift) && !ctrl) {
        Selection->Clear();
    }
    return ctrl;
}

// ---- geometry -----------------------------------------------------------------------------------

TRect MubFlatOrGroupedView::ComputeVisibleArea()
{
    return FContainer ? ComputeBackgroundRect() : TRect(0, 0, 0, 0);
}

TSize MubFlatOrGroupedView::ComputeItemsBound()
{
    if (!FContainer || !GetCollection()) {
        return TSize(0, 0);
    }
    return FShowInGroups ? ComputeItemsBoundGrouped() : ComputeItemsBoundSimple();
}

// ---- positions ----------------------------------------------------------------------------------

int MubFlatOrGroupedView::GetGroupOffset(int GroupIndex)
{
    MubGroups* groups = FContainer && GetCollection() ? Groups() : nullptr;
    // The clamp lets an index past the end answer the height of the whole stack; a negative index
    // gives 0, as the loop does not run.
    return groups ? StackedGroupsHeight(groups, std::min(GroupIndex, groups->GetCount())) : 0;
}

int MubFlatOrGroupedView::GetItemPositionGrouped(MubGroupedItemInfo AItemInfo)
{
    // GetItemPosition gets the index within the group, so a group's rows are laid out like a flat
    // list of their own. With the default sizes, a group at offset 210 starts its rows at 210 + 20
    // + 10 = 240.
    return GetGroupOffset(AItemInfo.GroupIndex) + FGroupHeaderHeight + FGroupBeforeSpacing +
           GetItemPosition(AItemInfo.ItemIndex);
}

int MubFlatOrGroupedView::StackedGroupsHeight(MubGroups* AGroups, int Count)
{
    int p = 0;
    for (int g = 0; g < Count; ++g) {
        const int height = ComputeGroupHeight(AGroups->GetItem(g));
        // A hidden group adds neither height nor spacing: heights 100, 0 and 60 with a spacing of
        // 10 stack to 180.
        if (height > 0) {
            p += height + FGroupAfterSpacing;
        }
    }
    return p;
}

MubItem* MubFlatOrGroupedView::GetItemAtInGroups(int X, int Y, TRect* ItemRect)
{
    TRect rect;
    const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, &rect);
    MubGroupedCollection* grouped = GroupedCollection();
    MubItem* item = grouped && place.ItemIndex >= 0
                        ? GetCollection()->GetItem(grouped->TranslateIndexToGlobal(place))
                        : nullptr;
    // ItemRect is written on a hit only; after a miss the caller's rectangle keeps its old value.
    if (item && ItemRect) {
        *ItemRect = rect;
    }
    return item;
}

// ---- hit testing --------------------------------------------------------------------------------

MubGroup* MubFlatOrGroupedView::GetGroupAt(int, int Y, bool HeaderOnly, TRect* ARect)
{
    MubGroups* groups = FShowInGroups ? Groups() : nullptr;
    if (!groups) {
        return nullptr;
    }
    const TRect& R = FVisibleItemsRect;
    // Turns the client y into a layout position, the space in which p adds up the groups.
    const int cy = Y + FScrollOffsetY - R.top;
    int p = 0;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int height = ComputeGroupHeight(group);
        if (height == 0) {
            continue;
        }
        // A group that ends above the point is passed. For a point in the spacing this moves p
        // beyond it, so o turns negative and the answer is null: after a first group of height
        // 100, position 105 gives p 110 and o -5.
        if (p + height < cy) {
            p += height + FGroupAfterSpacing;
            continue;
        }
        const int o = cy - p;
        const bool header = o >= 0 && o <= FGroupHeaderHeight;
        const bool body = !HeaderOnly && o > FGroupHeaderHeight && o <= height;
        if (!header && !body) {
            return nullptr;
        }
        if (ARect) {
            int left = 0;
            int right = 0;
            GroupSpan(left, right);
            const int top = R.top + p - FScrollOffsetY;
            *ARect = TRect(left, top, right, top + (header ? FGroupHeaderHeight : height));
        }
        return group;
    }
    return nullptr;
}

// ---- scrolling to an item -----------------------------------------------------------------------

void MubFlatOrGroupedView::MakeVisibleGrouped(MubGroupedItemInfo AItemInfo, bool Flag)
{
    // The target is computed from the scroll position and the visible rectangle, so these are
    // refreshed first while updates are locked.
    if (IsUpdatingLocked()) {
        UpdateViewportParams();
    }
    if (!FContainer || !GetCollection() || AItemInfo.ItemIndex < 0 || AItemInfo.GroupIndex < 0 ||
        !FContainer->VerticalScrollBar()->Visible()) {
        return;
    }
    MubGroups* groups = Groups();
    MubGroup* group = groups ? groups->GetItem(AItemInfo.GroupIndex) : nullptr;
    if (!group || AItemInfo.ItemIndex >= group->GetItemsCount()) {
        return;
    }
    if (!FShowInGroups) {
        // GroupedCollection cannot be null here, since Groups has just answered through it.
        const int index = GroupedCollection()->TranslateIndexToGlobal(AItemInfo);
        if (index >= 0) {
            MakeVisible(index, Flag);
        }
        return;
    }
    if (!group->Visible()) {
        return;
    }
    // Expanding changes the heights below the header, so it comes before the target is worked out,
    // with the viewport refreshed again under a lock.
    if (!group->Expanded()) {
        group->SetExpanded(true);
        if (IsUpdatingLocked()) {
            UpdateViewportParams();
        }
    }
    const int t = GetItemPositionGrouped(AItemInfo);
    const int P = CurrentScrollPosition();
    const int H = FVisibleItemsRect.Height();
    int target;
    // The row starts above the window and is put at its top. For the group's first row the header
    // is brought in too: a row at 240 gives 240 - 30 = 210, the group's own offset.
    if (t < P) {
        target = t;
        if (InFirstRowOfGroup(AItemInfo.ItemIndex)) {
            target -= FGroupBeforeSpacing + FGroupHeaderHeight;
        }
    } else {
        // The row's bottom is set on the window's bottom: a row at 900 of height 100 in a window
        // of 400 needs 600. With the position at 600 or beyond the row already shows, and nothing
        // scrolls.
        target = t + RowHeight() - H;
        if (P >= target) {
            return;
        }
        if (FAllowScrollAlignment) {
            const int a = ComputeAlignedScrollOffsetY(target);
            // An aligned offset short of the target would cut off the row's bottom, so an offset
            // that alignment has changed is moved one scroll step further on.
            if (a != target) {
                target = a + GetScrollIncrementSizeY(true, a);
            }
        }
    }
    ApplyScrollTarget(target, Flag);
}

// ---- painting -----------------------------------------------------------------------------------

void MubFlatOrGroupedView::DrawItems(MubDrawDescriptor* ADescriptor)
{
    MubCollection* collection = GetCollection();
    MubItemView* itemView = GetItemView();
    if (!FContainer || !collection || !itemView) {
        return;
    }
    if (!FShowInGroups) {
        // A repaint of one item carries its index. The draw rectangle is set before DrawItem,
        // because the item view paints into it; the grouped branch below does the same with a
        // place.
        if (auto* info = dynamic_cast<MubInvalidateInfoItem*>(ADescriptor->FInvalidateInfo)) {
            const TRect rect = GetItemRect(info->FItemIndex);
            ADescriptor->GetDrawRect() = rect;
            if (MubItem* item = collection->GetItem(info->FItemIndex)) {
                itemView->DrawItem(item, ADescriptor, GetItemState(info->FItemIndex, rect));
            }
            return;
        }
        DrawItemsSimple(ADescriptor);
        return;
    }
    if (auto* info = dynamic_cast<MubInvalidateInfoItemGrouped*>(ADescriptor->FInvalidateInfo)) {
        const TRect rect = GetItemRectGrouped(info->FItemInfo);
        ADescriptor->GetDrawRect() = rect;
        if (MubItem* item = ItemOfPlace(info->FItemInfo)) {
            itemView->DrawItem(item, ADescriptor, GetItemStateGrouped(info->FItemInfo, rect));
        }
        return;
    }
    // Only items are asked for here; group headers are not part of this pass.
    DrawItemsGrouped(ADescriptor, gdmItems);
}

// ---- scrolling ----------------------------------------------------------------------------------

int MubFlatOrGroupedView::GetScrollIncrementSizeY(bool Forward, int Position)
{
    if (!FContainer || !GetCollection()) {
        return 0;
    }
    return FShowInGroups ? GetScrollIncrementSizeYGrouped(Forward, Position)
                         : GetScrollIncrementSizeYSimple(Forward, Position);
}

// ---- focus, clicks ------------------------------------------------------------------------------

void MubFlatOrGroupedView::AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubSelectedItems* selection = GetSelectedItems();
    // Only a shift-click with multiple selection is a range. Other presses go to a base class by
    // qualified name, because a virtual call would come straight back here.
    if (!Shift.Contains(ssShift) || !selection->GetMultiSelect()) {
        if (FShowInGroups) {
            MubGroupedView::AfterMouseDown(Button, Shift, X, Y);
        } else {
            MubView::AfterMouseDown(Button, Shift, X, Y);
        }
        return;
    }
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    if (!itemView || !collection) {
        return;
    }
    TRect rect;
    if (!FShowInGroups) {
        MubItem* item = GetItemAt(X, Y, &rect);
        if (item && itemView->ItemHitTest(X, Y, item, rect)) {
            const int index = collection->IndexOf(item);
            selection->SetFocusedItemIndex(index);
            ItemShiftSelectionSimple(index);
            FSelectionHandled = true;
        }
        return;
    }
    MubSelectedItemsGrouped* grouped = GroupedSelection();
    const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, &rect);
    MubItem* item = ItemOfPlace(place);
    if (grouped && item && itemView->ItemHitTest(X, Y, item, rect)) {
        // The focus moves but the anchor is not written, so a further shift-click measures its
        // range from the same place. FSelectionHandled then keeps MouseClick from clearing the
        // range.
        grouped->SetFocusedItemIndexGrouped(place);
        ItemShiftSelectionGrouped(place);
        FSelectionHandled = true;
    }
}

void MubFlatOrGroupedView::MakeFocusedVisible(MubEventDescription* Description)
{
    if (FShowInGroups) {
        MubGroupedView::MakeFocusedVisible(Description);
    } else {
        MubView::MakeFocusedVisible(Description);
    }
}

bool MubFlatOrGroupedView::IsActiveItemChanged(int X, int Y)
{
    return FShowInGroups ? MubGroupedView::IsActiveItemChanged(X, Y) : MubView::IsActiveItemChanged(X, Y);
}

void MubFlatOrGroupedView::MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FShowInGroups) {
        MubGroupedView::MouseClick(Button, Shift, X, Y);
    } else {
        MubView::MouseClick(Button, Shift, X, Y);
    }
}

void MubFlatOrGroupedView::ItemShiftSelectionSimple(int Index)
{
    MubSelectRange(GetSelectedItems(), FAnchorIndex, Index);
}

void MubFlatOrGroupedView::ItemShiftSelectionGrouped(MubGroupedItemInfo AItemInfo)
{
    MubSelectRangeGrouped(GroupedCollection(), GroupedSelection(), FAnchorItemInfo, AItemInfo);
}

// ---- keyboard -----------------------------------------------------------------------------------

void MubFlatOrGroupedView::KeyDown(WORD& Key, bool& Handled)
{
    // The virtual-key codes run in sequence, Page Up, Page Down, End, Home, then Left, Up, Right,
    // Down, so two range tests cover the eight keys.
    if (Key >= VK_PRIOR && Key <= VK_HOME) {
        ProcessNavigateKey(Key, Handled);
    } else if (Key >= VK_LEFT && Key <= VK_DOWN) {
        ProcessArrowKey(Key, Handled);
    }
    if (!Handled) {
        ProcessHotKey(Key, Handled);
    }
}

void MubFlatOrGroupedView::ProcessHotKey(WORD& Key, bool& Handled)
{
    if (!FContainer || !GetCollection() || (Key != 'A' && Key != 'a')) {
        return;
    }
    Handled = true;
    if (KeyboardShiftState().Contains(ssCtrl)) {
        GetSelectedItems()->SelectAll();
    }
}

void MubFlatOrGroupedView::ProcessArrowKey(WORD& Key, bool& Handled)
{
    // Tested here so that both hooks can rely on a container and a collection; ProcessNavigateKey
    // does the same for its own.
    if (!FContainer || !GetCollection()) {
        return;
    }
    if (FShowInGroups) {
        ProcessArrowKeyGrouped(Key, Handled);
    } else {
        ProcessArrowKeySimple(Key, Handled);
    }
}

void MubFlatOrGroupedView::ProcessNavigateKey(WORD& Key, bool& Handled)
{
    if (!FContainer || !GetCollection()) {
        return;
    }
    if (FShowInGroups) {
        ProcessNavigateKeyGrouped(Key, Handled);
    } else {
        ProcessNavigateKeySimple(Key, Handled);
    }
}

// ---- area selection -----------------------------------------------------------------------------

void MubFlatOrGroupedView::AreaSelectionSelectItems()
{
    if (FShowInGroups) {
        AreaSelectionSelectItemsGrouped();
    } else {
        AreaSelectionSelectItemsSimple();
    }
}
