#pragma once

// Brings notifications from worker threads to the user-interface thread. A caller on any
// thread hands the notifier a (code, param) pair; the notifier queues it and posts a registered
// window message to a hidden message-only window that belongs to the thread which constructed
// the notifier; when that thread dispatches the message, the notifier calls its receiver with
// the pair. PostNotification queues and returns; SendNotification waits until the receiver has
// run, or until the notifier is cancelled or destroyed (then false, and the receiver never sees
// that notification).
//
// Threads: PostNotification and SendNotification may be called on any thread except that
// SendNotification must never be called on the delivery thread (its message could never be
// dispatched). Construction, SetCancelled, DestroyTargetWindow and destruction run on the
// delivery thread. The queue is the only shared structure and every access to it holds its lock.

#include "platform/vcl/Classes.h"
#include "platform/vcl/SyncObjs.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace EditorBase {

class ISafeNotifier
{
public:
    virtual void PostNotification(int code, INT_PTR param) = 0;
    virtual bool SendNotification(int code, INT_PTR param) = 0;

protected:
    ~ISafeNotifier() = default;
};

// Not owned by the notifier; it must outlive the notifier. Called on the delivery thread.
class INotifyReceiver
{
public:
    virtual void OnNotify(int code, INT_PTR param) = 0;

protected:
    ~INotifyReceiver() = default;
};

class SafeNotifier : public ISafeNotifier
{
public:
    // One pending notification. An asynchronous record belongs to the queue (destroyed after
    // delivery or with the notifier); a synchronous one belongs to its sender, which destroys it
    // once its wait has ended.
    struct NotificationInfo
    {
        SafeNotifier* owner = nullptr;
        bool asynchronous = true;
        int32_t code = 0;
        INT_PTR param = 0;
        bool result = false;
        // Synchronous records only: an auto-reset event, unsignalled at first.
        std::unique_ptr<TEvent> wake;
    };

    // Registers the window class "NotifierWindowClass" and the message "NotifierMessage" once
    // per process and creates the target window on the calling thread, which becomes the
    // delivery thread. A null receiver is allowed: notifications then complete silently.
    explicit SafeNotifier(INotifyReceiver* receiver);
    SafeNotifier(const SafeNotifier&) = delete;
    SafeNotifier& operator=(const SafeNotifier&) = delete;

    // Queued and delivered also while the notifier is cancelled.
    void PostNotification(int code, INT_PTR param) override;
    // False at once while cancelled, and when the message cannot be posted (the target window
    // is gone); otherwise waits without time-out: true once the receiver has run, false when a
    // cancellation or the destructor released the wait.
    bool SendNotification(int code, INT_PTR param) override;
    // On the delivery thread: takes the record out of the queue and, only when it was still
    // there, runs the receiver and completes the record.
    virtual void Deliver(NotificationInfo* info);
    // Sets the cancelled flag and releases every waiting sender with false; undelivered
    // asynchronous records stay queued and still arrive. Setting it to false releases nothing.
    void SetCancelled(bool flag);
    bool IsCancelled() const { return cancelled.load(); }
    // Messages still posted to the window are no longer dispatched.
    void DestroyTargetWindow();
    HWND GetTargetWindow() const { return targetWindow; }
    // Records queued and not yet delivered or released.
    int GetPendingCount();
    // Cancels, destroys the window, discards undelivered asynchronous records and releases
    // waiting senders with false. The receiver is neither called nor released.
    virtual ~SafeNotifier();

private:
    HWND targetWindow = nullptr;
    std::unique_ptr<TThreadList> queue;
    INotifyReceiver* receiver = nullptr;
    // Written on the delivery thread, read by senders on any thread.
    std::atomic<bool> cancelled{false};

    // Queues the record unless refuse applies while the queue is locked; whether it was queued.
    bool Enqueue(NotificationInfo* info, bool refuseWhenCancelled);
};

} // namespace EditorBase
