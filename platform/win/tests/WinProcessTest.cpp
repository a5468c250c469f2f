#include "platform/win/WinProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kChild = ORBELLE_BUILD_DIR "/bin/tests/platform_win_ProcessChild";

std::u16string U16(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// The NUL-separated texts a child wrote.
std::vector<std::string> ReadParts(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\0') {
            parts.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Runs CreateProcessW with the command line and folder; the process information or a failure.
bool Start(const std::u16string& commandLine, const std::u16string& folder, PROCESS_INFORMATION& info)
{
    std::u16string line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info) != FALSE;
}

void Close(PROCESS_INFORMATION& info)
{
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

int NiceOfProcess(DWORD pid)
{
    // Field 19 of /proc/<pid>/stat, counted after the closing parenthesis of the name.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    return std::stoi(field);
}

} // namespace

TEST(ProcessTest, ArgumentsArriveUnchangedAndRunNothing)
{
    TestSupport::ScratchFolder scratch("process");
    const auto folder = scratch.Path() / "a folder with spaces";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(kChild, folder / "child program");
    const std::string out = scratch.File("argv.bin");
    const std::u16string line = u"\"" + U16((folder / "child program").string()) + u"\" argv \"" + U16(out) +
                                u"\" \"$(touch x)\" \"`touch y`; touch z\" \"" + U16(folder.string()) +
                                u"\" \"say \\\"hi\\\"\" back\\slash";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(line, U16(scratch.Path().string()), info)) << GetLastError();
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // The thread handle is signalled with the process.
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
    Close(info);

    const std::vector<std::string> expected = {scratch.Path().string(), "$(touch x)", "`touch y`; touch z",
                                               folder.string(),         "say \"hi\"", "back\\slash"};
    EXPECT_EQ(ReadParts(out), expected);
    for (const char* made : {"x", "y", "z"}) {
        EXPECT_FALSE(std::filesystem::exists(scratch.Path() / made)) << made;
    }
}

TEST(ProcessTest, ProgramsThatCannotStartFail)
{
    TestSupport::ScratchFolder scratch("process");
    const std::u16string child = u"\"" + U16(kChild) + u"\" sleep";
    struct Case
    {
        const char* what;
        std::u16string line;
        std::u16string folder;
        DWORD error;
    } cases[] = {
        {"missing program", U16(scratch.File("nothing-here")), u"", ERROR_FILE_NOT_FOUND},
        {"missing name on PATH", u"orbelle-no-such-program-anywhere", u"", ERROR_FILE_NOT_FOUND},
        {"not a program", U16(scratch.Path().string()), u"", ERROR_ACCESS_DENIED},
        {"missing folder", child, U16(scratch.File("no-folder")), ERROR_DIRECTORY},
        {"empty line", u"   ", u"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION info{};
        SetLastError(0);
        EXPECT_FALSE(Start(c.line, c.folder, info)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(ProcessTest, TerminatedThroughAnOpenedHandle)
{
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(u"\"" + U16(kChild) + u"\" sleep", u"", info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // A priority class reaches the child's scheduling.
    ASSERT_TRUE(SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS));
    EXPECT_EQ(NiceOfProcess(info.dwProcessId), 19);
    EXPECT_EQ(GetPriorityClass(info.hProcess), static_cast<DWORD>(IDLE_PRIORITY_CLASS));

    HANDLE opened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, info.dwProcessId);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(TerminateProcess(opened, 3));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 3u);
    ASSERT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, 3u);
    // An ended process cannot be ended again, nor opened.
    EXPECT_FALSE(TerminateProcess(opened, 4));
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, info.dwProcessId), nullptr);
    CloseHandle(opened);
    Close(info);
}

TEST(ProcessTest, ProcessesNotStartedHereAreWatched)
{
    // The parent of the test runner is not our child: its handle comes from a process descriptor.
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(::getppid()));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(WaitForSingleObject(parent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(GetProcessId(parent), static_cast<DWORD>(::getppid()));
    CloseHandle(parent);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ProcessTest, CommandLinesSplitAsWindowsDoes)
{
    struct Case
    {
        std::u16string line;
        std::vector<std::u16string> argv;
    } cases[] = {
        {u"\"C:\\Program Files\\a.exe\" -x", {u"C:\\Program Files\\a.exe", u"-x"}},
        {u"  prog  a\\\\\"b c\"  ", {u"prog", u"a\\b c"}},
        // The program part keeps its backslashes; a quote ends it even without a blank.
        {u"\"dir\\\"rest x", {u"dir\\", u"rest", u"x"}},
        {u"\"-sharememory:CUTLANE_1\" \"-folder:\"\"/tmp/x/\"",
         {u"-sharememory:CUTLANE_1", u"-folder:\"/tmp/x/"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::SplitProgramCommandLine(c.line), c.argv) << Platform::Utf16ToUtf8(c.line);
    }
}

namespace {

// A thread that takes one round per signal of `go` (its wait is a pause point) and then waits
// at a gate that is no pause point until the test lets it go on.
struct Worker
{
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> rounds{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable opened;
    int permits = 0;

    ~Worker()
    {
        CloseHandle(go);
        CloseHandle(done);
    }

    static DWORD Run(LPVOID parameter)
    {
        auto* self = static_cast<Worker*>(parameter);
        while (WaitForSingleObject(self->go, INFINITE) == WAIT_OBJECT_0 && !self->stop) {
            ++self->rounds;
            SetEvent(self->done);
            std::unique_lock lock(self->mutex);
            self->opened.wait(lock, [&] { return self->permits > 0; });
            --self->permits;
        }
        return 42;
    }

    void OpenGate()
    {
        std::lock_guard lock(mutex);
        ++permits;
        opened.notify_all();
    }

    DWORD WaitDone(DWORD milliseconds) { return WaitForSingleObject(done, milliseconds); }

    void Finish(HANDLE thread)
    {
        stop = true;
        OpenGate();
        SetEvent(go);
        WaitForSingleObject(thread, INFINITE);
    }
};

} // namespace

TEST(ThreadTest, SuspendAndResumeTakeEffectAtPausePoints)
{
    Worker worker;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Worker::Run, &worker, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    SetEvent(worker.go);
    ASSERT_EQ(worker.WaitDone(INFINITE), WAIT_OBJECT_0);

    // Suspended at the gate: it stops at its next wait, and the round asked for stays pending on
    // the auto-reset event until the count is back at 0.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    worker.OpenGate();
    SetEvent(worker.go);
    EXPECT_EQ(worker.WaitDone(100), static_cast<DWORD>(WAIT_TIMEOUT)) << "suspended twice";
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(worker.WaitDone(100), static_cast<DWORD>(WAIT_TIMEOUT)) << "suspended once";
    EXPECT_EQ(worker.rounds, 1);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(worker.WaitDone(INFINITE), WAIT_OBJECT_0) << "the pending round runs";
    EXPECT_EQ(worker.rounds, 2);
    EXPECT_EQ(ResumeThread(thread), 0u) << "not suspended";
    worker.OpenGate();
    SetEvent(worker.go);
    EXPECT_EQ(worker.WaitDone(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(worker.rounds, 3);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    worker.Finish(thread);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

namespace {

// A thread that only counts: it never sleeps, waits or calls the system.
struct Counter
{
    std::atomic<long> count{0};
    std::atomic<bool> stop{false};

    static DWORD Run(LPVOID parameter)
    {
        auto* self = static_cast<Counter*>(parameter);
        while (!self->stop.load(std::memory_order_relaxed)) {
            self->count.fetch_add(1, std::memory_order_relaxed);
        }
        return 7;
    }
};

} // namespace

TEST(ThreadTest, ABusyThreadStopsWhileSuspendedAndGoesOnAfterResume)
{
    Counter busy;
    Counter witness; // never suspended: its progress shows that time was given to threads
    HANDLE thread = CreateThread(nullptr, 0, &Counter::Run, &busy, 0, nullptr);
    HANDLE other = CreateThread(nullptr, 0, &Counter::Run, &witness, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return busy.count > 0; }));

    // Counts stay put while the witness goes on counting, at the first and the nested level.
    auto expectStopped = [&](const char* when) {
        const long held = busy.count;
        const long from = witness.count;
        ASSERT_TRUE(TestSupport::WaitFor([&] { return witness.count > from + 10'000'000; })) << when;
        EXPECT_EQ(busy.count, held) << when;
    };
    EXPECT_EQ(SuspendThread(thread), 0u);
    expectStopped("suspended once");
    EXPECT_EQ(SuspendThread(thread), 1u);
    expectStopped("suspended twice");
    EXPECT_EQ(ResumeThread(thread), 2u);
    expectStopped("resumed once of twice");
    const long held = busy.count;
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return busy.count > held; })) << "goes on after resume";
    EXPECT_EQ(ResumeThread(thread), 0u) << "not suspended";

    // Suspended again after a resume, it stops again.
    EXPECT_EQ(SuspendThread(thread), 0u);
    expectStopped("suspended after resume");
    EXPECT_EQ(ResumeThread(thread), 1u);

    busy.stop = true;
    witness.stop = true;
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    // A thread that has ended is suspended at once without waiting for it.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(ResumeThread(thread), 1u);
    CloseHandle(thread);
    CloseHandle(other);
}

TEST(ThreadTest, AThreadThatSuspendsItselfGoesOnWhenResumed)
{
    struct Self
    {
        HANDLE handle = nullptr;
        std::atomic<bool> handleKnown{false};
        std::atomic<int> stage{0};
    } self;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            auto* s = static_cast<Self*>(parameter);
            while (!s->handleKnown) {
            }
            s->stage = 1;
            SuspendThread(s->handle);
            s->stage = 2;
            return 0;
        },
        &self, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    self.handle = thread;
    self.handleKnown = true;
    ASSERT_TRUE(TestSupport::WaitFor([&] { return self.stage == 1; }));
    // Resuming can only bring it on once it has stopped itself (count 1).
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        if (ResumeThread(thread) == 1u) {
            return true;
        }
        return false;
    }));
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(self.stage, 2);
    CloseHandle(thread);
}

TEST(ThreadTest, CreatedSuspendedRunsOnlyAfterResume)
{
    static std::atomic<bool> ran{false};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            ran = true;
            return 5;
        },
        nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(ran);
    EXPECT_EQ(ResumeThread(thread), 1u);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(thread);
}

TEST(ThreadTest, PriorityAndAffinityOfACreatedThread)
{
    Worker worker;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Worker::Run, &worker, 0, &id);
    ASSERT_NE(thread, nullptr);

    // The test may itself run at a lowered priority (under nice): only the worker changes.
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    ASSERT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(id)), 10);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), own) << "only that thread";

    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(static_cast<int>(__builtin_popcountll(processMask)), std::min(CPU_COUNT(&allowed), 64));
    EXPECT_EQ(processMask & ~systemMask, 0u);

    const DWORD_PTR lowest = processMask & (~processMask + 1);
    EXPECT_EQ(SetThreadAffinityMask(thread, lowest), processMask);
    EXPECT_EQ(SetThreadAffinityMask(thread, processMask), lowest);
    cpu_set_t threadSet;
    CPU_ZERO(&threadSet);
    ASSERT_EQ(::sched_getaffinity(static_cast<pid_t>(id), sizeof threadSet, &threadSet), 0);
    EXPECT_EQ(CPU_COUNT(&threadSet), CPU_COUNT(&allowed));
    EXPECT_EQ(SetThreadAffinityMask(thread, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    worker.Finish(thread);
    CloseHandle(thread);
    EXPECT_FALSE(SetThreadPriority(reinterpret_cast<HANDLE>(0x1234), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
