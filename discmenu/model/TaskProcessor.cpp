#include "discmenu/model/TaskProcessor.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"

#include <condition_variable>
#include <mutex>

namespace Tasks {

namespace {

enum NotificationCode
{
    kProcessingStarted = 0,
    kTaskFinished = 1,
    kProcessingFinished = 2
};

// Holds a reference to a task for as long as the loop works with it.
class TaskReference
{
public:
    explicit TaskReference(Task* task) : task_(task)
    {
        if (task_) {
            task_->AddRef();
        }
    }
    TaskReference(const TaskReference&) = delete;
    TaskReference& operator=(const TaskReference&) = delete;
    ~TaskReference()
    {
        if (task_) {
            task_->Release();
        }
    }

private:
    Task* task_;
};

} // namespace

struct TaskProcessor::WorkerGate
{
    std::mutex mutex;
    std::condition_variable left;
    int live = 0;

    void Enter()
    {
        std::lock_guard guard(mutex);
        ++live;
    }
    void Leave()
    {
        std::lock_guard guard(mutex);
        --live;
        left.notify_all();
    }
    void WaitUntilNoneLive()
    {
        std::unique_lock guard(mutex);
        left.wait(guard, [&] { return live == 0; });
    }
};

// A worker: initialises COM for itself, runs its processor's loop once and frees itself.
class TaskProcessor::TaskThread : public TThread
{
public:
    TaskThread(TaskProcessor* processor, std::shared_ptr<WorkerGate> gate)
        : TThread(true), processor_(processor), gate_(std::move(gate))
    {
        SetFreeOnTerminate(true);
    }

protected:
    void Execute() override
    {
        // After the loop has left, nothing of the processor is touched but the gate: the
        // processor may be destroyed as soon as its lock is free and the gate is open.
        struct GateLeave
        {
            WorkerGate* gate;
            ~GateLeave() { gate->Leave(); }
        } gateLeave{gate_.get()};
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        try {
            processor_->ProcessTasks(this);
        } catch (...) {
            CoUninitialize();
            throw;
        }
        CoUninitialize();
    }

private:
    TaskProcessor* processor_;
    std::shared_ptr<WorkerGate> gate_;
};

TaskProcessor::TaskProcessor()
    : pending([this](TaskList*) {
          if (mode == 0 || mode == 2) {
              Start();
          }
      }),
      gate(std::make_shared<WorkerGate>())
{
    InitializeCriticalSection(&lock);
    idleEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    notifier = std::make_unique<EditorBase::SafeNotifier>(this);
    events = std::make_unique<TaskProcessorEventsDispatcher>();
}

TaskProcessor::~TaskProcessor()
{
    Stop();
    // A worker that Start created may not have entered its loop yet. With nothing left to take
    // and the notifier cancelled (its events are posted, then discarded with the notifier) it
    // leaves at once; wait for that before anything it would touch goes.
    pending.Clear();
    notifier->SetCancelled(true);
    gate->WaitUntilNoneLive();
    pending.Clear();
    finished.Clear();
    notifier.reset();
    DeleteCriticalSection(&lock);
    CloseHandle(idleEvent);
    events.reset();
}

void TaskProcessor::SetMode(int newMode)
{
    if (!running.load()) {
        mode = newMode;
    }
}

TaskProcessorEventsDispatcher* TaskProcessor::GetEvents()
{
    return events.get();
}

void TaskProcessor::Start()
{
    if (mode == 2 || mode == 3) {
        pending.Lock();
        if (pending.Count() > 0) {
            // A worker still busy keeps the event until it finds the list empty, and then takes
            // the new task itself.
            if (WaitForSingleObject(idleEvent, 10) == WAIT_OBJECT_0) {
                gate->Enter();
                auto* worker = new TaskThread(this, gate);
                worker->Start();
            }
        }
        pending.Unlock();
        return;
    }
    if (!running.load()) {
        ProcessTasks(nullptr);
    }
}

void TaskProcessor::Stop()
{
    stopRequested.store(true);
    // A worker blocked in a synchronous hand-over to this thread is released first, or it could
    // never leave the loop whose lock this thread is about to wait for.
    notifier->SetCancelled(true);
    EnterCriticalSection(&lock);
    notifier->SetCancelled(false);
    stopRequested.store(false);
    LeaveCriticalSection(&lock);
}

void TaskProcessor::Notify(int code, INT_PTR param)
{
    if (notifier->IsCancelled() && notifyWhileStopping) {
        notifier->PostNotification(code, param);
    } else {
        notifier->SendNotification(code, param);
    }
}

void TaskProcessor::OnNotify(int code, INT_PTR param)
{
    switch (code) {
    case kProcessingStarted:
        events->OnProcessingStarted(this);
        break;
    case kTaskFinished:
        if (auto* task = reinterpret_cast<Task*>(param)) {
            TaskReference reference(task);
            finished.Remove(task);
            events->OnTaskFinished(this, task);
        }
        break;
    default:
        events->OnProcessingFinished(this);
        break;
    }
}

void TaskProcessor::ProcessTasks(TaskThread* worker)
{
    EnterCriticalSection(&lock);
    running.store(true);
    // Runs when the loop ends, also by an exception of a task: the end is announced and the
    // lock left; the exception goes on to the caller (it ends a worker).
    struct LoopEnd
    {
        TaskProcessor* processor;
        TaskThread* worker;
        ~LoopEnd()
        {
            processor->running.store(false);
            if (std::uncaught_exceptions() > 0 && worker) {
                // The worker holds the idle event; without it no later Start could make a
                // worker for the tasks left pending.
                SetEvent(processor->idleEvent);
            }
            try {
                if (worker) {
                    processor->Notify(kProcessingFinished, 0);
                } else {
                    processor->events->OnProcessingFinished(processor);
                }
            } catch (...) {
                // A receiver's failure must not replace the one that ends the loop, nor keep
                // the lock.
            }
            LeaveCriticalSection(&processor->lock);
        }
    } loopEnd{this, worker};

    if (worker) {
        Notify(kProcessingStarted, 0);
    } else {
        events->OnProcessingStarted(this);
    }
    for (;;) {
        Task* task = nullptr;
        pending.Lock();
        if (pending.Count() == 0) {
            SetEvent(idleEvent);
        } else {
            task = pending.GetAt(0);
            task->AddRef();
            pending.Remove(task);
        }
        pending.Unlock();
        if (!task) {
            break;
        }
        {
            struct Drop
            {
                Task* task;
                ~Drop() { task->Release(); }
            } drop{task};
            if (task->Process()) {
                if (worker) {
                    finished.Add(task);
                    Notify(kTaskFinished, reinterpret_cast<INT_PTR>(task));
                } else {
                    events->OnTaskFinished(this, task);
                }
            }
        }
        if (worker && stopRequested.load()) {
            SetEvent(idleEvent);
            break;
        }
    }
}

} // namespace Tasks
