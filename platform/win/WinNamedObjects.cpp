// Mutexes (unnamed and named), named events and file mappings (unnamed and named).
//
// A named object is met by every process of the user that uses the same name. Each name has a
// lock file in the runtime folder; open-file-description locks on it (F_OFD_SETLK) carry the
// state between processes, and the kernel drops them when a process dies:
//   byte 0, presence: every process holding the object keeps a shared lock on it. An exclusive
//     lock taken without waiting tells that no other process holds the object, that is, that it
//     does not exist (a Windows object lives while any process has a handle to it). Lock
//     conversion is atomic, so creation never races.
//   byte 1, ownership (mutexes): the owning process holds an exclusive lock; the thread inside
//     the process is tracked here. The file's first byte is '1' while owned, so the next owner
//     learns that the previous one died holding it (WAIT_ABANDONED).
//   events: the file's first byte is the state ('1' signalled, '0' not) and its third the reset
//     kind ('m' manual, 'a' automatic); a process reads or changes the state holding an
//     exclusive lock on byte 1, so an automatic reset hands one signal to one waiter of all
//     processes.
// Lock files stay behind (removing one would race with a process opening it); they are empty
// but for the one byte and live in the user's private runtime folder.
//
// Named mappings are shared-memory objects (shm_open) named after the user id, the runtime folder
// and the mapping's name. The process that closes the last handle or view of all processes unlinks the
// object, so it lives exactly as long as on Windows; an object left by a crashed process is replaced when the
// name is created next.

#include "platform/win/WinKernel.h"

#include "platform/win/WinHandleTable.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Platform::Detail;

namespace {

constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;

// A name as a file or shared-memory name: letters, digits and '-' stay, every other character
// becomes "_" and four hex digits, so no name can reach outside the folder or clash with
// another. The session prefixes name the one namespace of the user. Very long names are cut and
// completed by a hash of the whole name.
std::string EncodeName(std::u16string_view name)
{
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : name) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('_');
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(kHex[(c >> shift) & 0xF]);
            }
        }
    }
    if (out.size() > 160) {
        uint64_t hash = 1469598103934665603ull;
        for (char16_t c : name) {
            hash = (hash ^ c) * 1099511628211ull;
        }
        out.resize(120);
        out.push_back('~');
        for (int shift = 60; shift >= 0; shift -= 4) {
            out.push_back(kHex[(hash >> shift) & 0xF]);
        }
    }
    return out;
}

bool HasName(LPCWSTR name)
{
    return name && *name;
}

bool OfdLock(int fd, off_t byte, short type, bool wait)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// The owner-only file behind a name, or -1 with the last error set.
int OpenLockFile(const std::string& kind, LPCWSTR name, bool create)
{
    std::string folder = Platform::RuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    std::string path = folder + "/" + kind + "-" + EncodeName(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return fd;
}

enum class Presence
{
    Created,
    Existed,
    Missing
};

// Joins the processes that hold the named object: a shared presence lock. `Created` when no
// other process held it; with `create` false that case is `Missing` and nothing is held. A
// creator gets the lock still exclusive and calls SharePresence once the object is made, so the
// other processes, which wait for the shared lock, never meet it half made.
Presence JoinPresence(int fd, bool create)
{
    if (OfdLock(fd, kPresenceByte, F_WRLCK, false)) {
        if (!create) {
            OfdLock(fd, kPresenceByte, F_UNLCK, false);
            return Presence::Missing;
        }
        return Presence::Created;
    }
    OfdLock(fd, kPresenceByte, F_RDLCK, true);
    return Presence::Existed;
}

// The creator's exclusive presence lock becomes a shared one; the conversion is atomic, so nobody
// slips in between.
void SharePresence(int fd)
{
    OfdLock(fd, kPresenceByte, F_RDLCK, false);
}

// ---------------------------------------------------------------------------------------------
// Mutexes

class Mutex;

// The mutexes a thread owns. A thread that ends holding one abandons it, as on Windows: the
// mutex is free again and its next owner's wait answers WAIT_ABANDONED.
struct OwnedMutexes
{
    ~OwnedMutexes();
    std::vector<std::weak_ptr<Mutex>> mutexes;
};
thread_local OwnedMutexes t_owned;

class Mutex : public WaitableObject, public std::enable_shared_from_this<Mutex>
{
public:
    bool IsSignalled(DWORD thread) override { return owner_ == 0 || owner_ == thread; }

    // Called by the acquiring thread itself, which keeps the mutex in its list of owned ones.
    bool Acquire(DWORD thread, bool& abandoned) override
    {
        abandoned = false;
        if (owner_ == thread) {
            ++count_;
            return true;
        }
        if (owner_ != 0 || !TakeShared(abandoned)) {
            return false;
        }
        const bool abandonedHere = std::exchange(abandoned_, false);
        abandoned = abandoned || abandonedHere;
        owner_ = thread;
        count_ = 1;
        t_owned.mutexes.push_back(weak_from_this());
        return true;
    }

    void Undo(DWORD thread) override { Release(thread); }

    bool Release(DWORD thread)
    {
        if (owner_ != thread || count_ == 0) {
            return false;
        }
        if (--count_ == 0) {
            owner_ = 0;
            ReleaseShared();
            auto& owned = t_owned.mutexes;
            std::erase_if(owned, [this](const std::weak_ptr<Mutex>& m) {
                auto locked = m.lock();
                return !locked || locked.get() == this;
            });
        }
        return true;
    }

    // The owning thread ended without releasing.
    void Abandon(DWORD thread)
    {
        if (owner_ != thread) {
            return;
        }
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
        AbandonShared();
    }

protected:
    // The part of ownership other processes see; nothing for a mutex of this process alone.
    virtual bool TakeShared(bool& abandoned)
    {
        abandoned = false;
        return true;
    }
    virtual void ReleaseShared() {}
    virtual void AbandonShared() {}

private:
    DWORD owner_ = 0;
    unsigned count_ = 0;
    bool abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes()
{
    if (mutexes.empty()) {
        return;
    }
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard lock(KernelLock());
        for (auto& weak : mutexes) {
            if (auto mutex = weak.lock()) {
                mutex->Abandon(thread);
            }
        }
    }
    KernelSignal().notify_all();
}

class NamedMutex final : public Mutex
{
public:
    explicit NamedMutex(int fd) : fd_(fd) {}
    // Closing the file drops the presence and, when still owned, the ownership; the '1' left
    // in the file makes the next owner's wait WAIT_ABANDONED.
    ~NamedMutex() override { ::close(fd_); }

    bool NeedsPolling() const override { return true; }

    // A mutex that no other process held starts afresh, not abandoned.
    void Reset() { Mark('0'); }

protected:
    bool TakeShared(bool& abandoned) override
    {
        if (!OfdLock(fd_, kOwnerByte, F_WRLCK, false)) {
            return false;
        }
        char marker = 0;
        abandoned = ::pread(fd_, &marker, 1, 0) == 1 && marker == '1';
        Mark('1');
        return true;
    }

    void ReleaseShared() override
    {
        Mark('0');
        OfdLock(fd_, kOwnerByte, F_UNLCK, false);
    }

    // The '1' stays in the file, so an owner in any process hears of the abandonment.
    void AbandonShared() override { OfdLock(fd_, kOwnerByte, F_UNLCK, false); }

private:
    void Mark(char marker)
    {
        if (::pwrite(fd_, &marker, 1, 0) != 1) {
            // A full disk leaves the old mark: at worst the next owner hears of an abandonment.
        }
    }

    int fd_;
};

// Named objects of this process by name, so every handle of one name reaches one object and
// the threads of the process contend for it. Guarded by the kernel lock.
template <class T> std::map<std::u16string, std::weak_ptr<T>>& ProcessNames()
{
    static auto* names = new std::map<std::u16string, std::weak_ptr<T>>;
    return *names;
}

template <class T> std::shared_ptr<T> FindInProcess(LPCWSTR name)
{
    auto& names = ProcessNames<T>();
    auto it = names.find(name);
    if (it == names.end()) {
        return nullptr;
    }
    if (auto object = it->second.lock()) {
        return object;
    }
    names.erase(it);
    return nullptr;
}

// Opens or creates the named object of kind T shared by the user's processes: the object of this
// process when it has one, else the one behind the lock file of that name. `created` sets up an
// object this call made before other processes may see it, `shared` runs once they may.
template <class T, class Created, class Shared>
HANDLE OpenNamedObject(const char* kind, LPCWSTR name, bool create, Created created, Shared shared)
{
    std::unique_lock lock(KernelLock());
    if (auto existing = FindInProcess<T>(name)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return NewHandle(existing);
    }
    int fd = OpenLockFile(kind, name, create);
    if (fd < 0) {
        return nullptr;
    }
    Presence presence = JoinPresence(fd, create);
    if (presence == Presence::Missing) {
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto object = std::make_shared<T>(fd);
    if (presence == Presence::Created) {
        created(*object);
        SharePresence(fd);
        shared(*object);
    }
    ProcessNames<T>()[name] = object;
    SetLastError(presence == Presence::Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return NewHandle(object);
}

HANDLE OpenNamedMutex(LPCWSTR name, bool create, BOOL initialOwner)
{
    return OpenNamedObject<NamedMutex>(
        "mutex", name, create, [](NamedMutex& mutex) { mutex.Reset(); },
        [initialOwner](NamedMutex& mutex) {
            if (initialOwner) {
                bool abandoned = false;
                mutex.Acquire(GetCurrentThreadId(), abandoned);
            }
        });
}

// ---------------------------------------------------------------------------------------------
// Named events

constexpr off_t kStateByte = 0;
constexpr off_t kStateLockByte = 1;
constexpr off_t kKindByte = 2;

class NamedEvent final : public EventObject
{
public:
    explicit NamedEvent(int fd) : fd_(fd) {}
    ~NamedEvent() override { ::close(fd_); }

    bool NeedsPolling() const override { return true; }

    // The state of an event no other process held: written before the presence is shared.
    void Start(bool manualReset, bool signalled)
    {
        const char bytes[3] = {signalled ? '1' : '0', 0, manualReset ? 'm' : 'a'};
        if (::pwrite(fd_, bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
            // A full runtime folder: the event reads as an unsignalled automatic one.
        }
    }

    bool IsSignalled(DWORD) override
    {
        StateLock lock(fd_);
        return Read(kStateByte) == '1';
    }

    bool Acquire(DWORD, bool& abandoned) override
    {
        abandoned = false;
        StateLock lock(fd_);
        if (Read(kStateByte) != '1') {
            return false;
        }
        if (Read(kKindByte) != 'm') {
            Write('0');
        }
        return true;
    }

    void Undo(DWORD) override { Set(true); }

    void Set(bool signalled) override
    {
        StateLock lock(fd_);
        Write(signalled ? '1' : '0');
    }

private:
    class StateLock
    {
    public:
        explicit StateLock(int fd) : fd_(fd) { OfdLock(fd_, kStateLockByte, F_WRLCK, true); }
        ~StateLock() { OfdLock(fd_, kStateLockByte, F_UNLCK, false); }

    private:
        int fd_;
    };

    char Read(off_t byte) const
    {
        char value = 0;
        return ::pread(fd_, &value, 1, byte) == 1 ? value : 0;
    }

    void Write(char state)
    {
        if (::pwrite(fd_, &state, 1, kStateByte) != 1) {
            // The byte exists once the event is made, so this rewrite does not grow the file.
        }
    }

    int fd_;
};

// ---------------------------------------------------------------------------------------------
// File mappings

class FileMapping final : public KernelObject
{
public:
    FileMapping(int fd, size_t size, int lockFd, std::string shmName)
        : fd_(fd), size_(size), lockFd_(lockFd), shmName_(std::move(shmName))
    {
    }

    ~FileMapping() override
    {
        ::close(fd_);
        if (lockFd_ >= 0) {
            // The last process to let go removes the object. Processes letting go at once may
            // each still meet the others' presence while keeping their own, so a process that
            // does drops its presence and tests once more: of those letting go, the last to
            // drop finds the others gone (or removing the object), and one of them removes it.
            if (OfdLock(lockFd_, kPresenceByte, F_WRLCK, false) ||
                (OfdLock(lockFd_, kPresenceByte, F_UNLCK, false) &&
                 OfdLock(lockFd_, kPresenceByte, F_WRLCK, false))) {
                ::shm_unlink(shmName_.c_str());
            }
            ::close(lockFd_);
        }
    }

    int Fd() const { return fd_; }
    size_t Size() const { return size_; }

private:
    int fd_;
    size_t size_;
    int lockFd_;
    std::string shmName_;
};

// A handle's view of a mapping: the access is the handle's (its protection or its desired access),
// not the object's, as handles of one object may differ.
class FileMappingHandle final : public KernelObject
{
public:
    FileMappingHandle(std::shared_ptr<FileMapping> mapping, bool writable)
        : mapping_(std::move(mapping)), writable_(writable)
    {
    }
    const std::shared_ptr<FileMapping>& Mapping() const { return mapping_; }
    bool Writable() const { return writable_; }

private:
    std::shared_ptr<FileMapping> mapping_;
    bool writable_;
};

HANDLE NewMappingHandle(std::shared_ptr<FileMapping> mapping, bool writable)
{
    return NewHandle(std::make_shared<FileMappingHandle>(std::move(mapping), writable));
}

struct View
{
    size_t size;
    std::shared_ptr<FileMapping> mapping; // a view keeps its mapping alive, as on Windows
};

std::mutex& ViewLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<const void*, View>& Views()
{
    static auto* views = new std::map<const void*, View>;
    return *views;
}

// Shared-memory names are one namespace for the whole machine: the name holds the user id and a
// hash of the runtime folder, so two sessions with folders of their own never meet.
std::string SharedMemoryName(LPCWSTR name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    uint32_t hash = 2166136261u;
    for (char c : Platform::RuntimeFolder()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    std::string folder;
    for (int shift = 28; shift >= 0; shift -= 4) {
        folder.push_back(kHex[(hash >> shift) & 0xF]);
    }
    return "/orbelle-" + std::to_string(::geteuid()) + "-" + folder + "-mapping-" + EncodeName(name);
}

bool IsPrivateObject(int fd, off_t& size)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return false;
    }
    size = st.st_size;
    return true;
}

bool IsWritableProtection(DWORD protect)
{
    DWORD page = protect & 0xFF;
    return page == PAGE_READWRITE || page == 0x40 /* PAGE_EXECUTE_READWRITE */;
}

HANDLE OpenNamedMapping(LPCWSTR name, bool create, bool writable, uint64_t size)
{
    std::unique_lock lock(KernelLock());
    if (auto existing = FindInProcess<FileMapping>(name)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return NewMappingHandle(existing, writable);
    }
    int lockFd = OpenLockFile("mapping", name, create);
    if (lockFd < 0) {
        return nullptr;
    }
    const std::string shmName = SharedMemoryName(name);
    // A few rounds at most: a round is lost only when the last other holder let go between
    // our presence test and our opening of the object.
    for (int round = 0; round < 20; ++round) {
        Presence presence = JoinPresence(lockFd, create);
        if (presence == Presence::Missing) {
            break;
        }
        int fd = -1;
        off_t existingSize = 0;
        if (presence == Presence::Created) {
            ::shm_unlink(shmName.c_str()); // left by a process that died
            fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                DWORD error =
                    errno == ENOSPC || errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_ACCESS_DENIED;
                if (fd >= 0) {
                    ::close(fd);
                    ::shm_unlink(shmName.c_str());
                }
                ::close(lockFd);
                SetLastError(error);
                return nullptr;
            }
            existingSize = static_cast<off_t>(size);
            SharePresence(lockFd);
        } else {
            fd = ::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0 && errno == ENOENT) {
                OfdLock(lockFd, kPresenceByte, F_UNLCK, false);
                continue;
            }
            if (fd < 0 || !IsPrivateObject(fd, existingSize)) {
                if (fd >= 0) {
                    ::close(fd);
                }
                ::close(lockFd);
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        auto mapping = std::make_shared<FileMapping>(fd, static_cast<size_t>(existingSize), lockFd, shmName);
        ProcessNames<FileMapping>()[name] = mapping;
        SetLastError(presence == Presence::Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return NewMappingHandle(mapping, writable);
    }
    ::close(lockFd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

} // namespace

HANDLE Platform::Detail::OpenNamedEvent(LPCWSTR name, bool create, bool manualReset, bool initialState)
{
    return OpenNamedObject<NamedEvent>(
        "event", name, create, [&](NamedEvent& event) { event.Start(manualReset, initialState); },
        [](NamedEvent&) {});
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (HasName(name)) {
        return OpenNamedMutex(name, true, initialOwner);
    }
    auto mutex = std::make_shared<Mutex>();
    if (initialOwner) {
        std::lock_guard lock(KernelLock());
        bool abandoned = false;
        mutex->Acquire(GetCurrentThreadId(), abandoned);
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(mutex);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    if (!HasName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = OpenNamedMutex(name, false, FALSE);
    if (handle) {
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto mutex = LookUpHandleAs<Mutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard lock(KernelLock());
        if (!mutex->Release(GetCurrentThreadId())) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
    }
    KernelSignal().notify_all();
    return TRUE;
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        // Mappings of files are not offered; only the paging file's.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if (size == 0 || size > static_cast<uint64_t>(INT64_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = IsWritableProtection(protect);
    if (HasName(name)) {
        return OpenNamedMapping(name, true, writable, size);
    }
    int fd = ::memfd_create("orbelle-mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return NewMappingHandle(std::make_shared<FileMapping>(fd, static_cast<size_t>(size), -1, std::string()),
                            writable);
}

HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, LPCWSTR name)
{
    if (!HasName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
    HANDLE handle = OpenNamedMapping(name, false, writable, 0);
    if (handle) {
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytesToMap)
{
    auto mappingHandle = LookUpHandleAs<FileMappingHandle>(handle);
    if (!mappingHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<FileMapping> mapping = mappingHandle->Mapping();
    const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !mappingHandle->Writable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    if (offset % page != 0 || offset >= mapping->Size() || bytesToMap > mapping->Size() - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t size = bytesToMap ? bytesToMap : static_cast<size_t>(mapping->Size() - offset);
    void* address = ::mmap(nullptr, size, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                           mapping->Fd(), static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(ViewLock());
    Views()[address] = View{size, std::move(mapping)};
    return address;
}

BOOL UnmapViewOfFile(LPCVOID address)
{
    View view{};
    {
        std::lock_guard lock(ViewLock());
        auto it = Views().find(address);
        if (it == Views().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        view = std::move(it->second);
        Views().erase(it);
    }
    ::munmap(const_cast<void*>(address), view.size);
    return TRUE; // the view's reference to the mapping goes here, outside the lock
}
