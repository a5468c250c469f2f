// The tab control's mouse, wheel, keys and tab dragging.

#include "widgets/controls/Jextabcontrol.h"

#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"
#include "widgets/itemview/Mubanimation.h"

#include <algorithm>
#include <cstdlib>

namespace {

TShiftState HeldKeys()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) {
        shift << ssShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        shift << ssCtrl;
    }
    return shift;
}

} // namespace

bool TJEXTabControl::IsHot(int Kind, int Index) const
{
    return FHotElement == Kind && FHotIndex == Index && FDownPoint == TPoint(-1, -1);
}

bool TJEXTabControl::IsPressed(int Kind, int Index) const
{
    return FDownElement == Kind && FDownIndex == Index && FHotElement == Kind && FHotIndex == Index;
}

void TJEXTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    FDownPoint = TPoint(X, Y);
    FDownElement = teNone;
    FDownIndex = -1;
    if (Button == mbLeft) {
        FDownElement = GetTabsElementAt(X, Y, FDownIndex);
    }
    Invalidate();
}

void TJEXTabControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseMove(Shift, X, Y);
    if (FAllowDragTabs && FDragTabIndex < 0 && FDownElement == teTab && FDownPoint != TPoint(-1, -1) &&
        (std::abs(X - FDownPoint.x) > 5 || std::abs(Y - FDownPoint.y) > 5)) {
        FDragTabIndex = FDownIndex;
        BeginDrag(true, 0);
        FDragAnimation->Play();
    }
    if (FDragTabIndex >= 0) {
        return;
    }
    int index = -1;
    const int kind = GetTabsElementAt(X, Y, index);
    if (kind != FHotElement || index != FHotIndex) {
        FHotElement = kind;
        FHotIndex = index;
        Invalidate();
    }
}

void TJEXTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && FDragTabIndex < 0) {
        int index = -1;
        const int kind = GetTabsElementAt(X, Y, index);
        if (kind == FDownElement && index == FDownIndex) {
            switch (kind) {
            case teCloseButton:
                CloseTab(index);
                break;
            case teTab:
                ChangeSelectedTab(index);
                break;
            case teScrollButton:
                if (index == 0) {
                    ScrollForward();
                } else {
                    ScrollBackward();
                }
                break;
            case teTabButton:
                if (TTabControlButton* button = FTabButtons->GetButton(index); button && button->OnClick) {
                    button->OnClick(this);
                }
                break;
            default:
                break;
            }
        }
    }
    FDownPoint = TPoint(-1, -1);
    FDownElement = teNone;
    FDownIndex = -1;
    Invalidate();
}

void TJEXTabControl::MouseWheelHandler(TMessage& Message)
{
    TspSkinCustomControl::MouseWheelHandler(Message);
    if (FWheelTabsCount <= 0 || !FScrolling) {
        return;
    }
    const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    const int count = FTabs->Count(), visible = GetMaxVisibleTabsCount();
    if (delta < 0) {
        FFirstVisibleTab += FWheelTabsCount;
        if (FFirstVisibleTab + visible >= count) {
            FFirstVisibleTab = std::max(0, count - visible);
        }
    } else {
        FFirstVisibleTab = std::max(0, FFirstVisibleTab - FWheelTabsCount);
    }
    Message.Result = 1;
    Invalidate();
}

bool TJEXTabControl::WantsKey(WORD Key) const
{
    // Tab and the arrows belong to the control: Tab never moves the focus away.
    return Key == VK_TAB || Key == VK_LEFT || Key == VK_RIGHT;
}

bool TJEXTabControl::TabKeyDown(WORD Key, TShiftState Shift)
{
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_TAB:
        if (ctrl) {
            if (Shift.Contains(ssShift)) {
                if (FTabIndex > 0) {
                    ChangeSelectedTab(FTabIndex - 1);
                    MakeVisible(FTabIndex);
                }
            } else if (FTabIndex < FTabs->Count() - 1) {
                ChangeSelectedTab(FTabIndex + 1);
                MakeVisible(FTabIndex);
            }
        }
        return true;
    case VK_LEFT:
        if (ctrl) {
            ScrollBackward();
        }
        return true;
    case VK_RIGHT:
        if (ctrl) {
            ScrollForward();
        }
        return true;
    default:
        return false;
    }
}

void TJEXTabControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_KEYDOWN:
        if (TabKeyDown(static_cast<WORD>(Message.WParam), HeldKeys())) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_MOUSELEAVE:
        TspSkinCustomControl::WndProc(Message);
        // The parent hears of its children leaving too (the child in LParam).
        if (Message.LParam != 0) {
            return;
        }
        FHotElement = teNone;
        FHotIndex = -1;
        Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        TspSkinCustomControl::WndProc(Message);
        Invalidate();
        return;
    default:
        break;
    }
    TspSkinCustomControl::WndProc(Message);
}

// ---- Dragging tabs ----------------------------------------------------------------------------

void TJEXTabControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TspSkinCustomControl::DragOver(Source, X, Y, State, Accept);
    Accept = FScrollArea.Contains(TPoint(X, Y));
}

void TJEXTabControl::OnDragAnimationTick(TObject*)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const TPoint p = ScreenToClient(TPoint(cursor.x, cursor.y));
    const int insert = FTabsArea.Contains(p) ? IndexOfInsertTabAt(p.x, p.y) : -1;
    if (insert != FInsertIndex) {
        FInsertIndex = insert;
        Invalidate();
    }
    if (FDragAnimation->GetTime() >= FDragTimerScrollInterval) {
        const int edge = FScrollButtonWidth + FTabButtons->ButtonsSpacing();
        if (p.x < FScrollArea.left + edge) {
            ScrollBackward();
        } else if (p.x > FScrollArea.right - edge) {
            ScrollForward();
        }
        // The interval is counted again from here, whether or not the row scrolled.
        FDragAnimation->SetTickCount(0);
    }
}

void TJEXTabControl::DragDrop(TObject* Source, int X, int Y)
{
    TspSkinCustomControl::DragDrop(Source, X, Y);
    if (FDragTabIndex < 0) {
        return;
    }
    const int p = IndexOfInsertTabAt(X, Y);
    if (p < 0 || p == FDragTabIndex) {
        return;
    }
    // The selection index of a tab between the old and the new place moves with it; the dragged
    // tab's own index is kept as a number.
    int selected = FTabIndex;
    if (p > FDragTabIndex) {
        if (FDragTabIndex < FTabIndex && FTabIndex < p) {
            selected = FTabIndex - 1;
        }
        FTabs->Move(FDragTabIndex, p - 1);
    } else {
        if (p <= FTabIndex && FTabIndex < FDragTabIndex) {
            selected = FTabIndex + 1;
        }
        FTabs->Move(FDragTabIndex, p);
    }
    FTabIndex = selected;
    Invalidate();
}

void TJEXTabControl::DoEndDrag(TObject* Target, int X, int Y)
{
    TspSkinCustomControl::DoEndDrag(Target, X, Y);
    FDragAnimation->Stop();
    FDragTabIndex = -1;
    FInsertIndex = -1;
    Invalidate();
}
