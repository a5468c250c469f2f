#pragma once

// Waiting for a condition in tests that run no event loop (PumpUntil of EventPump.h runs the
// class library's): polls every 2 ms until the condition holds or the time is up.

#include <chrono>
#include <thread>

namespace TestSupport {

// True when the condition held within the limit, a hang guard that leaves a busy machine room.
template <class F> bool WaitFor(F&& done, std::chrono::milliseconds limit = std::chrono::milliseconds(30000))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace TestSupport
