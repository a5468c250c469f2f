/*
 * Schedules item-view animations on a timer owned by their manager. A worker thread waits out each
 * period and posts a message to a hidden window; the window procedure calls DoTimer, which leads
 * to the manager's OnTimer, and that ticks the running animations that are due. FLock guards the
 * state shared with the worker thread, while the manager's lists and the animations take no lock
 * and belong to the window's thread. Connector and manager call each other on attach and detach,
 * so each records the change in its own field or list before calling across, which ends the
 * recursion.
 */
#include "widgets/itemview/Mubanimation.h"

#include "platform/vcl/WinUser.h"

#include <chrono>

namespace {

class SteadyTimerClock : public MubTimerClock
{
public:
    bool WaitForWake(std::unique_lock<std::mutex>& Lock, std::condition_variable& Wake, int Milliseconds,
                     const std::function<bool()>& Woken) override
    {
        // The predicate form absorbs spurious wake-ups and returns the predicate's last value, so
        // false means the full time passed without a wake request.
        return Wake.wait_for(Lock, std::chrono::milliseconds(Milliseconds), Woken);
    }
};

UINT ThreadTimerNotification()
{
    static const UINT message = RegisterWindowMessageW(u"ThreadTimerNotification");
    return message;
}

// The window procedure of the timer windows: the registered message carries its timer.
LRESULT ThreadTimerWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == ThreadTimerNotification()) {
        if (auto* timer = reinterpret_cast<MubThreadTimer*>(WParam)) {
            timer->DoTimer();
        }
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

} // namespace

MubTimerClock* MubTimerClock::Steady()
{
    // Allocated once and never freed, so timers destroyed late in process shutdown still find a
    // valid clock.
    static SteadyTimerClock* clock = new SteadyTimerClock;
    return clock;
}

// ---------------------------------------------------------------------------------------------
// MubThreadTimer

MubThreadTimer::MubThreadTimer(MubTimerClock* AClock)
    : TThread(true), FClock(AClock ? AClock : MubTimerClock::Steady())
{
    ThreadTimerNotification();
    FTargetWindow = AllocateHWnd([this](TMessage& Message) {
        Message.Result = ThreadTimerWindowProc(FTargetWindow, Message.Msg, Message.WParam, Message.LParam);
    });
    // The thread was created suspended, so Execute cannot run before the target window exists.
    Start();
}

MubThreadTimer::~MubThreadTimer()
{
    {
        // Set under the lock so that the thread cannot test its wait condition and fall asleep
        // between the change and the notification. FTerminating ends whichever of the three waits
        // in Execute is active.
        std::lock_guard lock(FLock);
        FTerminating = true;
        FTickHandled = true;
        ++FWakeSerial;
    }
    FWake.notify_all();
    Terminate();
    // The window goes first, so a tick the thread posts from now on, or one still queued, is
    // dropped instead of reaching a timer that no longer exists.
    DeallocateHWnd(FTargetWindow);
    // The thread still uses the lock and the condition variable until Execute returns, so the
    // members must outlive it.
    WaitFor();
}

void MubThreadTimer::SetInterval(int Value)
{
    {
        std::lock_guard lock(FLock);
        if (Value <= 0 || Value == FInterval) {
            return;
        }
        FInterval = Value;
        FIntervalChanged = true;
        ++FWakeSerial;
    }
    FWake.notify_all();
}

void MubThreadTimer::SetEnabled(bool Value)
{
    {
        std::lock_guard lock(FLock);
        if (Value == FEnabled) {
            return;
        }
        FEnabled = Value;
        // Switching off wakes nobody: Execute lets the present period run out, then finds FEnabled
        // false and sleeps without posting.
        if (!Value) {
            return;
        }
        ++FWakeSerial;
    }
    FWake.notify_all();
}

void MubThreadTimer::DoTimer()
{
    // The destructor of this guard reports the tick handled on return and on an exception alike;
    // without it Execute would wait on and post no further tick.
    struct MarkHandled
    {
        MubThreadTimer* timer;
        ~MarkHandled()
        {
            {
                std::lock_guard lock(timer->FLock);
                timer->FTickHandled = true;
            }
            timer->FWake.notify_all();
        }
    } markHandled{this};
    // Runs without FLock held, because the handler may call SetInterval or SetEnabled, which take
    // that non-recursive mutex.
    if (FOnTimer) {
        FOnTimer(this);
    }
}

int MubThreadTimer::GetInterval()
{
    std::lock_guard lock(FLock);
    return FInterval;
}

bool MubThreadTimer::GetEnabled()
{
    std::lock_guard lock(FLock);
    return FEnabled;
}

uint64_t MubThreadTimer::GetPostedTicks()
{
    std::lock_guard lock(FLock);
    return FPostedTicks;
}

// Runs on the worker thread and holds FLock except while waiting or posting. Since a period starts
// after the previous tick was handled, an 80 ms interval with a 30 ms handler gives ticks about
// 110 ms apart.
void MubThreadTimer::Execute()
{
    std::unique_lock lock(FLock);
    while (!FTerminating) {
        FIntervalChanged = false;
        if (FEnabled) {
            // The normal end of this wait is the time-out. A wake-up means the interval changed,
            // or the timer was switched off and on again within the period: either way a new full
            // period starts, as the manager counts its elapsed time afresh from that moment.
            const uint64_t serial = FWakeSerial;
            const bool woken = FClock->WaitForWake(lock, FWake, FInterval,
                                                   [&] { return FWakeSerial != serial || FTerminating; });
            if (FTerminating) {
                break;
            }
            // A wake-up with the timer now off falls through to the sleeping branch instead of
            // starting another period.
            if (woken && FEnabled) {
                continue;
            }
        }
        if (FEnabled) {
            // One tick in flight at most: the next period starts once this one was handled.
            FTickHandled = false;
            ++FPostedTicks;
            const HWND target = FTargetWindow;
            // Released while posting, so the window's thread is not held up. The tick may be
            // handled before the lock is taken again; FTickHandled was cleared before the post, so
            // the wait below sees that result and does not miss it.
            lock.unlock();
            PostMessageW(target, ThreadTimerNotification(), reinterpret_cast<WPARAM>(this), 0);
            lock.lock();
            FWake.wait(lock, [&] { return FTickHandled || FTerminating; });
            FTickHandled = false;
        } else {
            const uint64_t serial = FWakeSerial;
            FWake.wait(lock, [&] { return FWakeSerial != serial || FTerminating; });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// MubAnimation

MubAnimation::MubAnimation(IAnimationReceiver* AReceiver) : FReceiver(AReceiver) {}

MubAnimation::~MubAnimation()
{
    Disconnect();
    // An animation connected to a manager without a connector leaves it too, so the manager
    // never keeps a freed animation in its lists.
    if (FManager) {
        FManager->DisconnectAnimation(this);
    }
}

// Play after Pause carries on with the old tick count. The state is set before the call because
// the manager reads it to choose between starting and stopping.
void MubAnimation::Play()
{
    if (FState == asPlaying || !FManager) {
        return;
    }
    FState = asPlaying;
    FManager->AnimationStateChanged(this);
}

// A paused animation can be stopped too: its count is cleared, and the manager, not finding it
// among the running ones, leaves the timer alone.
void MubAnimation::Stop()
{
    if (FState == asStopped || !FManager) {
        return;
    }
    FState = asStopped;
    FTickCount = 0;
    FManager->AnimationStateChanged(this);
}

void MubAnimation::Pause()
{
    if (FState == asPaused || !FManager) {
        return;
    }
    FState = asPaused;
    FManager->AnimationStateChanged(this);
}

void MubAnimation::Connect(MubAnimationConnector* AConnector)
{
    if (AConnector == FConnector) {
        return;
    }
    // A connector refuses an animation that already has one, so the old link must go first.
    // Passing null therefore just disconnects.
    if (FConnector) {
        Disconnect();
    }
    if (AConnector) {
        AConnector->ConnectAnimation(this);
    }
}

void MubAnimation::Disconnect()
{
    if (FConnector) {
        // Stops while the manager is still linked; afterwards Stop would return without effect.
        Stop();
        FConnector->DisconnectAnimation(this);
    }
}

// Both the receiver and OnTick are called when both are set, the receiver first. The receiver must
// not free the animation, as OnTick is read afterwards.
void MubAnimation::AnimationTick()
{
    if (FReceiver) {
        FReceiver->OnAnimationTick(this);
    }
    if (OnTick) {
        OnTick(this);
    }
}

double MubAnimation::GetTime() const
{
    // Five ticks at multiplier 8 give 5 * 8 * 10 = 400 ms. Changing the multiplier rescales ticks
    // already counted: at 4 the same count reads 200 ms.
    return static_cast<double>(FTickCount) * FIntervalMultiplier * 10.0;
}

void MubAnimation::SetIntervalMultiplier(int Value)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 12 & 11 is 8 and is
    // refused. With powers of two the shortest running period divides the longer ones, which the
    // remainder test in OnTimer relies on.
    if (Value <= 0 || (Value & (Value - 1)) != 0) {
        return;
    }
    FIntervalMultiplier = Value;
    if (FManager) {
        FManager->AnimationMultiplierChanged(this);
    }
}

void MubAnimation::DoAnimationTick()
{
    ++FTickCount;
    AnimationTick();
}

// ---------------------------------------------------------------------------------------------
// MubAnimationManager

MubAnimationManager::MubAnimationManager(MubTimerClock* AClock) : FTimer(new MubThreadTimer(AClock))
{
    FTimer->SetEnabled(false);
    // The timer thread already runs, but a disabled timer posts nothing, so the handler is in
    // place before a tick can arrive.
    FTimer->FOnTimer = [this](TObject* Sender) { OnTimer(Sender); };
}

MubAnimationManager::~MubAnimationManager()
{
    // Must come before the timer is deleted, since stopping animations still calls into it.
    DisconnectAll();
    delete FTimer;
}

void MubAnimationManager::AttachConnector(MubAnimationConnector* AConnector)
{
    if (!AConnector || FConnectors.IndexOf(AConnector) >= 0) {
        return;
    }
    // Listed first, so the call back from AttachToManager finds the connector and returns.
    FConnectors.Add(AConnector);
    AConnector->AttachToManager(this);
}

void MubAnimationManager::DetachConnector(MubAnimationConnector* AConnector)
{
    if (!AConnector || FConnectors.IndexOf(AConnector) < 0) {
        return;
    }
    FConnectors.Remove(AConnector);
    AConnector->DetachManager();
}

void MubAnimationManager::ConnectAnimation(MubAnimation* AAnimation)
{
    if (!AAnimation || AAnimation->FManager) {
        return;
    }
    AAnimation->FManager = this;
    // From here on the animation sits in exactly one of FWaiting and FRunning until it is
    // disconnected.
    FWaiting.Add(AAnimation);
}

void MubAnimationManager::DisconnectAnimation(MubAnimation* AAnimation)
{
    if (!AAnimation || AAnimation->FManager != this) {
        return;
    }
    // Needs FManager still set, so that a running animation is taken out of the schedule before it
    // leaves the lists.
    AAnimation->Stop();
    FWaiting.Remove(AAnimation);
    FRunning.Remove(AAnimation);
    AAnimation->FManager = nullptr;
}

void MubAnimationManager::AnimationStateChanged(MubAnimation* AAnimation)
{
    if (AAnimation->FState == asPlaying) {
        if (FWaiting.IndexOf(AAnimation) < 0) {
            return;
        }
        if (FRunning.Count() > 0) {
            const int multiplier = AAnimation->FIntervalMultiplier;
            const int base = FTimer->GetInterval() / 10;
            if (multiplier != base) {
                // The timer follows the shortest period. At 80 ms, starting multiplier 2 drops it
                // to 20 ms; starting 16 leaves it at 80 ms. Either way the elapsed count restarts,
                // so the newcomer's period is counted from here, and so are those of the others.
                FTimer->SetInterval(10 * std::min(multiplier, base));
                FElapsedTicks = 0;
            }
        } else {
            FTimer->SetInterval(10 * AAnimation->FIntervalMultiplier);
            FElapsedTicks = 0;
            FTimer->SetEnabled(true);
        }
        FWaiting.Remove(AAnimation);
        FRunning.Add(AAnimation);
        return;
    }
    if (FRunning.IndexOf(AAnimation) < 0) {
        return;
    }
    FRunning.Remove(AAnimation);
    FWaiting.Add(AAnimation);
    // StopAll switches the timer off first, so its stops skip the rescheduling below.
    if (!FTimer->GetEnabled()) {
        return;
    }
    if (FRunning.Count() == 0) {
        FTimer->SetEnabled(false);
    } else {
        // The animation leaving may have set the pace: when multiplier 2 stops and 8 and 16
        // remain, the interval grows from 20 to 80 ms.
        int smallest = Running(0)->FIntervalMultiplier;
        for (int i = 1; i < FRunning.Count(); ++i) {
            smallest = std::min(smallest, Running(i)->FIntervalMultiplier);
        }
        FTimer->SetInterval(10 * smallest);
    }
    FElapsedTicks = 0;
}

void MubAnimationManager::AnimationMultiplierChanged(MubAnimation* AAnimation)
{
    // This can shorten the interval but not lengthen it. Raising a multiplier keeps the faster
    // pace, which still hits the longer period exactly, until a later start or stop sets the
    // interval anew.
    FTimer->SetInterval(10 * std::min(AAnimation->FIntervalMultiplier, FTimer->GetInterval() / 10));
}

void MubAnimationManager::OnTimer(TObject*)
{
    // Counted in steps of 10 ms. At 20 ms the count runs 2, 4, 6, 8, so multiplier 2 ticks each
    // time and multiplier 8 on the fourth.
    FElapsedTicks += FTimer->GetInterval() / 10;
    // Handlers may start and stop animations meanwhile: the length is read at every step.
    for (int i = 0; i < FRunning.Count(); ++i) {
        MubAnimation* animation = Running(i);
        if (FElapsedTicks % animation->FIntervalMultiplier == 0) {
            animation->DoAnimationTick();
        }
    }
}

void MubAnimationManager::StopAll()
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(10);
    while (FRunning.Count() > 0) {
        // Stop moves the animation to FWaiting, so the list shrinks and the loop ends.
        Running(0)->Stop();
    }
}

void MubAnimationManager::DisconnectAll()
{
    StopAll();
    while (FConnectors.Count() > 0) {
        DetachConnector(static_cast<MubAnimationConnector*>(FConnectors.Items(0)));
    }
    // What remains was connected to the manager directly, without a connector. StopAll has emptied
    // FRunning, so FWaiting holds them all.
    while (FWaiting.Count() > 0) {
        DisconnectAnimation(static_cast<MubAnimation*>(FWaiting.Items(0)));
    }
}

// ---------------------------------------------------------------------------------------------
// MubAnimationConnector

MubAnimationConnector::~MubAnimationConnector()
{
    DisconnectAllAnimations();
    DetachManager();
}

void MubAnimationConnector::AttachToManager(MubAnimationManager* AManager)
{
    if (AManager == FManager) {
        return;
    }
    if (FManager) {
        DetachManager();
    }
    // Set before AttachConnector, whose call back into this method then returns at the first test.
    FManager = AManager;
    if (AManager) {
        AManager->AttachConnector(this);
        for (int i = 0; i < FAnimations.Count(); ++i) {
            AManager->ConnectAnimation(Animation(i));
        }
    }
}

void MubAnimationConnector::DetachManager()
{
    MubAnimationManager* manager = FManager;
    if (!manager) {
        return;
    }
    // The animations stay in FAnimations, so a later AttachToManager connects them again, in the
    // stopped state.
    for (int i = 0; i < FAnimations.Count(); ++i) {
        manager->DisconnectAnimation(Animation(i));
    }
    // Cleared before the manager is called, so its nested DetachManager call returns at once.
    FManager = nullptr;
    manager->DetachConnector(this);
}

void MubAnimationConnector::ConnectAnimation(MubAnimation* AAnimation)
{
    if (!AAnimation || AAnimation->FConnector) {
        return;
    }
    FAnimations.Add(AAnimation);
    AAnimation->FConnector = this;
    if (FManager) {
        FManager->ConnectAnimation(AAnimation);
    }
}

void MubAnimationConnector::DisconnectAnimation(MubAnimation* AAnimation)
{
    if (!AAnimation || AAnimation->FConnector != this) {
        return;
    }
    FAnimations.Remove(AAnimation);
    AAnimation->FConnector = nullptr;
    if (FManager) {
        // The manager also stops the animation, so calling this method directly leaves no running
        // animation behind.
        FManager->DisconnectAnimation(AAnimation);
    }
}

void MubAnimationConnector::DisconnectAllAnimations()
{
    while (FAnimations.Count() > 0) {
        Animation(0)->Disconnect();
    }
}
