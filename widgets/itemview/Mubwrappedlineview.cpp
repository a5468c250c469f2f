/*
 * Places cells of one size from left to right in lines that wrap at the width of the visible items
 * rectangle, either as one flat run or as a run under each group's header. UpdateAutoSize turns
 * the configured sizes into the effective ones whenever that rectangle is updated, and hit
 * testing, painting, scrolling, keys and area selection all work from those effective sizes, the
 * line count and the row pitch. Vertical positions are measured in the content from the top of the
 * first line or group; adding the rectangle's top and subtracting the scroll offset gives view
 * coordinates. Most operations come in a flat and a grouped form, chosen by FShowInGroups.
 */
#include "widgets/itemview/Mubwrappedlineview.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mublistnavigation.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>

namespace {

int CeilDiv(int a, int b)
{
    // Rounds up for a of 0 or more and b above 0: 7 items in lines of 3 give (7 + 2) / 3 = 3
    // lines, and 0 items give 0.
    return (a + b - 1) / b;
}

} // namespace

MubWrappedLineView::MubWrappedLineView(TComponent* AOwner) : MubFlatOrGroupedView(AOwner) {}

MubWrappedLineView::~MubWrappedLineView()
{
    // The base classes must not lay out again through this class's geometry.
    FDestroying = true;
    // Both are detached here because virtual calls still reach this class's overrides; once this
    // destructor has ended, the base destructors can no longer reach them.
    SetGroupHeaderView(nullptr);
    SetContainer(nullptr);
}

// ---- helpers ------------------------------------------------------------------------------------

MubGroupedCollection* MubWrappedLineView::GroupedInMode()
{
    // Null in flat mode whatever the collection is, so the result also tells whether grouped
    // handling applies.
    return FShowInGroups ? GroupedCollection() : nullptr;
}

// Common path of the setters. The bracket defers the layout to EndUpdate, and inside an outer
// bracket to the outermost one. With AutoSize the effective sizes are renewed at once from the
// present width, so geometry queries made before that layout already use the new value.
template <class T> void MubWrappedLineView::SetProperty(T& Field, T Value, bool AutoSize)
{
    BeginUpdate();
    Field = Value;
    if (AutoSize) {
        UpdateAutoSize();
    }
    InvalidateViewportParams();
    EndUpdate();
}

// ---- properties ---------------------------------------------------------------------------------

void MubWrappedLineView::SetShowInGroups(bool Value)
{
    if (Value == FShowInGroups) {
        return;
    }
    // A flat index and a place within a group are not interchangeable, so a range selection must
    // not continue from an anchor set in the other mode.
    FAnchorIndex = -1;
    FAnchorItemInfo = MubGroupedItemInfo();
    SetProperty(FShowInGroups, Value, false);
}

void MubWrappedLineView::SetGroupHeaderHeight(int Value)
{
    if (Value != FGroupHeaderHeight && Value >= 0) {
        // Header height and group spacings are no input of UpdateAutoSize, hence no resizing here;
        // only the stacked heights change.
        SetProperty(FGroupHeaderHeight, Value, false);
    }
}

void MubWrappedLineView::SetGroupBeforeSpacing(int Value)
{
    if (Value != FGroupBeforeSpacing && Value >= 0) {
        SetProperty(FGroupBeforeSpacing, Value, false);
    }
}

void MubWrappedLineView::SetGroupAfterSpacing(int Value)
{
    if (Value != FGroupAfterSpacing && Value >= 0) {
        SetProperty(FGroupAfterSpacing, Value, false);
    }
}

void MubWrappedLineView::SetItemSpacing(int Value)
{
    if (Value != FItemSpacing && Value >= 0) {
        // Zero is a legal gap, negative values are ignored; the gap decides how many cells fit, so
        // the sizes are computed again.
        SetProperty(FItemSpacing, Value, true);
    }
}

void MubWrappedLineView::SetLineSpacing(int Value)
{
    if (Value != FLineSpacing && Value >= 0) {
        SetProperty(FLineSpacing, Value, true);
    }
}

void MubWrappedLineView::SetItemWidth(int Value)
{
    // Zero must be refused: the proportional sizing divides by FItemWidth.
    if (Value != FItemWidth && Value > 0) {
        SetProperty(FItemWidth, Value, true);
    }
}

void MubWrappedLineView::SetItemHeight(int Value)
{
    if (Value != FItemHeight && Value > 0) {
        SetProperty(FItemHeight, Value, true);
    }
}

void MubWrappedLineView::SetAutoSizeRange(int Value)
{
    // Zero is ignored like a negative value; automatic sizing is switched off through askNone, not
    // through the range.
    if (Value != FAutoSizeRange && Value > 0) {
        SetProperty(FAutoSizeRange, Value, true);
    }
}

void MubWrappedLineView::SetAutoSizeKind(MubAutoSizeKind Value)
{
    if (Value != FAutoSizeKind) {
        SetProperty(FAutoSizeKind, Value, true);
    }
}

// ---- viewport -----------------------------------------------------------------------------------

TRect MubWrappedLineView::ComputeBackgroundRect()
{
    // The area left over by the bars that are showing. It therefore changes when a bar appears or
    // disappears, which in turn can change the line count and the content height.
    if (!FContainer) {
        return TRect(0, 0, 0, 0);
    }
    TRect r(0, 0, FContainer->Width(), FContainer->Height());
    if (FContainer->HorizontalScrollBar()->Visible()) {
        r.bottom -= FContainer->HorizontalScrollBar()->Height();
    }
    if (FContainer->VerticalScrollBar()->Visible()) {
        r.right -= FContainer->VerticalScrollBar()->Width();
    }
    return r;
}

TRect MubWrappedLineView::ComputeVisibleItemsRect()
{
    return MubShrinkByItemsOffsets(FVisibleArea, *FItemsOffsets);
}

void MubWrappedLineView::UpdateVisibleItemsRect()
{
    // The base call must come first, since the effective sizes are derived from the width of the
    // rectangle it updates.
    MubView::UpdateVisibleItemsRect();
    UpdateAutoSize();
}

int MubWrappedLineView::ComputeItemsInLineCount()
{
    const int W = FVisibleItemsRect.Width();
    // The first cell needs only its width, each further one a gap as well: 320 pixels with cells
    // of 100 and gaps of 10 give 220 / 110 + 1 = 3, while 319 pixels give 2. The lower bound of 1
    // matters because callers divide by the result, even when the view is narrower than a cell.
    return std::max(1, (W - FEffItemWidth) / (FEffItemWidth + FEffItemSpacing) + 1);
}

// Derives the four effective sizes from the configured ones, which stay untouched, so repeated
// calls do not accumulate. Filling the line exactly is tried only in flat mode and only when the
// items need more than one line.
void MubWrappedLineView::UpdateAutoSize()
{
    const int W = FVisibleItemsRect.Width();
    MubCollection* collection = GetCollection();
    const bool flatWithItems = !FShowInGroups && FContainer && collection;
    const int count = collection ? collection->GetCount() : 0;
    switch (FAutoSizeKind) {
    case askNone:
        FEffItemSpacing = FItemSpacing;
        FEffLineSpacing = FLineSpacing;
        FEffItemWidth = FItemWidth;
        FEffItemHeight = FItemHeight;
        break;
    case askResizeItems:
    case askResizeItemsProportional: {
        FEffItemSpacing = FItemSpacing;
        FEffLineSpacing = FLineSpacing;
        // Width plus range is the least width a column gets when several fit; if not even one such
        // column fits, a single column takes nearly the whole width.
        const int m = FItemWidth + FAutoSizeRange;
        if (m >= W - 1) {
            FEffItemWidth = W - 1;
        } else {
            // k is the number of columns of width m that fit, and the rest is shared among them.
            // With W = 500, width 100, range 20 and gap 10: m = 120, k = 380 / 130 + 1 = 3, and
            // the cells become (500 - 20) / 3 = 160 wide. When all items fit in one line they keep
            // the width m.
            const int k = (W - m) / (m + FItemSpacing) + 1;
            FEffItemWidth = flatWithItems && k < count ? (W - (k - 1) * FItemSpacing) / k : m;
        }
        // The proportional kind keeps the configured aspect ratio, rounded down: a 100 by 50 item
        // widened to 160 becomes 80 high.
        FEffItemHeight =
            FAutoSizeKind == askResizeItems
                ? FItemHeight
                : static_cast<int>(static_cast<double>(FItemHeight) * FEffItemWidth / FItemWidth);
        break;
    }
    case askResizeSpacings:
    case askResizeSpacingsProportional: {
        FEffItemWidth = FItemWidth;
        FEffItemHeight = FItemHeight;
        // Starts from the tightest gap allowed to find how many columns fit, then widens it. If
        // two cells do not fit with room to spare, the tightest gap stays.
        int s = std::max(0, FItemSpacing - FAutoSizeRange);
        if (W > 2 * FEffItemWidth + s) {
            // With W = 350, width 100, gap 20 and range 10: s = 10 gives k = 250 / 110 + 1 = 3,
            // and with more than 3 items s becomes (350 - 300) / 2 = 25. The test k > 1 also
            // guards the division by k - 1.
            const int k = (W - FEffItemWidth) / (FEffItemWidth + s) + 1;
            if (flatWithItems && k > 1 && k < count) {
                s = (W - k * FEffItemWidth) / (k - 1);
            }
            // The upper limit keeps a few wide columns from drifting apart; the remaining space is
            // then left at the right.
            s = std::min(s, FItemSpacing + FAutoSizeRange);
        }
        FEffItemSpacing = s;
        // The proportional kind moves the line gap by the same number of pixels as the item gap,
        // not by the same ratio: an item gap going from 20 to 25 adds 5. It stops at 0.
        FEffLineSpacing =
            FAutoSizeKind == askResizeSpacings ? FLineSpacing : std::max(0, FLineSpacing + s - FItemSpacing);
        break;
    }
    }
    // A zero-width cell with no gap would divide by zero in every geometry operation.
    if (FEffItemWidth + FEffItemSpacing <= 0) {
        // Reached, for example, when the resizing kinds meet W = 1 with no gap, where the width
        // comes out as 0.
        FEffItemWidth = 1;
    }
    // The row pitch is a divisor too. It is tested last because it depends on the effective sizes
    // set above.
    if (Pitch() <= 0) {
        FEffItemHeight = 1;
    }
}

TSize MubWrappedLineView::ComputeItemsBoundSimple()
{
    const int count = GetCollection()->GetCount();
    // An empty collection has no extent at all, not even the offsets.
    if (count == 0) {
        return TSize(0, 0);
    }
    const int n = ComputeItemsInLineCount();
    const int rows = CeilDiv(count, n);
    // No gap follows the last line, so one line spacing comes off the height: 7 items in lines of
    // 3 with a pitch of 60 and a gap of 10 take 3 * 60 - 10 = 170, plus the top and bottom
    // offsets.
    return TSize(std::min(n, count) * FEffItemWidth + (n - 1) * FEffItemSpacing,
                 rows * Pitch() - FEffLineSpacing + FItemsOffsets->Top + FItemsOffsets->Bottom);
}

int MubWrappedLineView::ComputeGroupHeight(MubGroup* AGroup)
{
    if (!AGroup || !AGroup->Visible()) {
        // Zero marks a group that takes no room; the loops over groups skip it without adding the
        // spacing after it.
        return 0;
    }
    const int count = AGroup->GetItemsCount();
    // A collapsed or empty group consists of its header alone, without the spacing before the
    // items.
    if (!AGroup->Expanded() || count == 0) {
        return FGroupHeaderHeight;
    }
    const int rows = CeilDiv(count, ComputeItemsInLineCount());
    // The spacing after the group is not included; callers add it when they step on. With a header
    // of 20, a spacing of 5 before the items and lines taking 170, the group is 195 high.
    return FGroupHeaderHeight + rows * Pitch() - FEffLineSpacing + FGroupBeforeSpacing;
}

TSize MubWrappedLineView::ComputeItemsBoundGrouped()
{
    MubGroups* groups = Groups();
    if (!groups) {
        return TSize(0, 0);
    }
    const int sum = StackedGroupsHeight(groups, groups->GetCount());
    if (sum == 0) {
        return TSize(0, 0);
    }
    const int n = ComputeItemsInLineCount();
    // The width is that of a full line, even if no group fills one. One after-spacing is taken off
    // because nothing follows the last group.
    return TSize(n * FEffItemWidth + (n - 1) * FEffItemSpacing,
                 sum + FItemsOffsets->Top + FItemsOffsets->Bottom - FGroupAfterSpacing);
}

// ---- positions ----------------------------------------------------------------------------------

int MubWrappedLineView::GetItemPosition(int Index)
{
    // Position of the item's line in the content, without scroll offset or item offsets: index 7
    // in lines of 3 with a pitch of 60 lies at 120.
    return (Index / ComputeItemsInLineCount()) * Pitch();
}

// ---- hit testing --------------------------------------------------------------------------------

MubItem* MubWrappedLineView::GetItemAt(int X, int Y, TRect* ItemRect)
{
    MubCollection* collection = GetCollection();
    // Lines continue beyond the visible area, so a point outside it must be refused before the
    // arithmetic finds an item there.
    if (!FContainer || !collection || !MubPointInRect(FVisibleArea, TPoint(X, Y))) {
        return nullptr;
    }
    if (FShowInGroups) {
        return GetItemAtInGroups(X, Y, ItemRect);
    }
    const TRect& R = FVisibleItemsRect;
    const int cx = X - R.left;
    const int cy = Y + FScrollOffsetY - R.top;
    // Integer division rounds toward zero, so a point slightly left of or above the items would
    // otherwise land in column or row 0.
    if (cx < 0 || cy < 0) {
        return nullptr;
    }
    const int cell = FEffItemWidth + FEffItemSpacing;
    const int col = cx / cell;
    // The remainder rejects the gap between columns. The column limit rejects the free space at
    // the right, where column 3 of a line of 3 would otherwise yield the first item of the next
    // line.
    if (cx % cell > FEffItemWidth || col >= ComputeItemsInLineCount()) {
        return nullptr;
    }
    const int row = cy / Pitch();
    if (cy - row * Pitch() > FEffItemHeight) {
        return nullptr;
    }
    const int index = row * ComputeItemsInLineCount() + col;
    // The cells behind the last item of a partly filled line are empty.
    if (index >= collection->GetCount()) {
        return nullptr;
    }
    if (ItemRect) {
        *ItemRect = GetItemRect(index);
    }
    return collection->GetItem(index);
}

TRect MubWrappedLineView::GetItemRect(int Index)
{
    // In grouped mode a flat index does not determine a place by this arithmetic, so the rectangle
    // is empty; GetItemRectGrouped serves that mode.
    if (FShowInGroups) {
        return TRect(0, 0, 0, 0);
    }
    // The rectangle is in view coordinates and may lie outside the visible area. Neither the index
    // nor the collection is checked here.
    const int n = ComputeItemsInLineCount();
    const int left = FVisibleItemsRect.left + (Index % n) * (FEffItemWidth + FEffItemSpacing);
    const int top = FVisibleItemsRect.top + (Index / n) * Pitch() - FScrollOffsetY;
    return TRect(left, top, left + FEffItemWidth, top + FEffItemHeight);
}

MubGroupedItemInfo MubWrappedLineView::GetItemAtGrouped(int X, int Y, TRect* ARect)
{
    MubGroups* groups = FShowInGroups ? Groups() : nullptr;
    if (!FContainer || !groups || !MubPointInRect(FVisibleArea, TPoint(X, Y))) {
        return MubGroupedItemInfo();
    }
    const TRect& R = FVisibleItemsRect;
    const int cx = X - R.left;
    const int cy = Y + FScrollOffsetY - R.top;
    if (cx < 0 || cy < 0) {
        return MubGroupedItemInfo();
    }
    const int n = ComputeItemsInLineCount();
    const int cell = FEffItemWidth + FEffItemSpacing;
    const int col = cx / cell;
    if (cx % cell > FEffItemWidth || col >= n) {
        return MubGroupedItemInfo();
    }
    // p is the top of the current group in the content and advances in the same steps as in
    // painting, so hits agree with what is drawn.
    int p = 0;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int height = ComputeGroupHeight(group);
        if (height == 0) {
            continue;
        }
        // When cy lies in the spacing after a group, p jumps past it; the next group's first line
        // is then below cy and the following test reports no item.
        if (p + height < cy) {
            p += height + FGroupAfterSpacing;
            continue;
        }
        const int first = p + FGroupHeaderHeight + FGroupBeforeSpacing;
        // The header and the spacing under it belong to no item.
        if (cy < first || !group->Expanded()) {
            return MubGroupedItemInfo();
        }
        const int row = (cy - first) / Pitch();
        if (cy - first - row * Pitch() > FEffItemHeight) {
            return MubGroupedItemInfo();
        }
        // The index counts within the group, as every group starts a new line.
        const int item = row * n + col;
        if (item >= group->GetItemsCount()) {
            return MubGroupedItemInfo();
        }
        if (ARect) {
            const int left = R.left + col * cell;
            const int top = R.top + first + row * Pitch() - FScrollOffsetY;
            *ARect = TRect(left, top, left + FEffItemWidth, top + FEffItemHeight);
        }
        return MubGroupedItemInfo(item, g);
    }
    return MubGroupedItemInfo();
}

TRect MubWrappedLineView::GetItemRectGrouped(MubGroupedItemInfo AItemInfo)
{
    if (!FShowInGroups || AItemInfo.ItemIndex < 0 || AItemInfo.GroupIndex < 0) {
        return TRect(0, 0, 0, 0);
    }
    const int n = ComputeItemsInLineCount();
    const int left = FVisibleItemsRect.left + (AItemInfo.ItemIndex % n) * (FEffItemWidth + FEffItemSpacing);
    const int top = FVisibleItemsRect.top + GetItemPositionGrouped(AItemInfo) - FScrollOffsetY;
    return TRect(left, top, left + FEffItemWidth, top + FEffItemHeight);
}

// ---- painting -----------------------------------------------------------------------------------

void MubWrappedLineView::DrawItemsSimple(MubDrawDescriptor* ADescriptor)
{
    MubCollection* collection = GetCollection();
    MubItemView* itemView = GetItemView();
    const int n = ComputeItemsInLineCount();
    const int count = collection->GetCount();
    // Lines above the visible area are skipped, while one that is cut by its top edge is kept.
    // With a scroll offset of 130, a top offset of 10, a pitch of 60 and 3 per line, drawing
    // starts at (120 / 60) * 3 = 6. The maximum covers an offset smaller than the top offset.
    const int first = std::max(0, ((FScrollOffsetY - FItemsOffsets->Top) / Pitch()) * n);
    for (int i = first; i < count; ++i) {
        const TRect rect = GetItemRect(i);
        // Tops never decrease with the index, so nothing after this item can be visible.
        if (rect.top >= FVisibleArea.Height()) {
            break;
        }
        // The draw rectangle is replaced for each item, so the descriptor's state is saved and
        // restored around it.
        ADescriptor->PushState();
        ADescriptor->GetDrawRect() = rect;
        itemView->DrawItem(collection->GetItem(i), ADescriptor, GetItemState(i, rect));
        ADescriptor->PopState();
    }
}

void MubWrappedLineView::DrawItemsGrouped(MubDrawDescriptor* ADescriptor, MubGroupDrawingMode AMode)
{
    MubGroups* groups = Groups();
    MubItemView* itemView = GetItemView();
    if (!groups || !itemView) {
        return;
    }
    const TRect& R = FVisibleItemsRect;
    const TRect& A = FVisibleArea;
    const int n = ComputeItemsInLineCount();
    const int sY = FScrollOffsetY;
    // The content position that appears at the upper edge of the visible area; p and q below are
    // compared with it.
    const int top = sY - FItemsOffsets->Top;
    int p = 0;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int height = ComputeGroupHeight(group);
        if (height == 0) {
            continue;
        }
        if (top > p + height) {
            p += height + FGroupAfterSpacing;
            continue;
        }
        // A header is painted only while part of it is still below the upper edge, and not at all
        // in the items-only mode.
        if (AMode != gdmItems && FGroupHeaderView && top < A.top + p + FGroupHeaderHeight) {
            const TRect band(R.left, R.top + p - sY, R.right, R.top + p - sY + FGroupHeaderHeight);
            if (band.Width() > 0 && band.Height() > 0) {
                ADescriptor->PushState();
                ADescriptor->GetDrawRect() = band;
                FGroupHeaderView->DrawGroupHeader(group, ADescriptor);
                ADescriptor->PopState();
            }
        }
        if (!group->Expanded()) {
            p += FGroupHeaderHeight + FGroupAfterSpacing;
            continue;
        }
        // The header pass paints the headers over the items of the first pass; painting the
        // items again would only blend translucent items twice and double the work.
        if (AMode == gdmHeaders) {
            p += height + FGroupAfterSpacing;
            // p already points to the next group here, so this ends the pass once that group would
            // start below the visible area.
            if (R.top + p - sY >= A.bottom) {
                return;
            }
            continue;
        }
        const int q = p + FGroupHeaderHeight + FGroupBeforeSpacing;
        // First line not wholly above the edge: with top = 200, q = 25 and a pitch of 60 it is 175
        // / 60 = 2. Without it, a long group would be walked from its first item on every frame.
        const int firstRow = top > q ? (top - q) / Pitch() : 0;
        const int count = group->GetItemsCount();
        for (int j = firstRow * n; j < count; ++j) {
            const int cellTop = R.top + q + (j / n) * Pitch() - sY;
            // Everything that follows, in this group and the later ones, lies lower still, so the
            // whole pass ends.
            if (cellTop >= A.bottom) {
                return;
            }
            const int left = R.left + (j % n) * (FEffItemWidth + FEffItemSpacing);
            const TRect rect(left, cellTop, left + FEffItemWidth, cellTop + FEffItemHeight);
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = rect;
            itemView->DrawItem(group->GetItem(j), ADescriptor,
                               GetItemStateGrouped(MubGroupedItemInfo(j, g), rect));
            ADescriptor->PopState();
        }
        p += height + FGroupAfterSpacing;
    }
}

void MubWrappedLineView::DrawAfterItems(MubDrawDescriptor* ADescriptor)
{
    if (!FContainer || !GetCollection() || !GetItemView()) {
        return;
    }
    // This second pass runs after the items, so the headers cover items that reach into them.
    if (FShowInGroups && FGroupHeaderView) {
        DrawItemsGrouped(ADescriptor, gdmHeaders);
    }
    MubGroupedView::DrawAfterItems(ADescriptor);
}

// ---- scrolling ----------------------------------------------------------------------------------

void MubWrappedLineView::MakeVisible(int Index, bool Flag)
{
    // While locked, the layout is deferred and the geometry may be out of date, so it is brought
    // up to date before a target is computed from it.
    if (IsUpdatingLocked()) {
        UpdateViewportParams();
    }
    MubCollection* collection = GetCollection();
    if (!FContainer || !collection || Index < 0 || Index >= collection->GetCount() ||
        !FContainer->VerticalScrollBar()->Visible()) {
        return;
    }
    if (FShowInGroups) {
        MubGroupedCollection* grouped = GroupedCollection();
        if (!grouped) {
            return;
        }
        const MubGroupedItemInfo place = grouped->TranslateIndexToGroup(Index, MubGroupedItemInfo());
        // A negative item index means that the item has no place in any group; there is then
        // nothing to scroll to.
        if (place.ItemIndex >= 0) {
            MakeVisibleGrouped(place, Flag);
        }
        return;
    }
    // Scrolls as little as needed: a line above the view goes to its top, a fully visible one
    // stays, one below goes to its bottom. For t = 300, height 50 and H = 200 the last case gives
    // 150. With alignment and a pitch of 60, three whole lines fit and the target is 300 - 120 + 1
    // = 181, one past the start of the first of them.
    const int t = GetItemPosition(Index);
    const int P = CurrentScrollPosition();
    const int H = FVisibleItemsRect.Height();
    int target;
    if (t < P) {
        target = t;
    } else if (P >= t + FEffItemHeight - H) {
        return;
    } else {
        target = FAllowScrollAlignment ? t - (H / Pitch() - 1) * Pitch() + 1 : t + FEffItemHeight - H;
    }
    ApplyScrollTarget(target, Flag);
}

int MubWrappedLineView::GetScrollIncrementSizeYSimple(bool Forward, int Position)
{
    const int pitch = Pitch();
    const int target =
        Forward ? ((Position + FEffLineSpacing) / pitch + 1) * pitch : ((Position - 1) / pitch) * pitch;
    return target - Position;
}

int MubWrappedLineView::GetScrollIncrementSizeYGrouped(bool Forward, int Position)
{
    MubGroupedStops stops;
    const int n = ComputeItemsInLineCount();
    // The shared stepping routine knows nothing of lines holding several items, so it receives
    // this view's group heights and line counts as functions. Lead is the distance from a group's
    // top to its first line.
    stops.Height = [this](MubGroup* group) { return ComputeGroupHeight(group); };
    stops.Rows = [n](MubGroup* group) { return CeilDiv(group->GetItemsCount(), n); };
    stops.Lead = FGroupHeaderHeight + FGroupBeforeSpacing;
    stops.Pitch = Pitch();
    stops.AfterSpacing = FGroupAfterSpacing;
    TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
    // The last argument is the furthest position the bar can scroll to. The container is used
    // unchecked, so one must be set.
    return MubGroupedScrollIncrement(Groups(), stops, Forward, Position, bar->Max() - bar->PageSize());
}

// ---- focus, clicks ------------------------------------------------------------------------------

void MubWrappedLineView::DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FShowInGroups) {
        MubGroupedView::DispatchMouseDblClick(Button, Shift, X, Y);
    } else {
        // Flat mode goes straight to the base handling and bypasses the grouped one.
        MubView::DispatchMouseDblClick(Button, Shift, X, Y);
    }
}

// ---- keyboard -----------------------------------------------------------------------------------

void MubWrappedLineView::ProcessArrowKeySimple(WORD& Key, bool& Handled)
{
    MubSelectedItems* selection = GetSelectedItems();
    const int count = GetCollection()->GetCount();
    const int n = ComputeItemsInLineCount();
    const int f = selection->GetFocusedItemIndex();
    // Without a focused item any arrow goes to item 0, and Handled is left as the caller set it.
    int target = 0;
    if (f >= 0) {
        switch (Key) {
        case VK_LEFT:
            target = f - 1;
            break;
        case VK_UP:
            target = f < n ? f : f - n;
            break;
        case VK_RIGHT:
            target = f + 1;
            break;
        default:
            // Down stays put in the last line. From the line before, the clamp below covers a
            // shorter last line: with 7 items in lines of 3, item 5 leads to 8, which becomes 6.
            target = (count - 1) / n == f / n ? f : f + n;
            break;
        }
        Handled = true;
    }
    // The inner maximum keeps the bounds of the clamp in order when the collection is empty.
    target = std::clamp(target, 0, std::max(0, count - 1));
    if (count == 0) {
        return;
    }
    if (target != f) {
        selection->SetFocusedItemIndex(target);
        const TShiftState shift = KeyboardShiftState();
        MubArrowSelect(selection, FAnchorIndex, target, shift.Contains(ssShift), shift.Contains(ssCtrl));
    }
    // Also done when the focus did not move, so an arrow key at the edge brings a focused item
    // scrolled out of view back.
    MakeVisible(target, true);
}

void MubWrappedLineView::ProcessArrowKeyGrouped(WORD& Key, bool& Handled)
{
    MubGroups* groups = Groups();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!groups || !selection) {
        return;
    }
    const int n = ComputeItemsInLineCount();
    const MubGroupedItemInfo focused = selection->GetFocusedItemIndexGrouped();
    // Starting place when nothing is focused; if it holds no item, the ItemOfPlace test below ends
    // the call.
    MubGroupedItemInfo target(0, 0);
    if (focused.ItemIndex >= 0 && focused.GroupIndex >= 0) {
        target = focused;
        const int a = focused.ItemIndex;
        const int g = focused.GroupIndex;
        const int count = GroupCount(g);
        switch (Key) {
        case VK_LEFT:
            if (a > 0) {
                target.ItemIndex = a - 1;
            } else if (const int prev = FindPrevGroupIndex(g); prev >= 0) {
                target = MubGroupedItemInfo(GroupCount(prev) - 1, prev);
            }
            break;
        case VK_UP:
            if (a >= n) {
                target.ItemIndex = a - n;
            } else if (const int prev = FindPrevGroupIndex(g); prev >= 0) {
                const int c = GroupCount(prev);
                // Same column in the last line of the previous group, or its last item if that
                // line is shorter. With 3 per line, a = 1 leads to item 7 in a group of 8, and to
                // item 6 in a group of 7.
                target = MubGroupedItemInfo(std::min(a + n * (CeilDiv(c, n) - 1), c - 1), prev);
            }
            break;
        case VK_RIGHT:
            if (a + 1 < count) {
                target.ItemIndex = a + 1;
            } else if (const int next = FindNextGroupIndex(g); next >= 0) {
                target = MubGroupedItemInfo(0, next);
            }
            break;
        default:
            if (a / n != (count - 1) / n) {
                // The line below may be shorter, in which case the last item of the group is
                // taken.
                target.ItemIndex = std::min(a + n, count - 1);
            } else if (const int next = FindNextGroupIndex(g); next >= 0) {
                const int c = GroupCount(next);
                // Subtracting the full lines above leaves the column: item 7 of 8 in lines of 3
                // gives 7 - 6 = 1, which is then limited to the next group's last item.
                target = MubGroupedItemInfo(std::min(a - n * (CeilDiv(count, n) - 1), c - 1), next);
            }
            break;
        }
        Handled = true;
    }
    if (!ItemOfPlace(target)) {
        return;
    }
    if (!(target == focused)) {
        selection->SetFocusedItemIndexGrouped(target);
        const TShiftState shift = KeyboardShiftState();
        MubArrowSelectGrouped(GroupedCollection(), selection, FAnchorItemInfo, target,
                              shift.Contains(ssShift), shift.Contains(ssCtrl));
    }
    MakeVisibleGrouped(target, true);
}

void MubWrappedLineView::ProcessNavigateKeySimple(WORD& Key, bool& Handled)
{
    MubSelectedItems* selection = GetSelectedItems();
    const int count = GetCollection()->GetCount();
    const int n = ComputeItemsInLineCount();
    const int f = selection->GetFocusedItemIndex();
    // Whole lines per page; the focus and the scroll bar move by the same number of them.
    const int r = FVisibleArea.Height() / Pitch();
    int target = 0;
    switch (Key) {
    case VK_PRIOR:
        target = f - n * r;
        break;
    case VK_NEXT:
        target = f + n * r;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        target = 0;
        break;
    }
    // Set even for an empty collection, unlike the arrow keys without a focus.
    Handled = true;
    if (count == 0) {
        return;
    }
    // Without a focus f is negative, so Page Up can go below 0, and Page Down can pass the end;
    // both are brought back here.
    target = std::clamp(target, 0, count - 1);
    MubNavigateSelect(selection, FAnchorIndex, f, target);
    if (Key == VK_END || Key == VK_HOME) {
        MakeVisible(target, true);
        return;
    }
    TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
    if (!bar->Visible()) {
        return;
    }
    int P = bar->Position();
    const int S = bar->PageSize();
    const int o = GetItemPosition(std::max(f, 0));
    const int h = FEffItemHeight;
    // If the old line was at least partly in view, the page is first shifted just enough to show
    // it whole and then moved by r lines, so the focus keeps its height on screen. With P = 100, o
    // = 180, S = 200 and a pitch of 60, three lines down give P = 280 and a line at 360, still 80
    // below the top.
    if (f >= 0 && P < o + h && o < P + S) {
        P = std::min(P, o);
        if (P + S - h < o) {
            P = o + h - S;
        }
        P += (Key == VK_PRIOR ? -1 : 1) * r * Pitch();
    } else {
        // With no focus or one out of view there is no height to keep, so the target line goes to
        // the top.
        P = GetItemPosition(target);
    }
    bar->SetPosition(P);
}

void MubWrappedLineView::ProcessNavigateKeyGrouped(WORD& Key, bool& Handled)
{
    MubGroups* groups = Groups();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!groups || !selection) {
        return;
    }
    const int n = ComputeItemsInLineCount();
    MubGroupedItemInfo focused = selection->GetFocusedItemIndexGrouped();
    TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
    const int S = bar->PageSize();
    // Without a focused place the pages start from the first item of the first group shown.
    MubGroupedItemInfo from = focused;
    if (!ItemOfPlace(from)) {
        const int first = FindNextGroupIndex(-1);
        from = MubGroupedItemInfo(first >= 0 ? 0 : -1, first);
    }
    MubGroupedItemInfo target = from;
    Handled = true;
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
        if (from.GroupIndex < 0) {
            return;
        }
        const int o = GetItemPositionGrouped(from);
        const int c = from.ItemIndex % n;
        // m is the first item of the line being examined and G its group; the column c is put back
        // after the walk.
        int m = from.ItemIndex - c;
        int G = from.GroupIndex;
        if (Key == VK_PRIOR) {
            // Headers and spacings make the distance between lines uneven, so the walk goes line
            // by line until a page is covered or no earlier group is left.
            while (o - GetItemPositionGrouped(MubGroupedItemInfo(m, G)) < S) {
                if (m < n) {
                    const int prev = FindPrevGroupIndex(G);
                    if (prev < 0) {
                        break;
                    }
                    G = prev;
                    m = ((GroupCount(G) - 1) / n) * n;
                } else {
                    m -= n;
                }
            }
            target = MubGroupedItemInfo(std::min(m + c, GroupCount(G) - 1), G);
            // The walk covers a full page unless it ran out of groups; less than half a page thus
            // means the beginning is near, and the key goes to the first item instead of staying
            // in the column.
            if (o - GetItemPositionGrouped(target) < S / 2) {
                target.ItemIndex = 0;
            }
        } else {
            while (GetItemPositionGrouped(MubGroupedItemInfo(m, G)) - o < S) {
                if (m + n < GroupCount(G)) {
                    m += n;
                } else {
                    const int next = FindNextGroupIndex(G);
                    if (next < 0) {
                        break;
                    }
                    G = next;
                    m = 0;
                }
            }
            target = MubGroupedItemInfo(std::min(m + c, GroupCount(G) - 1), G);
            // Mirror of the rule above: near the end the key goes to the group's last item.
            if (GetItemPositionGrouped(target) - o < S / 2) {
                target.ItemIndex = GroupCount(G) - 1;
            }
        }
        break;
    }
    case VK_END: {
        // Searching backward from one past the last group finds the last one that can be entered.
        const int last = FindPrevGroupIndex(groups->GetCount());
        if (last >= 0) {
            target = MubGroupedItemInfo(GroupCount(last) - 1, last);
        }
        break;
    }
    default: {
        const int first = FindNextGroupIndex(-1);
        if (first >= 0) {
            target = MubGroupedItemInfo(0, first);
        }
        break;
    }
    }
    if (!ItemOfPlace(target)) {
        return;
    }
    // Receives the real old focus, not the substitute start place, so the selection step can tell
    // that nothing was focused.
    MubNavigateSelectGrouped(selection, FAnchorItemInfo, focused, target);
    if (Key == VK_END || Key == VK_HOME) {
        MakeVisibleGrouped(target, true);
        return;
    }
    if (!bar->Visible()) {
        return;
    }
    int position;
    // On the first line of the first group the view scrolls to the group's top, since the item's
    // own position would leave the header hidden above.
    if (Key == VK_PRIOR && FindPrevGroupIndex(target.GroupIndex) < 0 && target.ItemIndex < n) {
        position = GetGroupOffset(target.GroupIndex);
    } else {
        int P = bar->Position();
        const int old = GetItemPositionGrouped(from);
        const int now = GetItemPositionGrouped(target);
        const int h = FEffItemHeight;
        if (P < old + h && old < P + S) {
            P = std::min(P, old);
            if (P + S - h < old) {
                P = old + h - S;
            }
            // Keeps the line at its old distance from the page top, using the true distance
            // between both lines because headers may lie between them.
            position = now + (P - old);
        } else {
            position = now;
        }
    }
    bar->SetPosition(position);
}

// ---- area selection -----------------------------------------------------------------------------

void MubWrappedLineView::AreaSelectionSelectItemsSimple()
{
    MubCollection* collection = GetCollection();
    if (!collection) {
        return;
    }
    MubSelectedItems* selection = GetSelectedItems();
    const bool ctrl = StartAreaSelection(selection);
    const auto [left, top, right, bottom] = SelectionArea();
    // An area wholly left of or above the items must leave here; rounding toward zero would turn
    // its small negative edges into column or row 0.
    if (right < 0 || bottom < 0) {
        return;
    }
    const int n = ComputeItemsInLineCount();
    const int cell = FEffItemWidth + FEffItemSpacing;
    // Adding the gap makes an edge inside a gap count for the next column: with cells of 100 and
    // gaps of 10, left = 99 gives column 0 and left = 100 gives column 1. The rows are treated the
    // same way.
    const int firstCol = (left + FEffItemSpacing) / cell;
    // Without this limit an area reaching past the last column would select items from the start
    // of the next line.
    const int lastCol = std::min(right / cell, n - 1);
    const int count = collection->GetCount();
    for (int row = std::max(0, (top + FEffLineSpacing) / Pitch()); row <= bottom / Pitch(); ++row) {
        for (int col = std::max(0, firstCol); col <= lastCol; ++col) {
            const int index = row * n + col;
            if (index >= count) {
                break;
            }
            AreaSelect(selection, index, ctrl);
        }
    }
}

void MubWrappedLineView::AreaSelectionSelectItemsGrouped()
{
    MubGroups* groups = Groups();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!groups || !selection) {
        return;
    }
    const bool ctrl = StartAreaSelection(selection);
    const auto [left, top, right, bottom] = SelectionArea();
    if (right < 0 || bottom < 0) {
        return;
    }
    const int n = ComputeItemsInLineCount();
    const int cell = FEffItemWidth + FEffItemSpacing;
    const int firstCol = std::max(0, (left + FEffItemSpacing) / cell);
    const int lastCol = std::min(right / cell, n - 1);
    // Receives the vertical range and calls back with the lines each group has inside it; the
    // columns are the same for all groups and are therefore computed once beforehand.
    VisitGroupsInArea(groups, top, bottom, Pitch(), FEffLineSpacing,
                      [&](int g, MubGroup* group, int firstRow, int lastRow) {
                          const int count = group->GetItemsCount();
                          for (int row = firstRow; row <= lastRow; ++row) {
                              for (int col = firstCol; col <= lastCol; ++col) {
                                  const int item = row * n + col;
                                  // The limit is the group's own count, as indexes start again at
                                  // 0 in each group.
                                  if (item >= count) {
                                      break;
                                  }
                                  AreaSelect(selection, MubGroupedItemInfo(item, g), ctrl);
                              }
                          }
                      });
}
