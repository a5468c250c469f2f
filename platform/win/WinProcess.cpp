// Processes and threads: the one place that starts programs (CreateProcessW, the shell's
// launcher and its power commands), process and thread handles, and the suspension of threads.

#include "platform/win/WinProcess.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

using namespace Platform::Detail;

namespace {

// What the child reports when it cannot enter the working folder (no errno takes this value).
constexpr int kFolderFailed = -1;

// Forks and execs program with argv. Whether exec succeeded comes back through a pipe that
// closes on exec. Detached: the program runs as a grandchild in a session of its own, so the
// child ends at once and is reaped here. The child's pid (1 when detached), or 0 with the last
// error set.
pid_t Spawn(const std::u16string& program, const std::vector<std::u16string>& argv,
            const std::u16string& directory, bool detached)
{
    if (argv.empty() || program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const std::string path = Platform::Utf16ToUtf8(program);
    std::vector<std::string> args;
    for (const auto& a : argv) {
        args.push_back(Platform::Utf16ToUtf8(a));
    }
    std::vector<char*> pointers;
    for (auto& a : args) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    const std::string folder = Platform::Utf16ToUtf8(directory);
    const bool searchPath = path.find('/') == std::string::npos;

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        SetLastError(Platform::Win32ErrorFromErrno(errno));
        return 0;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(status[0]);
        ::close(status[1]);
        SetLastError(Platform::Win32ErrorFromErrno(error));
        return 0;
    }
    if (child == 0) {
        ::close(status[0]);
        if (detached) {
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild != 0) {
                ::_exit(grandchild < 0 ? 127 : 0);
            }
        }
        // Signals the caller blocked or ignored are the caller's business, not the program's.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            const int error = kFolderFailed;
            (void)!::write(status[1], &error, sizeof(error));
            ::_exit(127);
        }
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::close(devnull);
        }
        if (searchPath) {
            ::execvp(path.c_str(), pointers.data());
        } else {
            ::execv(path.c_str(), pointers.data());
        }
        const int error = errno;
        (void)!::write(status[1], &error, sizeof(error));
        ::_exit(127);
    }
    ::close(status[1]);
    int error = 0;
    ssize_t got;
    do {
        got = ::read(status[0], &error, sizeof(error));
    } while (got < 0 && errno == EINTR);
    ::close(status[0]);
    if (detached || got > 0) {
        int exitStatus = 0;
        while (::waitpid(child, &exitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (got > 0) {
        SetLastError(error == kFolderFailed ? ERROR_DIRECTORY
                     : error == ENOENT      ? ERROR_FILE_NOT_FOUND
                                            : Platform::Win32ErrorFromErrno(error));
        return 0;
    }
    return detached ? 1 : child;
}

DWORD ExitCodeOf(int status)
{
    if (WIFEXITED(status)) {
        return static_cast<DWORD>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    return 0;
}

// A process: a child this process started (it reaps it) or another process of the user
// watched through a process file descriptor. Members run with the kernel lock held.
class ProcessObject final : public WaitableObject
{
public:
    ProcessObject(pid_t pid, bool child, int pidfd) : pid_(pid), child_(child), pidfd_(pidfd) {}
    ~ProcessObject() override
    {
        if (pidfd_ >= 0) {
            ::close(pidfd_);
        }
        if (child_ && !ended_) {
            // Nobody can wait for it any more; it is reaped when it ends, leaving no zombie.
            std::thread([pid = pid_] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    bool IsSignalled(DWORD) override { return Ended(); }
    bool Acquire(DWORD, bool& abandoned) override
    {
        abandoned = false;
        return Ended();
    }
    void Undo(DWORD) override {}
    bool NeedsPolling() const override { return true; }

    bool Ended()
    {
        if (ended_) {
            return true;
        }
        if (child_) {
            int status = 0;
            pid_t got;
            do {
                got = ::waitpid(pid_, &status, WNOHANG);
            } while (got < 0 && errno == EINTR);
            if (got == pid_) {
                ended_ = true;
                exitCode_ = terminated_ ? terminateCode_ : ExitCodeOf(status);
            } else if (got < 0) {
                ended_ = true; // reaped elsewhere; the exit code is lost
                exitCode_ = terminated_ ? terminateCode_ : 0;
            }
        } else if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) {
                ended_ = true;
                exitCode_ = terminated_ ? terminateCode_ : 0;
            }
        } else {
            ended_ = ::kill(pid_, 0) != 0 && errno == ESRCH;
        }
        return ended_;
    }

    pid_t Pid() const { return pid_; }
    bool Child() const { return child_; }
    DWORD ExitCode() const { return exitCode_; }

    bool Terminate(UINT code)
    {
        if (Ended()) {
            return false;
        }
        if (::kill(pid_, SIGKILL) != 0) {
            return false;
        }
        terminated_ = true;
        terminateCode_ = code;
        return true;
    }

private:
    const pid_t pid_;
    const bool child_;
    const int pidfd_;
    bool ended_ = false;
    bool terminated_ = false;
    DWORD terminateCode_ = 0;
    DWORD exitCode_ = STILL_ACTIVE;
};

// The processes this process started, so that OpenProcess of one gives the object that reaps it.
std::map<pid_t, std::weak_ptr<ProcessObject>>& Children()
{
    static auto* children = new std::map<pid_t, std::weak_ptr<ProcessObject>>;
    return *children;
}

// A thread made by CreateThread. `ended` and `exitCode` are guarded by the kernel lock. The
// suspend count, the suspension requests and their acknowledgements are futex words, changed
// under the object's own mutex by SuspendThread and ResumeThread and read by the suspension
// signal's handler, which may use only async-signal-safe calls.
class ThreadObject final : public WaitableObject
{
public:
    bool IsSignalled(DWORD) override { return ended; }
    bool Acquire(DWORD, bool& abandoned) override
    {
        abandoned = false;
        return ended;
    }
    void Undo(DWORD) override {}

    // A thread made suspended waits here before its first instruction.
    void Pause()
    {
        std::unique_lock lock(mutex);
        resumed.wait(lock, [&] { return suspendCount.load() == 0; });
    }

    std::mutex mutex;
    std::condition_variable resumed;
    std::atomic<int> suspendCount{0};
    std::atomic<int> requests{0};     // suspensions sent to the thread as a signal
    std::atomic<int> acknowledged{0}; // the last request the thread has stopped for
    std::atomic<bool> running{false}; // set under `mutex`: the thread can take the signal
    std::atomic<pid_t> tid{0};
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

thread_local ThreadObject* currentThread = nullptr;
// The same object for the signal handler: initial-exec, so that reading it allocates nothing.
thread_local ThreadObject* signalledThread __attribute__((tls_model("initial-exec"))) = nullptr;

int SuspendSignal()
{
    return SIGRTMIN + 4;
}

long Futex(std::atomic<int>& word, int operation, int value, const timespec* timeout = nullptr)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    return ::syscall(SYS_futex, reinterpret_cast<int*>(&word), operation, value, timeout, nullptr, 0);
}

// Stops the thread where it is until its suspend count is back at 0. Only atomics and the
// futex system call, so it is safe whatever the thread was doing when the signal came.
void OnSuspendSignal(int)
{
    ThreadObject* self = signalledThread;
    if (!self) {
        return;
    }
    const int savedErrno = errno;
    for (;;) {
        // Every request made up to now is answered: the thread is stopped here.
        self->acknowledged.store(self->requests.load());
        Futex(self->acknowledged, FUTEX_WAKE_PRIVATE, INT_MAX);
        const int count = self->suspendCount.load();
        if (count == 0) {
            break;
        }
        Futex(self->suspendCount, FUTEX_WAIT_PRIVATE, count);
    }
    errno = savedErrno;
}

void InstallSuspendHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = &OnSuspendSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SuspendSignal(), &action, nullptr);
    });
}

// The process a handle names; the calling process's pseudo handle gives none and `self`.
std::shared_ptr<ProcessObject> LookUpProcess(HANDLE process, bool& self)
{
    self = process == GetCurrentProcess();
    if (self) {
        return nullptr;
    }
    auto object = LookUpHandleAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

int NiceOfClass(DWORD priorityClass)
{
    switch (priorityClass) {
    case IDLE_PRIORITY_CLASS:
        return 19;
    case BELOW_NORMAL_PRIORITY_CLASS:
        return 5;
    case NORMAL_PRIORITY_CLASS:
        return 0;
    case ABOVE_NORMAL_PRIORITY_CLASS:
        return -5;
    case HIGH_PRIORITY_CLASS:
        return -10;
    case REALTIME_PRIORITY_CLASS:
        return -20;
    default:
        return 100;
    }
}

// Nice values are per thread on Linux: every thread of the process gets the value.
bool SetProcessNice(pid_t pid, int nice)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(folder.c_str());
    if (!tasks) {
        return ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice) == 0;
    }
    bool any = false;
    bool all = true;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const id_t tid = static_cast<id_t>(std::strtoul(entry->d_name, nullptr, 10));
        any = true;
        all = ::setpriority(PRIO_PROCESS, tid, nice) == 0 && all;
    }
    ::closedir(tasks);
    return any && all;
}

} // namespace

namespace Platform {

std::vector<std::u16string> SplitProgramCommandLine(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    if (i >= text.size()) {
        return {};
    }
    // The program part has no escapes: up to the closing quote, or to the first blank.
    std::u16string program;
    if (text[i] == u'"') {
        const size_t close = text.find(u'"', i + 1);
        program =
            std::u16string(text.substr(i + 1, close == std::u16string_view::npos ? close : close - i - 1));
        i = close == std::u16string_view::npos ? text.size() : close + 1;
    } else {
        while (i < text.size() && text[i] != u' ' && text[i] != u'\t') {
            program += text[i++];
        }
    }
    std::vector<std::u16string> argv{std::move(program)};
    for (auto& arg : SplitCommandLine(text.substr(i))) {
        argv.push_back(std::move(arg));
    }
    return argv;
}

bool StartDetachedProgram(const std::vector<std::u16string>& argv, const std::u16string& directory)
{
    return !argv.empty() && Spawn(argv[0], argv, directory, true) != 0;
}

bool RunProgram(const std::vector<std::u16string>& argv)
{
    const pid_t child = argv.empty() ? 0 : Spawn(argv[0], argv, u"", false);
    if (child == 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace Detail {

void PausePoint()
{
    if (currentThread) {
        currentThread->Pause();
    }
}

DWORD ThreadIdOf(HANDLE thread)
{
    auto object = LookUpHandleAs<ThreadObject>(thread);
    return object ? static_cast<DWORD>(object->tid.load()) : 0;
}

} // namespace Detail

} // namespace Platform

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation)
{
    if (environment) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::u16string application = applicationName ? applicationName : u"";
    std::vector<std::u16string> argv =
        Platform::SplitProgramCommandLine(commandLine ? commandLine : application);
    if (argv.empty() && !application.empty()) {
        argv.push_back(application);
    }
    const std::u16string program = !application.empty() ? application : argv.empty() ? u"" : argv[0];
    if (argv.empty() || program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const pid_t child = Spawn(program, argv, currentDirectory ? currentDirectory : u"", false);
    if (child == 0) {
        return FALSE;
    }
    auto object = std::make_shared<ProcessObject>(child, true, -1);
    {
        std::lock_guard lock(KernelLock());
        Children()[child] = object;
    }
    if (processInformation) {
        processInformation->hProcess = NewHandle(object);
        processInformation->hThread = NewHandle(object);
        processInformation->dwProcessId = static_cast<DWORD>(child);
        processInformation->dwThreadId = static_cast<DWORD>(child);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    bool self = false;
    auto object = LookUpProcess(process, self);
    if (!exitCode || (!object && !self)) {
        SetLastError(exitCode ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (self) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::lock_guard lock(KernelLock());
    *exitCode = object->Ended() ? object->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    const pid_t pid = static_cast<pid_t>(processId);
    if (pid <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::lock_guard lock(KernelLock());
        auto& children = Children();
        auto it = children.find(pid);
        if (it != children.end()) {
            if (auto object = it->second.lock(); object && !object->Ended()) {
                return NewHandle(object);
            }
            children.erase(it);
        }
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && ::kill(pid, 0) != 0) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (pidfd >= 0) {
        ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    }
    return NewHandle(std::make_shared<ProcessObject>(pid, false, pidfd));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    bool self = false;
    auto object = LookUpProcess(process, self);
    if (self) {
        std::_Exit(static_cast<int>(exitCode));
    }
    if (!object) {
        return FALSE;
    }
    std::lock_guard lock(KernelLock());
    if (!object->Terminate(exitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD GetProcessId(HANDLE process)
{
    bool self = false;
    auto object = LookUpProcess(process, self);
    if (self) {
        return GetCurrentProcessId();
    }
    return object ? static_cast<DWORD>(object->Pid()) : 0;
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    bool self = false;
    auto object = LookUpProcess(process, self);
    if (!self && !object) {
        return FALSE;
    }
    const int nice = NiceOfClass(priorityClass);
    if (nice == 100) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const pid_t pid = self ? ::getpid() : object->Pid();
    if (SetProcessNice(pid, nice) || (nice < 0 && SetProcessNice(pid, 0))) {
        return TRUE;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

DWORD GetPriorityClass(HANDLE process)
{
    bool self = false;
    auto object = LookUpProcess(process, self);
    if (!self && !object) {
        return 0;
    }
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self ? ::getpid() : object->Pid()));
    if (nice == -1 && errno != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (nice >= 19) {
        return IDLE_PRIORITY_CLASS;
    }
    if (nice > 0) {
        return BELOW_NORMAL_PRIORITY_CLASS;
    }
    if (nice == 0) {
        return NORMAL_PRIORITY_CLASS;
    }
    return nice > -10   ? ABOVE_NORMAL_PRIORITY_CLASS
           : nice > -20 ? HIGH_PRIORITY_CLASS
                        : REALTIME_PRIORITY_CLASS;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start || (creationFlags & ~CREATE_SUSPENDED) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InstallSuspendHandler();
    auto object = std::make_shared<ThreadObject>();
    object->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
    object->running = true;
    std::mutex started;
    std::condition_variable tidKnown;
    try {
        std::thread([object, start, parameter, &started, &tidKnown] {
            // Ready for the suspension signal before anyone can send it: a handle exists only
            // once the thread id is known.
            signalledThread = object.get();
            sigset_t suspend;
            sigemptyset(&suspend);
            sigaddset(&suspend, SuspendSignal());
            ::pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
            {
                // Notified under the lock: once it is released the creator may return, and
                // `started` and `tidKnown` are gone.
                std::lock_guard lock(started);
                object->tid = static_cast<pid_t>(::syscall(SYS_gettid));
                tidKnown.notify_all();
            }
            currentThread = object.get();
            Platform::Detail::PausePoint(); // a thread made suspended waits here
            const DWORD code = start(parameter);
            currentThread = nullptr;
            {
                // From here on no signal is sent to the thread id, which may soon be reused.
                std::lock_guard lock(object->mutex);
                object->running = false;
            }
            signalledThread = nullptr;
            {
                std::lock_guard lock(KernelLock());
                object->exitCode = code;
                object->ended = true;
            }
            KernelSignal().notify_all();
        }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        std::unique_lock lock(started);
        tidKnown.wait(lock, [&] { return object->tid.load() != 0; });
    }
    if (threadId) {
        *threadId = static_cast<DWORD>(object->tid.load());
    }
    return NewHandle(object);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = LookUpHandleAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(KernelLock());
    *exitCode = object->exitCode;
    return TRUE;
}

DWORD SuspendThread(HANDLE thread)
{
    auto object = LookUpHandleAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    const bool self = object.get() == currentThread;
    int request = 0;
    DWORD previous = 0;
    {
        std::lock_guard lock(object->mutex);
        previous = static_cast<DWORD>(object->suspendCount.fetch_add(1));
        if (previous == 0 && object->running) {
            request = object->requests.fetch_add(1) + 1;
            // Sent under the lock, so the thread cannot end and give its id away meanwhile; a
            // thread suspending itself stops outside it, so that others may resume it.
            if (!self) {
                ::syscall(SYS_tgkill, ::getpid(), object->tid.load(), SuspendSignal());
            }
        }
    }
    if (request != 0 && self) {
        ::syscall(SYS_tgkill, ::getpid(), object->tid.load(), SuspendSignal());
    }
    // Back when the thread has stopped (or ended), as callers expect of a suspended thread.
    while (request != 0 && object->acknowledged.load() < request && object->running) {
        const timespec recheck = {0, 10 * 1000 * 1000};
        Futex(object->acknowledged, FUTEX_WAIT_PRIVATE, object->acknowledged.load(), &recheck);
    }
    return previous;
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = LookUpHandleAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous = 0;
    {
        std::lock_guard lock(object->mutex);
        previous = static_cast<DWORD>(object->suspendCount.load());
        if (previous > 0 && object->suspendCount.fetch_sub(1) == 1) {
            Futex(object->suspendCount, FUTEX_WAKE_PRIVATE, INT_MAX);
            object->resumed.notify_all();
        }
    }
    return previous;
}
