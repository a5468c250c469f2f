// Low-level input hooks: the X11 session's event thread hands each input event to the threads
// that set hooks, through a receiver object living on each of those threads.

#include "platform/vcl/WinInputHooks.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WindowTable.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct LowLevelHook
{
    int kind = 0;
    HOOKPROC proc = nullptr;
    // Lives on the hook's thread; queued calls on it run there.
    std::unique_ptr<QObject> receiver;
};

struct HookTable
{
    std::mutex mutex;
    std::vector<std::shared_ptr<LowLevelHook>> hooks;
};

HookTable& Table()
{
    static auto* table = new HookTable;
    return *table;
}

bool Alive(const LowLevelHook* hook)
{
    HookTable& t = Table();
    std::lock_guard lock(t.mutex);
    for (const auto& h : t.hooks) {
        if (h.get() == hook) {
            return true;
        }
    }
    return false;
}

// The mouse message of an event, 0 for none.
UINT MouseMessage(const Platform::X11::InputEvent& e, DWORD& mouseData)
{
    using Kind = Platform::X11::InputEvent;
    mouseData = 0;
    if (e.kind == Kind::Motion) {
        return WM_MOUSEMOVE;
    }
    const bool down = e.kind == Kind::ButtonDown;
    switch (e.button) {
    case 1:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 2:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 3:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 4:
    case 5:
    case 6:
    case 7: {
        if (!down) {
            return 0; // a wheel notch is a press and a release: one message
        }
        const int delta = (e.button == 4 || e.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
        mouseData = static_cast<DWORD>(static_cast<uint16_t>(delta)) << 16;
        return e.button <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
    }
    case 8:
    case 9:
        mouseData = static_cast<DWORD>(e.button - 7) << 16; // XBUTTON1, XBUTTON2
        return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    default:
        return 0;
    }
}

void Run(const std::shared_ptr<LowLevelHook>& hook, const Platform::X11::InputEvent& e)
{
    using Kind = Platform::X11::InputEvent;
    if (!Alive(hook.get())) {
        return; // unhooked while the event travelled
    }
    if (hook->kind == WH_MOUSE_LL) {
        MSLLHOOKSTRUCT s{};
        const UINT message = MouseMessage(e, s.mouseData);
        if (!message) {
            return;
        }
        s.pt = POINT{e.x, e.y};
        s.time = e.time;
        Platform::GuardEvent([&] { hook->proc(HC_ACTION, message, reinterpret_cast<LPARAM>(&s)); });
        return;
    }
    KBDLLHOOKSTRUCT s{};
    s.vkCode = Platform::X11::VirtualKeyOf(e.keyCode);
    s.scanCode = e.keyCode;
    s.flags = e.kind == Kind::KeyUp ? LLKHF_UP : 0;
    s.time = e.time;
    const WPARAM message = e.kind == Kind::KeyUp ? WM_KEYUP : WM_KEYDOWN;
    Platform::GuardEvent([&] { hook->proc(HC_ACTION, message, reinterpret_cast<LPARAM>(&s)); });
}

void OnInput(const Platform::X11::InputEvent& e)
{
    using Kind = Platform::X11::InputEvent;
    if (e.kind == Kind::GrabbedKey) {
        return; // a hot key's press: the raw key event of the same press reaches the hooks
    }
    const int kind = (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) ? WH_KEYBOARD_LL : WH_MOUSE_LL;
    HookTable& t = Table();
    std::lock_guard lock(t.mutex);
    for (const auto& hook : t.hooks) {
        if (hook->kind != kind) {
            continue;
        }
        std::shared_ptr<LowLevelHook> held = hook;
        QMetaObject::invokeMethod(
            hook->receiver.get(), [held, e] { Run(held, e); }, Qt::QueuedConnection);
    }
}

// Starts listening to the display once. Not under the table's lock: the listeners run under the
// session's lock and take the table's.
bool Listening()
{
    static std::mutex lock;
    static int listener = 0;
    std::lock_guard guard(lock);
    if (!listener) {
        listener = Platform::X11::AddInputListener(&OnInput);
    }
    return listener != 0;
}

} // namespace

namespace Platform::InputHooks {

HHOOK Set(int kind, HOOKPROC proc)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!Platform::X11::Connection()) {
        return nullptr;
    }
    auto hook = std::make_shared<LowLevelHook>();
    hook->kind = kind;
    hook->proc = proc;
    hook->receiver = std::make_unique<QObject>();
    if (!Listening()) {
        return nullptr;
    }
    HookTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.hooks.push_back(hook);
    return reinterpret_cast<HHOOK>(hook.get());
}

bool Remove(HHOOK handle)
{
    std::shared_ptr<LowLevelHook> removed;
    {
        HookTable& t = Table();
        std::lock_guard lock(t.mutex);
        for (auto it = t.hooks.begin(); it != t.hooks.end(); ++it) {
            if (reinterpret_cast<HHOOK>(it->get()) == handle) {
                removed = *it;
                t.hooks.erase(it);
                break;
            }
        }
    }
    if (removed) {
        // Pending deliveries go with the receiver; they hold the hook, which outlives them here.
        removed->receiver.reset();
    }
    return removed != nullptr;
}

} // namespace Platform::InputHooks
