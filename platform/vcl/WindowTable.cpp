#include "platform/vcl/WindowTable.h"

#include "platform/vcl/WinUser.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kCounterBits = 20;
constexpr uint32_t kCounterMask = (1u << kCounterBits) - 1;
constexpr uint32_t kSlotCount = 2047;
constexpr uint32_t kBroadcast = 0xFFFF;
constexpr uint32_t kPacketMagic = 0x4F524D47; // "ORMG"

enum PacketKind : uint32_t
{
    kPost = 0,
    kSend = 1,
    kReply = 2
};

struct Packet
{
    uint32_t magic;
    uint32_t hwnd;
    uint32_t msg;
    uint32_t kind;
    uint64_t wParam;
    int64_t lParam;
    // A sent message: the sender's slot and call number name its reply socket.
    int32_t replySlot;
    uint32_t sequence;
    int64_t result;
};

class Dispatcher;

struct Entry
{
    Platform::WindowHandler handler;
    QPointer<QObject> dispatcher;
    std::thread::id thread;
    DWORD threadId = 0;
    Platform::WindowKind kind = Platform::WindowKind::Child;
};

struct SendWaiter
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;
    // Whoever takes the message first runs it: the posted event or DeliverSentMessages.
    std::atomic<bool> taken{false};
    uint32_t hwnd = 0;
    TMessage message{};
    std::thread::id thread;
};

struct Table
{
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<Entry>> windows;
    std::vector<std::shared_ptr<SendWaiter>> sends; // sent from other threads, not yet run
    uint32_t counter = 0;
    int slot = -1;
    int slotFd = -1;
    int socketFd = -1;
    std::thread::id socketThread; // the thread that reads socketFd
    bool receiving = false;
};

Table& Windows()
{
    static Table* table = new Table; // never destroyed: handles may be released during exit
    return *table;
}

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

std::shared_ptr<Entry> Find(uint32_t hwnd)
{
    Table& t = Windows();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second;
}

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
            try {
                entry->handler(message);
            } catch (...) {
                // A handler's failure must not unwind through the event loop.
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
        try {
            entry->handler(message);
        } catch (...) {
            // A handler's failure must not unwind through the event loop.
        }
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

std::string SlotFolder()
{
    std::string folder = Platform::RuntimeFolder() + "/hwnd-slots";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string SocketPath(int slot)
{
    return Platform::RuntimeFolder() + "/hwnd-" + std::to_string(slot) + ".sock";
}

// Claims a slot for this process: a lock file held for the life of the process. Called with the
// table locked.
int ClaimSlot(Table& t)
{
    if (t.slot >= 0) {
        return t.slot;
    }
    std::string folder = SlotFolder();
    uint32_t start = static_cast<uint32_t>(::getpid()) % kSlotCount;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        uint32_t slot = (start + i) % kSlotCount;
        std::string path = folder + "/" + std::to_string(slot);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            // The slot is ours anyway; the pid is only read by GetWindowThreadProcessId.
        }
        t.slot = static_cast<int>(slot);
        t.slotFd = fd;
        // A socket left by a process that held this slot before is stale.
        ::unlink(SocketPath(t.slot).c_str());
        return t.slot;
    }
    return -1;
}

int SlotOf(uint32_t hwnd)
{
    return static_cast<int>(hwnd >> kCounterBits) - 1;
}

// The process id holding a slot, 0 when no live process holds it.
DWORD SlotOwner(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(kSlotCount)) {
        return 0;
    }
    std::string path = SlotFolder() + "/" + std::to_string(slot);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    DWORD pid = 0;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: the process is gone.
        ::flock(fd, LOCK_UN);
    } else {
        char buffer[32] = {};
        ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        if (n > 0) {
            pid = static_cast<DWORD>(std::strtoul(buffer, nullptr, 10));
        }
    }
    ::close(fd);
    return pid;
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
            if (entry->kind == Platform::WindowKind::TopLevel) {
                targets.push_back(hwnd);
            }
        }
    }
    for (uint32_t hwnd : targets) {
        PostLocal(hwnd, message);
    }
}

std::string ReplyPath(int slot, uint32_t sequence)
{
    return Platform::RuntimeFolder() + "/hwnd-reply-" + std::to_string(slot) + "-" +
           std::to_string(sequence) + ".sock";
}

bool SendPacketTo(const std::string& path, const Packet& packet)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ssize_t n = ::sendto(fd, &packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                         sizeof address);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof packet);
}

bool SendPacket(int slot, const Packet& packet)
{
    return SendPacketTo(SocketPath(slot), packet);
}

void ReadPackets(int fd);

// SendMessage to a window of another process: the request goes to its socket, the answer comes
// to a socket of this call. Waits as long as the other process lives, running the messages that
// other threads send to this one meanwhile. On the thread that reads the process's own socket it
// also runs what other processes send meanwhile, so a receiver that sends back to this process
// (or a process sending here at the same moment) is answered instead of both waiting forever.
bool SendToProcess(int slot, const Packet& request, LRESULT& result)
{
    static std::atomic<uint32_t> calls{0};
    Table& t = Windows();
    int own = -1;
    {
        std::lock_guard lock(t.mutex);
        own = ClaimSlot(t);
    }
    if (own < 0) {
        return false;
    }
    Packet packet = request;
    packet.kind = kSend;
    packet.replySlot = own;
    packet.sequence = ++calls;
    std::string path = ReplyPath(own, packet.sequence);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    ::unlink(path.c_str());
    int incoming = -1;
    {
        std::lock_guard lock(t.mutex);
        if (t.socketFd >= 0 && t.socketThread == std::this_thread::get_id()) {
            incoming = t.socketFd;
        }
    }
    bool ok =
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SendPacket(slot, packet);
    while (ok) {
        pollfd p[2] = {{fd, POLLIN, 0}, {incoming, POLLIN, 0}}; // a negative fd is skipped
        int ready = ::poll(p, 2, 50);
        if (ready > 0 && (p[1].revents & POLLIN)) {
            ReadPackets(incoming);
        }
        if (ready > 0 && (p[0].revents & POLLIN)) {
            Packet reply{};
            ssize_t n = ::recv(fd, &reply, sizeof reply, MSG_DONTWAIT);
            if (n == static_cast<ssize_t>(sizeof reply) && reply.magic == kPacketMagic &&
                reply.kind == kReply && reply.sequence == packet.sequence) {
                result = static_cast<LRESULT>(reply.result);
                break;
            }
            continue;
        }
        if (ready < 0 && errno != EINTR) {
            ok = false;
            break;
        }
        Platform::DeliverSentMessages();
        if (SlotOwner(slot) == 0) {
            ok = false; // the other process ended without answering
        }
    }
    ::close(fd);
    ::unlink(path.c_str());
    return ok;
}

void ReadPackets(int fd)
{
    for (;;) {
        Packet packet{};
        ssize_t n = ::recv(fd, &packet, sizeof packet, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return;
        }
        // Packets of another size or without the mark are not ours; drop them.
        if (n != static_cast<ssize_t>(sizeof packet) || packet.magic != kPacketMagic) {
            continue;
        }
        TMessage message{packet.msg, static_cast<WPARAM>(packet.wParam), static_cast<LPARAM>(packet.lParam),
                         0};
        if (packet.kind == kSend) {
            // Sent from another process: run the handler now and answer on the sender's reply
            // socket (a window that is gone answers 0).
            HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(packet.hwnd));
            LRESULT result =
                Find(packet.hwnd) ? SendMessageW(target, packet.msg, message.WParam, message.LParam) : 0;
            Packet reply = packet;
            reply.kind = kReply;
            reply.result = static_cast<int64_t>(result);
            SendPacketTo(ReplyPath(packet.replySlot, packet.sequence), reply);
            continue;
        }
        if (packet.kind != kPost) {
            continue;
        }
        if (packet.hwnd == kBroadcast) {
            PostToTopLevel(message);
        } else {
            PostLocal(packet.hwnd, message);
        }
    }
}

uint32_t Value(HWND h)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

} // namespace

namespace Platform {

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

void StartWindowMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return;
    }
    Table& t = Windows();
    int fd = -1;
    {
        std::lock_guard lock(t.mutex);
        if (t.receiving) {
            return;
        }
        int slot = ClaimSlot(t);
        if (slot < 0) {
            return;
        }
        std::string path = SocketPath(slot);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            return;
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return;
        }
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
        ::chmod(path.c_str(), 0600);
        t.socketFd = fd;
        t.socketThread = std::this_thread::get_id();
        t.receiving = true;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] { ReadPackets(fd); });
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
        int own = Windows().slot;
        DIR* dir = ::opendir(Platform::RuntimeFolder().c_str());
        if (dir) {
            while (dirent* e = ::readdir(dir)) {
                int slot = -1;
                if (std::sscanf(e->d_name, "hwnd-%d.sock", &slot) == 1 && slot != own) {
                    SendPacket(slot, packet);
                }
            }
            ::closedir(dir);
        }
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
        entry->handler(message);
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

UINT RegisterWindowMessageW(LPCWSTR lpString)
{
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = Platform::Utf16ToUtf8(Platform::ToUpper(lpString));
    static std::mutex cacheMutex;
    static auto* cache = new std::unordered_map<std::string, UINT>;
    std::lock_guard cacheLock(cacheMutex);
    if (auto it = cache->find(name); it != cache->end()) {
        return it->second;
    }
    // The names registered by any process of the user, one "hex-id name" line each, in a file
    // of the runtime folder; the id of a new name is its hash, probed past the ids in use.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    UINT id = 0;
    std::string path = Platform::RuntimeFolder() + "/window-messages";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
        std::string content;
        char buffer[4096];
        ssize_t n;
        while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0) {
            content.append(buffer, static_cast<size_t>(n));
        }
        std::unordered_map<UINT, bool> used;
        size_t pos = 0;
        while (pos < content.size()) {
            size_t end = content.find('\n', pos);
            if (end == std::string::npos) {
                break; // a line cut short by a crash is ignored
            }
            std::string line = content.substr(pos, end - pos);
            pos = end + 1;
            size_t space = line.find(' ');
            if (space == std::string::npos) {
                continue;
            }
            UINT lineId = static_cast<UINT>(std::strtoul(line.substr(0, space).c_str(), nullptr, 16));
            if (lineId < 0xC000 || lineId > 0xFFFF) {
                continue;
            }
            if (line.substr(space + 1) == name) {
                id = lineId;
                break;
            }
            used[lineId] = true;
        }
        if (!id) {
            for (uint32_t probe = 0; probe < 0x4000; ++probe) {
                UINT candidate = 0xC000 + (hash + probe) % 0x4000;
                if (!used.count(candidate)) {
                    id = candidate;
                    break;
                }
            }
            if (id) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%04X ", id);
                std::string line = hex + name + "\n";
                // Append after the last complete line.
                size_t keep = content.rfind('\n');
                off_t at = keep == std::string::npos ? 0 : static_cast<off_t>(keep + 1);
                if (::pwrite(fd, line.data(), line.size(), at) != static_cast<ssize_t>(line.size())) {
                    id = 0;
                }
                ::fsync(fd);
            }
        }
        ::flock(fd, LOCK_UN);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!id) {
        // The shared file is not usable: fall back to the bare hash, still the same in every
        // process that falls back.
        id = 0xC000 + hash % 0x4000;
    }
    cache->emplace(name, id);
    return id;
}
