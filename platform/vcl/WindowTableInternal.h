#pragma once

// What the window table's units share (private to the class library): the table of this
// process's windows, the process's slot among the user's processes, and the datagram transport
// that carries messages to the windows of other processes.

#include "platform/vcl/WindowTable.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform::WindowTableInternal {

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
    // The thread that sent the message and waits for it.
    std::thread::id sender = std::this_thread::get_id();
};

// Marks the calling thread as running a request of sender, until the scope ends (read by
// ServingRequestOf).
class ServingScope
{
public:
    explicit ServingScope(std::thread::id sender);
    ~ServingScope();
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;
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
    bool formAnnounced = false;
};

// The process's table; never destroyed (handles may be released during exit).
Table& Windows();
// The window's entry, or null.
std::shared_ptr<Entry> Find(uint32_t hwnd);
// Queues the message for a window of this process; false when it names none.
bool PostLocal(uint32_t hwnd, const TMessage& message);
// Queues the message for every top-level window of this process.
void PostToTopLevel(const TMessage& message);

// Claims the process's slot on first use; -1 when every slot is taken. Called with the table
// locked.
int ClaimSlot(Table& t);
// The slot a handle names (-1 for none).
int SlotOf(uint32_t hwnd);
// The process id holding a slot, 0 when no live process holds it.
DWORD SlotOwner(int slot);
// Notes in the process's slot that it has a form's window (once). Called with the table locked
// and the slot claimed.
void AnnounceForm(Table& t);
// Whether a live process of the user with that id has announced a form's window.
bool ProcessHasForm(DWORD processId);

// Hands a packet to the socket of the process in slot; false when it cannot be delivered.
bool SendPacket(int slot, const Packet& packet);
// Posts the packet to every other process of the user that receives messages.
void BroadcastPacket(const Packet& packet);
// SendMessage to a window of the process in slot; false when that process ended or cannot be
// reached.
bool SendToProcess(int slot, const Packet& request, LRESULT& result);

// Runs a message sent to a window of the calling thread (run calls its handler): the thread's
// message hooks, when any is installed, see it before and after.
using SentMessageRunner = void (*)(HWND hwnd, TMessage& message, bool fromOtherThread,
                                   const std::function<void()>& run);
void SetSentMessageRunner(SentMessageRunner runner);
void RunSentMessage(HWND hwnd, TMessage& message, bool fromOtherThread, const std::function<void()>& run);

inline uint32_t Value(HWND h)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

} // namespace Platform::WindowTableInternal

namespace Platform {
// Publishes the names of this process's top-level windows for the others (WinWindows.cpp).
void StartWindowNames();
} // namespace Platform
