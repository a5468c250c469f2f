#pragma once

// The components' worker thread base: a subclass supplies ThreadProc, the base starts one thread
// on it with a priority and a processor affinity mask, and stops it by clearing the running flag
// and waiting for it to end.
//
// Pausing: where the Windows design suspends the worker from outside, this base offers a
// cooperative pause with the same observable behaviour: the worker calls WaitWhilePaused at its
// checkpoints and blocks there while the paused flag is set; Resume and Stop wake it.
//
// Destruction: the base destructor stops the thread, but by then the subclass's members are
// gone, so a subclass whose ThreadProc touches its own members calls Stop in its destructor.

#include "platform/win/WinKernel.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>

class CBaseThread
{
public:
    CBaseThread();
    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;
    // Stops a running thread, as Stop does.
    virtual ~CBaseThread();

    // Starts the thread unless it runs already (then 0 and nothing changes). Answers the result
    // of setting the priority: non-zero on success.
    virtual int Start(int priority);
    virtual void Pause();
    virtual void Resume();
    // Clears the running flag, wakes a paused worker and waits for it to end; also waits for
    // (and releases) a worker that ended its own run. Must not be called from the worker itself.
    virtual void Stop();

    bool IsRunning() const { return threadRunning_.load() != 0; }
    bool IsPaused() const { return threadPaused_.load() != 0; }
    int GetPriority() const { return priority_; }
    DWORD_PTR GetAffinityMask() const { return affinityMask_; }
    void SetAffinityMask(DWORD_PTR mask) { affinityMask_ = mask; }

protected:
    // The subclass's work; polls IsRunning and returns when it is false. Its result is the
    // thread's exit code.
    virtual DWORD ThreadProc() = 0;
    // Blocks while paused and running; answers whether the thread should go on running.
    bool WaitWhilePaused();
    // The worker ends its own run: later Stop calls do nothing.
    void SetNotRunning();
    // Called on the worker as its very last action, after ThreadProc returned and its exit code
    // was stored. The object may be destroyed here (the destructor then lets the thread end on
    // its own); nothing of it is touched afterwards.
    virtual void ThreadEnded() {}
    // Start, telling in launched whether a new thread now runs (and so will call ThreadEnded).
    int StartThread(int priority, bool& launched);

    std::atomic<int32_t> startWord_{0};

private:
    void Entry(std::promise<int>* applied, std::future<void> held);
    void JoinFinished();

    std::thread thread_;
    std::atomic<int32_t> threadRunning_{0};
    std::atomic<int32_t> threadPaused_{0};
    DWORD_PTR affinityMask_ = 3;
    int32_t priority_ = THREAD_PRIORITY_NORMAL;
    std::atomic<DWORD> exitCode_{0};
    std::mutex pauseLock_;
    std::condition_variable pauseChanged_;

public:
    DWORD GetExitCode() const { return exitCode_; }
};
