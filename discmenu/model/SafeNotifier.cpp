#include "discmenu/model/SafeNotifier.h"

#include "platform/vcl/Cursors.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

namespace EditorBase {

namespace {

constexpr const char16_t* kWindowClassName = u"NotifierWindowClass";
constexpr const char16_t* kWindowTitle = u"NotificationTargetWindow";
constexpr const char16_t* kMessageName = u"NotifierMessage";

LRESULT NotifierWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class and the message number every notifier of the process shares; made by the first
// notifier and kept until the process ends (never unregistered).
UINT NotifierMessage()
{
    static const UINT message = [] {
        WNDCLASSW windowClass{};
        windowClass.style = 0;
        windowClass.lpfnWndProc = &NotifierWindowProc;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = HInstance;
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        return RegisterWindowMessageW(kMessageName);
    }();
    return message;
}

LRESULT NotifierWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        return 0;
    }
    if (message != 0 && message == NotifierMessage()) {
        // The notifier comes from the window, never from the record: a synchronous record that
        // a cancellation released may already be gone when its message arrives. Deliver reads
        // the record only once it has found it in its queue.
        auto* owner = reinterpret_cast<SafeNotifier*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (lParam != 0 && owner) {
            owner->Deliver(reinterpret_cast<SafeNotifier::NotificationInfo*>(lParam));
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

SafeNotifier::SafeNotifier(INotifyReceiver* receiver)
    : queue(std::make_unique<TThreadList>()), receiver(receiver)
{
    queue->SetDuplicates(dupAccept);
    NotifierMessage();
    if (!targetWindow) {
        targetWindow = CreateWindowExW(0, kWindowClassName, kWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, HInstance, nullptr);
        if (targetWindow) {
            SetWindowLongPtrW(targetWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    }
}

SafeNotifier::~SafeNotifier()
{
    cancelled.store(true);
    DestroyTargetWindow();
    TList* list = queue->LockList();
    for (int i = 0; i < list->Count(); ++i) {
        auto* info = static_cast<NotificationInfo*>(list->Items(i));
        if (info->asynchronous) {
            delete info;
        } else {
            // The sender wakes and destroys its record.
            info->result = false;
            info->wake->SetEvent();
        }
    }
    list->Clear();
    queue->UnlockList();
    queue.reset();
}

bool SafeNotifier::Enqueue(NotificationInfo* info, bool refuseWhenCancelled)
{
    TList* list = queue->LockList();
    // Checked under the queue's lock: SetCancelled sets the flag before it walks the queue under
    // the same lock, so a synchronous record is either refused here or released by that walk. A
    // record slipped in after the walk would leave its sender waiting for a delivery that a
    // stopping owner may be blocking.
    const bool refused = refuseWhenCancelled && cancelled.load();
    if (!refused) {
        list->Add(info);
    }
    queue->UnlockList();
    return !refused;
}

void SafeNotifier::PostNotification(int code, INT_PTR param)
{
    auto* info = new NotificationInfo;
    info->owner = this;
    info->asynchronous = true;
    info->code = code;
    info->param = param;
    Enqueue(info, false);
    // When posting fails the record stays queued and goes with the notifier.
    PostMessageW(targetWindow, NotifierMessage(), 0, reinterpret_cast<LPARAM>(info));
}

bool SafeNotifier::SendNotification(int code, INT_PTR param)
{
    if (cancelled.load()) {
        return false;
    }
    auto info = std::make_unique<NotificationInfo>();
    info->owner = this;
    info->asynchronous = false;
    info->code = code;
    info->param = param;
    info->wake = std::make_unique<TEvent>(nullptr, false, false, UnicodeString());
    if (!Enqueue(info.get(), true)) {
        return false;
    }
    if (!PostMessageW(targetWindow, NotifierMessage(), 0, reinterpret_cast<LPARAM>(info.get()))) {
        // Nothing will ever deliver the record (the window is gone): take it back rather than
        // wait for ever. When a cancellation took it first, its event is signalled already.
        TList* list = queue->LockList();
        const bool taken = list->Remove(info.get()) >= 0;
        queue->UnlockList();
        if (taken) {
            return false;
        }
    }
    info->wake->WaitFor(INFINITE);
    // The deliverer or the releaser wrote the result before it signalled the event.
    return info->result;
}

void SafeNotifier::Deliver(NotificationInfo* info)
{
    TList* list = queue->LockList();
    const bool queued = list->Remove(info) >= 0;
    queue->UnlockList();
    if (!queued) {
        return;
    }
    // The record is completed also when the receiver throws, so a sender never waits for ever;
    // the exception goes on to the event loop's handler.
    struct Completion
    {
        NotificationInfo* info;
        ~Completion()
        {
            if (info->asynchronous) {
                delete info;
            } else {
                info->result = true;
                info->wake->SetEvent();
            }
        }
    } completion{info};
    if (receiver) {
        receiver->OnNotify(info->code, info->param);
    }
}

void SafeNotifier::SetCancelled(bool flag)
{
    cancelled.store(flag);
    if (!flag) {
        return;
    }
    TList* list = queue->LockList();
    for (int i = 0; i < list->Count();) {
        auto* info = static_cast<NotificationInfo*>(list->Items(i));
        if (info->asynchronous) {
            ++i;
            continue;
        }
        list->Delete(i);
        info->result = false;
        info->wake->SetEvent();
    }
    queue->UnlockList();
}

int SafeNotifier::GetPendingCount()
{
    const int count = queue->LockList()->Count();
    queue->UnlockList();
    return count;
}

void SafeNotifier::DestroyTargetWindow()
{
    if (targetWindow) {
        DestroyWindow(targetWindow);
        targetWindow = nullptr;
    }
}

} // namespace EditorBase
