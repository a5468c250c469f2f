#include "platform/win/WinKeptThread.h"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace Platform {

KeptThread* KeptThread::Start(std::function<void()> setUp)
{
    auto* made = new KeptThread;
    try {
        std::thread([made, setUp = std::move(setUp)] { made->Loop(setUp); }).detach();
    } catch (const std::system_error&) {
        delete made;
        return nullptr;
    }
    return made;
}

void KeptThread::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::future<void> KeptThread::Run(std::function<void()> job)
{
    // A function holds only copyable callables: the task goes in shared.
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(job));
    std::future<void> done = task->get_future();
    Post([task] { (*task)(); });
    return done;
}

void KeptThread::Loop(const std::function<void()>& setUp)
{
    if (setUp) {
        setUp();
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace Platform
