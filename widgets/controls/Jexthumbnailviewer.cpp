/*
 * Lays out items of one size in a grid, finds the item under a point and keeps the selection,
 * while a callback draws each item's content. The viewer holds its items as plain pointers in one
 * vector and deletes them itself; inserting and deleting both renumber the items and then
 * recompute the scroll range. Rectangles are not stored but calculated from index, item size, gaps
 * and scroll position, and hit tests walk the same grid. The mouse handlers change only selection
 * flags, the anchor and the band points, then invalidate, and the next paint shows the result.
 */
#include "widgets/controls/Jexthumbnailviewer.h"

#include "platform/vcl/WinMonitors.h"

#include <algorithm>

void TJEXThumbnailItem::SetSelected(bool Value)
{
    // The viewer's own code writes FSelected directly and invalidates once at the end; this setter
    // repaints for each call.
    FSelected = Value;
    if (FOwner) {
        FOwner->Invalidate();
    }
}

TJEXThumbnailViewerBase::TJEXThumbnailViewerBase(TComponent* AOwner) : TspSkinCustomControl(AOwner)
{
    FScrollBar = new TspSkinScrollBar(this);
    FScrollBar->SetKind(sbVertical);
    FScrollBar->SetMin(0);
    FScrollBar->SetSmallChange(10);
    FScrollBar->SetLargeChange(100);
    FScrollBar->SetVisible(false);
    FScrollBar->SetParent(this);
    // Rectangles read the scroll position when they are calculated, so a repaint is all that
    // scrolling needs.
    FScrollBar->OnChange = [this](TObject*) { Invalidate(); };
}

TJEXThumbnailViewerBase::~TJEXThumbnailViewerBase()
{
    // The handler captures this, so it is detached before the items go. SetCount(0) still uses the
    // scroll bar through UpdateScrollRange. In a destructor the virtual DeleteItem resolves to
    // this class's version, not to a derived override.
    FScrollBar->OnChange = nullptr;
    SetCount(0);
}

TJEXThumbnailItem* TJEXThumbnailViewerBase::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

void TJEXThumbnailViewerBase::SetCount(int Value)
{
    // Grows and shrinks at the end: from 5 items, a Value of 3 deletes index 4, then 3. A negative
    // Value empties the list. CreateItem must return an item, because InsertItem ignores null and
    // this loop would then not end.
    while (Count() < Value) {
        AddItem(Count());
    }
    while (Count() > std::max(0, Value)) {
        DeleteItem(Count() - 1);
    }
}

TJEXThumbnailItem* TJEXThumbnailViewerBase::AddItem(int Index)
{
    TJEXThumbnailItem* item = CreateItem();
    InsertItem(Index, item);
    return item;
}

void TJEXThumbnailViewerBase::InsertItem(int Index, TJEXThumbnailItem* AItem)
{
    if (!AItem) {
        return;
    }
    // An index outside the list, such as -1 or Count(), appends.
    if (Index < 0 || Index >= Count()) {
        FItems.push_back(AItem);
    } else {
        FItems.insert(FItems.begin() + Index, AItem);
    }
    // From here the viewer owns the item. It arrives unselected, and all indexes are rewritten
    // because those behind the new item have shifted.
    AItem->FOwner = this;
    AItem->FSelected = false;
    for (int i = 0; i < Count(); ++i) {
        FItems[static_cast<size_t>(i)]->FIndex = i;
    }
    UpdateScrollRange();
}

void TJEXThumbnailViewerBase::DeleteItem(int Index)
{
    TJEXThumbnailItem* item = GetItem(Index);
    if (!item) {
        return;
    }
    // The pointer leaves the vector before the item is deleted, so the list holds no dangling
    // entry.
    FItems.erase(FItems.begin() + Index);
    delete item;
    for (int i = 0; i < Count(); ++i) {
        FItems[static_cast<size_t>(i)]->FIndex = i;
    }
    UpdateScrollRange();
}

int TJEXThumbnailViewerBase::ItemIndex() const
{
    TJEXThumbnailItem* item = LastSelected();
    return item ? item->Index() : -1;
}

TJEXThumbnailItem* TJEXThumbnailViewerBase::LastSelected() const
{
    // Last means the highest index, not the latest click: with items 2 and 5 selected the result
    // is 5.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if ((*it)->Selected()) {
            return *it;
        }
    }
    return nullptr;
}

void TJEXThumbnailViewerBase::ClearSelection()
{
    // Changes the flags only; the caller has to repaint.
    for (TJEXThumbnailItem* item : FItems) {
        item->FSelected = false;
    }
}

void TJEXThumbnailViewerBase::SelectRange(int A, int B)
{
    // Both ends are included and may come in either order: (5, 2) selects 2 to 5. Indexes outside
    // the list are cut off, and items selected before stay selected.
    if (A > B) {
        std::swap(A, B);
    }
    for (int i = std::max(0, A); i <= B && i < Count(); ++i) {
        FItems[static_cast<size_t>(i)]->FSelected = true;
    }
}

int TJEXThumbnailViewerBase::XExtent() const
{
    // A visible bar narrows the grid to its left edge. A bar still at 0 has not been placed yet,
    // so the full width counts.
    return FScrollBar->Visible() && FScrollBar->Left() > 0 ? FScrollBar->Left() : Width();
}

TRect TJEXThumbnailViewerBase::ItemRectByIndex(int Index)
{
    if (Index < 0 || Index >= Count()) {
        return TRect(0, 0, 0, 0);
    }
    // With a width of 210, items of 40 and gaps of 10 there are 210 / 50 = 4 columns. Item 5 is
    // then in column 1 of row 1, at left 60 and top 60 less the scroll position. A very narrow
    // control still gets one column.
    const int columns = std::max(1, XExtent() / std::max(1, FItemWidth + FXBetweenItem));
    const int p = FScrollBar->Visible() ? FScrollBar->Position() : 0;
    const int left = FXBetweenItem + (Index % columns) * (FItemWidth + FXBetweenItem);
    const int top = (Index / columns) * (FItemHeight + FYBetweenItem) + FYBetweenItem - p;
    return TRect(left, top, left + FItemWidth, top + FItemHeight);
}

TRect TJEXThumbnailViewerBase::NextItemRect(const TRect& R)
{
    // A new row when the next item would not fit: the same columns as ItemRectByIndex, so that
    // hit tests find the items where they are drawn.
    if (XExtent() < R.right + FItemWidth + FXBetweenItem) {
        return TRect(FXBetweenItem, R.bottom + FYBetweenItem, FXBetweenItem + FItemWidth,
                     R.bottom + FYBetweenItem + FItemHeight);
    }
    return TRect(R.right + FXBetweenItem, R.top, R.right + FXBetweenItem + FItemWidth, R.bottom);
}

TJEXThumbnailItem* TJEXThumbnailViewerBase::ItemAt(int X, int Y)
{
    TRect r = ItemRectByIndex(0);
    for (TJEXThumbnailItem* item : FItems) {
        // Right and bottom edges are exclusive, and a point in a gap hits no item.
        if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) {
            return item;
        }
        r = NextItemRect(r);
    }
    return nullptr;
}

void TJEXThumbnailViewerBase::UpdateScrollRange()
{
    if (FItems.empty()) {
        FScrollBar->SetVisible(false);
        return;
    }
    // The scroll position is in both rectangles and cancels out. Three rows of 40 with gaps of 10
    // give 140; at a height of 100 the bar then runs to 40.
    const int content = ItemRectByIndex(Count() - 1).bottom - ItemRectByIndex(0).top;
    if (Height() >= content) {
        FScrollBar->SetVisible(false);
    } else {
        FScrollBar->SetVisible(true);
        FScrollBar->SetMax(content - Height());
        FScrollBar->SetLargeChange(FScrollBar->Max() / 10);
    }
}

void TJEXThumbnailViewerBase::Resize()
{
    TspSkinCustomControl::Resize();
    if (!FScrollBar) {
        return;
    }
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // The bar is placed first, since the column count used by UpdateScrollRange depends on its
    // left edge.
    FScrollBar->SetBounds(Width() - w, 0, w, Height());
    UpdateScrollRange();
    Invalidate();
}

#define JEX_THUMB_SETTER(Name, Field)                                                                        \
    void TJEXThumbnailViewerBase::Set##Name(int Value)                                                       \
    {                                                                                                        \
        Field = Value;                                                                                       \
        Invalidate();                                                                                        \
    }
JEX_THUMB_SETTER(ItemWidth, FItemWidth)
JEX_THUMB_SETTER(ItemHeight, FItemHeight)
JEX_THUMB_SETTER(XBetweenItem, FXBetweenItem)
JEX_THUMB_SETTER(YBetweenItem, FYBetweenItem)
#undef JEX_THUMB_SETTER

void TJEXThumbnailViewerBase::SetMultySelect(bool Value)
{
    FMultySelect = Value;
    // Leaving multiple selection clears everything, so that no more than one item can remain
    // selected.
    if (!Value) {
        ClearSelection();
        Invalidate();
    }
}

void TJEXThumbnailViewerBase::SelectItemAtPoint(int X, int Y)
{
    ClearSelection();
    if (TJEXThumbnailItem* item = ItemAt(X, Y)) {
        item->SetSelected(true);
    }
    Invalidate();
}

void TJEXThumbnailViewerBase::MouseDown(TMouseButton, TShiftState Shift, int X, int Y)
{
    const bool shift = Shift.Contains(ssShift);
    if (!FMultySelect || (!shift && !Shift.Contains(ssCtrl))) {
        ClearSelection();
    }
    if (TJEXThumbnailItem* item = ItemAt(X, Y)) {
        if (FMultySelect && shift) {
            SelectRange(FAnchorIndex < 0 ? 0 : FAnchorIndex, item->Index());
        } else {
            item->FSelected = true;
        }
        FAnchorIndex = item->Index();
    } else {
        // Both band corners start equal, which PaintItems takes as no band, so nothing is drawn
        // until the mouse moves.
        FBandAnchor = FBandPoint = TPoint(X, Y);
        FAnchorIndex = -1;
    }
    FPressed = true;
    Invalidate();
}

void TJEXThumbnailViewerBase::MouseMove(TShiftState Shift, int X, int Y)
{
    if (!FPressed) {
        return;
    }
    // In single mode the selection follows the pointer; in multiple mode items passed over are
    // added. The band itself selects nothing.
    if (!FMultySelect) {
        ClearSelection();
    }
    if (TJEXThumbnailItem* item = ItemAt(X, Y)) {
        if (FMultySelect && Shift.Contains(ssShift)) {
            SelectRange(FAnchorIndex < 0 ? 0 : FAnchorIndex, item->Index());
        } else {
            item->FSelected = true;
        }
    }
    FBandPoint = TPoint(X, Y);
    Invalidate();
}

void TJEXThumbnailViewerBase::MouseUp(TMouseButton, TShiftState, int, int)
{
    FPressed = false;
    FBandPoint = FBandAnchor;
    FAnchorIndex = -1;
    Invalidate();
}

void TJEXThumbnailViewerBase::DrawItem(TBitmap* Bmp, TJEXThumbnailItem* AItem)
{
    // Reset for each item, because the handler gets the flag by reference and could have changed
    // it for the previous one.
    FDefaultDraw = true;
    if (OnDrawItem) {
        OnDrawItem(this, Bmp->Canvas(), AItem, FDefaultDraw);
    }
}

void TJEXThumbnailViewerBase::CreateControlDefaultImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlDefaultImage(B);
    PaintItems(B);
}

void TJEXThumbnailViewerBase::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    PaintItems(B);
}

void TJEXThumbnailViewerBase::PaintItems(TBitmap* B)
{
    for (TJEXThumbnailItem* item : FItems) {
        DrawItem(B, item);
    }
    // Drawn after the items so that it lies on top; the clear brush keeps them visible inside the
    // frame.
    if (FBandAnchor != FBandPoint && FMultySelect) {
        TCanvas* canvas = B->Canvas();
        canvas->Pen()->SetColor(clHighlightText);
        canvas->Pen()->SetWidth(2);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(std::min(FBandAnchor.x, FBandPoint.x), std::min(FBandAnchor.y, FBandPoint.y),
                          std::max(FBandAnchor.x, FBandPoint.x), std::max(FBandAnchor.y, FBandPoint.y));
    }
}
