// The task processor in its four modes on a real event loop: where tasks run, what starts them,
// the order of the events, a stop during a long task, tasks that do not finish or throw, and
// the reference counting of the task lists.

#include "discmenu/model/TaskProcessor.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tasks::Task;
using Tasks::TaskProcessor;
using TestSupport::PumpUntil;

// A task that notes where it ran; optionally waits for a go, reports not finished or throws.
class ProbeTask : public Task
{
public:
    enum class Outcome
    {
        Finish,
        NotFinished,
        Throw
    };
    explicit ProbeTask(std::string name, Outcome outcome = Outcome::Finish)
        : name(std::move(name)), outcome(outcome)
    {
    }

    bool Execute() override
    {
        thread = std::this_thread::get_id();
        started = true;
        if (waitForGo) {
            while (!go.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The rest of a long piece of work.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        done = true;
        if (outcome == Outcome::Throw) {
            throw std::runtime_error("task failed");
        }
        return outcome == Outcome::Finish;
    }

    const std::string name;
    const Outcome outcome;
    std::thread::id thread;
    bool waitForGo = false;
    std::atomic<bool> go{false};
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};

protected:
    ~ProbeTask() override = default;
};

// Owns one reference to each task it makes.
class TaskSet
{
public:
    ~TaskSet()
    {
        for (ProbeTask* task : tasks_) {
            task->Release();
        }
    }
    ProbeTask* Make(const std::string& name, ProbeTask::Outcome outcome = ProbeTask::Outcome::Finish)
    {
        tasks_.push_back(new ProbeTask(name, outcome));
        return tasks_.back();
    }

private:
    std::vector<ProbeTask*> tasks_;
};

// The events as text, in arrival order, with the thread they arrived on.
class EventLog : public Tasks::ITaskProcessorEventsReceiver
{
public:
    void OnProcessingStarted(TaskProcessor*) override { Note("start"); }
    void OnProcessingFinished(TaskProcessor*) override { Note("end"); }
    void OnTaskFinished(TaskProcessor*, Task* task) override { Note(static_cast<ProbeTask*>(task)->name); }

    std::vector<std::string> Events()
    {
        std::lock_guard guard(mutex_);
        return events_;
    }
    size_t Count()
    {
        std::lock_guard guard(mutex_);
        return events_.size();
    }
    bool AllOnThread(std::thread::id id)
    {
        std::lock_guard guard(mutex_);
        for (auto t : threads_) {
            if (t != id) {
                return false;
            }
        }
        return true;
    }
    std::function<void()> onEvent;

private:
    void Note(const std::string& text)
    {
        {
            std::lock_guard guard(mutex_);
            events_.push_back(text);
            threads_.push_back(std::this_thread::get_id());
        }
        if (onEvent) {
            onEvent();
        }
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

using Events = std::vector<std::string>;

class TaskProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.GetEvents()->AddReceiver(&log); }
    void TearDown() override { processor.GetEvents()->RemoveReceiver(&log); }

    TaskSet tasks;
    EventLog log;
    TaskProcessor processor;
};

TEST_F(TaskProcessorTest, ModeZeroRunsInsideAdd)
{
    ProbeTask* a = tasks.Make("a");
    EXPECT_EQ(processor.GetPending()->Add(a), 0);
    // All three events came during the call, on this thread.
    EXPECT_EQ(log.Events(), (Events{"start", "a", "end"}));
    EXPECT_EQ(a->thread, std::this_thread::get_id());
    EXPECT_TRUE(a->IsFinished());
    EXPECT_EQ(processor.GetPending()->Count(), 0);
    EXPECT_FALSE(processor.IsRunning());
}

TEST_F(TaskProcessorTest, ModeOneWaitsForStart)
{
    processor.SetMode(1);
    processor.GetPending()->Add(tasks.Make("a"));
    processor.GetPending()->Add(tasks.Make("b"));
    EXPECT_TRUE(log.Events().empty());
    EXPECT_EQ(processor.GetPending()->Count(), 2);
    processor.Start();
    EXPECT_EQ(log.Events(), (Events{"start", "a", "b", "end"}));
}

TEST_F(TaskProcessorTest, ModeTwoRunsTwoQuickTasksOnOneWorkerInOrder)
{
    processor.SetMode(2);
    ProbeTask* a = tasks.Make("a");
    ProbeTask* b = tasks.Make("b");
    processor.GetPending()->Add(a);
    processor.GetPending()->Add(b);
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 4; }));
    EXPECT_EQ(log.Events(), (Events{"start", "a", "b", "end"}));
    // One worker ran both, and every event reached this thread.
    EXPECT_NE(a->thread, std::this_thread::get_id());
    EXPECT_EQ(a->thread, b->thread);
    EXPECT_TRUE(log.AllOnThread(std::this_thread::get_id()));
    EXPECT_EQ(processor.GetFinished()->Count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !processor.IsRunning(); }));
}

TEST_F(TaskProcessorTest, ModeThreeWaitsForStartThenRunsOnAWorker)
{
    processor.SetMode(3);
    ProbeTask* a = tasks.Make("a");
    processor.GetPending()->Add(a);
    Application->ProcessMessages();
    EXPECT_FALSE(a->started.load());
    processor.Start();
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 3; }));
    EXPECT_EQ(log.Events(), (Events{"start", "a", "end"}));
    EXPECT_NE(a->thread, std::this_thread::get_id());
}

TEST_F(TaskProcessorTest, StopDuringALongTaskWaitsForItAndKeepsTheRestPending)
{
    processor.SetMode(2);
    ProbeTask* longTask = tasks.Make("long");
    longTask->waitForGo = true;
    ProbeTask* next = tasks.Make("next");
    processor.GetPending()->Add(longTask);
    processor.GetPending()->Add(next);
    ASSERT_TRUE(PumpUntil([&] { return longTask->started.load(); }));
    EXPECT_EQ(log.Events(), (Events{"start"}));
    // The task goes on while this thread stops the processor without dispatching messages.
    longTask->go = true;
    processor.Stop();
    EXPECT_TRUE(longTask->done.load());
    EXPECT_EQ(processor.GetPending()->Count(), 1);
    EXPECT_FALSE(next->started.load());
    // The completion and the end were posted while stopping, and arrive now.
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 3; }));
    EXPECT_EQ(log.Events(), (Events{"start", "long", "end"}));
    // The next start takes the task left pending.
    processor.Start();
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 6; }));
    EXPECT_EQ(log.Events(), (Events{"start", "long", "end", "start", "next", "end"}));
}

TEST_F(TaskProcessorTest, StopReleasesAWorkerBlockedHandingOverAnEvent)
{
    processor.SetMode(2);
    processor.GetPending()->Add(tasks.Make("a"));
    processor.GetPending()->Add(tasks.Make("b"));
    // This thread dispatches nothing, so the worker that entered its loop blocks handing over
    // its start (or is about to). Stop releases it; the worker runs the task it takes next and
    // leaves without waiting for this thread again.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return processor.IsRunning(); }));
    processor.Stop();
    EXPECT_FALSE(processor.IsRunning());
    EXPECT_EQ(processor.GetPending()->Count(), 1);
    // The start was dropped (sent while cancelled); the completion and the end were posted.
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 2; }));
    Application->ProcessMessages();
    EXPECT_EQ(log.Events(), (Events{"a", "end"}));
}

TEST(TaskProcessorModesTest, TaskThatDoesNotFinishIsNotReported)
{
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        TaskSet tasks;
        EventLog log;
        TaskProcessor processor;
        processor.GetEvents()->AddReceiver(&log);
        processor.SetMode(mode);
        processor.GetPending()->Add(tasks.Make("undone", ProbeTask::Outcome::NotFinished));
        processor.GetPending()->Add(tasks.Make("done"));
        if (mode == 1 || mode == 3) {
            processor.Start();
        }
        // Modes 0 and 2 may run the two tasks in one loop or in two.
        auto settled = [&] {
            Events events = log.Events();
            return !events.empty() && events.back() == "end" &&
                   std::count(events.begin(), events.end(), "done") == 1 && !processor.IsRunning();
        };
        ASSERT_TRUE(PumpUntil(settled));
        Events events = log.Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "undone"), 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "start"),
                  std::count(events.begin(), events.end(), "end"));
        processor.GetEvents()->RemoveReceiver(&log);
    }
}

TEST_F(TaskProcessorTest, ThrowingTaskEndsTheLoopAndLeavesTheRestPending)
{
    processor.SetMode(1);
    processor.GetPending()->Add(tasks.Make("bad", ProbeTask::Outcome::Throw));
    processor.GetPending()->Add(tasks.Make("after"));
    EXPECT_THROW(processor.Start(), std::runtime_error);
    EXPECT_EQ(log.Events(), (Events{"start", "end"}));
    EXPECT_FALSE(processor.IsRunning());
    EXPECT_EQ(processor.GetPending()->Count(), 1);
    // On a worker the same ends the worker; a later start still gets one for the rest.
    processor.SetMode(3);
    processor.GetPending()->Add(tasks.Make("bad2", ProbeTask::Outcome::Throw));
    processor.GetPending()->Move(1, 0);
    processor.Start();
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 4 && !processor.IsRunning(); }));
    EXPECT_EQ(processor.GetPending()->Count(), 1);
    processor.Start();
    ASSERT_TRUE(PumpUntil([&] { return log.Count() == 7; }));
    EXPECT_EQ(log.Events(), (Events{"start", "end", "start", "end", "start", "after", "end"}));
}

TEST_F(TaskProcessorTest, SetModeIsIgnoredWhileTheLoopRuns)
{
    // The end is announced after the loop has stopped running, so only the earlier events try.
    log.onEvent = [&] {
        if (log.Events().back() != "end") {
            processor.SetMode(2);
        }
    };
    processor.GetPending()->Add(tasks.Make("a"));
    log.onEvent = nullptr;
    EXPECT_EQ(processor.GetMode(), 0);
    processor.SetMode(1);
    EXPECT_EQ(processor.GetMode(), 1);
}

TEST_F(TaskProcessorTest, DestroyedRightAfterStartingAWorker)
{
    TaskSet own;
    for (int round = 0; round < 20; ++round) {
        auto local = std::make_unique<TaskProcessor>();
        local->SetMode(2);
        local->GetPending()->Add(own.Make("a"));
        local->GetPending()->Add(own.Make("b"));
        local.reset();
    }
}

TEST(TaskListTest, ReferencesFollowTheEntries)
{
    TaskSet tasks;
    ProbeTask* a = tasks.Make("a");
    ProbeTask* b = tasks.Make("b");
    ProbeTask* outsider = tasks.Make("outsider");
    int added = 0;
    Tasks::TaskList list([&](Tasks::TaskList* l) {
        ++added;
        EXPECT_EQ(l->GetAt(l->Count() - 1) != nullptr, true);
    });
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(added, 2);
    // Each entry holds one reference: the count read back through AddRef/Release.
    EXPECT_EQ(a->AddRef(), 3);
    EXPECT_EQ(a->Release(), 2);
    EXPECT_EQ(list.Remove(outsider), -1);
    EXPECT_EQ(list.Remove(nullptr), -1);
    EXPECT_EQ(outsider->AddRef(), 2);
    outsider->Release();
    list.Move(0, 5);
    EXPECT_EQ(list.GetAt(0), a);
    list.Move(0, 1);
    EXPECT_EQ(list.GetAt(0), b);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.Remove(a), 1);
    EXPECT_EQ(a->AddRef(), 2);
    a->Release();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b->AddRef(), 2);
    b->Release();
}

} // namespace
