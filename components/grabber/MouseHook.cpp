/*
 * Keeps one low-level mouse hook and hands button messages to a single registered receiver. The
 * hook, its user count and the receiver sit in one shared structure behind one mutex, which
 * installing, removing, counting and delivery each take. Hook and receiver are set separately: a
 * click that finds no receiver is simply passed on.
 */
#include "components/grabber/MouseHook.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/WinInputHooks.h"
#include "platform/vcl/WinWindows.h"

#include <mutex>

namespace {

struct HookState
{
    std::mutex mutex;
    HHOOK hook = nullptr;
    MouseEventReceiver* receiver = nullptr;
    int users = 0;
};

HookState& State()
{
    static auto* state = new HookState; // never destroyed: the hook may fire while statics go
    return *state;
}

} // namespace

LRESULT MouseHookProc(int code, WPARAM message, LPARAM info)
{
    // Mouse moves (512) and the wheel (522) fall just outside this range, so they do not wait for
    // the lock.
    if (code >= 0 && message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK && info) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(info);
        // The receiver is called under the lock so that it cannot go while it takes the click.
        std::lock_guard lock(State().mutex);
        // The mutex is not recursive: OnMouseEvent must not call the functions below, which take
        // it again.
        if (State().receiver) {
            State().receiver->OnMouseEvent(static_cast<UINT>(message), event->pt.x, event->pt.y);
        }
    }
    return CallNextHookEx(nullptr, code, message, info);
}

bool InstallMouseHook()
{
    std::lock_guard lock(State().mutex);
    if (!State().hook) {
        State().hook = SetWindowsHookExW(WH_MOUSE_LL, &MouseHookProc, nullptr, 0);
    }
    return State().hook != nullptr;
}

// Ignores the user count: the hook goes even while users are counted.
void RemoveMouseHook()
{
    std::lock_guard lock(State().mutex);
    if (State().hook) {
        UnhookWindowsHookEx(State().hook);
        State().hook = nullptr;
    }
}

bool AddMouseHookUser()
{
    std::lock_guard lock(State().mutex);
    if (!State().hook) {
        State().hook = SetWindowsHookExW(WH_MOUSE_LL, &MouseHookProc, nullptr, 0);
    }
    if (!State().hook) {
        return false;
    }
    ++State().users;
    return true;
}

void RemoveMouseHookUser()
{
    std::lock_guard lock(State().mutex);
    // With two users the first call leaves 1 and keeps the hook, the second reaches 0 and removes
    // it.
    if (State().users > 0 && --State().users == 0 && State().hook) {
        UnhookWindowsHookEx(State().hook);
        State().hook = nullptr;
    }
}

bool MouseHookInstalled()
{
    std::lock_guard lock(State().mutex);
    return State().hook != nullptr;
}

void SetMouseHookReceiver(MouseEventReceiver* receiver)
{
    std::lock_guard lock(State().mutex);
    State().receiver = receiver;
}

void ClearMouseHookReceiver(MouseEventReceiver* receiver)
{
    std::lock_guard lock(State().mutex);
    if (State().receiver == receiver) {
        State().receiver = nullptr;
    }
}
