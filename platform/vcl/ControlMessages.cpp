#include "platform/vcl/Controls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QPointer>

// The standard messages of the controls: what TControl::Dispatch and TWinControl::Dispatch do
// with the mouse, wheel, key, focus, cursor and paint messages made from Qt's events, and with
// the class library's CM_ messages. Derived controls see all of them in WndProc and in their
// message maps first; calling the inherited Dispatch gives this handling.

using namespace Platform;

namespace {

TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT) {
        s << ssShift;
    }
    if (keys & MK_CONTROL) {
        s << ssCtrl;
    }
    if (keys & MK_LBUTTON) {
        s << ssLeft;
    }
    if (keys & MK_RBUTTON) {
        s << ssRight;
    }
    if (keys & MK_MBUTTON) {
        s << ssMiddle;
    }
    // Alt is not among the mouse messages' key states; it is asked for, as the class library does.
    if (GetKeyState(VK_MENU) < 0) {
        s << ssAlt;
    }
    return s;
}

TShiftState KeyDataToShiftState(LPARAM data)
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) {
        s << ssShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        s << ssCtrl;
    }
    if (static_cast<uint32_t>(data) & (1u << 29)) {
        s << ssAlt;
    }
    return s;
}

// A press starts: the focused control of the form is told (drop-downs close).
void SendCancelMode(TControl* sender)
{
    TCustomForm* form = GetParentForm(sender);
    if (form && form->ActiveControl() && form->ActiveControl() != sender) {
        form->ActiveControl()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
    }
}

} // namespace

void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
        WMMouseButton(Message);
        break;
    case WM_RBUTTONUP: {
        // As Windows does after a right button's release: the context menu, at the screen point.
        TPoint at = ClientToScreen(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        QPointer<QWidget> alive = widget_;
        WMMouseButton(Message);
        if (alive) {
            Perform(WM_CONTEXTMENU, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        }
        break;
    }
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        break;
    case WM_MOUSEMOVE:
        WMMouseMove(Message);
        break;
    case WM_MOUSEWHEEL:
        MouseWheelHandler(Message);
        break;
    case CM_MOUSEWHEEL: {
        TPoint pos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        Message.Result = DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam)),
                                      GET_WHEEL_DELTA_WPARAM(Message.WParam), pos)
                             ? 1
                             : 0;
        break;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // The parent hears of it with the control in LParam; the control's own event runs only
        // for its own entering and leaving.
        if (parent_) {
            parent_->Perform(Message.Msg, 0, reinterpret_cast<LPARAM>(this));
        }
        if (Message.LParam == 0) {
            if (Message.Msg == CM_MOUSEENTER) {
                MouseEnter();
            } else {
                MouseLeave();
            }
        }
        break;
    }
    case WM_SETCURSOR:
        // The control's own cursor shows over it (Qt shows it from the widget); answered when
        // the control has one, otherwise the parent's shows.
        if (cursor_ != crDefault && Screen->Cursor() == crDefault) {
            SetCursor(cursor_);
            Message.Result = TRUE;
        } else {
            Message.Result = FALSE;
        }
        break;
    case WM_PAINT:
        PaintControl(Message);
        break;
    default:
        DefaultHandler(Message);
        break;
    }
}

void TControl::WMMouseButton(TMessage& Message)
{
    UINT msg = Message.Msg;
    TMouseButton button = msg <= WM_LBUTTONDBLCLK ? mbLeft : msg <= WM_RBUTTONDBLCLK ? mbRight : mbMiddle;
    UINT kind = (msg - WM_LBUTTONDOWN) % 3; // 0 down, 1 up, 2 double click
    int x = GET_X_LPARAM(Message.LParam);
    int y = GET_Y_LPARAM(Message.LParam);
    TShiftState shift = KeysToShiftState(Message.WParam);
    bool stdEvents = !controlStyle_.Contains(csNoStdEvents);
    if (kind != 1) {
        if (button == mbLeft) {
            SendCancelMode(this);
        }
        if (controlStyle_.Contains(csCaptureMouse)) {
            SetMouseCapture(true);
        }
        if (button == mbLeft) {
            controlState_ << csLButtonDown;
            // A double click is not a click; the press that began it was.
            if (kind == 0 && controlStyle_.Contains(csClickEvents)) {
                controlState_ << csClicked;
            }
        }
        if (kind == 2) {
            shift << ssDouble;
            if (button == mbLeft && controlStyle_.Contains(csClickEvents)) {
                DblClick();
            }
        }
        if (stdEvents) {
            MouseDown(button, shift, x, y);
        }
        return;
    }
    // Release: the capture goes, then Click when the pointer is still over the control, then
    // MouseUp, in the class library's order.
    if (controlStyle_.Contains(csCaptureMouse)) {
        SetMouseCapture(false);
    }
    if (button == mbLeft) {
        bool clicked = controlState_.Contains(csClicked);
        controlState_ >> csClicked >> csLButtonDown;
        if (clicked && ClientRect().Contains(TPoint(x, y))) {
            // Click may free the control; MouseUp then has nobody to run for.
            QPointer<QWidget> alive = widget_;
            Click();
            if (!alive) {
                return;
            }
        }
    }
    if (stdEvents) {
        MouseUp(button, shift, x, y);
    }
}

void TControl::WMMouseMove(TMessage& Message)
{
    if (!controlStyle_.Contains(csNoStdEvents)) {
        MouseMove(KeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam),
                  GET_Y_LPARAM(Message.LParam));
    }
}

void TControl::MouseWheelHandler(TMessage& Message)
{
    Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel) {
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    }
    return handled;
}

void TControl::MouseEnter()
{
    if (OnMouseEnter) {
        OnMouseEnter(this);
    }
}

void TControl::MouseLeave()
{
    if (OnMouseLeave) {
        OnMouseLeave(this);
    }
}

void TControl::PaintControl(TMessage&)
{
    // The widget paints itself (edits, buttons ...).
    ControlAccess::BasePaint(this);
}

void TGraphicControl::PaintControl(TMessage&)
{
    ControlAccess::PaintCanvas(this);
}

void TCustomControl::PaintControl(TMessage&)
{
    ControlAccess::PaintCanvas(this);
}

void TWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
        // Dialog keys: Enter and Escape go to the form's default and cancel buttons unless the
        // control keeps them.
        WORD key = static_cast<WORD>(Message.WParam);
        TCustomForm* form = GetParentForm(this);
        Message.Result = 0;
        if (IsMenuKey(Message)) {
            Message.Result = 1;
            break;
        }
        if ((key == VK_RETURN || key == VK_ESCAPE) && form && !WantsKey(key) &&
            Perform(CM_WANTSPECIALKEY, key, Message.LParam) == 0 &&
            form->DialogKey(key, KeyDataToShiftState(Message.LParam))) {
            Message.Result = 1;
        }
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        // The form sees the key first with KeyPreview; a key set to 0 stops here (WParam 0).
        WORD key = static_cast<WORD>(Message.WParam);
        bool down = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
        TShiftState shift = KeyDataToShiftState(Message.LParam);
        TCustomForm* form = GetParentForm(this);
        if (form && form != this && form->KeyPreview()) {
            down ? form->KeyDown(key, shift) : form->KeyUp(key, shift);
        }
        if (key != 0) {
            down ? KeyDown(key, shift) : KeyUp(key, shift);
        }
        Message.WParam = key;
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        char16_t ch = static_cast<char16_t>(Message.WParam);
        TCustomForm* form = GetParentForm(this);
        if (form && form != this && form->KeyPreview()) {
            form->KeyPress(ch);
        }
        if (ch != 0) {
            KeyPress(ch);
        }
        Message.WParam = ch;
        break;
    }
    case WM_SETFOCUS:
        Perform(CM_ENTER, 0, 0);
        break;
    case WM_KILLFOCUS:
        Perform(CM_EXIT, 0, 0);
        break;
    case CM_ENTER:
        DoEnter();
        break;
    case CM_EXIT:
        DoExit();
        break;
    default:
        TControl::Dispatch(Message);
        break;
    }
}
