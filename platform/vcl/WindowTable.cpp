#include "platform/vcl/WindowTable.h"

#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTableInternal.h"
#include "platform/win/WinKernel.h"

#include <QCoreApplication>
#include <QEvent>

#include <unistd.h>

// The window table of this process: handles, their handlers and the delivery of posted and sent
// messages on the owning thread's event loop. Messages to other processes go through the
// transport (WindowTransport.cpp).

using namespace Platform::WindowTableInternal;

namespace {

QEvent::Type MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class MessageEvent : public QEvent
{
public:
    MessageEvent(uint32_t hwnd, const TMessage& message, std::shared_ptr<SendWaiter> waiter)
        : QEvent(MessageEventType()), hwnd_(hwnd), message_(message), waiter_(std::move(waiter))
    {
    }
    uint32_t hwnd_;
    TMessage message_;
    std::shared_ptr<SendWaiter> waiter_;
};

void RunSent(const std::shared_ptr<SendWaiter>& waiter);

// Receives the posted messages of the windows of one thread.
class Dispatcher : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != MessageEventType()) {
            return QObject::event(e);
        }
        auto* m = static_cast<MessageEvent*>(e);
        if (m->waiter_) {
            RunSent(m->waiter_);
            return true;
        }
        LRESULT result = 0;
        if (std::shared_ptr<Entry> entry = Find(m->hwnd_)) {
            TMessage message = m->message_;
            message.Result = 0;
            // A posted message is the program's to look at first (Application->OnMessage).
            HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(m->hwnd_));
            if (!Platform::FilterMessage(target, message)) {
                Platform::GuardEvent([&] { entry->handler(message); });
            }
            result = message.Result;
        }
        if (m->waiter_) {
            std::lock_guard lock(m->waiter_->mutex);
            m->waiter_->result = result;
            m->waiter_->finished = true;
            m->waiter_->done.notify_all();
        }
        return true;
    }
};

void RunSent(const std::shared_ptr<SendWaiter>& waiter)
{
    if (waiter->taken.exchange(true)) {
        return;
    }
    {
        Table& t = Windows();
        std::lock_guard lock(t.mutex);
        std::erase(t.sends, waiter);
    }
    TMessage message = waiter->message;
    message.Result = 0;
    if (std::shared_ptr<Entry> entry = Find(waiter->hwnd)) {
        // The sender waits for the result; a failure is reported here, on the receiving thread.
        HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(waiter->hwnd));
        ServingScope serving(waiter->sender);
        RunSentMessage(target, message, true,
                       [&] { Platform::GuardEvent([&] { entry->handler(message); }); });
    }
    std::lock_guard lock(waiter->mutex);
    waiter->result = message.Result;
    waiter->finished = true;
    waiter->done.notify_all();
}

QObject* ThreadDispatcher()
{
    // One per thread, made on that thread; kept until the process ends.
    thread_local Dispatcher* dispatcher = nullptr;
    if (!dispatcher) {
        dispatcher = new Dispatcher;
    }
    return dispatcher;
}

} // namespace

namespace Platform::WindowTableInternal {

Table& Windows()
{
    static Table* table = new Table; // never destroyed: handles may be released during exit
    return *table;
}

std::shared_ptr<Entry> Find(uint32_t hwnd)
{
    Table& t = Windows();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second;
}

bool PostLocal(uint32_t hwnd, const TMessage& message)
{
    std::shared_ptr<Entry> entry = Find(hwnd);
    if (!entry || !entry->dispatcher) {
        return false;
    }
    QCoreApplication::postEvent(entry->dispatcher.data(), new MessageEvent(hwnd, message, nullptr));
    return true;
}

void PostToTopLevel(const TMessage& message)
{
    std::vector<uint32_t> targets;
    {
        Table& t = Windows();
        std::lock_guard lock(t.mutex);
        for (auto& [hwnd, entry] : t.windows) {
            if (entry->kind != Platform::WindowKind::Child) {
                targets.push_back(hwnd);
            }
        }
    }
    for (uint32_t hwnd : targets) {
        PostLocal(hwnd, message);
    }
}

namespace {
std::atomic<SentMessageRunner>& Runner()
{
    static std::atomic<SentMessageRunner> runner{nullptr};
    return runner;
}
} // namespace

void SetSentMessageRunner(SentMessageRunner runner)
{
    Runner() = runner;
}

void RunSentMessage(HWND hwnd, TMessage& message, bool fromOtherThread, const std::function<void()>& run)
{
    if (SentMessageRunner runner = Runner()) {
        runner(hwnd, message, fromOtherThread, run);
    } else {
        run();
    }
}

} // namespace Platform::WindowTableInternal

namespace Platform {

namespace {
std::atomic<MessageFilter>& Filter()
{
    static std::atomic<MessageFilter> filter{nullptr};
    return filter;
}
} // namespace

void SetMessageFilter(MessageFilter filter)
{
    Filter() = filter;
}

bool FilterMessage(HWND handle, const TMessage& message)
{
    MessageFilter filter = Filter();
    if (!filter) {
        return false;
    }
    MSG msg{handle, message.Msg, message.WParam, message.LParam, GetTickCount(), POINT{0, 0}};
    bool handled = false;
    GuardEvent([&] { handled = filter(msg); });
    return handled;
}

HWND AllocateWindow(WindowHandler handler, WindowKind kind)
{
    auto entry = std::make_shared<Entry>();
    entry->handler = std::move(handler);
    entry->dispatcher = ThreadDispatcher();
    entry->thread = std::this_thread::get_id();
    entry->threadId = GetCurrentThreadId();
    entry->kind = kind;
    Table& t = Windows();
    uint32_t hwnd = 0;
    {
        std::lock_guard lock(t.mutex);
        int slot = ClaimSlot(t);
        if (slot < 0) {
            return nullptr;
        }
        for (uint32_t tries = 0; tries <= kCounterMask; ++tries) {
            t.counter = (t.counter % kCounterMask) + 1; // 1..kCounterMask
            uint32_t candidate = (static_cast<uint32_t>(slot + 1) << kCounterBits) | t.counter;
            if (!t.windows.count(candidate)) {
                hwnd = candidate;
                break;
            }
        }
        if (!hwnd) {
            return nullptr;
        }
        t.windows.emplace(hwnd, std::move(entry));
        if (kind == WindowKind::Form) {
            AnnounceForm(t);
        }
    }
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd));
}

void ReleaseWindow(HWND handle)
{
    Table& t = Windows();
    std::lock_guard lock(t.mutex);
    t.windows.erase(Value(handle));
}

void DeliverSentMessages()
{
    std::vector<std::shared_ptr<SendWaiter>> mine;
    {
        Table& t = Windows();
        std::lock_guard lock(t.mutex);
        for (auto& w : t.sends) {
            if (w->thread == std::this_thread::get_id()) {
                mine.push_back(w);
            }
        }
    }
    for (auto& w : mine) {
        RunSent(w);
    }
}

} // namespace Platform

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    uint32_t hwnd = Value(hWnd);
    TMessage message{Msg, wParam, lParam, 0};
    Packet packet{
        kPacketMagic, hwnd, Msg, kPost, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam), 0, 0, 0};
    if (hwnd == kBroadcast) {
        PostToTopLevel(message);
        BroadcastPacket(packet);
        return TRUE;
    }
    if (PostLocal(hwnd, message)) {
        return TRUE;
    }
    int slot = SlotOf(hwnd);
    if (slot >= 0 && slot != Windows().slot && SlotOwner(slot) != 0 && SendPacket(slot, packet)) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    uint32_t hwnd = Value(hWnd);
    std::shared_ptr<Entry> entry = Find(hwnd);
    if (!entry) {
        int slot = SlotOf(hwnd);
        LRESULT result = 0;
        Packet packet{kPacketMagic,
                      hwnd,
                      Msg,
                      kSend,
                      static_cast<uint64_t>(wParam),
                      static_cast<int64_t>(lParam),
                      0,
                      0,
                      0};
        if ((hwnd & kCounterMask) != 0 && slot >= 0 && slot != Windows().slot && SlotOwner(slot) != 0 &&
            SendToProcess(slot, packet, result)) {
            return result;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    TMessage message{Msg, wParam, lParam, 0};
    if (entry->thread == std::this_thread::get_id()) {
        RunSentMessage(hWnd, message, false, [&] { entry->handler(message); });
        return message.Result;
    }
    if (!entry->dispatcher) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto waiter = std::make_shared<SendWaiter>();
    waiter->hwnd = hwnd;
    waiter->message = message;
    waiter->thread = entry->thread;
    {
        Table& t = Windows();
        std::lock_guard lock(t.mutex);
        t.sends.push_back(waiter);
    }
    QCoreApplication::postEvent(entry->dispatcher.data(), new MessageEvent(hwnd, message, waiter));
    std::unique_lock lock(waiter->mutex);
    waiter->done.wait(lock, [&] { return waiter->finished; });
    return waiter->result;
}

BOOL IsWindow(HWND hWnd)
{
    uint32_t hwnd = Value(hWnd);
    if (Find(hwnd)) {
        return TRUE;
    }
    int slot = SlotOf(hwnd);
    if ((hwnd & kCounterMask) == 0 || slot < 0 || slot == Windows().slot) {
        return FALSE;
    }
    return SlotOwner(slot) != 0 ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    uint32_t hwnd = Value(hWnd);
    if (std::shared_ptr<Entry> entry = Find(hwnd)) {
        if (lpdwProcessId) {
            *lpdwProcessId = static_cast<DWORD>(::getpid());
        }
        return entry->threadId;
    }
    int slot = SlotOf(hwnd);
    DWORD pid = (hwnd & kCounterMask) != 0 && slot != Windows().slot ? SlotOwner(slot) : 0;
    if (lpdwProcessId) {
        *lpdwProcessId = pid;
    }
    return pid;
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
