#include "components/shared/CBaseThread.h"

#include "components/shared/ThreadScheduling.h"

CBaseThread::CBaseThread() = default;

CBaseThread::~CBaseThread()
{
    Stop();
    // Destroyed by its own worker (see ThreadEnded): that thread cannot wait for itself, so it is
    // let go and ends on its own right after.
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    JoinFinished();
}

void CBaseThread::JoinFinished()
{
    if (thread_.get_id() == std::this_thread::get_id()) {
        return;
    }
    // A worker that ended its own run leaves its thread behind; it is joined here so that no
    // thread outlives the object.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CBaseThread::Entry(std::promise<int>* applied, std::future<void> held)
{
    // Start finishes storing the thread first: the run may end by destroying the object.
    held.wait();
    ThreadScheduling::ApplyAffinity(affinityMask_);
    applied->set_value(ThreadScheduling::ApplyPriority(priority_) ? 1 : 0);
    exitCode_ = ThreadProc();
    ThreadEnded(); // last: it may destroy the object
}

int CBaseThread::Start(int priority)
{
    bool launched = false;
    return StartThread(priority, launched);
}

int CBaseThread::StartThread(int priority, bool& launched)
{
    launched = false;
    if (threadRunning_.load()) {
        return 0;
    }
    JoinFinished();
    startWord_ = 0;
    threadPaused_ = 0;
    threadRunning_ = 1;
    priority_ = priority;
    std::promise<int> applied;
    std::future<int> result = applied.get_future();
    std::promise<void> stored;
    try {
        thread_ = std::thread(&CBaseThread::Entry, this, &applied, stored.get_future());
    } catch (const std::system_error&) {
        // The thread could not be created: nothing runs, so the flag is cleared again.
        threadRunning_ = 0;
        return 0;
    }
    launched = true;
    stored.set_value(); // from here on the object may be gone once its run ends
    return result.get();
}

void CBaseThread::Pause()
{
    std::lock_guard<std::mutex> lock(pauseLock_);
    threadPaused_ = 1;
}

void CBaseThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(pauseLock_);
        threadPaused_ = 0;
    }
    pauseChanged_.notify_all();
}

void CBaseThread::Stop()
{
    if (!threadRunning_.load()) {
        // A worker that ended its own run may still be on its way out (ThreadEnded): it is
        // waited for, so that the caller may destroy the object and its thread is released.
        JoinFinished();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pauseLock_);
        threadRunning_ = 0;
    }
    pauseChanged_.notify_all();
    if (thread_.get_id() != std::this_thread::get_id()) {
        JoinFinished();
    }
}

bool CBaseThread::WaitWhilePaused()
{
    std::unique_lock<std::mutex> lock(pauseLock_);
    pauseChanged_.wait(lock, [this] { return !threadPaused_.load() || !threadRunning_.load(); });
    return threadRunning_.load() != 0;
}

void CBaseThread::SetNotRunning()
{
    {
        std::lock_guard<std::mutex> lock(pauseLock_);
        threadRunning_ = 0;
    }
    pauseChanged_.notify_all();
}
