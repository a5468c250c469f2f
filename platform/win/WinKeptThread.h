#pragma once

// A thread kept for the rest of the process that runs the jobs given to it one after another, in
// the order given: for work that should leave the calling thread but keep what the thread grows
// from one job to the next (its allocator arena, thread-local stores kept between jobs, COM's
// set-up), which a thread made for each job would build again. Never destroyed: at the end of the
// process it waits for work that does not come, and jobs still queued are not run.

#include "platform/win/Export.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

namespace Platform {

class PLATFORM_API KeptThread
{
public:
    // A new kept thread that first runs setUp (when given) on itself; null when no thread can
    // be started. Callers keep it, usually in a static of their own.
    static KeptThread* Start(std::function<void()> setUp = {});

    // Runs the job on the thread after the jobs before it; the job must not throw.
    void Post(std::function<void()> job);
    // The same, with the job's end (or its exception) in the future answered.
    std::future<void> Run(std::function<void()> job);

    KeptThread(const KeptThread&) = delete;
    KeptThread& operator=(const KeptThread&) = delete;

private:
    KeptThread() = default;
    [[noreturn]] void Loop(const std::function<void()>& setUp);

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

} // namespace Platform
