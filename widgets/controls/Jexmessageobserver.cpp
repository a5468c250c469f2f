#include "widgets/controls/Jexmessageobserver.h"

#include "platform/vcl/Messages.h"
#include "platform/win/WinKernel.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char16_t* kObserverProperty = u"PROP_OBSERVER_PTR";

// What all observers of the process share: the two hooks, how many observers are hooked, and
// the observers waiting for their target's window.
struct SharedHooks
{
    HHOOK callHook = nullptr;
    HHOOK retHook = nullptr;
    int hookedCount = 0;
    std::unique_ptr<std::vector<TJEXMessageObserver*>> waiting;
};

SharedHooks& Shared()
{
    static auto* shared = new SharedHooks;
    return *shared;
}

TJEXMessageObserver* ObserverOf(HWND hwnd)
{
    return reinterpret_cast<TJEXMessageObserver*>(GetPropW(hwnd, kObserverProperty));
}

} // namespace

TJEXMessageObserver::TJEXMessageObserver(TComponent* AOwner) : TComponent(AOwner)
{
    Initialize();
}

TJEXMessageObserver::~TJEXMessageObserver()
{
    Deinitialize();
    if (target_) {
        target_->RemoveFreeNotification(this);
    }
}

bool TJEXMessageObserver::HooksInstalled()
{
    return Shared().callHook != nullptr;
}

bool TJEXMessageObserver::IsTargetWindow(HWND hwnd) const
{
    if (!hwnd) {
        return false;
    }
    if (registered_ && hwnd == window_) {
        return true;
    }
    return target_ && target_->HandleAllocated() && target_->Handle() == hwnd;
}

void TJEXMessageObserver::JoinWaiting()
{
    auto& waiting = Shared().waiting;
    if (waiting && std::find(waiting->begin(), waiting->end(), this) == waiting->end()) {
        waiting->push_back(this);
    }
}

void TJEXMessageObserver::LeaveWaiting()
{
    auto& waiting = Shared().waiting;
    if (waiting) {
        waiting->erase(std::remove(waiting->begin(), waiting->end(), this), waiting->end());
    }
}

bool TJEXMessageObserver::Initialize()
{
    if ((ComponentState() & csDesigning) || !enabled_ || !target_) {
        return false;
    }
    if (hooked_) {
        return true;
    }
    SharedHooks& shared = Shared();
    if (!shared.callHook) {
        shared.callHook = SetWindowsHookExW(WH_CALLWNDPROC, &CallWndProc, nullptr, GetCurrentThreadId());
        if (!shared.callHook) {
            return false;
        }
        shared.retHook = SetWindowsHookExW(WH_CALLWNDPROCRET, &CallWndRetProc, nullptr, GetCurrentThreadId());
        if (!shared.retHook) {
            UnhookWindowsHookEx(shared.callHook);
            shared.callHook = nullptr;
            return false;
        }
    }
    if (!shared.waiting) {
        shared.waiting = std::make_unique<std::vector<TJEXMessageObserver*>>();
    }
    hooked_ = true;
    ++shared.hookedCount;
    if (target_->HandleAllocated()) {
        HandleForm();
    } else {
        JoinWaiting();
    }
    return true;
}

void TJEXMessageObserver::Deinitialize()
{
    if (!hooked_) {
        return;
    }
    UnhandleForm();
    LeaveWaiting();
    SharedHooks& shared = Shared();
    if (shared.hookedCount == 1) {
        UnhookWindowsHookEx(shared.retHook);
        UnhookWindowsHookEx(shared.callHook);
        shared.retHook = nullptr;
        shared.callHook = nullptr;
        shared.waiting.reset();
    }
    hooked_ = false;
    --shared.hookedCount;
}

void TJEXMessageObserver::HandleForm()
{
    if (registered_ || !target_ || !target_->HandleAllocated()) {
        return;
    }
    HWND hwnd = target_->Handle();
    TJEXMessageObserver* first = ObserverOf(hwnd);
    if (first && first != this) {
        first->observers_.push_back(this);
    } else {
        SetPropW(hwnd, kObserverProperty, reinterpret_cast<HANDLE>(this));
    }
    LeaveWaiting();
    window_ = hwnd;
    registered_ = true;
}

void TJEXMessageObserver::UnhandleForm()
{
    if (!registered_) {
        return;
    }
    TJEXMessageObserver* first = ObserverOf(window_);
    if (first == this) {
        if (observers_.empty()) {
            RemovePropW(window_, kObserverProperty);
        } else {
            // The next observer takes the window over, with the rest of the list.
            TJEXMessageObserver* next = observers_.front();
            next->observers_.assign(observers_.begin() + 1, observers_.end());
            SetPropW(window_, kObserverProperty, reinterpret_cast<HANDLE>(next));
            observers_.clear();
        }
    } else if (first) {
        auto& list = first->observers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    JoinWaiting();
    window_ = nullptr;
    registered_ = false;
}

bool TJEXMessageObserver::ProcessFormMessage(const CWPSTRUCT& pMsgInfo)
{
    if (!hooked_ || !IsTargetWindow(pMsgInfo.hwnd)) {
        return false;
    }
    if (OnWndProcEnter) {
        OnWndProcEnter(pMsgInfo);
    }
    // A handler may make an observer join or leave: pass the message to the list as it was.
    const std::vector<TJEXMessageObserver*> list = observers_;
    for (TJEXMessageObserver* o : list) {
        o->ProcessFormMessage(pMsgInfo);
    }
    return true;
}

bool TJEXMessageObserver::ProcessFormRetMessage(const CWPRETSTRUCT& pMsgInfo)
{
    if (!hooked_ || !IsTargetWindow(pMsgInfo.hwnd)) {
        return false;
    }
    if (OnWndProcExit) {
        OnWndProcExit(pMsgInfo);
    }
    const std::vector<TJEXMessageObserver*> list = observers_;
    for (TJEXMessageObserver* o : list) {
        o->ProcessFormRetMessage(pMsgInfo);
    }
    if (pMsgInfo.message == WM_DESTROY) {
        UnhandleForm();
    }
    return true;
}

void TJEXMessageObserver::SetEnabled(bool Value)
{
    if (Value == enabled_) {
        return;
    }
    enabled_ = Value;
    if (enabled_) {
        Initialize();
    } else {
        Deinitialize();
    }
}

void TJEXMessageObserver::SetTarget(TWinControl* Value)
{
    if (Value == target_) {
        return;
    }
    Deinitialize();
    if (target_) {
        target_->RemoveFreeNotification(this);
    }
    target_ = Value;
    if (target_) {
        target_->FreeNotification(this);
        Initialize();
    }
}

void TJEXMessageObserver::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == target_) {
        UnhandleForm();
        // Nothing to wait for: the control is gone.
        LeaveWaiting();
        target_ = nullptr;
    }
}

LRESULT TJEXMessageObserver::CallWndProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* record = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (TJEXMessageObserver* observer = ObserverOf(record->hwnd)) {
            observer->ProcessFormMessage(*record);
        }
    }
    return CallNextHookEx(Shared().callHook, code, wParam, lParam);
}

LRESULT TJEXMessageObserver::CallWndRetProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* record = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (TJEXMessageObserver* observer = ObserverOf(record->hwnd)) {
            observer->ProcessFormRetMessage(*record);
        } else if (record->message == WM_CREATE && record->lResult == 0 && Shared().waiting) {
            const std::vector<TJEXMessageObserver*> waiting = *Shared().waiting;
            for (TJEXMessageObserver* o : waiting) {
                if (o->IsTargetWindow(record->hwnd)) {
                    o->HandleForm();
                }
            }
        }
    }
    return CallNextHookEx(Shared().retHook, code, wParam, lParam);
}
