#include "platform/win/WinKernel.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinString.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#define MAXIMUM_WAIT_OBJECTS 64u

// The handle as the caller sees it: one per CreateXxx/OpenXxx call, each holding a reference to
// the object, so closing one handle never invalidates another handle of the same object.
struct PlatformHandleObject
{
    std::shared_ptr<Platform::Detail::KernelObject> object;
};

namespace Platform::Detail {

namespace {

struct HandleTable
{
    std::mutex lock;
    std::unordered_map<PlatformHandleObject*, std::unique_ptr<PlatformHandleObject>> handles;
};

HandleTable& Handles()
{
    static auto* table = new HandleTable; // outlives every static destructor that may close
    return *table;
}

} // namespace

std::mutex& KernelLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::condition_variable& KernelSignal()
{
    static auto* signal = new std::condition_variable;
    return *signal;
}

HANDLE NewHandle(std::shared_ptr<KernelObject> object)
{
    auto handle = std::make_unique<PlatformHandleObject>();
    handle->object = std::move(object);
    HANDLE raw = handle.get();
    auto& table = Handles();
    std::lock_guard guard(table.lock);
    table.handles.emplace(raw, std::move(handle));
    return raw;
}

std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle)
{
    auto& table = Handles();
    std::lock_guard guard(table.lock);
    auto it = table.handles.find(handle);
    if (it == table.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second->object;
}

namespace {

class Event final : public EventObject
{
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    bool IsSignalled(DWORD) override { return signalled_; }
    bool Acquire(DWORD, bool& abandoned) override
    {
        abandoned = false;
        if (!signalled_) {
            return false;
        }
        if (!manualReset_) {
            signalled_ = false;
        }
        return true;
    }
    void Undo(DWORD) override { signalled_ = true; }

    void Set(bool signalled) override { signalled_ = signalled; }

private:
    bool manualReset_;
    bool signalled_;
};

thread_local DWORD t_lastError = ERROR_SUCCESS;

std::mutex& EnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Tries to take every object (wait-all) or the first signalled one; returns the wait result or
// WAIT_TIMEOUT when the wait must go on. Called with the kernel lock held.
DWORD TryWait(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD thread)
{
    const auto count = static_cast<DWORD>(objects.size());
    if (!waitAll) {
        for (DWORD i = 0; i < count; ++i) {
            bool abandoned = false;
            if (objects[i]->IsSignalled(thread) && objects[i]->Acquire(thread, abandoned)) {
                return (abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
            }
        }
        return WAIT_TIMEOUT;
    }
    for (const auto& object : objects) {
        if (!object->IsSignalled(thread)) {
            return WAIT_TIMEOUT;
        }
    }
    // As on Windows, an abandoned mutex among them makes the result WAIT_ABANDONED plus its index.
    DWORD firstAbandoned = count;
    for (DWORD i = 0; i < count; ++i) {
        bool abandoned = false;
        if (!objects[i]->Acquire(thread, abandoned)) {
            for (DWORD j = i; j-- > 0;) {
                objects[j]->Undo(thread);
            }
            return WAIT_TIMEOUT;
        }
        if (abandoned && firstAbandoned == count) {
            firstAbandoned = i;
        }
    }
    return firstAbandoned < count ? WAIT_ABANDONED + firstAbandoned : WAIT_OBJECT_0;
}

} // namespace

} // namespace Platform::Detail

using namespace Platform::Detail;

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

namespace {
std::atomic<UINT> g_errorMode{0};
}

UINT SetErrorMode(UINT mode)
{
    return g_errorMode.exchange(mode);
}

UINT GetErrorMode()
{
    return g_errorMode.load();
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->impl = new std::recursive_mutex;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    static_cast<std::recursive_mutex*>(cs->impl)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    return static_cast<std::recursive_mutex*>(cs->impl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    static_cast<std::recursive_mutex*>(cs->impl)->unlock();
}

LONG InterlockedIncrement(volatile LONG* target)
{
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* target)
{
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchangeAdd(volatile LONG* target, LONG value)
{
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // the previous value, whether or not the exchange happened
}

void Sleep(DWORD milliseconds)
{
    Platform::Detail::PausePoint();
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1000000ull;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    frequency->QuadPart = 1000000000;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name && *name) {
        return OpenNamedEvent(name, true, manualReset != FALSE, initialState != FALSE);
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = OpenNamedEvent(name, false, false, false);
    if (handle) {
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

static BOOL SetEventState(HANDLE handle, bool signalled)
{
    auto event = LookUpHandleAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard guard(KernelLock());
        event->Set(signalled);
    }
    if (signalled) {
        KernelSignal().notify_all();
    }
    return TRUE;
}

BOOL SetEvent(HANDLE event)
{
    return SetEventState(event, true);
}

BOOL ResetEvent(HANDLE event)
{
    return SetEventState(event, false);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    Platform::Detail::PausePoint();
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<WaitableObject>> objects;
    bool polling = false;
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookUpHandleAs<WaitableObject>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (waitAll) {
            for (const auto& other : objects) {
                if (other == object) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
        polling = polling || object->NeedsPolling();
        objects.push_back(std::move(object));
    }

    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    const DWORD thread = GetCurrentThreadId();
    auto pollInterval = std::chrono::milliseconds(1);

    std::unique_lock lock(KernelLock());
    for (;;) {
        DWORD result = TryWait(objects, waitAll != FALSE, thread);
        if (result != WAIT_TIMEOUT) {
            return result;
        }
        auto now = Clock::now();
        if (!forever && now >= deadline) {
            return WAIT_TIMEOUT;
        }
        auto until = forever ? Clock::time_point::max() : deadline;
        if (polling) {
            until = std::min(until, now + pollInterval);
            pollInterval = std::min(pollInterval * 2, std::chrono::milliseconds(10));
        }
        if (until == Clock::time_point::max()) {
            KernelSignal().wait(lock);
        } else {
            KernelSignal().wait_until(lock, until);
        }
    }
}

BOOL CloseHandle(HANDLE handle)
{
    // The current process's pseudo handle needs no closing.
    if (handle == INVALID_HANDLE_VALUE) {
        return TRUE;
    }
    std::unique_ptr<PlatformHandleObject> closed;
    {
        auto& table = Handles();
        std::lock_guard guard(table.lock);
        auto it = table.handles.find(handle);
        if (it == table.handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        closed = std::move(it->second);
        table.handles.erase(it);
    }
    // The object's last reference may go here; its destructor may take the kernel lock, so the
    // table lock is no longer held.
    closed.reset();
    return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string value;
    {
        std::lock_guard guard(EnvironmentLock());
        const char* raw = std::getenv(Platform::Utf16ToUtf8(name).c_str());
        if (!raw) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        value = Platform::Utf8ToUtf16(raw);
    }
    // As on Windows: the length without the terminating zero when it fits, else the size the
    // buffer needs with it.
    const auto length = static_cast<DWORD>(value.size());
    if (!buffer || size <= length) {
        return length + 1;
    }
    value.copy(buffer, value.size());
    buffer[length] = 0;
    SetLastError(ERROR_SUCCESS);
    return length;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string key = Platform::Utf16ToUtf8(name);
    if (key.find('=') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(EnvironmentLock());
    int rc = value ? ::setenv(key.c_str(), Platform::Utf16ToUtf8(value).c_str(), 1) : ::unsetenv(key.c_str());
    if (rc != 0) {
        SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

namespace Platform {

namespace {

// The folder exists (made here when missing), is a real folder rather than a link, belongs to
// the user and is closed to everybody else.
bool IsPrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0) {
        ::chmod(path.c_str(), 0700); // the umask may have taken the owner's bits
    } else if (errno != EEXIST) {
        return false;
    }
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    return st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

std::string RuntimeFolder()
{
    std::string folder;
    {
        std::lock_guard guard(EnvironmentLock());
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && *runtime == '/') {
            folder = std::string(runtime) + "/orbelle";
        }
    }
    if (!folder.empty() && IsPrivateFolder(folder)) {
        return folder;
    }
    folder = "/tmp/orbelle-" + std::to_string(::geteuid());
    if (IsPrivateFolder(folder)) {
        return folder;
    }
    return {};
}

} // namespace Platform
