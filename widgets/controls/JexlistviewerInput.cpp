// The list viewer's input: press, move and release with the selection gestures, the rubber
// band, moving the selected items to a drop target, and the navigation keys.

#include "widgets/controls/Jexlistviewer.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Intersects(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void TJEXListViewer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int previous = FFocusItem ? FFocusItem->Index() : -1;
    FPressPoint = TPoint(X, Y);
    FFocusItem = ItemAt(X, Y);
    const bool shift = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    if ((!FMultySelect || (!shift && !ctrl)) && FFocusItem && !FFocusItem->Selected()) {
        ClearSelection(true);
    }
    if (FFocusItem) {
        if (FMultySelect && shift) {
            SelectRange(previous < 0 ? FFocusItem->Index() : previous, FFocusItem->Index());
        } else if (ctrl) {
            FFocusItem->SetSelected(!FFocusItem->Selected());
        } else {
            FFocusItem->SetSelected(true);
        }
        if (OnChangeSelection) {
            OnChangeSelection(this);
        }
    } else if (FMultySelect) {
        FAreaAnchor = FPressPoint;
        FAreaPoint = FPressPoint;
    }
    FButtonState = Button == mbLeft ? 1 : 2;
    Invalidate();
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TJEXListViewer::UpdateMoveTarget(int X, int Y)
{
    const TRect client = GetClientRect();
    if (X < client.left || X >= client.right || Y < client.top || Y >= client.bottom) {
        FMoveState = 2;
        SetCursor(crNoDrop);
        return;
    }
    const TPoint p(X - client.left, Y - client.top);
    FDragImagePos = TPoint(p.x - FGrabOffset.x, p.y - FGrabOffset.y);
    if (FOrientation == Horizontal && FBigScrollButton) {
        FDragImagePos.x += FButtonWidth;
    }
    // The row under the point reaches half a gap beyond its items; in it, the target is the item
    // whose centre is the first at or right of the point, or the slot after the row's last item.
    int target = Count();
    int insertX = 0;
    int rowTop = 0;
    bool found = false;
    TRect r = FirstRect();
    for (int i = 0; i < Count() && !found; ++i) {
        const int top = i == 0 ? 0 : r.top - FYBetweenItem / 2;
        const int bottom = r.bottom + FYBetweenItem / 2;
        const bool rowStart = i == 0 || FOrientation == Vertical && r.left == FXBetweenItem;
        if (rowStart) {
            insertX = 0;
        }
        if (FOrientation == Horizontal || (p.y >= top && p.y < bottom)) {
            const int centre = (r.left + r.right) / 2;
            if (centre >= p.x) {
                target = i;
                rowTop = r.top;
                found = true;
                break;
            }
            const TRect next = NextRect(r);
            const bool rowEnds = i == Count() - 1 || (FOrientation == Vertical && next.top != r.top);
            if (rowEnds) {
                target = i + 1;
                insertX = r.right;
                rowTop = r.top;
                found = true;
                break;
            }
        }
        insertX = r.right;
        r = NextRect(r);
    }
    TJEXListItem* first = FirstSelected();
    if (first && first->Index() < target) {
        --target;
    }
    target = std::min(target, Count() - 1);
    FMoveTarget = target;
    // A single run of selected items dropped inside itself would change nothing.
    int lo = -1, hi = -1;
    bool oneRun = true;
    for (TJEXListItem* item : FItems) {
        if (!item->Selected()) {
            continue;
        }
        if (lo < 0) {
            lo = item->Index();
        } else if (item->Index() != hi + 1) {
            oneRun = false;
        }
        hi = item->Index();
    }
    if (!found || (oneRun && lo >= 0 && target >= lo && target <= hi)) {
        FMoveState = 2;
        SetCursor(crNoDrop);
    } else {
        FMoveState = 1;
        SetCursor(crDefault);
    }
    FInsertMark = TPoint(insertX + client.left + FXBetweenItem / 2, rowTop);
}

void TJEXListViewer::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FButtonState == 0) {
        TJEXListItem* hot = ItemAt(X, Y);
        if (hot != FHotItem) {
            if (FHotItem) {
                FHotItem->Hot = false;
            }
            FHotItem = hot;
            if (hot) {
                hot->Hot = true;
            }
            Invalidate();
        }
    } else if (FMoveState != 0) {
        UpdateMoveTarget(X, Y);
        Invalidate();
    } else if (CanMoveItem && FButtonState == 1 && FFocusItem && FFocusItem->Selected() &&
               (std::abs(X - FPressPoint.x) > 3 || std::abs(Y - FPressPoint.y) > 3)) {
        FMoveState = 1;
        const TRect r = ItemRect(FFocusItem);
        FGrabOffset = TPoint(X - r.left, Y - r.top);
        FMoveTarget = FFocusItem->Index();
        CreateDragImage();
        Invalidate();
    } else if (!FFocusItem && Y >= 0 && Y < Height()) {
        if (!FAreaStarted) {
            FAreaStarted = true;
            if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
                (FCanExistNoSelectItem || FMultySelect)) {
                ClearSelection(true);
            }
        }
        const TPoint point(X, Y);
        if (point != FAreaPoint) {
            FAreaPoint = point;
            if (FMultySelect) {
                UpdateAreaSelection();
            }
        }
        Invalidate();
    }
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TJEXListViewer::UpdateAreaSelection()
{
    if (FMoveState != 0) {
        return;
    }
    const TRect band(std::min(FAreaAnchor.x, FAreaPoint.x), std::min(FAreaAnchor.y, FAreaPoint.y),
                     std::max(FAreaAnchor.x, FAreaPoint.x), std::max(FAreaAnchor.y, FAreaPoint.y));
    bool changed = false;
    FClientArea = GetClientRect();
    TRect r = FirstRect();
    for (TJEXListItem* item : FItems) {
        if (item != FFocusItem) {
            const bool inside = Intersects(r, band);
            if (inside != item->Selected()) {
                item->SetSelected(inside);
                changed = true;
            }
        }
        r = NextRect(r);
    }
    if (changed && OnChangeSelection) {
        OnChangeSelection(this);
    }
}

void TJEXListViewer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FMoveState == 1) {
        std::vector<TJEXListItem*> moving;
        for (TJEXListItem* item : FItems) {
            if (item->Selected()) {
                moving.push_back(item);
            }
        }
        int target = FMoveTarget;
        for (TJEXListItem* item : moving) {
            const int from = static_cast<int>(std::find(FItems.begin(), FItems.end(), item) - FItems.begin());
            FItems.erase(FItems.begin() + from);
            FItems.insert(FItems.begin() + std::min<int>(target, Count()), item);
            Renumber();
            if (OnMoveItem) {
                OnMoveItem(this, from, item->Index());
            }
            if (from > target) {
                ++target;
            }
        }
    }
    if (FMoveState != 0) {
        SetCursor(crDefault);
        FMoveState = 0;
        FDragImage.reset();
    } else {
        FFocusItem = ItemAt(X, Y);
        const bool banded = FAreaStarted && FMultySelect;
        if (!FFocusItem && !banded &&
            (!FMultySelect || (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl))) &&
            (FCanExistNoSelectItem || FMultySelect)) {
            ClearSelection(true);
        }
    }
    FButtonState = 0;
    FAreaStarted = false;
    FAreaPoint = FAreaAnchor;
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
    Invalidate();
}

void TJEXListViewer::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Width() <= 0 || Height() <= 0 || FItems.empty()) {
        return;
    }
    TJEXListItem* current = FirstSelected();
    if (!current) {
        current = FirstVisibleItem();
    }
    if (!current) {
        return;
    }
    if (Key == 'A' && Shift.Contains(ssCtrl)) {
        if (FMultySelect) {
            SelectAll();
        }
        Invalidate();
        return;
    }
    const TRect client = GetClientRect();
    const int perRow = client.Width() / std::max(1, FXBetweenItem + FItemWidth);
    const int rowsPerPage = client.Height() / std::max(1, 2 * FYBetweenItem + FItemHeight);
    const int xExtent = FScrollBar->Visible() ? FScrollBar->Left() : Width();
    const int perPage = xExtent * rowsPerPage / std::max(1, 2 * FXBetweenItem + FItemWidth);
    int target = current->Index();
    switch (Key) {
    case VK_LEFT:
        --target;
        break;
    case VK_RIGHT:
        ++target;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count() - 1;
        break;
    case VK_UP:
        target -= FOrientation == Vertical ? perRow : 0;
        break;
    case VK_DOWN:
        target += FOrientation == Vertical ? perRow : 0;
        break;
    case VK_PRIOR:
        target -= FOrientation == Vertical ? perPage : 0;
        break;
    case VK_NEXT:
        target += FOrientation == Vertical ? perPage : 0;
        break;
    default:
        TspSkinCustomControl::KeyDown(Key, Shift);
        return;
    }
    target = std::clamp(target, 0, Count() - 1);
    if (target != current->Index()) {
        ClearSelection(true);
        Item(target)->SetSelected(true);
        MakeItemVisible(Item(target));
        if (OnChangeSelection) {
            OnChangeSelection(this);
        }
    }
    Invalidate();
}
