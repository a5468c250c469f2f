#include "platform/win/WinKeptThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The jobs run on one thread of their own, after its set-up, in the order they were given, posted
// or run alike; a job run with a future hands its exception to the future and the thread goes on.
TEST(KeptThreadTest, RunsItsJobsInTurnOnOneThreadAfterItsSetUp)
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    auto note = [&](int step) {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(step);
        threads.push_back(std::this_thread::get_id());
    };
    Platform::KeptThread* thread = Platform::KeptThread::Start([&] { note(0); });
    ASSERT_NE(thread, nullptr);
    thread->Post([&] { note(1); });
    std::future<void> second = thread->Run([&] { note(2); });
    std::future<void> failing = thread->Run([&] {
        note(3);
        throw std::runtime_error("the job failed");
    });
    thread->Post([&] { note(4); });
    std::future<void> last = thread->Run([&] { note(5); });
    ASSERT_EQ(last.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    second.get();
    EXPECT_THROW(failing.get(), std::runtime_error);
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, threads.front());
    }
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

} // namespace
