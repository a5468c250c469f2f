#include "components/shared/CBaseThread.h"

#include "components/shared/ThreadScheduling.h"

CBaseThread::CBaseThread() = default;

CBaseThread::~CBaseThread()
{
    Stop();
    // Destroyed by its own worker (see ThreadEnded): that thread cannot wait for itself, so it is
    // let go and ends on its own right after.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    JoinFinished();
}

void CBaseThread::JoinFinished()
{
    if (m_thread.get_id() == std::this_thread::get_id()) {
        return;
    }
    // A worker that ended its own run leaves its thread behind; it is joined here so that no
    // thread outlives the object.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CBaseThread::Entry(std::promise<int>* applied, std::future<void> held)
{
    // Start finishes storing the thread first: the run may end by destroying the object.
    held.wait();
    ThreadScheduling::ApplyAffinity(m_affinityMask);
    applied->set_value(ThreadScheduling::ApplyPriority(m_priority) ? 1 : 0);
    m_exitCode = ThreadProc();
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
    if (m_running.load()) {
        return 0;
    }
    JoinFinished();
    m_startWord = 0;
    m_paused = 0;
    m_running = 1;
    m_priority = priority;
    std::promise<int> applied;
    std::future<int> result = applied.get_future();
    std::promise<void> stored;
    try {
        m_thread = std::thread(&CBaseThread::Entry, this, &applied, stored.get_future());
    } catch (const std::system_error&) {
        // The thread could not be created: nothing runs, so the flag is cleared again.
        m_running = 0;
        return 0;
    }
    launched = true;
    stored.set_value(); // from here on the object may be gone once its run ends
    return result.get();
}

void CBaseThread::Pause()
{
    std::lock_guard<std::mutex> lock(m_pauseLock);
    m_paused = 1;
}

void CBaseThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_paused = 0;
    }
    m_pauseChanged.notify_all();
}

void CBaseThread::Stop()
{
    if (!m_running.load()) {
        // A worker that ended its own run may still be on its way out (ThreadEnded): it is
        // waited for, so that the caller may destroy the object and its thread is released.
        JoinFinished();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_running = 0;
    }
    m_pauseChanged.notify_all();
    if (m_thread.get_id() != std::this_thread::get_id()) {
        JoinFinished();
    }
}

bool CBaseThread::WaitWhilePaused()
{
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseChanged.wait(lock, [this] { return !m_paused.load() || !m_running.load(); });
    return m_running.load() != 0;
}

void CBaseThread::SetNotRunning()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_running = 0;
    }
    m_pauseChanged.notify_all();
}
