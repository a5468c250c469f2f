// The hook library: low-level mouse and keyboard hooks that post what they see, and a window
// watch that looks at the watched window's rectangle and life from a timer.

#include "suite/QivPanecastApp/QivPanecastApp.h"

#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"

#include <QTimer>

#include <memory>

#define PANECAST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct MouseHooks
{
    HHOOK mouse = nullptr;
    HHOOK keyboard = nullptr;
    UINT mouseMessage = 0;
    UINT keyboardMessage = 0;
    HWND notify = nullptr;
};

MouseHooks& Hooks()
{
    static auto* hooks = new MouseHooks;
    return *hooks;
}

LRESULT OnMouse(int code, WPARAM wParam, LPARAM lParam)
{
    const MouseHooks& h = Hooks();
    if (code == HC_ACTION && h.notify) {
        const auto* s = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        const auto x = static_cast<uint16_t>(static_cast<int16_t>(s->pt.x));
        const auto y = static_cast<uint16_t>(static_cast<int16_t>(s->pt.y));
        PostMessageW(h.notify, h.mouseMessage, wParam,
                     static_cast<LPARAM>(x | (static_cast<uint32_t>(y) << 16)));
    }
    return CallNextHookEx(h.mouse, code, wParam, lParam);
}

LRESULT OnKey(int code, WPARAM wParam, LPARAM lParam)
{
    const MouseHooks& h = Hooks();
    if (code == HC_ACTION && h.notify && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const auto* s = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        PostMessageW(h.notify, h.keyboardMessage, s->vkCode, 0);
    }
    return CallNextHookEx(h.keyboard, code, wParam, lParam);
}

struct WindowWatch
{
    std::unique_ptr<QTimer> timer;
    HWND watched = nullptr;
    HWND notify = nullptr;
    UINT message = 0;
    RECT last{};
};

WindowWatch& Watch()
{
    static auto* watch = new WindowWatch;
    return *watch;
}

constexpr int kWatchMilliseconds = 50;

void LookAtWatched()
{
    WindowWatch& w = Watch();
    if (!IsWindow(w.watched)) {
        PostMessageW(w.notify, w.message, WM_DESTROY, 0);
        // The timer is in its own signal: it goes once the signal is done.
        w.timer.release()->deleteLater();
        w = WindowWatch{};
        return;
    }
    RECT now{};
    if (GetWindowRect(w.watched, &now) && (now.left != w.last.left || now.top != w.last.top ||
                                           now.right != w.last.right || now.bottom != w.last.bottom)) {
        w.last = now;
        PostMessageW(w.notify, w.message, WM_WINDOWPOSCHANGED, 0);
    }
}

} // namespace

PANECAST_EXPORT void _RemoveHookMouse()
{
    MouseHooks& h = Hooks();
    if (h.mouse) {
        UnhookWindowsHookEx(h.mouse);
    }
    if (h.keyboard) {
        UnhookWindowsHookEx(h.keyboard);
    }
    h = MouseHooks{};
}

PANECAST_EXPORT BOOL _SetHookMouse(UINT mouseMessage, UINT keyboardMessage, HWND notify)
{
    _RemoveHookMouse();
    MouseHooks& h = Hooks();
    h.mouseMessage = mouseMessage;
    h.keyboardMessage = keyboardMessage;
    h.notify = notify;
    h.mouse = SetWindowsHookExW(WH_MOUSE_LL, &OnMouse, nullptr, 0);
    h.keyboard = h.mouse ? SetWindowsHookExW(WH_KEYBOARD_LL, &OnKey, nullptr, 0) : nullptr;
    if (!h.keyboard) {
        const DWORD error = GetLastError();
        _RemoveHookMouse();
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

PANECAST_EXPORT void _RemoveHookWindow()
{
    Watch() = WindowWatch{};
}

PANECAST_EXPORT BOOL _SetHookWindow(HWND watched, UINT message, HWND notify)
{
    _RemoveHookWindow();
    RECT rect{};
    if (!IsWindow(watched) || !GetWindowRect(watched, &rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowWatch& w = Watch();
    w.watched = watched;
    w.notify = notify;
    w.message = message;
    w.last = rect;
    w.timer = std::make_unique<QTimer>();
    QObject::connect(w.timer.get(), &QTimer::timeout, &LookAtWatched);
    w.timer->start(kWatchMilliseconds);
    return TRUE;
}
