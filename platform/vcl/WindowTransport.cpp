#include "platform/vcl/WindowTableInternal.h"

#include "platform/vcl/WinUser.h"
#include "platform/win/WinKernel.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Messages between the user's processes: each process claims a slot (a locked file) that its
// handles name, and receives on a datagram socket of the runtime folder named after the slot.

using namespace Platform::WindowTableInternal;

namespace {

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

void ReadPackets(int fd);

} // namespace

namespace Platform::WindowTableInternal {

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

// The slot file holds the owner's process id on its first line and, once the owner has a form's
// window, the line "form" after it.
void AnnounceForm(Table& t)
{
    if (t.formAnnounced || t.slotFd < 0) {
        return;
    }
    const std::string text = std::to_string(::getpid()) + "\nform\n";
    if (::pwrite(t.slotFd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        t.formAnnounced = true;
    }
}

bool ProcessHasForm(DWORD processId)
{
    const std::string folder = SlotFolder();
    DIR* folderEntries = ::opendir(folder.c_str());
    if (!folderEntries) {
        return false;
    }
    bool found = false;
    while (dirent* entry = ::readdir(folderEntries)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const int fd = ::open((folder + "/" + entry->d_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        char buffer[64] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0; // a live owner holds it
        ::close(fd);
        if (!held || n <= 0 || static_cast<DWORD>(std::strtoul(buffer, nullptr, 10)) != processId) {
            continue;
        }
        found = std::strstr(buffer, "\nform\n") != nullptr;
        break;
    }
    ::closedir(folderEntries);
    return found;
}

bool SendPacket(int slot, const Packet& packet)
{
    return SendPacketTo(SocketPath(slot), packet);
}

void BroadcastPacket(const Packet& packet)
{
    int own = Windows().slot;
    DIR* dir = ::opendir(Platform::RuntimeFolder().c_str());
    if (!dir) {
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        int slot = -1;
        if (std::sscanf(e->d_name, "hwnd-%d.sock", &slot) == 1 && slot != own) {
            SendPacket(slot, packet);
        }
    }
    ::closedir(dir);
}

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

} // namespace Platform::WindowTableInternal

namespace {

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

} // namespace

namespace Platform {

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
    // The other processes find this one's windows by class and caption from now on.
    StartWindowNames();
}

} // namespace Platform
