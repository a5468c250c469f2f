#pragma once

// Background tasks of the item views. A task processor runs reference-counted tasks one after
// another, first in first out, on the calling thread (modes 0 and 1) or on one worker thread
// (modes 2 and 3), started by adding a task (modes 0 and 2) or by Run only (modes 1 and 3). A
// worker reports the start of a run, every finished task and the end through a message-only
// window to the thread that made the processor (the user-interface thread), waiting until each
// report has been handled unless the processor is being stopped. The worker initialises COM for
// itself.

#include "platform/vcl/Classes.h"
#include "platform/win/WinKernel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class MubTaskProcessor;

class MubTask
{
public:
    MubTask() = default;
    MubTask(const MubTask&) = delete;
    MubTask& operator=(const MubTask&) = delete;
    virtual ~MubTask();
    // The work; true when it succeeded.
    virtual bool Process() = 0;
    // Thread-safe; the new count.
    virtual int AddRef();
    // Thread-safe; at 0 the task destroys itself. The new count.
    virtual int Release();

    // True at once when done; otherwise runs Process, and done becomes its result.
    bool Execute();
    bool Done() const { return FDone; }

private:
    std::atomic<bool> FDone{false};
    std::atomic<int32_t> FRefCount{1};
};

// A list of tasks holding one reference to each; every operation takes the list's lock, which
// is recursive: the on-add callback runs inside it and may use the list again.
class MubTaskList
{
public:
    MubTaskList();
    MubTaskList(const MubTaskList&) = delete;
    MubTaskList& operator=(const MubTaskList&) = delete;
    virtual int GetCount();
    virtual ~MubTaskList();
    // Adds a reference, appends, then runs OnAdd inside the lock. -1 for none.
    virtual int Add(MubTask* Task);
    // Drops the list's reference; the former index, -1 when absent.
    virtual int Remove(MubTask* Task);
    // Both indexes must be valid, else nothing happens.
    virtual void Move(int From, int To);
    virtual void Clear();

    // None out of range.
    MubTask* GetTask(int Index);
    // Holds the lock over several calls.
    void Lock();
    void Unlock();

    std::function<void()> OnAdd;

private:
    TList FTasks;
    CRITICAL_SECTION FLock;
};

// Receives the reports of a worker on the user-interface thread.
class INotifyReceiver
{
public:
    virtual void Notify(int Kind, MubTask* Task) = 0;

protected:
    ~INotifyReceiver() = default;
};

enum MubNotificationKind : int32_t
{
    nkBegin = 0,
    nkTaskComplete = 1,
    nkEnd = 2,
};

class MubSafeNotifier;

// One report on its way to the user-interface thread. Posted ones are freed by the notifier once
// handled (or when it goes); waited ones by their sender once it has been released.
struct MubNotificationInfo
{
    MubSafeNotifier* Notifier = nullptr;
    bool Posted = false;
    int32_t Kind = 0;
    MubTask* Task = nullptr;
    bool Result = false;
    // Auto-reset, not signalled; waited notifications only.
    HANDLE DoneEvent = nullptr;
    // What the window message carries: the user-interface thread looks the notification up by
    // it and acts only on one still queued.
    uint64_t Id = 0;
};

class MubSafeNotifier
{
public:
    // Makes the window on the calling thread, whose message loop then delivers the reports.
    explicit MubSafeNotifier(INotifyReceiver* AReceiver);
    MubSafeNotifier(const MubSafeNotifier&) = delete;
    MubSafeNotifier& operator=(const MubSafeNotifier&) = delete;
    // Frees the queued posted notifications and releases the waited ones with false.
    virtual ~MubSafeNotifier();

    // Queues the report and returns at once.
    void Post(int Kind, MubTask* Task);
    // Queues the report and waits until it was handled (true) or released by stopping (false);
    // false at once while stopping.
    bool Send(int Kind, MubTask* Task);
    // Switching (either way) releases every waited notification still queued with false; posted
    // ones stay queued.
    void SetStopping(bool Value);
    bool Stopping();
    int GetQueuedCount();

    // User-interface thread: the notification has left the queue; tells the receiver, then
    // frees a posted notification or releases a waited one with true.
    virtual void HandleNotification(MubNotificationInfo* Info);

private:
    void Deliver(uint64_t Id);
    MubNotificationInfo* Enqueue(bool Posted, int Kind, MubTask* Task);

    HWND FWindow = nullptr;
    std::mutex FLock;
    std::vector<MubNotificationInfo*> FQueue;
    INotifyReceiver* FReceiver;
    bool FStopping = false;
    uint64_t FNextId = 1;
};

using MubTaskProcessorEvent = std::function<void(MubTaskProcessor* Sender)>;
using MubTaskCompleteEvent = std::function<void(MubTaskProcessor* Sender, MubTask* Task)>;

class MubTaskProcessor : public INotifyReceiver
{
public:
    MubTaskProcessor();
    MubTaskProcessor(const MubTaskProcessor&) = delete;
    MubTaskProcessor& operator=(const MubTaskProcessor&) = delete;

    // Bits of the mode: bit 0, tasks are started by Run only (adding them does not); bit 1, they
    // run on a worker thread.
    static constexpr int pmStartedByRun = 1 << 0;
    static constexpr int pmOnWorker = 1 << 1;

    // User-interface thread, for the worker's reports.
    void Notify(int Kind, MubTask* Task) override;
    // Ignored while running.
    virtual void SetMode(int Value);
    // Stops, waits until no worker is inside its run loop, then frees the lists (their tasks'
    // references) without running what is still pending.
    virtual ~MubTaskProcessor();
    // Modes 2 and 3: starts a worker when tasks are pending and no worker runs (a running one
    // picks new tasks up). Modes 0 and 1: runs the pending tasks now, unless already running.
    virtual void Run();
    // Releases the worker's waiting report and returns once the run loop has ended; the worker
    // finishes its present task first. Tasks not yet taken stay pending.
    void Stop();

    MubTaskList& GetPending() { return FPending; }
    MubTaskList& GetCompleted() { return FCompleted; }
    int GetMode() const { return FMode; }
    bool IsRunning() const { return FRunning; }
    MubSafeNotifier& GetNotifier() { return FNotifier; }

    // Whether reports made while stopping are posted (delivered later) instead of dropped.
    bool FDeliverWhileStopping = true;
    MubTaskProcessorEvent OnBeginProcessing;
    MubTaskProcessorEvent OnEndProcessing;
    MubTaskCompleteEvent OnTaskComplete;

private:
    friend class MubTaskThread;

    void RunLoop(bool OnWorker);
    void Report(int Kind, MubTask* Task);

    MubTaskList FPending;
    MubTaskList FCompleted;
    int32_t FMode = 0;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FStopRequested{false};
    // Set by the destructor: a worker leaves its loop before taking another task.
    std::atomic<bool> FDestroying{false};
    CRITICAL_SECTION FRunLock;
    // Auto-reset, signalled while no worker runs: the token a new worker takes.
    HANDLE FIdleEvent;
    MubSafeNotifier FNotifier;
};
