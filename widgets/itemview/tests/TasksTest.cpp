// Background tasks: where and when tasks run in each mode, their order, their reference counts
// (every task is freed exactly once), stopping while the worker works or waits for a report,
// destruction with tasks pending, and COM on the worker.

#include "widgets/itemview/Mubtasks.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::PumpUntil;

std::atomic<int> liveTasks{0};

// Holds a task's work until the test opens it.
class Gate
{
public:
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// What the tasks did, from whichever thread ran them.
struct Journal
{
    void Add(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard lock(mutex);
        return entries;
    }

    std::mutex mutex;
    std::vector<std::string> entries;
    std::vector<std::thread::id> threads;
    std::vector<HRESULT> comResults;
};

class CountedTask : public MubTask
{
public:
    CountedTask(std::string name, Journal& journal, Gate* gate = nullptr, bool result = true)
        : name_(std::move(name)), journal_(journal), gate_(gate), result_(result)
    {
        ++liveTasks;
    }
    ~CountedTask() override { --liveTasks; }

    bool Process() override
    {
        {
            std::lock_guard lock(journal_.mutex);
            journal_.threads.push_back(std::this_thread::get_id());
            // Initialising COM again answers S_FALSE on a thread that has it already.
            const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(com)) {
                CoUninitialize();
            }
            journal_.comResults.push_back(com);
            journal_.entries.push_back("run " + name_);
        }
        if (gate_) {
            gate_->Wait();
        }
        return result_;
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    Journal& journal_;
    Gate* gate_;
    bool result_;
};

// A processor whose reports are journalled; the creator's reference of each task is dropped
// when its completion is reported, as the callers do.
class TasksTest : public ::testing::Test
{
protected:
    TasksTest()
    {
        liveTasks = 0;
        processor = std::make_unique<MubTaskProcessor>();
        processor->OnBeginProcessing = [this](MubTaskProcessor* sender) {
            EXPECT_EQ(sender, processor.get());
            journal.Add("begin");
        };
        processor->OnEndProcessing = [this](MubTaskProcessor*) { journal.Add("end"); };
        processor->OnTaskComplete = [this](MubTaskProcessor*, MubTask* task) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            journal.Add("complete " + static_cast<CountedTask*>(task)->Name());
            task->Release();
        };
    }

    // Adds a new task; the creator's reference goes with its completion report.
    CountedTask* Add(const std::string& name, Gate* gate = nullptr)
    {
        auto* task = new CountedTask(name, journal, gate);
        processor->GetPending().Add(task);
        return task;
    }
    bool Saw(const std::string& entry)
    {
        const std::vector<std::string> entries = journal.Entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }

    const std::thread::id uiThread = std::this_thread::get_id();
    Journal journal;
    std::unique_ptr<MubTaskProcessor> processor;
};

TEST_F(TasksTest, ModeZeroRunsEachTaskInsideAdd)
{
    Add("a");
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "complete a", "end"}));
    EXPECT_EQ(liveTasks, 0);
    EXPECT_EQ(journal.threads, std::vector<std::thread::id>{uiThread});
    EXPECT_EQ(processor->GetPending().GetCount(), 0);
    EXPECT_EQ(processor->GetCompleted().GetCount(), 0);
}

TEST_F(TasksTest, ModeOneWaitsForRunAndRunsFirstInFirstOut)
{
    processor->SetMode(1);
    Add("a");
    Add("b");
    Add("c");
    EXPECT_TRUE(journal.Entries().empty());
    processor->Run();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "complete a", "run b",
                                                           "complete b", "run c", "complete c", "end"}));
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, ModeTwoRunsOnOneWorkerWithCom)
{
    processor->SetMode(2);
    Gate gate;
    Add("a", &gate);
    Add("b");
    Add("c");
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return Saw("end"); }));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "complete a", "run b",
                                                           "complete b", "run c", "complete c", "end"}));
    ASSERT_EQ(journal.threads.size(), 3u);
    EXPECT_NE(journal.threads[0], uiThread);
    EXPECT_EQ(journal.threads[1], journal.threads[0]);
    EXPECT_EQ(journal.threads[2], journal.threads[0]);
    EXPECT_EQ(journal.comResults, (std::vector<HRESULT>{S_FALSE, S_FALSE, S_FALSE}));
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, ModeThreeWaitsForRunAndASecondRunStartsNoSecondWorker)
{
    processor->SetMode(3);
    Gate gate;
    Add("a", &gate);
    Add("b");
    EXPECT_TRUE(journal.Entries().empty());
    processor->Run();
    ASSERT_TRUE(PumpUntil([&] { return Saw("run a"); }));
    processor->Run();
    Add("c");
    processor->Run();
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return Saw("end"); }));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "complete a", "run b",
                                                           "complete b", "run c", "complete c", "end"}));
    EXPECT_EQ(std::count(journal.threads.begin(), journal.threads.end(), journal.threads[0]), 3);
    EXPECT_EQ(liveTasks, 0);

    // The next run starts a new worker once the first has ended.
    Add("d");
    processor->Run();
    ASSERT_TRUE(PumpUntil([&] { return Saw("complete d"); }));
    ASSERT_TRUE(PumpUntil([&] { return journal.Entries().back() == "end"; }));
}

// The worker has finished a task and waits for its report when Stop releases it: the report is
// dropped, and its window message, still queued, must find nothing to act on.
TEST_F(TasksTest, StopReleasesAWaitingReportWhoseMessageIsStillQueued)
{
    processor->SetMode(3);
    Gate gate;
    Add("a", &gate);
    CountedTask* b = Add("b");
    processor->Run();
    ASSERT_TRUE(PumpUntil([&] { return Saw("run a"); }));
    gate.Open();
    // Without running the event loop: the worker's completion report is queued and waited for.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (processor->GetNotifier().GetQueuedCount() == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    ASSERT_EQ(processor->GetNotifier().GetQueuedCount(), 1);
    processor->Stop();
    EXPECT_FALSE(processor->IsRunning());

    // The end report was posted while stopping and arrives after the dropped one's message.
    ASSERT_TRUE(PumpUntil([&] { return Saw("end"); }));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "end"}));
    EXPECT_EQ(processor->GetNotifier().GetQueuedCount(), 0);
    EXPECT_EQ(processor->GetPending().GetCount(), 1);
    EXPECT_EQ(processor->GetCompleted().GetCount(), 1);

    // Task a never had its completion handled, so its creator's reference is dropped here.
    processor->GetCompleted().GetTask(0)->Release();
    processor.reset();
    // b never ran; the pending list's reference went with the list, its creator's is left.
    EXPECT_EQ(liveTasks, 1);
    b->Release();
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, StopWhileTheWorkerWorksPostsThatTasksReport)
{
    processor->SetMode(3);
    Gate gate;
    Add("a", &gate);
    CountedTask* b = Add("b");
    b->AddRef();
    processor->Run();
    ASSERT_TRUE(PumpUntil([&] { return Saw("run a"); }));
    std::thread opener([&] {
        while (!processor->GetNotifier().Stopping()) {
            std::this_thread::yield();
        }
        gate.Open();
    });
    processor->Stop();
    opener.join();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a"}));
    ASSERT_TRUE(PumpUntil([&] { return Saw("end"); }));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a", "complete a", "end"}));
    EXPECT_EQ(processor->GetPending().GetTask(0), b);
    b->Release();

    // A later run picks the rest up.
    processor->Run();
    ASSERT_TRUE(PumpUntil([&] { return Saw("complete b"); }));
    ASSERT_TRUE(PumpUntil([&] { return journal.Entries().back() == "end"; }));
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, DestructionDropsPendingTasksWithoutRunningThem)
{
    processor->SetMode(1);
    CountedTask* a = Add("a");
    CountedTask* b = Add("b");
    processor.reset();
    EXPECT_TRUE(journal.Entries().empty());
    // Only the creators' references are left.
    EXPECT_EQ(liveTasks, 2);
    a->Release();
    b->Release();
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, DestructionWhileTheWorkerWorksWaitsForItToLeave)
{
    processor->SetMode(2);
    Gate gate;
    CountedTask* a = Add("a", &gate);
    CountedTask* b = Add("b");
    ASSERT_TRUE(PumpUntil([&] { return Saw("run a"); }));
    std::thread opener([&] {
        while (!processor->GetNotifier().Stopping()) {
            std::this_thread::yield();
        }
        gate.Open();
    });
    MubTaskProcessor* doomed = processor.get();
    delete doomed;
    (void)processor.release();
    opener.join();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run a"}));
    // Only the creators' references are left: no completion was handled.
    EXPECT_EQ(liveTasks, 2);
    a->Release();
    b->Release();
    EXPECT_EQ(liveTasks, 0);
}

TEST_F(TasksTest, AFailedTaskIsReportedAndRunsAgainLater)
{
    auto* task = new CountedTask("flaky", journal, nullptr, false);
    processor->OnTaskComplete = [&](MubTaskProcessor*, MubTask* t) {
        journal.Add(t->Done() ? "done" : "not done");
    };
    processor->GetPending().Add(task);
    processor->GetPending().Add(task);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"begin", "run flaky", "not done", "end", "begin",
                                                           "run flaky", "not done", "end"}));
    task->Release();
    EXPECT_EQ(liveTasks, 0);
}

TEST(TaskListTest, TheListHoldsOneReferencePerEntry)
{
    Journal journal;
    liveTasks = 0;
    auto* a = new CountedTask("a", journal);
    auto* b = new CountedTask("b", journal);
    {
        MubTaskList list;
        EXPECT_EQ(list.Add(nullptr), -1);
        EXPECT_EQ(list.Add(a), 0);
        EXPECT_EQ(list.Add(b), 1);
        a->Release();
        EXPECT_EQ(liveTasks, 2);
        list.Move(0, 5);
        list.Move(1, 0);
        EXPECT_EQ(list.GetTask(0), b);
        EXPECT_EQ(list.GetTask(2), nullptr);
        EXPECT_EQ(list.Remove(nullptr), -1);
        EXPECT_EQ(list.Remove(b), 0);
        EXPECT_EQ(liveTasks, 2);
        b->AddRef();
        EXPECT_EQ(b->Release(), 1);
    }
    // The list's destructor dropped a's last reference.
    EXPECT_EQ(liveTasks, 1);
    b->Release();
    EXPECT_EQ(liveTasks, 0);
}

} // namespace
