#pragma once

// What the window units share (private to the class library): the state the window calls keep
// per handle (subclass procedure, properties, extended style, shape, layered picture), the
// hidden windows of registered classes, and the message hooks' entry for sent messages.

#include "platform/vcl/Controls.h"
#include "platform/vcl/WinWindows.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::WindowState {

// A window made by CreateWindowExW.
struct ClassWindow
{
    ATOM atom = 0;
    std::u16string className;
    std::u16string caption;
    WNDPROC proc = nullptr; // the class's procedure, or the subclass's
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    bool messageOnly = false;
    RECT rect{0, 0, 0, 0};
};

struct State
{
    // Subclassing of a control: the procedure that sees its messages first, and the control's
    // own message handling it replaced.
    WNDPROC subclass = nullptr;
    std::function<void(TMessage&)> original;
    std::vector<std::pair<std::u16string, HANDLE>> props;
    DWORD exStyle = 0; // the extended style bits set through SetWindowLong
    LONG_PTR userData = 0;
    std::optional<QRegion> region; // SetWindowRgn's shape
    // Layered windows.
    bool colourKey = false;
    COLORREF key = 0;
    QImage picture; // UpdateLayeredWindow's picture, premultiplied and times the constant alpha
    QPointer<QObject> layeredFilter;
};

// The state of a handle, made on first use (freed with the control's widget or DestroyWindow).
State& StateOf(HWND hwnd);
State* FindState(HWND hwnd);
void ForgetState(HWND hwnd);
ClassWindow* FindClassWindow(HWND hwnd);
// The control's widget behind a handle of this process, or null.
QWidget* WidgetOf(HWND hwnd);
// Whether the handle names a window of another live process of the user.
bool IsRemote(HWND hwnd);
// The extended style a control's window has now (its Qt window flags and the stored bits).
DWORD ExStyleOf(HWND hwnd);
// Applies changed extended style bits to a control's window.
void ApplyExStyle(HWND hwnd, DWORD oldStyle, DWORD newStyle);
// Tells the other processes the names of this process's top-level windows again, soon.
void PublishWindowNamesSoon();

} // namespace Platform::WindowState

namespace Platform {
// A control's window was made: WM_CREATE is sent to it (so the thread's message hooks see it).
void ControlWindowCreated(HWND hwnd);
// A control's window is going with its control: the thread's message hooks see WM_DESTROY; the
// control itself, partly freed already, does not get it.
void ControlWindowDestroying(HWND hwnd);
} // namespace Platform

namespace Platform::WindowState {

// The picture UpdateLayeredWindow handed to the window (null image when none): what the window
// shows, for the tests of layered windows.
PLATFORM_API QImage LayeredPicture(HWND hwnd);

// The X window a top-level widget shows in now; 0 while it has none. Its window handle's id, not
// the widget's own record of it: when a change of the window's flags makes the native window
// anew, the widget keeps telling the id of the window that is gone.
inline unsigned long NativeWindowOf(const QWidget* widget)
{
    if (!widget || !widget->isWindow()) {
        return 0;
    }
    const QWindow* window = widget->windowHandle();
    return window && window->handle() ? static_cast<unsigned long>(window->winId()) : 0;
}

} // namespace Platform::WindowState
