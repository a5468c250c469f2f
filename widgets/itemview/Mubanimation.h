#pragma once

// Animation timing of the item-view framework. Every animation of the process is scheduled by
// one MubAnimationManager, driven by one MubThreadTimer: a worker thread that wakes at the
// shortest period a running animation needs and hands each tick to the user-interface thread
// through a message-only window, waiting until the tick has been handled. So ticks never pile up
// in the message queue, a slow handler stretches the period, and every animation callback runs
// on the user-interface thread (the thread that created the timer). MubAnimationConnector
// attaches all animations of one component to the manager at once.

#include "platform/vcl/Classes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class MubAnimation;
class MubAnimationConnector;
class MubAnimationManager;

// How the timer thread waits for its period: the real clock waits on the condition variable
// with a time limit; a test clock lets time pass when the test says so.
class MubTimerClock
{
public:
    virtual ~MubTimerClock() = default;
    // Waits with Lock held until Woken() holds (true) or Milliseconds have passed (false). Woken
    // is checked under Lock; Wake is notified with Lock held whenever it may have changed.
    virtual bool WaitForWake(std::unique_lock<std::mutex>& Lock, std::condition_variable& Wake,
                             int Milliseconds, const std::function<bool()>& Woken) = 0;
    // The clock of the process: the steady clock.
    static MubTimerClock* Steady();
};

class MubThreadTimer : public TThread
{
public:
    // Creates the target window on the calling thread, which must be the user-interface thread
    // (ticks are handled there), and starts the timer thread, disabled, at 1000 ms.
    explicit MubThreadTimer(MubTimerClock* AClock = nullptr);
    // Ends the thread and destroys the window; a tick still queued goes with the window.
    ~MubThreadTimer() override;

    // Not positive or unchanged values are ignored. A period being waited restarts in full with
    // the new value; the time already waited is discarded.
    virtual void SetInterval(int Value);
    // Switching on wakes a disabled timer thread; switching off lets it sleep once the present
    // period or tick has ended.
    virtual void SetEnabled(bool Value);
    // User-interface thread: runs FOnTimer and marks the tick handled, also when it raises.
    virtual void DoTimer();

    int GetInterval();
    bool GetEnabled();
    // Ticks the thread has handed over since construction (for tests and diagnostics).
    uint64_t GetPostedTicks();
    HWND GetTargetWindow() const { return FTargetWindow; }

    TNotifyEvent FOnTimer;

protected:
    void Execute() override;

private:
    MubTimerClock* FClock;
    // Guards the fields below; with FWake it plays the part of the wake mutex handed to the
    // timer thread, the enabled lock and the tick-handled event.
    std::mutex FLock;
    std::condition_variable FWake;
    int32_t FInterval = 1000;
    bool FEnabled = false;
    bool FIntervalChanged = false;
    bool FTickHandled = false;
    bool FTerminating = false;
    // Counts the wake-ups; a waiting thread is woken when it changes.
    uint64_t FWakeSerial = 0;
    uint64_t FPostedTicks = 0;
    HWND FTargetWindow = nullptr;
};

// What a receiver of ticks implements (in place of OnTick).
class IAnimationReceiver
{
public:
    virtual void OnAnimationTick(MubAnimation* Animation) = 0;

protected:
    ~IAnimationReceiver() = default;
};

enum MubAnimationState : int32_t
{
    asStopped = 0,
    asPlaying = 1,
    asPaused = 2,
};

class MubAnimation : public TObject
{
public:
    explicit MubAnimation(IAnimationReceiver* AReceiver = nullptr);
    // Leaves its connector (and its manager).
    ~MubAnimation() override;

    // Only a connected animation changes state.
    virtual void Play();
    // Resets the tick count.
    virtual void Stop();
    // Keeps the tick count.
    virtual void Pause();
    virtual void Connect(MubAnimationConnector* AConnector);
    virtual void Disconnect();
    virtual void AnimationTick();

    // Tick count times period, in milliseconds.
    double GetTime() const;
    // Powers of two only (1, 2, 4 ...): other values are ignored. The period is Value * 10 ms.
    void SetIntervalMultiplier(int Value);
    void DoAnimationTick();

    int GetIntervalMultiplier() const { return FIntervalMultiplier; }
    int GetTickCount() const { return FTickCount; }
    // The owner may reset the count right before Play to restart a countdown.
    void SetTickCount(int Value) { FTickCount = Value; }
    MubAnimationState GetState() const { return FState; }
    MubAnimationManager* GetManager() const { return FManager; }
    MubAnimationConnector* GetConnector() const { return FConnector; }

    // Free for the owner; never read or changed by the animation or the manager.
    uint8_t Phase = 0;
    TNotifyEvent OnTick;

private:
    friend class MubAnimationManager;
    friend class MubAnimationConnector;

    int32_t FTickCount = 0;
    int32_t FIntervalMultiplier = 8;
    MubAnimationState FState = asStopped;
    MubAnimationManager* FManager = nullptr;
    MubAnimationConnector* FConnector = nullptr;
    IAnimationReceiver* FReceiver;
};

class MubAnimationManager : public TObject
{
public:
    // The clock is for tests; none means the steady clock.
    explicit MubAnimationManager(MubTimerClock* AClock = nullptr);
    // Disconnects everything, then ends the timer thread.
    ~MubAnimationManager() override;

    void AttachConnector(MubAnimationConnector* AConnector);
    void DetachConnector(MubAnimationConnector* AConnector);
    void ConnectAnimation(MubAnimation* AAnimation);
    // Stops the animation first.
    void DisconnectAnimation(MubAnimation* AAnimation);
    // Reschedules the timer after an animation started, paused or stopped.
    void AnimationStateChanged(MubAnimation* AAnimation);
    void AnimationMultiplierChanged(MubAnimation* AAnimation);
    // One timer tick: the running animations whose period has come round tick, in start order.
    void OnTimer(TObject* Sender);
    void StopAll();
    void DisconnectAll();

    MubThreadTimer* GetTimer() const { return FTimer; }
    int GetRunningCount() const { return FRunning.Count(); }
    int GetWaitingCount() const { return FWaiting.Count(); }

private:
    MubAnimation* Running(int Index) const { return static_cast<MubAnimation*>(FRunning.Items(Index)); }

    MubThreadTimer* FTimer;
    TList FConnectors;
    TList FRunning;
    TList FWaiting;
    // Time since the last reset, in units of 10 ms.
    int32_t FElapsedTicks = 0;
};

class MubAnimationConnector : public TObject
{
public:
    MubAnimationConnector() = default;
    // Disconnects its animations and leaves the manager; the animations belong to their
    // component.
    ~MubAnimationConnector() override;

    void AttachToManager(MubAnimationManager* AManager);
    void DetachManager();
    void ConnectAnimation(MubAnimation* AAnimation);
    void DisconnectAnimation(MubAnimation* AAnimation);
    void DisconnectAllAnimations();

    MubAnimationManager* GetManager() const { return FManager; }
    int GetAnimationCount() const { return FAnimations.Count(); }

private:
    MubAnimation* Animation(int Index) const { return static_cast<MubAnimation*>(FAnimations.Items(Index)); }

    TList FAnimations;
    MubAnimationManager* FManager = nullptr;
};
