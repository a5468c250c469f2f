/*
 * Queues reference-counted tasks and runs them one by one, on the calling thread or on a worker
 * that reports back through window messages. Adding to FPending calls Run unless the mode leaves
 * that to the caller; RunLoop takes the tasks, and a worker's reports pass through the notifier's
 * queue to Notify, which fires the handlers. FIdleEvent is the token that admits one worker at a
 * time. FRunLock is held for a whole run, so Stop and the destructor wait for its end by passing
 * through that lock, after releasing any sender that is blocked.
 */
#include "widgets/itemview/Mubtasks.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// MubTask

MubTask::~MubTask() = default;

int MubTask::AddRef()
{
    return ++FRefCount;
}

int MubTask::Release()
{
    const int count = --FRefCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

bool MubTask::Execute()
{
    if (FDone) {
        return true;
    }
    FDone = Process();
    return FDone;
}

// ---------------------------------------------------------------------------------------------
// MubTaskList

namespace {

// Holds the list's lock for a scope. The owner of a critical section may enter it again, so list
// methods that lock for themselves can be called inside.
class ListLock
{
public:
    explicit ListLock(MubTaskList& List) : list_(List) { list_.Lock(); }
    ~ListLock() { list_.Unlock(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    MubTaskList& list_;
};

} // namespace

MubTaskList::MubTaskList()
{
    InitializeCriticalSection(&FLock);
}

int MubTaskList::GetCount()
{
    ListLock lock(*this);
    return FTasks.Count();
}

MubTaskList::~MubTaskList()
{
    {
        ListLock lock(*this);
        Clear();
    }
    DeleteCriticalSection(&FLock);
}

int MubTaskList::Add(MubTask* Task)
{
    if (!Task) {
        return -1;
    }
    ListLock lock(*this);
    Task->AddRef();
    const int index = FTasks.Add(Task);
    // Runs with the list locked. In the inline mode the handler works the queue off here, so the
    // task may already have run and left the list when the index is returned.
    if (OnAdd) {
        OnAdd();
    }
    return index;
}

int MubTaskList::Remove(MubTask* Task)
{
    if (!Task) {
        return -1;
    }
    ListLock lock(*this);
    const int index = FTasks.Remove(Task);
    if (index >= 0) {
        Task->Release();
    }
    return index;
}

void MubTaskList::Move(int From, int To)
{
    ListLock lock(*this);
    if (From < 0 || From >= FTasks.Count() || To < 0 || To >= FTasks.Count()) {
        return;
    }
    FTasks.Move(From, To);
}

void MubTaskList::Clear()
{
    ListLock lock(*this);
    std::vector<MubTask*> tasks;
    for (int i = 0; i < FTasks.Count(); ++i) {
        tasks.push_back(static_cast<MubTask*>(FTasks.Items(i)));
    }
    // Emptied before the releases, so a task destructor that looks at the list finds no pointer to
    // a task being destroyed.
    FTasks.Clear();
    for (MubTask* task : tasks) {
        task->Release();
    }
}

// Adds no reference: a caller that needs the task longer holds the lock and calls AddRef before
// letting go, as RunLoop does.
MubTask* MubTaskList::GetTask(int Index)
{
    ListLock lock(*this);
    return Index >= 0 && Index < FTasks.Count() ? static_cast<MubTask*>(FTasks.Items(Index)) : nullptr;
}

void MubTaskList::Lock()
{
    EnterCriticalSection(&FLock);
}

void MubTaskList::Unlock()
{
    LeaveCriticalSection(&FLock);
}

// ---------------------------------------------------------------------------------------------
// MubSafeNotifier

namespace {

UINT NotifierMessage()
{
    static const UINT message = RegisterWindowMessageW(u"NotifierMessage");
    return message;
}

} // namespace

MubSafeNotifier::MubSafeNotifier(INotifyReceiver* AReceiver) : FReceiver(AReceiver)
{
    NotifierMessage();
    FWindow = AllocateHWnd([this](TMessage& Message) {
        if (Message.Msg == NotifierMessage()) {
            if (Message.LParam != 0) {
                Deliver(static_cast<uint64_t>(Message.LParam));
            }
            Message.Result = 0;
            return;
        }
        Message.Result = DefWindowProcW(FWindow, Message.Msg, Message.WParam, Message.LParam);
    });
}

MubSafeNotifier::~MubSafeNotifier()
{
    std::vector<MubNotificationInfo*> queued;
    {
        std::lock_guard lock(FLock);
        FStopping = true;
        queued.swap(FQueue);
    }
    DeallocateHWnd(FWindow);
    for (MubNotificationInfo* info : queued) {
        // A posted entry has no other owner left; a sent one belongs to its waiting sender, which
        // may delete it as soon as the event is set.
        if (info->Posted) {
            delete info;
        } else {
            info->Result = false;
            SetEvent(info->DoneEvent);
        }
    }
}

// The caller must hold FLock, which guards both FNextId and FQueue.
MubNotificationInfo* MubSafeNotifier::Enqueue(bool Posted, int Kind, MubTask* Task)
{
    auto* info = new MubNotificationInfo;
    info->Notifier = this;
    info->Posted = Posted;
    info->Kind = Kind;
    info->Task = Task;
    info->Id = FNextId++;
    if (!Posted) {
        info->DoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    FQueue.push_back(info);
    return info;
}

void MubSafeNotifier::Post(int Kind, MubTask* Task)
{
    uint64_t id;
    {
        std::lock_guard lock(FLock);
        id = Enqueue(true, Kind, Task)->Id;
    }
    PostMessageW(FWindow, NotifierMessage(), 0, static_cast<LPARAM>(id));
}

bool MubSafeNotifier::Send(int Kind, MubTask* Task)
{
    MubNotificationInfo* info;
    {
        std::lock_guard lock(FLock);
        // Tested under the lock that also covers the enqueue, so a sender is either turned away
        // here or found in the queue and released by SetStopping.
        if (FStopping) {
            return false;
        }
        info = Enqueue(false, Kind, Task);
    }
    PostMessageW(FWindow, NotifierMessage(), 0, static_cast<LPARAM>(info->Id));
    // Blocks without handling messages, so Send must not run on the thread that owns the window:
    // the delivery it waits for would never come.
    WaitForSingleObject(info->DoneEvent, INFINITE);
    const bool result = info->Result;
    CloseHandle(info->DoneEvent);
    delete info;
    return result;
}

void MubSafeNotifier::SetStopping(bool Value)
{
    std::lock_guard lock(FLock);
    FStopping = Value;
    // Posted entries keep their order and stay for delivery: with P for posted and S for sent, P1
    // S2 P3 becomes P1 P3 S2, and S2 is released with a false result.
    auto waited = std::stable_partition(FQueue.begin(), FQueue.end(),
                                        [](const MubNotificationInfo* info) { return info->Posted; });
    for (auto it = waited; it != FQueue.end(); ++it) {
        // The sender frees it once released; its window message finds it gone from the queue.
        (*it)->Result = false;
        SetEvent((*it)->DoneEvent);
    }
    FQueue.erase(waited, FQueue.end());
}

bool MubSafeNotifier::Stopping()
{
    std::lock_guard lock(FLock);
    return FStopping;
}

int MubSafeNotifier::GetQueuedCount()
{
    std::lock_guard lock(FLock);
    return static_cast<int>(FQueue.size());
}

void MubSafeNotifier::Deliver(uint64_t Id)
{
    MubNotificationInfo* info = nullptr;
    {
        std::lock_guard lock(FLock);
        auto it = std::find_if(FQueue.begin(), FQueue.end(),
                               [&](const MubNotificationInfo* n) { return n->Id == Id; });
        if (it == FQueue.end()) {
            // Released by stopping (and freed by its sender) after the message was posted.
            return;
        }
        info = *it;
        FQueue.erase(it);
    }
    HandleNotification(info);
}

void MubSafeNotifier::HandleNotification(MubNotificationInfo* Info)
{
    // Done in a destructor so that a sender is woken even when Notify throws; after SetEvent the
    // entry may already be freed.
    struct Finish
    {
        MubNotificationInfo* info;
        ~Finish()
        {
            if (info->Posted) {
                delete info;
            } else {
                info->Result = true;
                SetEvent(info->DoneEvent);
            }
        }
    } finish{Info};
    FReceiver->Notify(Info->Kind, Info->Task);
}

// ---------------------------------------------------------------------------------------------
// MubTaskThread

// The worker of one run: initialises COM for itself, runs the loop and frees itself.
class MubTaskThread : public TThread
{
public:
    explicit MubTaskThread(MubTaskProcessor* AProcessor) : TThread(false), FProcessor(AProcessor)
    {
        SetFreeOnTerminate(true);
    }

protected:
    void Execute() override
    {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Only a successful CoInitializeEx may be balanced, and S_FALSE counts as success.
        struct Uninitialise
        {
            bool initialised;
            ~Uninitialise()
            {
                if (initialised) {
                    CoUninitialize();
                }
            }
        } uninitialise{SUCCEEDED(com)};
        FProcessor->RunLoop(true);
    }

private:
    MubTaskProcessor* FProcessor;
};

// ---------------------------------------------------------------------------------------------
// MubTaskProcessor

MubTaskProcessor::MubTaskProcessor()
    : FIdleEvent(CreateEventW(nullptr, FALSE, TRUE, nullptr)), FNotifier(this)
{
    InitializeCriticalSection(&FRunLock);
    FPending.OnAdd = [this] {
        if ((FMode & pmStartedByRun) == 0) {
            Run();
        }
    };
}

MubTaskProcessor::~MubTaskProcessor()
{
    Stop();
    // A worker may still be on its way (started, not yet inside its loop): it leaves before
    // taking a task, its reports are posted, and the processor waits until it has given the
    // idle token back and left the run lock, so no worker touches the processor after this.
    FDestroying = true;
    // Stop switched this off again at its end; without it a late worker could wait in Send for
    // this thread, which is itself waiting.
    FNotifier.SetStopping(true);
    // Takes the token for good, so no further worker can start.
    WaitForSingleObject(FIdleEvent, INFINITE);
    EnterCriticalSection(&FRunLock);
    LeaveCriticalSection(&FRunLock);
    FPending.OnAdd = nullptr;
    FPending.Clear();
    FCompleted.Clear();
    DeleteCriticalSection(&FRunLock);
    CloseHandle(FIdleEvent);
}

void MubTaskProcessor::SetMode(int Value)
{
    if (!FRunning) {
        FMode = Value;
    }
}

void MubTaskProcessor::Run()
{
    if (FMode & pmOnWorker) {
        ListLock lock(FPending);
        // A timeout means a worker holds the token. Unless it is being stopped, it will find the
        // new task itself, since it tests for an empty list and gives the token back under this
        // same lock.
        if (FPending.GetCount() > 0 && WaitForSingleObject(FIdleEvent, 10) == WAIT_OBJECT_0) {
            // Started at once rather than at the next pass of the event loop, so Stop and the
            // destructor see it running.
            (new MubTaskThread(this))->Start();
        }
        return;
    }
    // A handler that adds a task during an inline run arrives here with FRunning set; the loop
    // already running picks the task up.
    if (!FRunning) {
        RunLoop(false);
    }
}

void MubTaskProcessor::Stop()
{
    FStopRequested = true;
    // A worker may be blocked in Send, waiting for a thread that is about to wait here, so senders
    // are released before the lock is entered. The task in progress is finished; those not started
    // stay in FPending.
    FNotifier.SetStopping(true);
    EnterCriticalSection(&FRunLock);
    LeaveCriticalSection(&FRunLock);
    FNotifier.SetStopping(false);
    FStopRequested = false;
}

void MubTaskProcessor::Report(int Kind, MubTask* Task)
{
    // While stopping, a report is either posted, so nobody waits for it, or refused by Send at
    // once and dropped.
    if (FNotifier.Stopping() && FDeliverWhileStopping) {
        FNotifier.Post(Kind, Task);
    } else {
        FNotifier.Send(Kind, Task);
    }
}

void MubTaskProcessor::RunLoop(bool OnWorker)
{
    EnterCriticalSection(&FRunLock);
    FRunning = true;
    bool idleGiven = false;
    struct End
    {
        MubTaskProcessor* processor;
        bool onWorker;
        bool& idleGiven;
        ~End() noexcept(false)
        {
            processor->FRunning = false;
            // A loop left by an exception gives the idle token back as well, or no worker
            // could start again.
            if (onWorker && !idleGiven) {
                SetEvent(processor->FIdleEvent);
            }
            struct Leave
            {
                CRITICAL_SECTION* lock;
                ~Leave() { LeaveCriticalSection(lock); }
            } leave{&processor->FRunLock};
            if (onWorker) {
                processor->Report(nkEnd, nullptr);
            } else if (processor->OnEndProcessing) {
                processor->OnEndProcessing(processor);
            }
        }
    } end{this, OnWorker, idleGiven};

    if (OnWorker) {
        Report(nkBegin, nullptr);
    } else if (OnBeginProcessing) {
        OnBeginProcessing(this);
    }
    for (;;) {
        MubTask* task = nullptr;
        {
            ListLock lock(FPending);
            if (FPending.GetCount() == 0 || (OnWorker && FDestroying)) {
                SetEvent(FIdleEvent);
                idleGiven = true;
                break;
            }
            task = FPending.GetTask(0);
            // The list may hold the last reference, which Remove gives up, so one is taken first.
            task->AddRef();
            FPending.Remove(task);
        }
        struct Drop
        {
            MubTask* task;
            ~Drop() { task->Release(); }
        } drop{task};
        task->Execute();
        if (OnWorker) {
            // This reference keeps the task alive for a posted report, which can arrive after Drop
            // has released the loop's own.
            FCompleted.Add(task);
            Report(nkTaskComplete, task);
        } else if (OnTaskComplete) {
            OnTaskComplete(this, task);
        }
        if (OnWorker && FStopRequested) {
            SetEvent(FIdleEvent);
            idleGiven = true;
            break;
        }
    }
}

void MubTaskProcessor::Notify(int Kind, MubTask* Task)
{
    if (Kind == nkBegin) {
        if (OnBeginProcessing) {
            OnBeginProcessing(this);
        }
    } else if (Kind == nkTaskComplete && Task) {
        // FCompleted may hold the last reference when the report was posted, so the task is held
        // here until the handler returns.
        Task->AddRef();
        struct Drop
        {
            MubTask* task;
            ~Drop() { task->Release(); }
        } drop{Task};
        FCompleted.Remove(Task);
        if (OnTaskComplete) {
            OnTaskComplete(this, Task);
        }
    } else if (OnEndProcessing) {
        OnEndProcessing(this);
    }
}
