// The hook library: low-level mouse and keyboard hooks that post what they see, and a window
// watch told by the display of the watched window's moves and end.

#include "suite/QivPanecastApp/QivPanecastApp.h"

#include "platform/vcl/WinWindows.h"
#include "platform/win/WinKernel.h"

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
    int id = 0;
    HWND watched = nullptr;
    HWND notify = nullptr;
    UINT message = 0;
    RECT last{};
    bool visible = false;
};

WindowWatch& Watch()
{
    static auto* watch = new WindowWatch;
    return *watch;
}

// What the display told of the watched window: its end, or a move, size or visibility change
// (posted when its rectangle differs from the last one told, or when it is shown again).
void WatchedChanged(int id, Platform::DesktopWindows::Change change)
{
    WindowWatch& w = Watch();
    if (w.id != id) {
        return;
    }
    if (change == Platform::DesktopWindows::Change::Gone) {
        PostMessageW(w.notify, w.message, WM_DESTROY, 0);
        w = WindowWatch{};
        return;
    }
    const bool visible = IsWindowVisible(w.watched) != FALSE;
    const bool shown = visible && !w.visible;
    w.visible = visible;
    RECT now{};
    if (GetWindowRect(w.watched, &now) && (shown || now.left != w.last.left || now.top != w.last.top ||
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
    if (Watch().id) {
        Platform::DesktopWindows::UnwatchWindow(Watch().id);
    }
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
    auto id = std::make_shared<int>(0);
    *id = Platform::DesktopWindows::WatchWindow(
        watched, [id](Platform::DesktopWindows::Change change) { WatchedChanged(*id, change); });
    if (!*id) {
        return FALSE;
    }
    WindowWatch& w = Watch();
    w.id = *id;
    w.watched = watched;
    w.notify = notify;
    w.message = message;
    w.last = rect;
    w.visible = IsWindowVisible(watched) != FALSE;
    return TRUE;
}
