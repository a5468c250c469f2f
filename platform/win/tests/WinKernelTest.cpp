#include "platform/win/WinKernel.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A name no other test run shares, so runs side by side never meet.
std::u16string UniqueName(const char* what)
{
    return Platform::Utf8ToUtf16(std::string("OrbelleTest.") + what + "." + std::to_string(::getpid()));
}

pid_t StartChild(std::vector<std::string> args)
{
    const std::string path = ORBELLE_BUILD_DIR "/bin/tests/platform_win_KernelChild";
    args.insert(args.begin(), path);
    return TestSupport::StartProcess(path, args);
}

// A child that has not ended within the time counts as failed (and is killed).
int WaitChild(pid_t pid)
{
    return TestSupport::WaitChild(pid, 300);
}

int RunChild(std::vector<std::string> args)
{
    return WaitChild(StartChild(std::move(args)));
}

std::string Utf8(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { had_ ? ::setenv(name_.c_str(), old_.c_str(), 1) : ::unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Whether a shared-memory object of the named mapping is left in /dev/shm, where the system
// keeps them until they are removed. For the names UniqueName makes: letters, digits and dots.
bool SharedMemoryLeft(const std::u16string& name)
{
    std::string encoded;
    for (char c : Utf8(name)) {
        if (c == '.') {
            encoded += "_002e";
        } else {
            encoded.push_back(c);
        }
    }
    const std::string suffix = "-mapping-" + encoded;
    DIR* dir = ::opendir("/dev/shm");
    if (!dir) {
        return false;
    }
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        found = found || (file.size() >= suffix.size() &&
                          file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0);
    }
    ::closedir(dir);
    return found;
}

} // namespace

TEST(WinKernelTest, LastErrorBelongsToTheThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seen = 1;
    std::thread other([&] {
        seen = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seen, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(WinKernelTest, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)); // the owner enters again
    auto otherEnters = [&] {
        BOOL entered = FALSE;
        std::thread t([&] {
            entered = TryEnterCriticalSection(&cs);
            if (entered) {
                LeaveCriticalSection(&cs);
            }
        });
        t.join();
        return entered;
    };
    EXPECT_FALSE(otherEnters());
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(otherEnters()); // still held once
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherEnters());
    DeleteCriticalSection(&cs);
}

TEST(WinKernelTest, InterlockedOperationsFromManyThreads)
{
    volatile LONG counter = 0;
    volatile LONG total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                InterlockedIncrement(&counter);
                InterlockedExchangeAdd(&total, 3);
                InterlockedDecrement(&counter);
                InterlockedIncrement(&counter);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 160000);
    EXPECT_EQ(total, 480000);

    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 2), 9);
    EXPECT_EQ(value, 11);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 11); // no match: unchanged
    EXPECT_EQ(value, 11);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 11), 11);
    EXPECT_EQ(value, 1);
}

TEST(WinKernelTest, CountersMoveForward)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ULONGLONG ticks = GetTickCount64();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_GE(after.QuadPart - before.QuadPart, 25 * 1000000LL);
    EXPECT_GE(GetTickCount64() - ticks, 25u);
    // The 32-bit count is the low half of the 64-bit one: read between two reads of it, it lies
    // between them, however long the thread was held in between.
    DWORD low = static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu);
    DWORD between = GetTickCount();
    DWORD high = static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu);
    EXPECT_LE(between - low, high - low);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    DWORD otherThread = 0;
    std::thread([&] { otherThread = GetCurrentThreadId(); }).join();
    EXPECT_NE(otherThread, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentProcessId()); // the test's main thread
}

TEST(WinKernelTest, AutoResetEventReleasesOneWait)
{
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(event, 60), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(GetTickCount64() - start, 55u);

    std::thread setter([&] {
        Sleep(30);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(CloseHandle(event));
}

TEST(WinKernelTest, ManualResetEventStaysSetUntilReset)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, 60000) == WAIT_OBJECT_0) {
                ++woken;
            }
        });
    }
    Sleep(20);
    SetEvent(event);
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken, 4);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST(WinKernelTest, WaitForMultipleObjectsAnyAndAll)
{
    HANDLE events[3] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(events[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(events[1]);
    // Wait-all takes nothing while one object is missing: the auto-reset event keeps its signal.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForMultipleObjects(2, events + 1, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), static_cast<DWORD>(WAIT_TIMEOUT));

    std::thread setter([&] {
        Sleep(20);
        SetEvent(events[0]);
        SetEvent(events[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 60000), WAIT_OBJECT_0);
    setter.join();

    HANDLE twice[2] = {events[0], events[0]};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    for (HANDLE e : events) {
        CloseHandle(e);
    }
}

TEST(WinKernelTest, UnknownAndClosedHandlesFailCleanly)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    struct Case
    {
        const char* what;
        HANDLE handle;
    };
    int local = 0;
    const Case cases[] = {
        {"closed", event},
        {"null", nullptr},
        {"made up", reinterpret_cast<HANDLE>(&local)},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(c.handle)) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.what;
        EXPECT_EQ(WaitForSingleObject(c.handle, 0), WAIT_FAILED) << c.what;
        EXPECT_FALSE(SetEvent(c.handle)) << c.what;
        EXPECT_FALSE(ReleaseMutex(c.handle)) << c.what;
        EXPECT_EQ(MapViewOfFile(c.handle, FILE_MAP_READ, 0, 0, 0), nullptr) << c.what;
    }
    // A handle of the wrong kind is refused too.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(mutex);
}

TEST(WinKernelTest, MutexIsOwnedByItsThread)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // owner again: count 2
    DWORD otherWait = 0;
    BOOL otherRelease = TRUE;
    DWORD otherError = 0;
    auto other = [&] {
        std::thread t([&] {
            otherRelease = ReleaseMutex(mutex);
            otherError = GetLastError();
            otherWait = WaitForSingleObject(mutex, 20);
            if (otherWait == WAIT_OBJECT_0) {
                ReleaseMutex(mutex);
            }
        });
        t.join();
    };
    other();
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    other();
    EXPECT_EQ(otherWait, static_cast<DWORD>(WAIT_TIMEOUT)); // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    other();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST(WinKernelTest, MutexOfAnEndedThreadIsAbandoned)
{
    const std::u16string name = UniqueName("thread-end");
    for (LPCWSTR mutexName : {static_cast<LPCWSTR>(nullptr), name.c_str()}) {
        const char* label = mutexName ? "named" : "unnamed";
        HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName);
        ASSERT_NE(mutex, nullptr);
        DWORD taken = 0;
        std::thread([&] { taken = WaitForSingleObject(mutex, 0); }).join();
        EXPECT_EQ(taken, WAIT_OBJECT_0) << label;
        EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED) << label;
        EXPECT_TRUE(ReleaseMutex(mutex)) << label;
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << label;
        EXPECT_TRUE(ReleaseMutex(mutex)) << label;
        CloseHandle(mutex);
    }
}

TEST(WinKernelTest, EnvironmentVariables)
{
    const std::u16string name = u"ORBELLE_KERNEL_TEST_VARIABLE";
    const std::u16string value = u"caf\u00E9 \U0001F3AC";
    ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), value.c_str()));
    WCHAR small[4];
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), small, 4), value.size() + 1);
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), nullptr, 0), value.size() + 1);
    WCHAR buffer[32];
    ASSERT_EQ(GetEnvironmentVariableW(name.c_str(), buffer, 32), value.size());
    EXPECT_EQ(std::u16string(buffer), value);
    EXPECT_EQ(std::getenv("ORBELLE_KERNEL_TEST_VARIABLE"), Platform::Utf16ToUtf8(value));

    ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), buffer, 32), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST(WinKernelTest, RuntimeFolderIsPrivate)
{
    const TestSupport::ScratchFolder scratch("orbelle-runtime-test");
    ASSERT_FALSE(scratch.Path().empty());
    const std::string base = scratch.Path().string();
    {
        ScopedEnv env("XDG_RUNTIME_DIR", base.c_str());
        EXPECT_EQ(Platform::RuntimeFolder(), base + "/orbelle");
        struct stat st
        {
        };
        ASSERT_EQ(::stat((base + "/orbelle").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // A folder that others may enter is not used; the private folder in /tmp is.
        ASSERT_EQ(::chmod((base + "/orbelle").c_str(), 0755), 0);
        const std::string fallback = "/tmp/orbelle-" + std::to_string(::geteuid());
        EXPECT_EQ(Platform::RuntimeFolder(), fallback);
        ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(WinKernelTest, NamedMutexNamesStayInsideTheRuntimeFolder)
{
    const std::string folder = Platform::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    const std::u16string name = u"../../escape/" + UniqueName("path") + u"\\..";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    DIR* dir = ::opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string file = entry->d_name;
        found = found || (file.rfind("mutex-", 0) == 0 && file.find("escape") != std::string::npos);
    }
    ::closedir(dir);
    EXPECT_TRUE(found);
    struct stat st
    {
    };
    EXPECT_NE(::stat((folder + "/../../escape").c_str(), &st), 0);
    EXPECT_NE(::stat((folder + "/../escape").c_str(), &st), 0);
    CloseHandle(mutex);
}

TEST(WinKernelTest, NamedMutexExistsWhileAnyHandleIsOpen)
{
    const std::u16string name = UniqueName("exists");
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RunChild({"mutex-open", Utf8(name)}), 1);

    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(RunChild({"mutex-open", Utf8(name)}), 0);
    // Another process's create meets the same mutex.
    EXPECT_EQ(RunChild({"mutex-try", Utf8(name), "0"}), 1 | 2);

    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    EXPECT_EQ(RunChild({"mutex-open", Utf8(name)}), 1);
    HANDLE fresh = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(fresh);
}

TEST(WinKernelTest, NamedMutexExcludesAnotherProcess)
{
    const std::u16string name = UniqueName("exclusive");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // the owner may wait again

    EXPECT_EQ(RunChild({"mutex-try", Utf8(name), "100"}), 1 | 4);

    // A child that waits gets the mutex once this thread has released it twice.
    pid_t waiter = StartChild({"mutex-try", Utf8(name), "60000"});
    ASSERT_GT(waiter, 0);
    Sleep(200);
    EXPECT_TRUE(ReleaseMutex(mutex));
    Sleep(100);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitChild(waiter), 1 | 2);

    // Once the child has let go, this thread takes it back and excludes its own process's threads.
    EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);
    DWORD otherThread = 0;
    std::thread([&] { otherThread = WaitForSingleObject(mutex, 20); }).join();
    EXPECT_EQ(otherThread, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(WinKernelTest, NamedMutexOfADeadOwnerIsAbandoned)
{
    const std::u16string name = UniqueName("abandoned");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(RunChild({"mutex-hold-die", Utf8(name)}), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Released properly this time: the next wait is an ordinary one.
    EXPECT_EQ(RunChild({"mutex-try", Utf8(name), "30000"}), 1 | 2);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(WinKernelTest, NamedFileMappingIsSharedWithAnotherProcess)
{
    const std::u16string name = UniqueName("mapping");
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* words = static_cast<volatile uint32_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 0u);
    words[0] = 0x12345678u;

    EXPECT_EQ(RunChild({"mapping", Utf8(name), "0x12345678"}), 1 | 2 | 4);
    EXPECT_EQ(words[1], 0xCAFEBABEu);

    // A second handle in this process reaches the same memory.
    HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* second = static_cast<const uint32_t*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 8));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[1], 0xCAFEBABEu);
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_FALSE(UnmapViewOfFile(second));
    CloseHandle(again);

    // The view keeps the mapping alive after its handle closed; the last view removes it.
    CloseHandle(mapping);
    EXPECT_EQ(words[1], 0xCAFEBABEu);
    EXPECT_TRUE(UnmapViewOfFile(const_cast<uint32_t*>(words)));
    EXPECT_EQ(RunChild({"mapping", Utf8(name), "0"}), 101);
    HANDLE fresh = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* zeroed = static_cast<const uint32_t*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed[0], 0u);
    UnmapViewOfFile(zeroed);
    CloseHandle(fresh);
}

TEST(WinKernelTest, NamedFileMappingCreatedByManyProcessesAtOnceIsOneObject)
{
    constexpr int kChildren = 8;
    for (int round = 0; round < 10; ++round) {
        const std::u16string name = UniqueName(("race" + std::to_string(round)).c_str());
        // The children wait on the pipe and all start creating once its last writer closed.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(
                StartChild({"mapping-race", Utf8(name), std::to_string(i), std::to_string(kChildren),
                            std::to_string(gate[0]), std::to_string(gate[1])}));
        }
        ::close(gate[1]);
        ::close(gate[0]);
        for (int i = 0; i < kChildren; ++i) {
            EXPECT_EQ(WaitChild(children[i]), 0) << "round " << round << ", child " << i;
        }
        // The last child to let go removed the object, though all let go at about one time.
        EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_FALSE(SharedMemoryLeft(name)) << "round " << round;
    }
}

TEST(WinKernelTest, FileMappingAccessBelongsToTheHandle)
{
    const std::u16string name = UniqueName("access");
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    HANDLE reader = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    HANDLE writer = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    auto* written = static_cast<uint32_t*>(MapViewOfFile(writer, FILE_MAP_WRITE, 0, 0, 0));
    auto* read = static_cast<const uint32_t*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(written, nullptr);
    ASSERT_NE(read, nullptr);
    written[10] = 77;
    EXPECT_EQ(read[10], 77u);
    UnmapViewOfFile(written);
    UnmapViewOfFile(read);
    for (HANDLE h : {mapping, reader, writer}) {
        CloseHandle(h);
    }
}

TEST(WinKernelTest, FileMappingRefusesBadRequests)
{
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HANDLE readOnly = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 8192, nullptr);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    struct Case
    {
        DWORD offset;
        SIZE_T bytes;
        bool ok;
    };
    const long page = ::sysconf(_SC_PAGESIZE);
    const Case cases[] = {
        {0, 0, true},  {0, 8192, true},  {0, 8193, false}, {static_cast<DWORD>(page), 0, page < 8192},
        {1, 0, false}, {8192, 0, false},
    };
    for (const auto& c : cases) {
        void* view = MapViewOfFile(readOnly, FILE_MAP_READ, 0, c.offset, c.bytes);
        EXPECT_EQ(view != nullptr, c.ok) << c.offset << " " << c.bytes;
        if (view) {
            UnmapViewOfFile(view);
        }
    }
    CloseHandle(readOnly);
}

TEST(WinVersionTest, VersionComesFromTheSetting)
{
    struct Case
    {
        const char* setting;
        DWORD major, minor, build;
        BYTE productType;
    };
    const Case cases[] = {
        {nullptr, 10, 0, 19045, VER_NT_WORKSTATION},
        {"6.1.7601", 6, 1, 7601, VER_NT_WORKSTATION},
        {"10.0.20348.server", 10, 0, 20348, VER_NT_SERVER},
        {"5.1.2600", 5, 1, 2600, VER_NT_WORKSTATION},
        // Anything else falls back to the default.
        {"", 10, 0, 19045, VER_NT_WORKSTATION},
        {"10.0", 10, 0, 19045, VER_NT_WORKSTATION},
        {"a.b.c", 10, 0, 19045, VER_NT_WORKSTATION},
        {"6.1.7601.workstation", 10, 0, 19045, VER_NT_WORKSTATION},
        {"6.1.7601x", 10, 0, 19045, VER_NT_WORKSTATION},
        {"-6.1.7601", 10, 0, 19045, VER_NT_WORKSTATION},
        {"6..7601", 10, 0, 19045, VER_NT_WORKSTATION},
    };
    for (const auto& c : cases) {
        ScopedEnv env("ORBELLE_WINVER", c.setting);
        const char* label = c.setting ? c.setting : "(unset)";
        OSVERSIONINFOEXW ex{};
        ex.dwOSVersionInfoSize = sizeof ex;
        ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex))) << label;
        EXPECT_EQ(ex.dwMajorVersion, c.major) << label;
        EXPECT_EQ(ex.dwMinorVersion, c.minor) << label;
        EXPECT_EQ(ex.dwBuildNumber, c.build) << label;
        EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT)) << label;
        EXPECT_EQ(ex.wProductType, c.productType) << label;

        OSVERSIONINFOW plain{};
        plain.dwOSVersionInfoSize = sizeof plain;
        ASSERT_TRUE(GetVersionExW(&plain)) << label;
        EXPECT_EQ(plain.dwMajorVersion, c.major) << label;
        EXPECT_EQ(plain.dwBuildNumber, c.build) << label;
        EXPECT_EQ(plain.dwOSVersionInfoSize, sizeof plain) << label;

        EXPECT_EQ(GetVersion(), c.major | (c.minor << 8) | (c.build << 16)) << label;
    }
}

TEST(WinVersionTest, RefusesAnUnknownStructureSize)
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info - 4;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    EXPECT_TRUE(CloseHandle(GetCurrentProcess())); // the pseudo handle needs no closing
}
