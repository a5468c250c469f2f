/*
 * Ties items arranged in groups to the view that shows them, and gives that view its optional
 * header view. An item is named by a place, a group index with an index in the group, which the
 * collection translates to and from its flat index. A group's change climbs from the group through
 * the group list to the collection and ends in CollectionChange. The grouped view offers mouse,
 * hint and cursor requests to the header view before MubView, with the capture deciding who is
 * left out. View and header view point at each other, and setting either side sets both.
 */
#include "widgets/itemview/Mubgroups.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

// Position counts through the groups in order, as if their items stood in one list. With groups of
// 3, 0 and 5 items, position 4 passes the first two and is item 1 of the third. A null group
// counts as empty, and a position past the end gives null.
MubItem* MubGroupedCollection::FindGroupedItem(int Position)
{
    if (Position < 0) {
        return nullptr;
    }
    MubGroups* groups = GetGroups();
    int start = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int count = group ? group->GetItemsCount() : 0;
        if (Position < start + count) {
            return group->GetItem(Position - start);
        }
        start += count;
    }
    return nullptr;
}

// An item that stands in two groups counts twice, and hidden or collapsed groups are not left out,
// so the total can differ from GetCount.
int MubGroupedCollection::ComputeGroupedItemsCount()
{
    MubGroups* groups = GetGroups();
    int total = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        if (MubGroup* group = groups->GetItem(g)) {
            total += group->GetItemsCount();
        }
    }
    return total;
}

// Answers a position at or after From, in the order FindGroupedItem uses. For an item at place 1
// of a 3-item group and place 2 of the next, From 2 rejects position 1 and gives 3 + 2 = 5. Groups
// that end before From are passed without being searched.
int MubGroupedCollection::IndexOfGroupedItem(MubItem* AItem, int From)
{
    if (!AItem) {
        return -1;
    }
    MubGroups* groups = GetGroups();
    int start = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int count = group ? group->GetItemsCount() : 0;
        if (From < start + count) {
            const int place = group->IndexOf(AItem);
            if (place != -1 && place + start >= From) {
                return place + start;
            }
        }
        start += count;
    }
    return -1;
}

// An item may stand in several groups, so From says where to begin. With From at item 2 of group
// 1, a place 1 in group 1 is passed over and a later group that holds the item answers; the start
// drops to 0 once a group has been searched.
MubGroupedItemInfo MubGroupedCollection::TranslateIndexToGroup(int Index, MubGroupedItemInfo From)
{
    MubGroups* groups = GetGroups();
    if (!groups || Index < 0 || Index >= GetCount() || From.GroupIndex >= groups->GetCount()) {
        return MubGroupedItemInfo();
    }
    MubItem* item = GetItem(Index);
    int start = From.ItemIndex;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!group || g < From.GroupIndex) {
            continue;
        }
        const int place = group->IndexOf(item);
        if (place != -1 && place >= start) {
            // The constructor takes the item index first and the group index second.
            return MubGroupedItemInfo(place, g);
        }
        start = 0;
    }
    return MubGroupedItemInfo();
}

// Both indices are range-checked, so a place left over from a time when the group was longer gives
// -1 instead of reaching GetItem.
int MubGroupedCollection::TranslateIndexToGlobal(MubGroupedItemInfo Info)
{
    MubGroups* groups = GetGroups();
    if (!groups || Info.GroupIndex < 0 || Info.GroupIndex >= groups->GetCount()) {
        return -1;
    }
    MubGroup* group = groups->GetItem(Info.GroupIndex);
    if (!group || Info.ItemIndex < 0 || Info.ItemIndex >= group->GetItemsCount()) {
        return -1;
    }
    return IndexOf(group->GetItem(Info.ItemIndex));
}

// Changes of the group list and of a single group both become an ordinary collection change, told
// apart by their description.
void MubGroupedCollection::OnGroupsChanged(MubEventDescription* Description)
{
    CollectionChange(Description);
}

void MubGroupedCollection::OnGroupChanged(MubEventDescription* Description)
{
    CollectionChange(Description);
}

// The removed item is announced to each group in the list, since it may stand in more than one.
void MubGroupedCollection::CollectionRemoveItem(MubItem* AItem)
{
    MubGroups* groups = GetGroups();
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        if (MubGroup* group = groups->GetItem(g)) {
            group->OnCollectionRemoveItem(AItem);
        }
    }
}

MubSelectedItems* MubGroupedCollection::CreateSelectedItems()
{
    // The cast picks the constructor overload for a collection;
    // MubGroupedView::CreateSelectedItems picks the one for a view.
    return new MubSelectedItemsGrouped(static_cast<MubCollection*>(this));
}

void MubGroups::GroupChanged(MubEventDescription* Description)
{
    if (FCollection) {
        FCollection->OnGroupChanged(Description);
    }
}

void MubGroups::GroupsChanged(MubEventDescription* Description)
{
    if (FCollection) {
        FCollection->OnGroupsChanged(Description);
    }
}

int MubGroup::GetIndex()
{
    return FGroups ? FGroups->IndexOf(this) : -1;
}

void MubGroup::SetExpanded(bool Value)
{
    if (Value == FExpanded) {
        return;
    }
    // Stored before the event goes out, so that listeners measure the group in its new state.
    // Setting the present value again sends nothing; SetVisible keeps the same order.
    FExpanded = Value;
    MubGroupStateEventDesc description(GetIndex(), MubGroupStateEventDesc::gscExpanded);
    GroupChanged(&description);
}

void MubGroup::SetVisible(bool Value)
{
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    MubGroupStateEventDesc description(GetIndex(), MubGroupStateEventDesc::gscVisible);
    GroupChanged(&description);
}

void MubGroup::GroupChanged(MubEventDescription* Description)
{
    if (FGroups) {
        FGroups->GroupChanged(Description);
    }
}

void MubGroup::OnCollectionRemoveItem(MubItem*) {}

// ---- partial repaint of a place -----------------------------------------------------------------

MubInvalidateInfo* MubInvalidateInfoItemGrouped::Clone()
{
    auto* copy = new MubInvalidateInfoItemGrouped(FRegion);
    copy->FItemInfo = FItemInfo;
    return copy;
}

MubInvalidateInfoItemGrouped* MubInvalidateInfoItemGrouped::Create(MubGroupedItemInfo AItemInfo,
                                                                   const TRect& ARect)
{
    // Null for a negative index or an empty rectangle, so the caller must allow for getting no
    // object.
    if (AItemInfo.ItemIndex < 0 || AItemInfo.GroupIndex < 0 || ARect.Width() <= 0 || ARect.Height() <= 0) {
        return nullptr;
    }
    HRGN region = CreateRectRgn(ARect.left, ARect.top, ARect.right, ARect.bottom);
    auto* info = new MubInvalidateInfoItemGrouped(region);
    DeleteObject(region);
    info->FItemInfo = AItemInfo;
    return info;
}

// ---- grouped view -------------------------------------------------------------------------------

MubGroupedView::MubGroupedView(TComponent* AOwner) : MubView(AOwner) {}

MubGroupedView::~MubGroupedView()
{
    // Clears the header view's pointer back to this view; the header view itself is not deleted.
    SetGroupHeaderView(nullptr);
}

MubSelectedItems* MubGroupedView::CreateSelectedItems()
{
    return new MubSelectedItemsGrouped(static_cast<MubView*>(this));
}

MubSelectedItemsGrouped* MubGroupedView::GroupedSelection()
{
    return dynamic_cast<MubSelectedItemsGrouped*>(GetSelectedItems());
}

MubGroupedCollection* MubGroupedView::GroupedCollection()
{
    return dynamic_cast<MubGroupedCollection*>(GetCollection());
}

MubItem* MubGroupedView::ItemOfPlace(MubGroupedItemInfo AItemInfo)
{
    MubGroupedCollection* collection = GroupedCollection();
    if (!collection) {
        return nullptr;
    }
    // Going through the collection index brings in its range checks, so a bad place gives null.
    const int index = collection->TranslateIndexToGlobal(AItemInfo);
    return index >= 0 ? collection->GetItem(index) : nullptr;
}

MubGroupedItemInfo MubGroupedView::AcceptedPlaceAt(int X, int Y)
{
    MubItemView* itemView = GetItemView();
    // A negative x stands for no point, as in FHoverPoint, so IsActiveItemChanged can pass that
    // field as it is.
    if (!itemView || X < 0) {
        return MubGroupedItemInfo();
    }
    TRect cell;
    const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, &cell);
    // Being in the cell is not enough: a point the item view rejects counts as no item.
    if (place.ItemIndex == -1 || !itemView->ItemHitTest(X, Y, ItemOfPlace(place), cell)) {
        return MubGroupedItemInfo();
    }
    return place;
}

void MubGroupedView::SetGroupHeaderView(MubGroupHeaderView* AHeaderView)
{
    if (AHeaderView == FGroupHeaderView) {
        return;
    }
    MubGroupHeaderView* old = FGroupHeaderView;
    // This method and MubGroupHeaderView::SetView call each other. The field is cleared before the
    // old header view is told and set before the new one is, so the call that comes back finds the
    // value it asks for and returns at the first test.
    FGroupHeaderView = nullptr;
    if (old) {
        old->RemoveFreeNotification(this);
        old->SetView(nullptr);
    }
    FGroupHeaderView = AHeaderView;
    if (AHeaderView) {
        AHeaderView->FreeNotification(this);
        AHeaderView->SetView(this);
        AHeaderView->SetSkinData(GetSkinData());
    }
}

void MubGroupedView::Notification(TComponent* AComponent, TOperation Operation)
{
    MubView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FGroupHeaderView) {
        SetGroupHeaderView(nullptr);
    }
}

void MubGroupedView::SetSkinData(TspSkinData* Value)
{
    if (FGroupHeaderView) {
        FGroupHeaderView->SetSkinData(Value);
    }
    MubView::SetSkinData(Value);
}

void MubGroupedView::ChangeSkinData()
{
    MubView::ChangeSkinData();
    if (FGroupHeaderView) {
        FGroupHeaderView->ChangeSkinData();
    }
}

void MubGroupedView::MakeFocusedVisible(MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubSelectionChangeEventDescGrouped*>(Description);
    // Only a move of the focus scrolls here; a change of selection leaves the window where it is,
    // and a focus index below 0 names no item to show.
    if (change && change->Kind == sckFocus && change->ItemInfo.ItemIndex >= 0) {
        MakeVisibleGrouped(change->ItemInfo, true);
    }
}

bool MubGroupedView::GroupHitTest(int X, int Y, MubGroup*, const TRect& ARect)
{
    return MubPointInRect(ARect, TPoint(X, Y));
}

namespace {

bool Navigable(MubGroup* group)
{
    // The previous and next group searches stop only at a group that shows at least one item.
    return group && group->Visible() && group->Expanded() && group->GetItemsCount() > 0;
}

} // namespace

TShiftState MubGroupedView::KeyboardShiftState()
{
    TShiftState state;
    // GetKeyState sets the top bit of its 16-bit result while a key is down, which makes the value
    // negative.
    if (GetKeyState(VK_SHIFT) < 0) {
        state << ssShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        state << ssCtrl;
    }
    return state;
}

int MubGroupedView::FindPrevGroupIndex(int GroupIndex)
{
    MubGroupedCollection* collection = GroupedCollection();
    MubGroups* groups = collection ? collection->GetGroups() : nullptr;
    if (!groups) {
        return -1;
    }
    // The search starts one before GroupIndex. The clamp allows an index past the end: with 5
    // groups, 9 starts at group 4 and so finds the last group that can be entered.
    for (int g = std::min(GroupIndex, groups->GetCount()) - 1; g >= 0; --g) {
        if (Navigable(groups->GetItem(g))) {
            return g;
        }
    }
    return -1;
}

int MubGroupedView::FindNextGroupIndex(int GroupIndex)
{
    MubGroupedCollection* collection = GroupedCollection();
    MubGroups* groups = collection ? collection->GetGroups() : nullptr;
    if (!groups) {
        return -1;
    }
    // A GroupIndex of -1 starts at group 0 and so finds the first group that can be entered.
    for (int g = std::max(GroupIndex + 1, 0); g < groups->GetCount(); ++g) {
        if (Navigable(groups->GetItem(g))) {
            return g;
        }
    }
    return -1;
}

MubGroupedItemInfo MubGroupedView::GetActiveItemIndexGrouped(TRect* ARect)
{
    // A down point with x at 0 or more marks a press in progress, during which no item is reported
    // as hovered.
    if (!GetContainer() || !GetItemView() || !GetCollection() || FHoverPoint.x < 0 || FLeftDownPoint.x >= 0 ||
        FRightDownPoint.x >= 0) {
        return MubGroupedItemInfo();
    }
    TRect cell;
    const MubGroupedItemInfo place = GetItemAtGrouped(FHoverPoint.x, FHoverPoint.y, &cell);
    // Filled before the hit test, so the caller gets the cell even when the item view then rejects
    // the point.
    if (ARect) {
        *ARect = cell;
    }
    if (place.ItemIndex == -1 ||
        !GetItemView()->ItemHitTest(FHoverPoint.x, FHoverPoint.y, ItemOfPlace(place), cell)) {
        return MubGroupedItemInfo();
    }
    return place;
}

bool MubGroupedView::IsItemActiveGrouped(MubGroupedItemInfo AItemInfo, const TRect& ARect)
{
    MubItemView* itemView = GetItemView();
    if (!GetContainer() || !itemView || !GetCollection() || FAreaSelecting || FHoverPoint.x < 0) {
        return false;
    }
    if (!MubPointInRectStrict(ARect, FHoverPoint)) {
        return false;
    }
    // During a press only the cell it began in can be active; dragging onto another item does not
    // activate that one.
    if (FLeftDownPoint.x >= 0 && !MubPointInRectStrict(ARect, FLeftDownPoint)) {
        return false;
    }
    if (FRightDownPoint.x >= 0 && !MubPointInRectStrict(ARect, FRightDownPoint)) {
        return false;
    }
    if (AItemInfo.ItemIndex == -1) {
        return false;
    }
    return itemView->ItemHitTest(FHoverPoint.x, FHoverPoint.y, ItemOfPlace(AItemInfo), ARect);
}

MubStateFlags MubGroupedView::GetItemStateGrouped(MubGroupedItemInfo AItemInfo, const TRect& ARect)
{
    MubStateFlags state;
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!selection) {
        return state;
    }
    if (GetContainer() && !GetContainer()->Enabled()) {
        // A disabled container yields sfDisabled alone, without focus, selection or hover.
        return state << sfDisabled;
    }
    if (AItemInfo == selection->GetFocusedItemIndexGrouped()) {
        state << sfFocused;
    }
    bool selected = false;
    if (FAreaSelecting) {
        const bool ctrl = FDownShift.Contains(ssCtrl);
        // Previews the result of the running area selection. Outside the area an item keeps its
        // selection only with Ctrl or Shift; inside it shows as selected, or flipped with Ctrl.
        // StartAreaSelection and AreaSelect apply the same rules to the real selection.
        if (!MubIsRectsIntersect(ComputeAreaSelectionBound(), ARect)) {
            selected = selection->IsSelected(AItemInfo) && (ctrl || FDownShift.Contains(ssShift));
        } else {
            selected = !ctrl || !selection->IsSelected(AItemInfo);
        }
    } else {
        selected = selection->IsSelected(AItemInfo);
    }
    if (selected) {
        state << sfSelected;
    }
    if (FAllowActivatedItemState && IsItemActiveGrouped(AItemInfo, ARect)) {
        state << sfActivated;
    }
    return state;
}

bool MubGroupedView::IsActiveItemChanged(int X, int Y)
{
    if (!GetContainer() || !GetItemView() || !GetCollection()) {
        return false;
    }
    // Two points on no item compare equal, so a move over blank space reports no change.
    return !(AcceptedPlaceAt(FHoverPoint.x, FHoverPoint.y) == AcceptedPlaceAt(X, Y));
}

void MubGroupedView::AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!itemView || !selection) {
        return;
    }
    TRect band;
    if (FGroupHeaderView) {
        if (MubGroup* group = GetGroupAt(X, Y, true, &band)) {
            // An accepted header press marks the selection as handled, so that MouseClick does not
            // clear it.
            FSelectionHandled = FGroupHeaderView->GroupHitTest(X, Y, group, band);
        }
    }
    TRect cell;
    const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, &cell);
    if (place.ItemIndex == -1 || !itemView->ItemHitTest(X, Y, ItemOfPlace(place), cell)) {
        return;
    }
    selection->SetFocusedItemIndexGrouped(place);
    FAnchorItemInfo = place;
    const bool ctrl = Shift.Contains(ssCtrl);
    // An unselected item replaces the selection, or joins it with Ctrl in multiple selection. A
    // plain left press on one of several selected items changes nothing yet: FSelectionHandled is
    // left as it is, and if it is off, MouseClick narrows the selection to that item.
    if (!selection->IsSelected(place)) {
        if (!(ctrl && selection->GetMultiSelect())) {
            selection->Clear();
        }
        selection->Select(place);
        FSelectionHandled = true;
    } else if (ctrl && (FAllowSelectionClear || selection->GetMultiSelect())) {
        selection->Deselect(place);
    } else if (selection->GetCountGrouped() == 1 || Button == mbRight) {
        FSelectionHandled = true;
    }
}

void MubGroupedView::MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!selection) {
        return;
    }
    MubItemView* itemView = GetItemView();
    TRect cell;
    const MubGroupedItemInfo place = GetItemAtGrouped(X, Y, &cell);
    MubItem* item = ItemOfPlace(place);
    // Skipped when the press has settled the selection. Otherwise a click on blank space ends with
    // nothing selected, and a click on an item with that item alone.
    if ((FAllowSelectionClear || selection->GetMultiSelect()) && !FSelectionHandled && itemView) {
        selection->Clear();
        if (place.ItemIndex != -1 && itemView->ItemHitTest(X, Y, item, cell)) {
            selection->Select(place);
        }
    }
    if (place.ItemIndex != -1 && itemView) {
        const TPoint p = Button == mbLeft ? FLeftDownPoint : FRightDownPoint;
        TRect pressCell;
        const MubGroupedItemInfo pressed = GetItemAtGrouped(p.x, p.y, &pressCell);
        // An item click needs press and release on the same place, with the press point accepted
        // by the item view; OnClick below is raised either way.
        if (pressed == place && itemView->ItemHitTest(p.x, p.y, item, pressCell)) {
            DoItemMouseClick(Button, Shift, X, Y);
        }
    }
    if (OnClick) {
        OnClick(this, Button, Shift, X, Y);
    }
}

void MubGroupedView::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FGroupHeaderView) {
        FGroupHeaderView->DoMouseDown(Button, Shift, X, Y);
        // A header view that takes the capture keeps the press from the items; without capture the
        // view goes on to handle the press as well.
        if (FCaptureObject == FGroupHeaderView) {
            return;
        }
    }
    MubView::DispatchMouseDown(Button, Shift, X, Y);
}

void MubGroupedView::DispatchMouseMove(TShiftState Shift, int X, int Y)
{
    // While something other than the header view holds the capture, the header view is not told of
    // moves.
    if (FGroupHeaderView && (!FCaptureObject || FCaptureObject == FGroupHeaderView)) {
        FGroupHeaderView->DoMouseMove(Shift, X, Y);
        if (FCaptureObject == FGroupHeaderView) {
            return;
        }
    }
    MubView::DispatchMouseMove(Shift, X, Y);
}

void MubGroupedView::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FGroupHeaderView && (!FCaptureObject || FCaptureObject == FGroupHeaderView)) {
        // The release that ends the header's capture is the header's alone, although the capture
        // is gone once its DoMouseUp returns.
        const bool held = FCaptureObject == FGroupHeaderView;
        FGroupHeaderView->DoMouseUp(Button, Shift, X, Y);
        if (held || FCaptureObject == FGroupHeaderView) {
            return;
        }
    }
    MubView::DispatchMouseUp(Button, Shift, X, Y);
}

void MubGroupedView::DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FGroupHeaderView) {
        FGroupHeaderView->DoMouseDblClick(Button, Shift, X, Y);
        if (FCaptureObject == FGroupHeaderView) {
            return;
        }
    }
    if (AcceptedPlaceAt(X, Y).ItemIndex != -1) {
        DoItemMouseDblClick(Button, Shift, X, Y);
    }
    // The second test matters without an item view: a null item view equals a null capture object,
    // and OnDblClick would otherwise be lost.
    if (FCaptureObject != GetItemView() || !GetItemView()) {
        if (OnDblClick) {
            OnDblClick(this, Button, Shift, X, Y);
        }
    }
}

void MubGroupedView::DispatchMouseEnter(int X, int Y)
{
    if (FGroupHeaderView) {
        FGroupHeaderView->MouseEnter(X, Y);
    }
    MubView::DispatchMouseEnter(X, Y);
}

void MubGroupedView::DispatchMouseLeave()
{
    if (FGroupHeaderView) {
        FGroupHeaderView->DoMouseLeave();
    }
    MubView::DispatchMouseLeave();
}

void MubGroupedView::DispatchShowHint(int X, int Y)
{
    if (!GetContainer() || !GetCollection() || !GetItemView()) {
        return;
    }
    TRect band;
    if (FGroupHeaderView && GetGroupAt(X, Y, true, &band)) {
        FGroupHeaderView->DoShowHint(X, Y);
    } else {
        MubView::DispatchShowHint(X, Y);
    }
}

void MubGroupedView::DispatchKeyDown(WORD& Key, bool& Handled)
{
    if (auto* header = dynamic_cast<MubGroupHeaderView*>(FFocusedObject)) {
        header->KeyDown(Key, Handled);
        return;
    }
    MubView::DispatchKeyDown(Key, Handled);
    // The view has first claim on a key and the header view gets what is left over. A focused
    // header view takes the key alone, in the branch above.
    if (!Handled && FGroupHeaderView) {
        FGroupHeaderView->KeyDown(Key, Handled);
    }
}

void MubGroupedView::DispatchKeyUp(WORD& Key, bool& Handled)
{
    if (auto* header = dynamic_cast<MubGroupHeaderView*>(FFocusedObject)) {
        header->KeyUp(Key, Handled);
    } else {
        MubView::DispatchKeyUp(Key, Handled);
    }
}

void MubGroupedView::DispatchKeyPress(char16_t& Key, bool& Handled)
{
    if (auto* header = dynamic_cast<MubGroupHeaderView*>(FFocusedObject)) {
        header->KeyPress(Key, Handled);
    } else {
        MubView::DispatchKeyPress(Key, Handled);
    }
}

void MubGroupedView::DispatchKillFocus()
{
    if (auto* header = dynamic_cast<MubGroupHeaderView*>(FFocusedObject)) {
        header->OnKillFocus();
        FFocusedObject = nullptr;
    } else {
        MubView::DispatchKillFocus();
    }
}

TCursor MubGroupedView::GetCursorAt(int X, int Y, bool& Handled)
{
    Handled = false;
    if (!GetContainer() || !GetItemView()) {
        return crDefault;
    }
    // Without a header view the view's own cursor query is not asked (as the grouped views have
    // always done): the item view's and the background's cursors do not show.
    if (!FGroupHeaderView) {
        return crDefault;
    }
    const TCursor cursor = FGroupHeaderView->GetCursorAt(X, Y, Handled);
    if (Handled) {
        return cursor;
    }
    return MubView::GetCursorAt(X, Y, Handled);
}

// ---- group header view --------------------------------------------------------------------------

const UnicodeString MubGroupHeaderView::GlobalSkinPrefix = u"GroupHeaderViews";

MubGroupHeaderView::MubGroupHeaderView(TComponent* AOwner) : TComponent(AOwner)
{
    // Created first and kept until the destructor, as the other methods use the layouts without a
    // null test.
    FSubControlLayouts = std::make_unique<MubScLayouts>(this);
    SetSkinPrefix(u"Default");
}

MubGroupHeaderView::~MubGroupHeaderView()
{
    // The view is let go before the layouts are freed, so that it no longer forwards events that
    // would reach them.
    SetView(nullptr);
    FSubControlLayouts.reset();
}

void MubGroupHeaderView::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FView) {
        SetView(nullptr);
    }
}

bool MubGroupHeaderView::GroupHitTest(int X, int Y, MubGroup*, const TRect& ARect)
{
    return MubPointInRect(ARect, TPoint(X, Y));
}

TCursor MubGroupHeaderView::GetCursorAt(int X, int Y, bool& Handled)
{
    Handled = false;
    if (!FView) {
        return crDefault;
    }
    if (FSubControlLayouts->GetCount() > 0) {
        bool found = false;
        // A sub-control's cursor comes before that of the band it lies on.
        const TCursor cursor = FSubControlLayouts->GetCursorAt(X, Y, found);
        if (found) {
            Handled = true;
            return cursor;
        }
    }
    TRect band;
    if (FView->GetGroupAt(X, Y, true, &band)) {
        Handled = true;
        return FCursor;
    }
    return crDefault;
}

void MubGroupHeaderView::SetSkinPrefix(const UnicodeString& Value)
{
    // Blank text is ignored and the former prefix stays; a value that passes is stored untrimmed.
    if (Trim(Value).IsEmpty() || Value == FSkinPrefix) {
        return;
    }
    FSkinPrefix = Value;
    Invalidate(nullptr);
}

void MubGroupHeaderView::ReCheckViewCursor()
{
    MubContainer* container = FView ? FView->GetContainer() : nullptr;
    // No mouse event brings a position here, so the pointer's screen position is fetched and
    // converted for a fresh cursor check. During a capture the check is left out.
    if (container && !FView->GetCaptureObject()) {
        POINT p{0, 0};
        GetCursorPos(&p);
        const TPoint client = container->ScreenToClient(TPoint(p));
        FView->CheckCursorPointer(client.x, client.y);
    }
}

void MubGroupHeaderView::SetCursor(TCursor Value)
{
    if (Value == FCursor) {
        return;
    }
    FCursor = Value;
    ReCheckViewCursor();
}

void MubGroupHeaderView::SetFocused()
{
    if (FView) {
        FView->SetFocused(this);
    }
}

void MubGroupHeaderView::RestoreFocus()
{
    if (FView) {
        FView->SetFocused(FView);
    }
}

void MubGroupHeaderView::SetCapture()
{
    if (FView) {
        FView->SetCapture(this);
    }
}

void MubGroupHeaderView::ReleaseCapture()
{
    // Only the header view's own capture is given up; one held by another object stays.
    if (FView && FView->GetCaptureObject() == this) {
        FView->ReleaseCapture();
    }
}

void MubGroupHeaderView::Invalidate(MubInvalidateInfo* Info)
{
    if (FView) {
        FView->PartialInvalidate(Info);
    }
}

void MubGroupHeaderView::DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDown(Button, Shift, X, Y);
    }
    // Sub-controls see the press first. If one takes it, SubControlsSetCapture has set the flag by
    // now and the header view's own handler is skipped. DoMouseMove and DoMouseDblClick follow the
    // same order.
    if (!FSubControlsCapture) {
        MouseDown(Button, Shift, X, Y);
    }
}

void MubGroupHeaderView::DoMouseMove(TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseMove(Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseMove(Shift, X, Y);
    }
}

void MubGroupHeaderView::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The flag is read once, before the call: the layouts may release the capture inside MouseUp,
    // and the same release must not reach the header view's own handler too.
    if (FSubControlsCapture) {
        if (FSubControlLayouts->GetCount() > 0) {
            FSubControlLayouts->MouseUp(Button, Shift, X, Y);
        }
    } else {
        MouseUp(Button, Shift, X, Y);
    }
}

void MubGroupHeaderView::DoMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDblClick(Button, Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseDblClick(Button, Shift, X, Y);
    }
}

void MubGroupHeaderView::DoMouseLeave()
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseLeave();
    }
    MouseLeave();
}

void MubGroupHeaderView::SetSkinData(TspSkinData* Value)
{
    FSkinData = Value;
    FSubControlLayouts->SetSkinData(Value);
    ChangeSkinData();
}

void MubGroupHeaderView::SetSkinDataName(const UnicodeString& Value)
{
    FSkinDataName = Value;
    FSubControlLayouts->SetSkinDataName(Value);
    ChangeSkinData();
}

void MubGroupHeaderView::ChangeSkinData()
{
    FSubControlLayouts->ChangeSkinData();
}

void MubGroupHeaderView::SetView(MubGroupedView* AView)
{
    if (AView == FView) {
        return;
    }
    MubGroupedView* old = FView;
    // The mirror of MubGroupedView::SetGroupHeaderView, with the same order of clearing and
    // setting to end the calls between them. A header view that moves to another view is first
    // taken off the old one.
    FView = nullptr;
    if (old) {
        old->RemoveFreeNotification(this);
        old->SetGroupHeaderView(nullptr);
    }
    FView = AView;
    if (AView) {
        AView->FreeNotification(this);
        AView->SetGroupHeaderView(this);
    }
}

void MubGroupHeaderView::DoShowHint(int X, int Y)
{
    if (!FView) {
        return;
    }
    const UnicodeString text = Trim(GetHintText(X, Y));
    if (!text.IsEmpty()) {
        FView->ShowHint(X, Y, text);
    }
}

void MubGroupHeaderView::SubControlsInvalidate()
{
    Invalidate(nullptr);
}

int32_t MubGroupHeaderView::SubControlsGetActiveLayoutAt(const TPoint&, TRect& ARect)
{
    ARect = TRect();
    return -1;
}

void MubGroupHeaderView::SubControlsSetCapture()
{
    // The flag tells the mouse methods that a sub-control owns the capture, while the view knows
    // only that the header view has it. The two must be set and cleared together.
    FSubControlsCapture = true;
    SetCapture();
}

void MubGroupHeaderView::SubControlsReleaseCapture()
{
    ReleaseCapture();
    FSubControlsCapture = false;
}

void MubGroupHeaderView::SubControlsSetCursor()
{
    ReCheckViewCursor();
}
