// The list viewer's input: press, move and release with the selection gestures, the rubber
// band, moving the selected items to a drop target, automatic scrolling, item hints, the wheel
// and the navigation keys.

#include "widgets/controls/Jexlistviewer.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The comparisons are strict, so rectangles that only share an edge do not meet. A band without
// width still hits an item it runs through: a band at x 50 meets an item spanning 10 to 100,
// because 10 < 50 and 50 < 100.
bool Intersects(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// One timer serves hints, automatic scrolling and the big buttons, so starting one purpose ends
// whichever was running. Switching it off first makes the new interval count from now, and the
// purpose is in place before a tick can come.
void TJEXListViewer::StartTimer(TTimerPurpose Purpose, unsigned Interval)
{
    FTimer->SetEnabled(false);
    FTimerPurpose = Purpose;
    FTimer->SetInterval(Interval);
    FTimer->SetEnabled(true);
}

void TJEXListViewer::StopTimer()
{
    FTimer->SetEnabled(false);
    FTimerPurpose = tpNone;
}

// Scrolling purposes leave the timer running and repeat until someone calls StopTimer; a hint is a
// single shot.
void TJEXListViewer::TimerTick()
{
    switch (FTimerPurpose) {
    case tpHint: {
        // The hint shows once, where the cursor is now.
        StopTimer();
        POINT p{0, 0};
        GetCursorPos(&p);
        Application->ActivateHint(TPoint(p));
        break;
    }
    case tpAutoScroll:
    case tpBigButton:
        AutoScrollTick();
        break;
    case tpNone:
        StopTimer();
        break;
    }
}

void TJEXListViewer::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // A result of 1 tells Windows the background is already erased, so it is not cleared
        // before each paint, which would flicker.
        Message.Result = 1;
        return;
    case WM_LBUTTONDBLCLK:
        // A double click is no second press.
        DblClick();
        return;
    case CN_KEYDOWN:
        // The handler gets the message by reference and before the base class does, so a key it
        // changes is handled in its changed form.
        if (OnWMChar) {
            OnWMChar(this, Message);
        }
        break;
    case WM_LBUTTONDOWN:
        // The mode is manual only while the base class handles this one message, and that call
        // leads to MouseDown. FAutoDragPress tells MouseDown that the manual mode is borrowed, so
        // it does not raise OnMouseDown.
        if (DragMode() == dmAutomatic) {
            // The base would start dragging at the press; the viewer starts it in MouseMove
            // once the pointer moved more than 3 pixels, so the press selects first.
            FAutoDragPress = true;
            SetDragMode(dmManual);
            TspSkinCustomControl::WndProc(Message);
            SetDragMode(dmAutomatic);
            FAutoDragPress = false;
            return;
        }
        break;
    default:
        break;
    }
    TspSkinCustomControl::WndProc(Message);
}

void TJEXListViewer::DoEndDrag(TObject* Target, int X, int Y)
{
    // A drag dropped on the viewer itself ends the press here, with the same reset of the button
    // state and the band that MouseUp makes.
    if (Target == this) {
        StopTimer();
        FButtonState = 0;
        FAreaStarted = false;
        FAreaPoint = FAreaAnchor;
    }
    TspSkinCustomControl::DoEndDrag(Target, X, Y);
}

void TJEXListViewer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (TabStop() && CanFocus()) {
        SetFocus();
    }
    StopTimer();
    // The earlier focus item has to be read before ItemAt replaces it, because a Shift press
    // selects the range from there to the new item. Without an earlier one, the range is the
    // pressed item alone.
    const int previous = FFocusItem ? FFocusItem->Index() : -1;
    FPressPoint = TPoint(X, Y);
    FFocusItem = ItemAt(X, Y);
    const bool shift = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    // A plain press on an item that is already selected leaves the others selected, so a group can
    // be picked up and moved by any of its members. A press on empty space clears nothing yet;
    // MouseMove or MouseUp decides that.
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
        // Raised once per press on an item, after the selection is final, even when the press
        // changed nothing.
        if (OnChangeSelection) {
            OnChangeSelection(this);
        }
    } else if (FMultySelect) {
        // A press on empty space starts a band of no size. The timer is needed because no mouse
        // move arrives while the pointer rests outside the control, yet the scrolling has to go
        // on.
        FAreaAnchor = FPressPoint;
        FAreaPoint = FPressPoint;
        if (FScrollBar->Visible()) {
            StartTimer(tpAutoScroll, 100);
        }
    }
    // 1 stands for the left button and 2 for any other; dragging and moving items need 1, while 0
    // means nothing is pressed and MouseMove tracks the hot item.
    FButtonState = Button == mbLeft ? 1 : 2;
    Invalidate();
    if (OnMouseDown && DragMode() == dmManual && !FAutoDragPress) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

// Works out where a drop at this point would put the selected items. It sets FMoveState to 1 when
// MouseUp may carry out the move and to 2 when the release must change nothing.
void TJEXListViewer::UpdateMoveTarget(int X, int Y)
{
    const TRect client = GetClientRect();
    if (X < client.left || X >= client.right || Y < client.top || Y >= client.bottom) {
        FMoveState = 2;
        SetCursor(crNoDrop);
        return;
    }
    const TPoint p(X - client.left, Y - client.top);
    // Subtracting the grab offset keeps the spot where the item was picked up under the pointer.
    // The button width is added exactly as at the start of the move in MouseMove, or the image
    // would jump on the next move.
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
    // With items at 10 to 100 and 110 to 200 in a row, a point at x 120 is past the first centre,
    // 55, but not the second, 155, so the target is item 1. insertX is then 100, the right edge of
    // the item before it.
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
    // The target so far counts slots with the selected items still in place. Taking out an item
    // that lies before the slot moves the slot down by one: item 0 dropped before item 3 ends at
    // index 2.
    if (first && first->Index() < target) {
        --target;
    }
    target = std::min(target, Count() - 1);
    FMoveTarget = target;
    // A single run of selected items dropped inside itself would change nothing.
    int lo = -1, hi = -1;
    // With items 2 to 4 selected, targets 2, 3 and 4 all give the present order and are refused. A
    // selection with gaps is not refused this way, since a drop can still draw it together.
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
    // Half a gap to the right of insertX puts the mark in the middle of the gap: 100 + 5 for a gap
    // of 10. At the start of a row insertX is 0, so the mark lies half a gap from the edge.
    FInsertMark = TPoint(insertX + client.left + FXBetweenItem / 2, rowTop);
}

// The branches are tried in order: hovering, starting an automatic drag, continuing a move,
// starting a move, and stretching the band. An automatic drag comes before the viewer's own move,
// so with that mode CanMoveItem does not start one.
void TJEXListViewer::MouseMove(TShiftState Shift, int X, int Y)
{
    // A pointer that strays up to 3 pixels still counts as a click: from a press at x 50, 53 is no
    // movement and 54 is.
    const bool moved = std::abs(X - FPressPoint.x) > 3 || std::abs(Y - FPressPoint.y) > 3;
    if (FButtonState == 0) {
        TJEXListItem* hot = ItemAt(X, Y);
        if (hot != FHotItem) {
            Application->CancelHint();
            // The hint is saved only on the way from no item to an item. Between two items the
            // control's hint already belongs to the first of them, and saving it would lose the
            // control's own.
            if (FHotItem) {
                FHotItem->Hot = false;
            } else if (hot) {
                // The control's own hint comes back once the mouse leaves the items.
                FSavedHint = Hint();
            }
            FHotItem = hot;
            if (hot) {
                hot->Hot = true;
                if (hot->ShowHint && !hot->Hint.IsEmpty()) {
                    SetHint(hot->Hint);
                    // A negative pause would turn into a huge unsigned interval, so it is raised
                    // to 0.
                    StartTimer(tpHint, static_cast<unsigned>(std::max(0, Application->HintPause())));
                } else {
                    SetHint(UnicodeString());
                    // Only a pending hint is cancelled; a timer running for another purpose is
                    // left alone.
                    if (FTimerPurpose == tpHint) {
                        StopTimer();
                    }
                }
            } else {
                SetHint(FSavedHint);
                if (FTimerPurpose == tpHint) {
                    StopTimer();
                }
            }
            Invalidate();
        }
    } else if (FButtonState == 1 && DragMode() == dmAutomatic && FFocusItem && FMoveState == 0) {
        if (moved && !Dragging()) {
            BeginAutoDrag();
        }
    } else if (FMoveState != 0) {
        UpdateMoveTarget(X, Y);
        // The pressed item must still be selected, so a Ctrl press that has just deselected it
        // cannot start a move.
        Invalidate();
    } else if (CanMoveItem && FButtonState == 1 && FFocusItem && FFocusItem->Selected() && moved) {
        FMoveState = 1;
        const TRect r = ItemRect(FFocusItem);
        // The offset and the item's rectangle are both in control coordinates; UpdateMoveTarget
        // subtracts this offset from the pointer on later moves.
        FGrabOffset = TPoint(X - r.left, Y - r.top);
        FMoveTarget = FFocusItem->Index();
        // Until the next move the drag image lies where the item lies and the mark is at its own
        // slot, not where the last gesture left them.
        const TRect client = GetClientRect();
        FDragImagePos = TPoint(r.left - client.left, r.top - client.top);
        if (FOrientation == Horizontal && FBigScrollButton) {
            FDragImagePos.x += FButtonWidth;
        }
        FInsertMark = TPoint(r.left - FXBetweenItem + client.left + FXBetweenItem / 2, r.top);
        CreateDragImage();
        if (FScrollBar->Visible()) {
            StartTimer(tpAutoScroll, 100);
        }
        Invalidate();
    } else if (!FFocusItem && Y >= 0 && Y < Height()) {
        // The selection is cleared on the first move of a band and not again, since later moves
        // set each item by the band.
        if (!FAreaStarted) {
            FAreaStarted = true;
            if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
                (FCanExistNoSelectItem || FMultySelect)) {
                ClearSelection(true);
            }
        }
        const TPoint point(X, Y);
        // A repeated report of the same position does not run through the items again.
        if (point != FAreaPoint) {
            FAreaPoint = point;
            if (FMultySelect) {
                UpdateAreaSelection();
            }
        }
        Invalidate();
    }
    if (OnMouseMove && (DragMode() == dmManual || FButtonState == 0)) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TJEXListViewer::AutoScrollTick()
{
    if (!FScrollBar->Visible()) {
        return;
    }
    TPoint p;
    const bool bigButton = FScrollDirection != 0;
    // A held big button is treated as a pointer lying SmallChange beyond the left or right edge,
    // so the code below serves both cases. The height is halved to keep the point inside
    // vertically, which means the buttons scroll only in Horizontal orientation.
    if (bigButton) {
        const int beyond = FScrollBar->SmallChange();
        p = TPoint(FScrollDirection == 1 ? -beyond : Width() + beyond, Height() / 2);
    } else {
        POINT screen{0, 0};
        GetCursorPos(&screen);
        p = ScreenToClient(TPoint(screen));
    }
    // The step is the distance past the edge, but at least a thousandth of the range and at least
    // 2. With Max at 5000 the least step is 5, so a cursor 3 pixels outside scrolls by 5 and one
    // 40 pixels outside by 40.
    const int minStep = std::max(2, FScrollBar->Max() / 1000);
    const bool vertical = FOrientation == Vertical;
    const int along = vertical ? p.y : p.x;
    const int extent = vertical ? Height() : Width();
    int step = 0;
    if (along < 0) {
        step = -std::max(minStep, -along);
    } else if (along > extent) {
        step = std::max(minStep, along - extent);
    } else {
        return;
    }
    const int before = FScrollBar->Position();
    FScrollBar->SetPosition(before + step);
    if (bigButton) {
        return;
    }
    // The band keeps its anchor on the items, which moved by what the bar really scrolled, and
    // its free corner on the edge the cursor went past.
    const int scrolled = FScrollBar->Position() - before;
    if (vertical) {
        FAreaAnchor.y -= scrolled;
        FAreaPoint = TPoint(p.x, step < 0 ? 0 : Height());
    } else {
        FAreaAnchor.x -= scrolled;
        FAreaPoint = TPoint(step < 0 ? 0 : Width(), p.y);
    }
    // This does nothing while items are being moved, so the same tick serves both gestures.
    UpdateAreaSelection();
    Invalidate();
}

void TJEXListViewer::BigButtonDown(int Direction)
{
    FScrollDirection = Direction;
    StartTimer(tpBigButton, 25);
}

void TJEXListViewer::BigButtonUp()
{
    // The timer is stopped only if it still works for the button; another purpose may have taken
    // it over since.
    if (FTimerPurpose == tpBigButton) {
        StopTimer();
    }
    FScrollDirection = 0;
}

// Makes one scroll step at once by lending AutoScrollTick the direction. The former value is put
// back, so a button that is held keeps scrolling; with direction 0 the tick would follow the
// cursor instead.
void TJEXListViewer::BigButtonClick(int Direction)
{
    const int held = FScrollDirection;
    FScrollDirection = Direction;
    AutoScrollTick();
    FScrollDirection = held;
}

void TJEXListViewer::MouseWheelHandler(TMessage& Message)
{
    bool accept = true;
    if (OnMouseWheelHandler) {
        OnMouseWheelHandler(this, accept);
    }
    if (!accept) {
        return;
    }
    UINT lines = 3;
    if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
        lines = 3;
    }
    // "A page per notch" is the largest number there is: the steps are bounded, or one notch
    // would keep the window busy for good.
    lines = std::min<UINT>(lines, 100);
    const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    // The product has to fit the signed high word of WParam, hence the limits; a delta of 120 with
    // 3 lines becomes 360. The low word is kept, and the caller's message is changed too.
    const int scaled = std::clamp(delta * static_cast<int>(lines), -32768, 32767);
    Message.WParam = MAKEWPARAM(LOWORD(Message.WParam), static_cast<WORD>(static_cast<short>(scaled)));
    // Only the direction of the delta counts for the viewer's own scrolling. With 90 pixel items,
    // gaps of 10 and 3 lines, one message moves the bar by 300, and turning the wheel up lowers
    // the position.
    const int sign = delta < 0 ? -1 : (delta > 0 ? 1 : 0);
    const int step =
        sign * (FOrientation == Vertical ? FItemHeight + FYBetweenItem : FItemWidth + FXBetweenItem);
    for (UINT i = 0; i < lines; ++i) {
        TspSkinCustomControl::MouseWheelHandler(Message);
        if (FScrollBar->Visible()) {
            FScrollBar->SetPosition(FScrollBar->Position() - step);
        }
    }
}

TRect TJEXListViewer::BandRect()
{
    FClientArea = GetClientRect();
    // The band may be drawn in any direction, so the corners are sorted: an anchor at (200, 150)
    // and a point at (50, 180) give 50 to 200 across and 150 to 180 down.
    TRect band(std::min(FAreaAnchor.x, FAreaPoint.x), std::min(FAreaAnchor.y, FAreaPoint.y),
               std::max(FAreaAnchor.x, FAreaPoint.x), std::max(FAreaAnchor.y, FAreaPoint.y));
    if (Skinned() && Picture) {
        band.Offset(-FClientArea.left, -FClientArea.top);
    }
    return band;
}

void TJEXListViewer::UpdateAreaSelection()
{
    // The scroll timer also runs during a move, and the band must not touch the selection that is
    // being moved.
    if (FMoveState != 0) {
        return;
    }
    const TRect band = BandRect();
    bool changed = false;
    TRect r = FirstRect();
    // The rectangle advances in step with the items, so NextRect has to run for the skipped focus
    // item as well. An item the band leaves is deselected again, and OnChangeSelection comes once
    // after the pass, only if something changed.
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
    StopTimer();
    if (FMoveState == 1) {
        // The selected items are collected first because the loop below reorders FItems while it
        // works.
        std::vector<TJEXListItem*> moving;
        for (TJEXListItem* item : FItems) {
            if (item->Selected()) {
                moving.push_back(item);
            }
        }
        int target = FMoveTarget;
        for (TJEXListItem* item : moving) {
            // The position is looked up afresh for each item, since the moves before it may have
            // shifted it.
            const int from = static_cast<int>(std::find(FItems.begin(), FItems.end(), item) - FItems.begin());
            FItems.erase(FItems.begin() + from);
            // Count() is taken after the removal, so the largest insert position is the end of the
            // shortened list. Renumber has to follow before the event, which reports the item's
            // new index.
            FItems.insert(FItems.begin() + std::min<int>(target, Count()), item);
            Renumber();
            if (OnMoveItem) {
                OnMoveItem(this, from, item->Index());
            }
            // Items C and D of A B C D moved to 0 give C A B D, then with target 1 C D A B. For A
            // and B moved to 2 the target stays: each removal in front shifts the earlier one down
            // and makes room behind it.
            if (from > target) {
                ++target;
            }
        }
    }
    // A release in state 2 ends here as well, with the order unchanged.
    if (FMoveState != 0) {
        SetCursor(crDefault);
        FMoveState = 0;
        FDragImage.reset();
    } else {
        FFocusItem = ItemAt(X, Y);
        // After a band the selection it made is kept; without this test, releasing over empty
        // space would clear it. A plain click on empty space clears the selection, while Shift or
        // Ctrl keeps it when several items may be selected.
        const bool banded = FAreaStarted && FMultySelect;
        if (!FFocusItem && !banded &&
            (!FMultySelect || (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl))) &&
            (FCanExistNoSelectItem || FMultySelect)) {
            ClearSelection(true);
        }
    }
    FButtonState = 0;
    FAreaStarted = false;
    // Putting the free corner back on the anchor leaves a band of no size.
    FAreaPoint = FAreaAnchor;
    if (OnMouseUp && DragMode() == dmManual) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
    Invalidate();
}

void TJEXListViewer::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Width() <= 0 || Height() <= 0 || FItems.empty()) {
        return;
    }
    // Keys start from the first selected item, or from the first visible one when nothing is
    // selected.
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
    // The divisors are held at 1 or more, so sizes and gaps of 0 cannot divide by zero. A client
    // width of 500 with 90 pixel items and gaps of 10 gives 5 items per row.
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
        // In Horizontal orientation there is a single row, so the up, down and page keys leave the
        // target where it is.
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
    // Steps past either end stop at the first or last item: with 12 items, going down 5 from index
    // 10 gives 15, which becomes 11.
    target = std::clamp(target, 0, Count() - 1);
    // If the target is the current item, the selection stays as it is and no event is raised.
    // Otherwise OnChangeSelection comes last, when the new item is selected and scrolled into
    // view.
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
