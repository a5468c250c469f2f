#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/WinUser.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QThread>

#include <cstdio>
#include <cstdlib>

// The process's input state: the key and button states of the message being handled, the mouse
// capture, the control under the pointer with its enter and leave messages, and leave tracking.
// All of it belongs to the user-interface thread.

using namespace Platform;

namespace {

struct InputState
{
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
    bool keys[256] = {};
    // Keys that went down since GetAsyncKeyState last asked for them.
    bool pressedSince[256] = {};
    TControl* captureControl = nullptr;
    HWND captureWindow = nullptr;
    TControl* mouseControl = nullptr;
    HWND trackedWindow = nullptr;
};

InputState& State()
{
    static auto* state = new InputState; // lives as long as the process
    return *state;
}

// The widget that takes a control's mouse capture: the one its mouse events arrive at. A scroll
// area (tree, list and memo controls) gets them through its viewport and lets those sent to
// itself pass to its parent, so a grab of the area itself would send the release that ends a
// click to the parent form and leave the capture set, and the next click would go nowhere.
QWidget* MouseTarget(QWidget* w)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    return area && area->viewport() ? area->viewport() : w;
}

// The windowed control whose window a control's pixels belong to: itself, or for a non-windowed
// control the parent it paints on.
TWinControl* WindowOf(TControl* control)
{
    if (!control) {
        return nullptr;
    }
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        return wc;
    }
    return control->Parent();
}

bool Down(int key)
{
    InputState& s = State();
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return s.modifiers & Qt::ShiftModifier;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return s.modifiers & Qt::ControlModifier;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return s.modifiers & Qt::AltModifier;
    case VK_LBUTTON:
        return s.buttons & Qt::LeftButton;
    case VK_RBUTTON:
        return s.buttons & Qt::RightButton;
    case VK_MBUTTON:
        return s.buttons & Qt::MiddleButton;
    default:
        return key >= 0 && key < 256 && s.keys[key];
    }
}

void Send(TControl* control, UINT msg, LPARAM lParam)
{
    GuardEvent([&] { control->Perform(msg, 0, lParam); });
}

} // namespace

namespace Platform {

void CheckUiThread(const char* call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "%s called outside the user-interface thread\n", call);
        std::abort();
    }
}

void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    InputState& s = State();
    s.modifiers = modifiers;
    s.buttons = buttons;
}

void NoteKey(WORD key, bool down)
{
    InputState& s = State();
    if (key < 256) {
        s.keys[key] = down;
        if (down) {
            s.pressedSince[key] = true;
        }
    }
}

void SetMouseControl(TControl* control)
{
    InputState& s = State();
    TControl* old = s.mouseControl;
    if (old == control) {
        return;
    }
    s.mouseControl = control;
    // A window that asked for it hears once that the pointer left it (its own area and its
    // non-windowed children count as the window).
    if (s.trackedWindow) {
        TWinControl* tracked = FindControl(s.trackedWindow);
        if (!tracked || WindowOf(control) != tracked) {
            HWND window = s.trackedWindow;
            s.trackedWindow = nullptr;
            PostMessageW(window, WM_MOUSELEAVE, 0, 0);
        }
    }
    QPointer<QWidget> alive = control ? control->Widget() : nullptr;
    if (old) {
        Send(old, CM_MOUSELEAVE, 0);
    }
    // The leave handler may free the new control, or move the pointer state on.
    if (control && alive && s.mouseControl == control) {
        Send(control, CM_MOUSEENTER, 0);
    }
}

void MouseLeft(TControl* control)
{
    if (State().mouseControl == control) {
        SetMouseControl(nullptr);
    }
}

void ForgetControl(TControl* control)
{
    InputState& s = State();
    if (s.mouseControl == control) {
        s.mouseControl = nullptr;
    }
    if (s.captureControl == control) {
        if (QWidget* w = control->Widget()) {
            MouseTarget(w)->releaseMouse();
        }
        s.captureControl = nullptr;
        s.captureWindow = nullptr;
    }
}

void ForgetWindow(HWND handle)
{
    InputState& s = State();
    if (s.captureWindow == handle) {
        if (s.captureControl && s.captureControl->Widget()) {
            MouseTarget(s.captureControl->Widget())->releaseMouse();
        }
        s.captureControl = nullptr;
        s.captureWindow = nullptr;
    }
    if (s.trackedWindow == handle) {
        s.trackedWindow = nullptr;
    }
}

} // namespace Platform

TControl* GetCaptureControl()
{
    return State().captureControl;
}

void SetCaptureControl(TControl* Control)
{
    VCL_CHECK_UI_THREAD();
    InputState& s = State();
    if (Control == s.captureControl) {
        return;
    }
    TControl* old = s.captureControl;
    HWND oldWindow = s.captureWindow;
    s.captureControl = nullptr;
    s.captureWindow = nullptr;
    if (old && old->Widget()) {
        MouseTarget(old->Widget())->releaseMouse();
    }
    if (Control) {
        TWinControl* window = WindowOf(Control);
        s.captureControl = Control;
        s.captureWindow = window ? window->Handle() : nullptr;
        MouseTarget(Control->Widget())->grabMouse();
    }
    if (old && oldWindow && oldWindow != s.captureWindow) {
        if (TWinControl* w = FindControl(oldWindow)) {
            Send(w, WM_CAPTURECHANGED, reinterpret_cast<LPARAM>(s.captureWindow));
        }
    }
}

bool TControl::MouseCapture() const
{
    return State().captureControl == this;
}

void TControl::SetMouseCapture(bool Value)
{
    if (Value) {
        SetCaptureControl(this);
    } else if (MouseCapture()) {
        SetCaptureControl(nullptr);
    }
}

SHORT GetKeyState(int nVirtKey)
{
    return Down(nVirtKey) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey)
{
    // The platform's present modifier and button state where it knows one, otherwise what the
    // last input said.
    bool down = Down(vKey);
    if (QGuiApplication::instance()) {
        Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        switch (vKey) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            down = down || (mods & Qt::ShiftModifier);
            break;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            down = down || (mods & Qt::ControlModifier);
            break;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            down = down || (mods & Qt::AltModifier);
            break;
        case VK_LBUTTON:
            down = down || (buttons & Qt::LeftButton);
            break;
        case VK_RBUTTON:
            down = down || (buttons & Qt::RightButton);
            break;
        default:
            break;
        }
    }
    SHORT result = down ? static_cast<SHORT>(0x8000) : 0;
    if (vKey >= 0 && vKey < 256 && State().pressedSince[vKey]) {
        State().pressedSince[vKey] = false;
        result |= 1;
    }
    return result;
}

HWND SetCapture(HWND hWnd)
{
    HWND previous = State().captureWindow;
    TWinControl* control = FindControl(hWnd);
    if (control) {
        SetCaptureControl(control);
    }
    return previous;
}

BOOL ReleaseCapture()
{
    SetCaptureControl(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return State().captureWindow;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize < sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InputState& s = State();
    if (lpEventTrack->dwFlags & TME_QUERY) {
        lpEventTrack->dwFlags = s.trackedWindow ? TME_LEAVE : 0;
        lpEventTrack->hwndTrack = s.trackedWindow;
        lpEventTrack->dwHoverTime = 0;
        return TRUE;
    }
    if (lpEventTrack->dwFlags & TME_CANCEL) {
        if ((lpEventTrack->dwFlags & TME_LEAVE) && s.trackedWindow == lpEventTrack->hwndTrack) {
            s.trackedWindow = nullptr;
        }
        return TRUE;
    }
    if (!(lpEventTrack->dwFlags & TME_LEAVE)) {
        return TRUE;
    }
    TWinControl* window = FindControl(lpEventTrack->hwndTrack);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (WindowOf(s.mouseControl) != window) {
        // The pointer is not over the window: the leave is reported at once, as Windows does.
        PostMessageW(lpEventTrack->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    s.trackedWindow = lpEventTrack->hwndTrack;
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL)
{
    VCL_CHECK_UI_THREAD();
    TWinControl* control = FindControl(hWnd);
    if (!control) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) {
        control->InvalidateArea(TRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom));
    } else {
        control->Invalidate();
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    TWinControl* control = FindControl(hWnd);
    if (!control) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    control->Update();
    return TRUE;
}
