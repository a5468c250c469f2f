#include "widgets/itemview/Mubstackview.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mublistnavigation.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>

const UnicodeString MubStackView::ColumnHeaderSkinPrefix = u"ColumnHeader";

MubStackView::MubStackView(TComponent* AOwner) : MubFlatOrGroupedView(AOwner) {}

MubStackView::~MubStackView()
{
    // The base classes must not lay out again through this class's geometry.
    FDestroying = true;
    SetGroupHeaderView(nullptr);
    SetContainer(nullptr);
    FColumns.reset();
}

// ---- helpers ------------------------------------------------------------------------------------

template <class T> void MubStackView::SetProperty(T& Field, T Value)
{
    BeginUpdate();
    Field = Value;
    InvalidateViewportParams();
    EndUpdate();
}

bool MubStackView::InHeader(int X, int Y)
{
    return HeaderShown() && GetColumns()->PointInHeaderArea(X, Y);
}

// ---- properties ---------------------------------------------------------------------------------

void MubStackView::SetUseColumns(bool Value)
{
    if (Value != FUseColumns) {
        SetProperty(FUseColumns, Value);
    }
}

void MubStackView::SetShowColumnHeader(bool Value)
{
    if (Value != FShowColumnHeader) {
        SetProperty(FShowColumnHeader, Value);
    }
}

void MubStackView::SetColumnHeaderHeight(int Value)
{
    if (Value != FColumnHeaderHeight && Value > 0) {
        SetProperty(FColumnHeaderHeight, Value);
    }
}

void MubStackView::SetShowInGroups(bool Value)
{
    if (Value == FShowInGroups) {
        return;
    }
    FAnchorIndex = -1;
    FAnchorItemInfo = MubGroupedItemInfo();
    SetProperty(FShowInGroups, Value);
}

void MubStackView::SetGroupHeaderHeight(int Value)
{
    if (Value != FGroupHeaderHeight && Value >= 0) {
        SetProperty(FGroupHeaderHeight, Value);
    }
}

void MubStackView::SetGroupBeforeSpacing(int Value)
{
    if (Value != FGroupBeforeSpacing && Value >= 0) {
        SetProperty(FGroupBeforeSpacing, Value);
    }
}

void MubStackView::SetGroupAfterSpacing(int Value)
{
    if (Value != FGroupAfterSpacing && Value >= 0) {
        SetProperty(FGroupAfterSpacing, Value);
    }
}

void MubStackView::SetLineSpacing(int Value)
{
    if (Value != FLineSpacing && Value >= 0) {
        SetProperty(FLineSpacing, Value);
    }
}

void MubStackView::SetItemHeight(int Value)
{
    if (Value != FItemHeight && Value > 0) {
        SetProperty(FItemHeight, Value);
    }
}

void MubStackView::SetItemWidth(int Value)
{
    if (Value != FItemWidth && Value > 0) {
        SetProperty(FItemWidth, Value);
    }
}

void MubStackView::SetAutoItemWidth(bool Value)
{
    if (Value != FAutoItemWidth) {
        SetProperty(FAutoItemWidth, Value);
    }
}

void MubStackView::SetAutoItemWidthByColumns(bool Value)
{
    if (Value != FAutoItemWidthByColumns) {
        SetProperty(FAutoItemWidthByColumns, Value);
    }
}

// ---- columns ------------------------------------------------------------------------------------

MubColumns* MubStackView::CreateColumns()
{
    return new MubColumns(this);
}

MubColumns* MubStackView::GetColumns()
{
    if (!FColumns) {
        FColumns.reset(CreateColumns());
        FColumns->GetHeaderPainter()->SetSkinData(FSkinData);
        FColumns->GetHeaderPainter()->SetSkinDataName(FSkinDataName);
    }
    return FColumns.get();
}

int MubStackView::GetColumnsWidth()
{
    MubColumns* columns = GetColumns();
    int width = 0;
    for (int i = 0; i < columns->GetCount(); ++i) {
        if (columns->GetItem(i)->GetVisible()) {
            width += columns->GetItem(i)->GetWidth();
        }
    }
    return width;
}

int MubStackView::GetColumnOffset(int ColumnIndex)
{
    MubColumns* columns = GetColumns();
    if (ColumnIndex < 0 || ColumnIndex >= columns->GetCount()) {
        return 0;
    }
    return columns->GetColumnPosition(ColumnIndex) + FVisibleItemsRect.left - FScrollOffsetX;
}

int MubStackView::GetItemWidth()
{
    const int W = ComputeVisibleItemsRect().Width();
    if (FUseColumns) {
        const int cw = GetColumnsWidth();
        return cw <= W && !FAutoItemWidthByColumns ? W : cw;
    }
    return FAutoItemWidth ? W : FItemWidth;
}

void MubStackView::OnColumnChanged(MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubColumnChangeEventDesc*>(Description);
    if (!change || change->Index == -1) {
        return;
    }
    MubColumns* columns = GetColumns();
    MubColumn* column = columns->GetItem(change->Index);
    if (!column) {
        return;
    }
    const int v = columns->GetColumnPosition(change->Index) - FScrollOffsetX - FItemsOffsets->Left;
    const int W = FVisibleItemsRect.Width();
    switch (change->Kind) {
    case MubColumnChangeEventDesc::ckCaption:
    case MubColumnChangeEventDesc::ckAlignment:
    case MubColumnChangeEventDesc::ckMargin:
        if (v < W && v + column->GetWidth() > 0) {
            Invalidate();
        }
        return;
    case MubColumnChangeEventDesc::ckVisible:
        if (v < W) {
            Invalidate();
        }
        // Hidden columns take no room: the rows' width changes as with a new width.
        Relayout();
        return;
    case MubColumnChangeEventDesc::ckWidth:
        break;
    }
    if (IsUpdatingLocked() || FDestroying) {
        InvalidateViewportParams();
        return;
    }
    FViewportWithoutScrolls = columns->GetIsColumnTracking() && FScrollOffsetX > 0 &&
                              GetColumnsWidth() - FScrollOffsetX - FItemsOffsets->Left < W;
    UpdateViewportParams();
    FViewportWithoutScrolls = false;
    Invalidate();
}

void MubStackView::OnColumnsChanged(MubEventDescription* Description)
{
    // A column more or less changes the rows' width as well as the header.
    if (Description) {
        Relayout();
    } else {
        Invalidate();
    }
}

// ---- skin ---------------------------------------------------------------------------------------

void MubStackView::SetSkinData(TspSkinData* Value)
{
    if (FColumns) {
        FColumns->GetHeaderPainter()->SetSkinData(Value);
    }
    MubGroupedView::SetSkinData(Value);
}

void MubStackView::SetSkinDataName(const UnicodeString& Value)
{
    if (FColumns) {
        FColumns->GetHeaderPainter()->SetSkinDataName(Value);
    }
    MubGroupedView::SetSkinDataName(Value);
}

void MubStackView::ChangeSkinData()
{
    MubGroupedView::ChangeSkinData();
    if (FColumns) {
        FColumns->GetHeaderPainter()->ChangeSkinData();
    }
}

// ---- viewport -----------------------------------------------------------------------------------

TRect MubStackView::ComputeHeaderArea()
{
    if (!FContainer || !HeaderShown()) {
        return TRect(0, 0, 0, 0);
    }
    TRect r(0, 0, FContainer->Width(), FColumnHeaderHeight);
    if (FContainer->VerticalScrollBar()->Visible()) {
        r.right -= FContainer->VerticalScrollBar()->Width();
    }
    return r;
}

void MubStackView::UpdateViewportParams()
{
    if (FColumns) {
        FColumns->SetHeaderArea(ComputeHeaderArea());
    }
    if (FViewportWithoutScrolls) {
        UpdateBackgroundRect();
        UpdateVisibleArea();
        UpdateVisibleItemsRect();
        UpdateItemsBound();
        ResetIdle();
    } else {
        MubGroupedView::UpdateViewportParams();
    }
    if (FColumns) {
        FColumns->SetHeaderArea(ComputeHeaderArea());
    }
}

TRect MubStackView::ComputeBackgroundRect()
{
    if (!FContainer) {
        return TRect(0, 0, 0, 0);
    }
    TRect r(0, 0, FContainer->Width(), FContainer->Height());
    if (HeaderShown()) {
        r.top = ComputeHeaderArea().bottom;
    }
    if (FContainer->HorizontalScrollBar()->Visible()) {
        r.bottom -= FContainer->HorizontalScrollBar()->Height();
    }
    if (FContainer->VerticalScrollBar()->Visible()) {
        r.right -= FContainer->VerticalScrollBar()->Width();
    }
    return r;
}

TRect MubStackView::ComputeVisibleItemsRect()
{
    return MubShrinkByItemsOffsets(ComputeVisibleArea(), *FItemsOffsets);
}

TSize MubStackView::ComputeItemsBoundSimple()
{
    const int count = GetCollection()->GetCount();
    if (count == 0) {
        return TSize(0, 0);
    }
    return TSize(GetItemWidth() + FItemsOffsets->Left, count * FItemHeight + (count - 1) * FLineSpacing +
                                                           FItemsOffsets->Top + FItemsOffsets->Bottom);
}

int MubStackView::ComputeGroupHeight(MubGroup* AGroup)
{
    if (!AGroup || !AGroup->Visible()) {
        return 0;
    }
    const int count = AGroup->GetItemsCount();
    if (!AGroup->Expanded() || count == 0) {
        return FGroupHeaderHeight;
    }
    return FGroupHeaderHeight + count * Pitch() + FGroupBeforeSpacing - FLineSpacing;
}

TSize MubStackView::ComputeItemsBoundGrouped()
{
    MubGroups* groups = Groups();
    if (!groups) {
        return TSize(0, 0);
    }
    const int sum = StackedGroupsHeight(groups, groups->GetCount());
    if (sum == 0) {
        return TSize(0, 0);
    }
    return TSize(GetItemWidth() + FItemsOffsets->Left,
                 sum + FItemsOffsets->Top + FItemsOffsets->Bottom - FGroupAfterSpacing);
}

// ---- positions ----------------------------------------------------------------------------------

int MubStackView::GetItemPosition(int Index)
{
    return Index * Pitch();
}

// ---- hit testing --------------------------------------------------------------------------------

MubItem* MubStackView::GetItemAt(int X, int Y, TRect* ItemRect)
{
    MubCollection* collection = GetCollection();
    if (!FContainer || !collection || !MubPointInRect(FVisibleArea, TPoint(X, Y))) {
        return nullptr;
    }
    if (FShowInGroups) {
        return GetItemAtInGroups(X, Y, ItemRect);
    }
    const TRect& R = FVisibleItemsRect;
    const int cx = X + FScrollOffsetX - R.left;
    const int cy = Y + FScrollOffsetY - R.top;
    if (cx < 0 || cy < 0 || cx > GetItemWidth()) {
        return nullptr;
    }
    const int row = cy / Pitch();
    if (row >= collection->GetCount() || cy - row * Pitch() > FItemHeight) {
        return nullptr;
    }
    if (ItemRect) {
        *ItemRect = GetItemRect(row);
    }
    return collection->GetItem(row);
}

TRect MubStackView::GetItemRect(int Index)
{
    if (FShowInGroups) {
        return TRect(0, 0, 0, 0);
    }
    const int left = FVisibleItemsRect.left - FScrollOffsetX;
    const int top = FVisibleItemsRect.top + Index * Pitch() - FScrollOffsetY;
    return TRect(left, top, left + GetItemWidth(), top + FItemHeight);
}

MubGroupedItemInfo MubStackView::GetItemAtGrouped(int X, int Y, TRect* ARect)
{
    MubGroups* groups = FShowInGroups ? Groups() : nullptr;
    if (!FContainer || !groups || !MubPointInRect(FVisibleArea, TPoint(X, Y))) {
        return MubGroupedItemInfo();
    }
    const TRect& R = FVisibleItemsRect;
    const int cx = X + FScrollOffsetX - R.left;
    const int cy = Y + FScrollOffsetY - R.top;
    if (cx < 0 || cy < 0 || cx > GetItemWidth()) {
        return MubGroupedItemInfo();
    }
    int p = 0;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int height = ComputeGroupHeight(group);
        if (height == 0) {
            continue;
        }
        if (p + height < cy) {
            p += height + FGroupAfterSpacing;
            continue;
        }
        const int q = p + FGroupHeaderHeight + FGroupBeforeSpacing;
        if (cy < q || !group->Expanded()) {
            return MubGroupedItemInfo();
        }
        const int row = (cy - q) / Pitch();
        if (row >= group->GetItemsCount() || cy - q - row * Pitch() > FItemHeight) {
            return MubGroupedItemInfo();
        }
        if (ARect) {
            const int left = R.left - FScrollOffsetX;
            const int top = R.top + q + row * Pitch() - FScrollOffsetY;
            *ARect = TRect(left, top, left + GetItemWidth(), top + FItemHeight);
        }
        return MubGroupedItemInfo(row, g);
    }
    return MubGroupedItemInfo();
}

TRect MubStackView::GetItemRectGrouped(MubGroupedItemInfo AItemInfo)
{
    if (!FShowInGroups || AItemInfo.ItemIndex < 0 || AItemInfo.GroupIndex < 0) {
        return TRect(0, 0, 0, 0);
    }
    const int left = FVisibleItemsRect.left - FScrollOffsetX;
    const int top = FVisibleItemsRect.top + GetItemPositionGrouped(AItemInfo) - FScrollOffsetY;
    return TRect(left, top, left + GetItemWidth(), top + FItemHeight);
}

// ---- painting -----------------------------------------------------------------------------------

void MubStackView::DrawItemsSimple(MubDrawDescriptor* ADescriptor)
{
    MubCollection* collection = GetCollection();
    MubItemView* itemView = GetItemView();
    const int count = collection->GetCount();
    for (int i = std::max(0, (FScrollOffsetY - FItemsOffsets->Top) / Pitch()); i < count; ++i) {
        const TRect rect = GetItemRect(i);
        if (rect.top >= FVisibleArea.bottom) {
            break;
        }
        ADescriptor->PushState();
        ADescriptor->GetDrawRect() = rect;
        itemView->DrawItem(collection->GetItem(i), ADescriptor, GetItemState(i, rect));
        ADescriptor->PopState();
    }
}

void MubStackView::DrawItemsGrouped(MubDrawDescriptor* ADescriptor, MubGroupDrawingMode AMode)
{
    MubGroups* groups = Groups();
    MubItemView* itemView = GetItemView();
    if (!groups || !itemView) {
        return;
    }
    const TRect& R = FVisibleItemsRect;
    const int left = R.left - FScrollOffsetX;
    const int width = GetItemWidth();
    const int sY = FScrollOffsetY;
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
        if (AMode != gdmItems && FGroupHeaderView && top < FVisibleArea.top + p + FGroupHeaderHeight) {
            const TRect band(left, R.top + p - sY, left + width, R.top + p - sY + FGroupHeaderHeight);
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
            if (R.top + p - sY >= FVisibleArea.bottom) {
                return;
            }
            continue;
        }
        const int q = p + FGroupHeaderHeight + FGroupBeforeSpacing;
        const int count = group->GetItemsCount();
        for (int j = top > q ? (top - q) / Pitch() : 0; j < count; ++j) {
            const int rowTop = R.top + q + j * Pitch() - sY;
            if (rowTop >= FVisibleArea.bottom) {
                return;
            }
            const TRect rect(left, rowTop, left + width, rowTop + FItemHeight);
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = rect;
            itemView->DrawItem(group->GetItem(j), ADescriptor,
                               GetItemStateGrouped(MubGroupedItemInfo(j, g), rect));
            ADescriptor->PopState();
        }
        p += height + FGroupAfterSpacing;
    }
}

void MubStackView::DrawAfterItems(MubDrawDescriptor* ADescriptor)
{
    if (!FContainer || !GetCollection() || !GetItemView()) {
        return;
    }
    if (FShowInGroups && FGroupHeaderView) {
        DrawItemsGrouped(ADescriptor, gdmHeaders);
    }
    MubGroupedView::DrawAfterItems(ADescriptor);
    if (HeaderShown()) {
        MubColumns* columns = GetColumns();
        const TRect& area = columns->GetHeaderArea();
        ADescriptor->PushState();
        ADescriptor->GetDrawRect() = TRect(
            area.left - FScrollOffsetX, area.top,
            std::max<int>(area.right, GetColumnsWidth() + FItemsOffsets->Left - FScrollOffsetX), area.bottom);
        columns->DrawHeader(ADescriptor);
        ADescriptor->PopState();
    }
}

// ---- mouse routing ------------------------------------------------------------------------------

void MubStackView::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (InHeader(X, Y)) {
        GetColumns()->MouseDown(Button, Shift, X, Y);
    } else {
        MubGroupedView::DispatchMouseDown(Button, Shift, X, Y);
    }
}

void MubStackView::DispatchMouseMove(TShiftState Shift, int X, int Y)
{
    if (HeaderShown()) {
        MubColumns* columns = GetColumns();
        const bool columnsCapture = FCaptureObject == columns;
        if (!FCaptureObject || columnsCapture) {
            const bool inHeader = columns->PointInHeaderArea(X, Y);
            const bool wasInHeader = FMouseInHeader;
            if ((wasInHeader && inHeader && !FCaptureObject) || columnsCapture) {
                columns->MouseMove(Shift, X, Y);
            } else if (inHeader && !wasInHeader) {
                columns->MouseEnter(X, Y);
                columns->MouseMove(Shift, X, Y);
            }
            if (!inHeader && wasInHeader) {
                columns->MouseLeave();
            }
            FMouseInHeader = inHeader;
            if (inHeader || columnsCapture) {
                if (TPoint(X, Y) != FHoverPoint) {
                    HideHint();
                    FStartHintAnimation->SetTickCount(0);
                    FStartHintAnimation->Play();
                    FHoverPoint = TPoint(X, Y);
                }
                return;
            }
        }
    }
    MubGroupedView::DispatchMouseMove(Shift, X, Y);
}

void MubStackView::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (HeaderShown() && (!FCaptureObject || FCaptureObject == GetColumns())) {
        GetColumns()->MouseUp(Button, Shift, X, Y);
        return;
    }
    MubGroupedView::DispatchMouseUp(Button, Shift, X, Y);
}

void MubStackView::DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (InHeader(X, Y)) {
        MubColumns* columns = GetColumns();
        MubColumn* column = columns->GetItem(columns->GetDeviderColumn());
        if (column && OnColumnFitSizeRequest) {
            int width = column->GetWidth();
            OnColumnFitSizeRequest(this, columns->GetDeviderColumn(), width);
            if (width > 0 && width != column->GetWidth()) {
                column->SetWidth(width);
                columns->MouseMove(Shift, X, Y);
            }
        }
        columns->MouseDblClick(Button, Shift, X, Y);
        return;
    }
    if (FShowInGroups) {
        MubGroupedView::DispatchMouseDblClick(Button, Shift, X, Y);
    } else {
        MubView::DispatchMouseDblClick(Button, Shift, X, Y);
    }
}

void MubStackView::DispatchMouseEnter(int X, int Y)
{
    if (InHeader(X, Y)) {
        GetColumns()->MouseEnter(X, Y);
    }
    MubGroupedView::DispatchMouseEnter(X, Y);
}

void MubStackView::DispatchMouseLeave()
{
    if (FMouseInHeader && FColumns) {
        FColumns->MouseLeave();
        FMouseInHeader = false;
    }
    MubGroupedView::DispatchMouseLeave();
}

void MubStackView::DispatchShowHint(int X, int Y)
{
    if (InHeader(X, Y)) {
        GetColumns()->DoShowHint(X, Y);
    } else {
        MubGroupedView::DispatchShowHint(X, Y);
    }
}

// ---- scrolling ----------------------------------------------------------------------------------

void MubStackView::MakeVisible(int Index, bool Flag)
{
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
        const MubGroupedItemInfo place =
            grouped ? grouped->TranslateIndexToGroup(Index, MubGroupedItemInfo()) : MubGroupedItemInfo();
        if (place.ItemIndex >= 0) {
            MakeVisibleGrouped(place, Flag);
        }
        return;
    }
    const int t = Index * Pitch();
    const int P = CurrentScrollPosition();
    const int H = FVisibleItemsRect.Height();
    if (t >= P && P >= t + FItemHeight - H) {
        return;
    }
    int target = t;
    if (t >= P) {
        target = FAllowScrollAlignment ? t - (H / Pitch() - 1) * Pitch() + 1 : t + FItemHeight - H;
    }
    ApplyScrollTarget(target, Flag);
}

int MubStackView::GetScrollIncrementSizeYSimple(bool Forward, int Position)
{
    const int pitch = Pitch();
    return (Forward ? ((Position + FLineSpacing) / pitch + 1) * pitch : ((Position - 1) / pitch) * pitch) -
           Position;
}

int MubStackView::GetScrollIncrementSizeYGrouped(bool Forward, int Position)
{
    MubGroupedStops stops;
    stops.Height = [this](MubGroup* group) { return ComputeGroupHeight(group); };
    stops.Rows = [](MubGroup* group) { return group->GetItemsCount(); };
    stops.Lead = FGroupHeaderHeight + FGroupBeforeSpacing;
    stops.Pitch = Pitch();
    stops.AfterSpacing = FGroupAfterSpacing;
    TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
    return MubGroupedScrollIncrement(Groups(), stops, Forward, Position, bar->Max() - bar->PageSize());
}

// ---- focus, clicks ------------------------------------------------------------------------------

// ---- keyboard -----------------------------------------------------------------------------------

void MubStackView::ProcessArrowKeySimple(WORD& Key, bool& Handled)
{
    MubSelectedItems* selection = GetSelectedItems();
    const int count = GetCollection()->GetCount();
    const int f = selection->GetFocusedItemIndex();
    if (count == 0) {
        return;
    }
    int target = 0;
    if (f >= 0) {
        target = f;
        if (Key == VK_UP || Key == VK_DOWN) {
            target = Key == VK_UP ? f - 1 : f + 1;
            Handled = true;
        }
    }
    target = std::clamp(target, 0, count - 1);
    if (target != f) {
        selection->SetFocusedItemIndex(target);
        const TShiftState shift = KeyboardShiftState();
        MubArrowSelect(selection, FAnchorIndex, target, shift.Contains(ssShift), shift.Contains(ssCtrl));
    }
    MakeVisible(target, true);
}

MubGroupedItemInfo MubStackView::StepPlace(MubGroupedItemInfo Place, bool Forward)
{
    if (Forward) {
        if (Place.ItemIndex + 1 < GroupCount(Place.GroupIndex)) {
            return MubGroupedItemInfo(Place.ItemIndex + 1, Place.GroupIndex);
        }
        const int next = FindNextGroupIndex(Place.GroupIndex);
        return next >= 0 ? MubGroupedItemInfo(0, next) : Place;
    }
    if (Place.ItemIndex > 0) {
        return MubGroupedItemInfo(Place.ItemIndex - 1, Place.GroupIndex);
    }
    const int prev = FindPrevGroupIndex(Place.GroupIndex);
    return prev >= 0 ? MubGroupedItemInfo(GroupCount(prev) - 1, prev) : Place;
}

void MubStackView::ProcessArrowKeyGrouped(WORD& Key, bool& Handled)
{
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!Groups() || !selection) {
        return;
    }
    const MubGroupedItemInfo focused = selection->GetFocusedItemIndexGrouped();
    MubGroupedItemInfo target(0, 0);
    if (focused.ItemIndex >= 0 && focused.GroupIndex >= 0) {
        target = focused;
        if (Key == VK_UP || Key == VK_DOWN) {
            target = StepPlace(focused, Key == VK_DOWN);
            Handled = true;
        }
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

void MubStackView::ProcessNavigateKeySimple(WORD& Key, bool& Handled)
{
    MubSelectedItems* selection = GetSelectedItems();
    const int count = GetCollection()->GetCount();
    const int f = selection->GetFocusedItemIndex();
    const int r = FVisibleArea.Height() / Pitch();
    Handled = true;
    if (count == 0) {
        return;
    }
    int target = Key == VK_PRIOR ? f - r : Key == VK_NEXT ? f + r : Key == VK_END ? count - 1 : 0;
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
    const int o = f * Pitch();
    if (f >= 0 && P < o + FItemHeight && o < P + S) {
        P = std::min(P, o);
        if (P + S - FItemHeight < o) {
            P = o + FItemHeight - S;
        }
        P += (Key == VK_PRIOR ? -r : r) * Pitch();
    } else {
        P = target * Pitch();
    }
    bar->SetPosition(P);
}

void MubStackView::ProcessNavigateKeyGrouped(WORD& Key, bool& Handled)
{
    MubGroups* groups = Groups();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!groups || !selection) {
        return;
    }
    const MubGroupedItemInfo focused = selection->GetFocusedItemIndexGrouped();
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
    if (Key == VK_PRIOR || Key == VK_NEXT) {
        if (!ItemOfPlace(from)) {
            return;
        }
        const bool down = Key == VK_NEXT;
        const int o = GetItemPositionGrouped(from);
        auto distance = [&](MubGroupedItemInfo place) {
            const int pos = GetItemPositionGrouped(place);
            return down ? pos - o : o - pos;
        };
        while (distance(target) < S) {
            const MubGroupedItemInfo step = StepPlace(target, down);
            if (step == target) {
                break;
            }
            target = step;
        }
        if (distance(target) < S / 2) {
            target.ItemIndex = down ? GroupCount(target.GroupIndex) - 1 : 0;
        }
    } else if (Key == VK_END) {
        const int last = FindPrevGroupIndex(groups->GetCount());
        if (last >= 0) {
            target = MubGroupedItemInfo(GroupCount(last) - 1, last);
        }
    } else {
        const int first = FindNextGroupIndex(-1);
        if (first >= 0) {
            target = MubGroupedItemInfo(0, first);
        }
    }
    if (!ItemOfPlace(target)) {
        return;
    }
    MubNavigateSelectGrouped(selection, FAnchorItemInfo, focused, target);
    if (Key == VK_END || Key == VK_HOME) {
        MakeVisibleGrouped(target, true);
        return;
    }
    if (!bar->Visible()) {
        return;
    }
    int position;
    if (Key == VK_PRIOR && target.ItemIndex == 0 && FindPrevGroupIndex(target.GroupIndex) < 0) {
        position = GetGroupOffset(target.GroupIndex);
    } else {
        int P = bar->Position();
        const int old = GetItemPositionGrouped(from);
        const int now = GetItemPositionGrouped(target);
        if (P < old + FItemHeight && old < P + S) {
            P = std::min(P, old);
            if (P + S - FItemHeight < old) {
                P = old + FItemHeight - S;
            }
            position = now + (P - old);
        } else {
            position = now;
        }
    }
    bar->SetPosition(position);
}

// ---- area selection -----------------------------------------------------------------------------

void MubStackView::AreaSelectionSelectItemsSimple()
{
    MubCollection* collection = GetCollection();
    if (!collection) {
        return;
    }
    MubSelectedItems* selection = GetSelectedItems();
    const bool ctrl = StartAreaSelection(selection);
    const auto [left, top, right, bottom] = SelectionArea();
    if (right < 0 || bottom < 0 || left > GetItemWidth()) {
        return;
    }
    const int last = std::min(bottom / Pitch(), collection->GetCount() - 1);
    for (int row = std::max(0, (top + FLineSpacing) / Pitch()); row <= last; ++row) {
        AreaSelect(selection, row, ctrl);
    }
}

void MubStackView::AreaSelectionSelectItemsGrouped()
{
    MubGroups* groups = Groups();
    MubSelectedItemsGrouped* selection = GroupedSelection();
    if (!groups || !selection) {
        return;
    }
    const bool ctrl = StartAreaSelection(selection);
    const auto [left, top, right, bottom] = SelectionArea();
    if (right < 0 || bottom < 0 || left > GetItemWidth()) {
        return;
    }
    VisitGroupsInArea(groups, top, bottom, Pitch(), FLineSpacing,
                      [&](int g, MubGroup* group, int first, int last) {
                          last = std::min(last, group->GetItemsCount() - 1);
                          for (int row = first; row <= last; ++row) {
                              AreaSelect(selection, MubGroupedItemInfo(row, g), ctrl);
                          }
                      });
}
