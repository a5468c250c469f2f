#pragma once

// Runs tasks one after another, in the order they were added, either on the thread that starts
// the processing or on one worker thread, and reports on the user-interface thread. Modes:
//   0  on the starting thread; adding a task starts it (the events arrive during Add)
//   1  on the starting thread; only Start starts it
//   2  on a worker thread; adding a task starts it
//   3  on a worker thread; only Start starts it
// In worker modes the worker hands its events to the user-interface thread through a safe
// notifier (code 0 processing started, 1 a task finished with the task as param, 2 processing
// finished) and, for each, waits until they have been delivered. A task whose Execute reports
// false is dropped without an event. Stop lets the worker finish its current task and leave;
// tasks still pending stay queued for the next start.
//
// Threads: the user-interface thread adds tasks, calls Start, Stop and SetMode and receives
// every event; at most one worker per processor. Locks are taken in the order: the processor's
// lock (held by the processing loop for its whole run, and by Stop), then the pending list's.

#include "discmenu/model/SafeNotifier.h"
#include "discmenu/model/TaskList.h"

#include "platform/win/WinKernel.h"
#include "timeline/model/EventsDispatcher.h"

#include <atomic>
#include <memory>

namespace Tasks {

class TaskProcessor;

class ITaskProcessorEventsReceiver
{
public:
    virtual void OnProcessingStarted(TaskProcessor* processor) = 0;
    virtual void OnProcessingFinished(TaskProcessor* processor) = 0;
    virtual void OnTaskFinished(TaskProcessor* processor, Task* task) = 0;

protected:
    ~ITaskProcessorEventsReceiver() = default;
};

class TaskProcessorEventsDispatcher : public TimeLineEditing::EventsDispatcher<ITaskProcessorEventsReceiver>
{
public:
    ~TaskProcessorEventsDispatcher() override = default;
    void OnProcessingStarted(TaskProcessor* processor)
    {
        Deliver(&ITaskProcessorEventsReceiver::OnProcessingStarted, processor);
    }
    void OnProcessingFinished(TaskProcessor* processor)
    {
        Deliver(&ITaskProcessorEventsReceiver::OnProcessingFinished, processor);
    }
    void OnTaskFinished(TaskProcessor* processor, Task* task)
    {
        Deliver(&ITaskProcessorEventsReceiver::OnTaskFinished, processor, task);
    }
};

class TaskProcessor : public EditorBase::INotifyReceiver
{
public:
    class TaskThread;

    // Mode 0; made on the user-interface thread, which becomes the thread the notifier delivers
    // on.
    TaskProcessor();
    TaskProcessor(const TaskProcessor&) = delete;
    TaskProcessor& operator=(const TaskProcessor&) = delete;

    // The notifier's delivery, on the user-interface thread.
    void OnNotify(int code, INT_PTR param) override;
    // Ignored while the processing loop runs.
    virtual void SetMode(int mode);
    virtual TaskProcessorEventsDispatcher* GetEvents();
    // Stops, then releases the tasks of both lists.
    virtual ~TaskProcessor();
    // Modes 2 and 3: with tasks pending, starts a worker unless one is still busy (it then takes
    // the new tasks itself). Other modes: runs the loop now on the calling thread unless it
    // already runs.
    virtual void Start();
    // Returns once a running loop has left; the worker finishes its current task first. A worker
    // blocked handing an event over is released (the event is posted instead, so it still
    // arrives after the stop).
    void Stop();

    // Add tasks here; in modes 0 and 2 an addition starts the processing.
    TaskList* GetPending() { return &pending; }
    // Finished tasks of a worker, until their events have been delivered.
    TaskList* GetFinished() { return &finished; }
    int GetMode() const { return mode; }
    bool IsRunning() const { return running.load(); }
    // Whether a worker that announces something while the processor stops posts it, to arrive
    // after the stop, instead of dropping it; true at construction.
    void SetNotifyWhileStopping(bool on) { notifyWhileStopping = on; }
    bool NotifiesWhileStopping() const { return notifyWhileStopping; }

private:
    // The loop, with the calling worker or none (Algorithms of the design: announce, take and
    // process each task, announce the end).
    void ProcessTasks(TaskThread* worker);
    // Worker side: posts while stopping, otherwise sends and waits for the delivery.
    void Notify(int code, INT_PTR param);

    // Counts the workers that Start created and that have not yet left their loop, so the
    // destructor can wait for one that was created but has not entered it. Shared with the
    // workers, which outlive nothing of the processor but this.
    struct WorkerGate;

    TaskList pending;
    TaskList finished;
    int mode = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    CRITICAL_SECTION lock{};
    HANDLE idleEvent = nullptr;
    std::unique_ptr<EditorBase::SafeNotifier> notifier;
    std::unique_ptr<TaskProcessorEventsDispatcher> events;
    bool notifyWhileStopping = true;
    std::shared_ptr<WorkerGate> gate;
};

} // namespace Tasks
