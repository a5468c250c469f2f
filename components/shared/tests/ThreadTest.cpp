#include "components/shared/CBaseThread.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Counts loop rounds until stopped; honours the cooperative pause at each round.
class CountingThread : public CBaseThread
{
public:
    ~CountingThread() override { Stop(); }

    std::atomic<int> rounds{0};
    std::atomic<int> starts{0};
    std::atomic<int> niceValue{-100};
    // Counts the worker's arrivals at its pause point: one that comes after a Pause call blocks.
    std::atomic<int> arrivals{0};
    bool endItself = false;

protected:
    DWORD ThreadProc() override
    {
        ++starts;
        niceValue = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        while (IsRunning()) {
            ++arrivals;
            if (!WaitWhilePaused()) {
                break;
            }
            ++rounds;
            if (endItself && rounds == 3) {
                SetNotRunning();
                return 7;
            }
            std::this_thread::sleep_for(1ms);
        }
        return 42;
    }
};

// Whether the condition came true; the limit only guards against a hang, so a loaded machine that
// runs the worker late still gets there.
template <class F> bool Eventually(F condition)
{
    return TestSupport::WaitFor(condition, 30s);
}

// Pauses the thread and waits until its worker is held at its pause point. An arrival counted after
// Pause returned comes to a pause that is already set and must block there; the rounds it finished
// before are all counted by then (the worker counts a round before it arrives again).
void PauseAndWaitForTheWorker(CountingThread& thread)
{
    thread.Pause();
    const int arrivedBefore = thread.arrivals;
    ASSERT_TRUE(Eventually([&] { return thread.arrivals > arrivedBefore; }));
    ASSERT_EQ(thread.arrivals, thread.rounds + 1) << "the worker went on past its pause point";
}

} // namespace

TEST(BaseThreadTest, StartStopAndSecondStart)
{
    CountingThread thread;
    EXPECT_EQ(thread.GetAffinityMask(), 3u);
    thread.Stop(); // never started: returns at once
    EXPECT_NE(thread.Start(THREAD_PRIORITY_NORMAL), 0);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Start(THREAD_PRIORITY_NORMAL), 0);
    ASSERT_TRUE(Eventually([&] { return thread.rounds > 2; }));
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.starts, 1);
    EXPECT_EQ(thread.GetExitCode(), 42u);
    const int rounds = thread.rounds;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(thread.rounds, rounds);
}

TEST(BaseThreadTest, PriorityReachesTheThread)
{
    struct Case
    {
        int priority;
        int niceValue;
    };
    for (const Case c : {Case{THREAD_PRIORITY_LOWEST, 10}, Case{THREAD_PRIORITY_IDLE, 19},
                         Case{THREAD_PRIORITY_NORMAL, 0}}) {
        CountingThread thread;
        EXPECT_NE(thread.Start(c.priority), 0);
        EXPECT_EQ(thread.GetPriority(), c.priority);
        ASSERT_TRUE(Eventually([&] { return thread.niceValue != -100; }));
        EXPECT_EQ(thread.niceValue, c.niceValue) << c.priority;
    }
    CountingThread invalid;
    EXPECT_EQ(invalid.Start(99), 0);
}

TEST(BaseThreadTest, PauseHaltsTheWorkerAndStopWakesIt)
{
    CountingThread thread;
    thread.Start(THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(Eventually([&] { return thread.rounds > 0; }));
    PauseAndWaitForTheWorker(thread);
    const int halted = thread.rounds;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(thread.rounds, halted);
    thread.Resume();
    ASSERT_TRUE(Eventually([&] { return thread.rounds > halted; }));

    PauseAndWaitForTheWorker(thread);
    // The worker is blocked in its pause: stop must still end it. A stop that does not wake it
    // would wait for ever; it is run beside the test, and after the hang guard a resume lets the
    // worker go so the test ends with the failure.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        thread.Stop();
        stopped = true;
    });
    const bool stopEnded = Eventually([&] { return stopped.load(); });
    if (!stopEnded) {
        thread.Resume();
    }
    stopper.join();
    EXPECT_TRUE(stopEnded) << "stop did not wake the paused worker";
    EXPECT_FALSE(thread.IsRunning());

    // A new start clears the pause.
    thread.Start(THREAD_PRIORITY_NORMAL);
    EXPECT_FALSE(thread.IsPaused());
    const int now = thread.rounds;
    ASSERT_TRUE(Eventually([&] { return thread.rounds > now; }));
}

TEST(BaseThreadTest, WorkerThatEndsItselfIsJoinedAndRestartable)
{
    CountingThread thread;
    thread.endItself = true;
    thread.Start(THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
    thread.Stop(); // does nothing
    EXPECT_TRUE(Eventually([&] { return thread.GetExitCode() == 7u; }));
    thread.endItself = false;
    EXPECT_NE(thread.Start(THREAD_PRIORITY_NORMAL), 0);
    EXPECT_TRUE(Eventually([&] { return thread.starts == 2; }));
}

TEST(BaseThreadTest, DestructionWaitsForTheThread)
{
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
    };
    // A thread joined by an earlier test can stay listed for a moment after it has ended.
    auto before = threads();
    for (int i = 0; i < 100 && before > 1; ++i) {
        std::this_thread::sleep_for(2ms);
        before = std::min(before, threads());
    }
    std::atomic<bool> ended{false};
    struct Watched : CBaseThread
    {
        std::atomic<bool>* ended;
        ~Watched() override { Stop(); }
        DWORD ThreadProc() override
        {
            while (IsRunning()) {
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(20ms);
            *ended = true;
            return 0;
        }
    };
    {
        Watched watched;
        watched.ended = &ended;
        watched.Start(THREAD_PRIORITY_NORMAL);
        watched.Pause();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Eventually([&] { return threads() == before; }));
}

// A worker that destroys its own object in ThreadEnded: the destructor lets the thread go instead
// of waiting for itself, and the thread then ends on its own.
TEST(BaseThreadTest, ObjectDestroyedByItsOwnWorkerLetsTheThreadEnd)
{
    struct SelfDeleting : CBaseThread
    {
        std::atomic<pid_t>* worker;
        std::atomic<bool>* destroyed;
        ~SelfDeleting() override { *destroyed = true; }
        DWORD ThreadProc() override
        {
            *worker = gettid();
            SetNotRunning();
            return 0;
        }
        void ThreadEnded() override { delete this; }
    };
    std::atomic<pid_t> worker{0};
    std::atomic<bool> destroyed{false};
    auto* thread = new SelfDeleting;
    thread->worker = &worker;
    thread->destroyed = &destroyed;
    thread->Start(THREAD_PRIORITY_NORMAL); // the object is gone once its worker ends
    ASSERT_TRUE(Eventually([&] { return destroyed.load(); }));
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(worker.load());
    EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(task); }));
}
