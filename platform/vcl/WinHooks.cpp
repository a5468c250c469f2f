// Subclassing (the window procedure and the other window longs), window properties, the thread
// message hooks around sent messages, and the message filter call.

#include "platform/vcl/WinWindows.h"

#include "platform/vcl/WinInputHooks.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/vcl/WindowTableInternal.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Platform::WindowState;
using Platform::EqualNoCase;

namespace {

// The window procedure of a control that was never subclassed, and the one a subclass hands
// on to: the control's own message handling.
LRESULT ControlBaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    State* state = FindState(hwnd);
    if (state && state->subclass && state->original) {
        state->original(message);
    } else if (TWinControl* control = FindControl(hwnd)) {
        if (control->WindowProc) {
            control->WindowProc(message);
        }
    }
    return message.Result;
}

struct Hook
{
    int kind;
    HOOKPROC proc;
    DWORD thread;
};

std::vector<std::unique_ptr<Hook>>& Hooks()
{
    static auto* hooks = new std::vector<std::unique_ptr<Hook>>;
    return *hooks;
}

std::mutex& HookLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The thread's hooks of one kind, newest first.
std::vector<Hook*> HooksOf(int kind, DWORD thread)
{
    std::lock_guard lock(HookLock());
    std::vector<Hook*> out;
    for (auto it = Hooks().rbegin(); it != Hooks().rend(); ++it) {
        if ((*it)->kind == kind && (*it)->thread == thread) {
            out.push_back(it->get());
        }
    }
    return out;
}

// The hook whose CallNextHookEx is running, per thread: the chain goes on after it.
thread_local std::vector<Hook*>* runningChain = nullptr;
thread_local size_t runningIndex = 0;

LRESULT RunChain(std::vector<Hook*>& chain, size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    if (from >= chain.size()) {
        return 0;
    }
    std::vector<Hook*>* savedChain = runningChain;
    size_t savedIndex = runningIndex;
    runningChain = &chain;
    runningIndex = from;
    LRESULT result = 0;
    Platform::GuardEvent([&] { result = chain[from]->proc(code, wParam, lParam); });
    runningChain = savedChain;
    runningIndex = savedIndex;
    return result;
}

void RunSentWithHooks(HWND hwnd, TMessage& message, bool fromOtherThread, const std::function<void()>& run)
{
    DWORD thread = GetCurrentThreadId();
    std::vector<Hook*> before = HooksOf(WH_CALLWNDPROC, thread);
    if (!before.empty()) {
        CWPSTRUCT record{message.LParam, message.WParam, message.Msg, hwnd};
        RunChain(before, 0, HC_ACTION, fromOtherThread ? 1 : 0, reinterpret_cast<LPARAM>(&record));
    }
    run();
    std::vector<Hook*> after = HooksOf(WH_CALLWNDPROCRET, thread);
    if (!after.empty()) {
        CWPRETSTRUCT record{message.Result, message.LParam, message.WParam, message.Msg, hwnd};
        RunChain(after, 0, HC_ACTION, fromOtherThread ? 1 : 0, reinterpret_cast<LPARAM>(&record));
    }
}

} // namespace

namespace Platform {

void ControlWindowCreated(HWND hwnd)
{
    CREATESTRUCTW cs{};
    cs.hwndParent = GetParent(hwnd);
    SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
}

void ControlWindowDestroying(HWND hwnd)
{
    TMessage message{WM_DESTROY, 0, 0, 0};
    WindowTableInternal::RunSentMessage(hwnd, message, false, [] {});
}

} // namespace Platform

// ---- Window longs ------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    TWinControl* control = FindControl(hWnd);
    ClassWindow* hidden = control ? nullptr : FindClassWindow(hWnd);
    if (!control && !hidden) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    State* state = FindState(hWnd);
    switch (nIndex) {
    case GWLP_WNDPROC:
        if (hidden) {
            return reinterpret_cast<LONG_PTR>(hidden->proc);
        }
        return reinterpret_cast<LONG_PTR>(state && state->subclass ? state->subclass : &ControlBaseProc);
    case GWL_EXSTYLE:
        return hidden ? hidden->exStyle : ExStyleOf(hWnd);
    case GWL_STYLE: {
        if (hidden) {
            return hidden->style;
        }
        QWidget* widget = control->Widget();
        DWORD style = widget->isWindow()
                          ? (widget->windowFlags() & Qt::FramelessWindowHint ? WS_POPUP : WS_OVERLAPPEDWINDOW)
                          : WS_CHILD | WS_CLIPSIBLINGS;
        if (widget->isVisible()) {
            style |= WS_VISIBLE;
        }
        if (!widget->isEnabled()) {
            style |= WS_DISABLED;
        }
        if (widget->isMinimized()) {
            style |= WS_MINIMIZE;
        }
        return static_cast<LONG_PTR>(style);
    }
    case GWLP_USERDATA:
        return state ? state->userData : 0;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    TWinControl* control = FindControl(hWnd);
    ClassWindow* hidden = control ? nullptr : FindClassWindow(hWnd);
    if (!control && !hidden) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = GetWindowLongPtrW(hWnd, nIndex);
    switch (nIndex) {
    case GWLP_WNDPROC: {
        auto proc = reinterpret_cast<WNDPROC>(dwNewLong);
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (hidden) {
            hidden->proc = proc;
            return old;
        }
        State& state = StateOf(hWnd);
        if (proc == &ControlBaseProc) {
            // Back to the control's own handling.
            if (state.subclass) {
                control->WindowProc = state.original;
                state.subclass = nullptr;
                state.original = nullptr;
            }
            return old;
        }
        if (!state.subclass) {
            state.original = control->WindowProc;
            control->WindowProc = [hWnd](TMessage& message) {
                State* s = FindState(hWnd);
                if (s && s->subclass) {
                    message.Result = s->subclass(hWnd, message.Msg, message.WParam, message.LParam);
                }
            };
        }
        state.subclass = proc;
        return old;
    }
    case GWL_EXSTYLE: {
        auto style = static_cast<DWORD>(dwNewLong);
        if (hidden) {
            hidden->exStyle =
                (style & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (hidden->exStyle & WS_EX_TOPMOST);
            return old;
        }
        State& state = StateOf(hWnd);
        state.exStyle = style & ~static_cast<DWORD>(WS_EX_TOPMOST);
        ApplyExStyle(hWnd, static_cast<DWORD>(old), ExStyleOf(hWnd) | state.exStyle);
        return old;
    }
    case GWL_STYLE:
        // The style follows the control's own properties (Visible, Enabled, BorderStyle).
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    case GWLP_USERDATA:
        StateOf(hWnd).userData = dwNewLong;
        return old;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    if (nIndex == GWL_WNDPROC) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    if (nIndex == GWL_WNDPROC) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value = nIndex == GWL_EXSTYLE || nIndex == GWL_STYLE
                         ? static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))
                         : dwNewLong;
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, value));
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!lpPrevWndFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

// ---- Properties --------------------------------------------------------------------------------

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData)
{
    if (!lpString || !lpString[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!FindControl(hWnd) && !FindClassWindow(hWnd)) {
        SetLastError(IsRemote(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& props = StateOf(hWnd).props;
    for (auto& [name, value] : props) {
        if (EqualNoCase(name, lpString)) {
            value = hData;
            return TRUE;
        }
    }
    props.emplace_back(lpString, hData);
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString)
{
    State* state = lpString ? FindState(hWnd) : nullptr;
    if (!state) {
        return nullptr;
    }
    for (auto& [name, value] : state->props) {
        if (EqualNoCase(name, lpString)) {
            return value;
        }
    }
    return nullptr;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString)
{
    State* state = lpString ? FindState(hWnd) : nullptr;
    if (!state) {
        return nullptr;
    }
    auto& props = state->props;
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (EqualNoCase(it->first, lpString)) {
            HANDLE value = it->second;
            props.erase(it);
            return value;
        }
    }
    return nullptr;
}

// ---- Hooks -------------------------------------------------------------------------------------

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if ((idHook == WH_MOUSE_LL || idHook == WH_KEYBOARD_LL) && dwThreadId == 0) {
        return Platform::InputHooks::Set(idHook, lpfn);
    }
    if (idHook != WH_CALLWNDPROC && idHook != WH_CALLWNDPROCRET) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!lpfn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD self = GetCurrentThreadId();
    if (dwThreadId != 0 && dwThreadId != self) {
        // Hooks of other threads' or all programs' messages are not offered.
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto hook = std::make_unique<Hook>(Hook{idHook, lpfn, self});
    auto* handle = reinterpret_cast<HHOOK>(hook.get());
    std::lock_guard lock(HookLock());
    Hooks().push_back(std::move(hook));
    Platform::WindowTableInternal::SetSentMessageRunner(&RunSentWithHooks);
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    if (Platform::InputHooks::Remove(hhk)) {
        return TRUE;
    }
    std::lock_guard lock(HookLock());
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const std::unique_ptr<Hook>& h) {
        return reinterpret_cast<HHOOK>(h.get()) == hhk;
    });
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    if (hooks.empty()) {
        Platform::WindowTableInternal::SetSentMessageRunner(nullptr);
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int nCode, WPARAM wParam, LPARAM lParam)
{
    if (!runningChain) {
        return 0;
    }
    return RunChain(*runningChain, runningIndex + 1, nCode, wParam, lParam);
}

BOOL ChangeWindowMessageFilter(UINT, DWORD dwFlag)
{
    if (dwFlag != MSGFLT_ADD && dwFlag != MSGFLT_REMOVE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
