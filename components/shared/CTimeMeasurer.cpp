/*
 * Turns differences between performance counter readings into seconds: the constructor and Restart
 * set the start reading, and both GetSeconds and WaitUntil count from it.
 */
#include "components/shared/CTimeMeasurer.h"

#include "platform/win/WinKernel.h"

#include <chrono>
#include <thread>

namespace {

int64_t Counter()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

CTimeMeasurer::CTimeMeasurer()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frequency_ = static_cast<uint64_t>(frequency.QuadPart);
    start_ = Counter();
}

void CTimeMeasurer::Restart()
{
    start_ = Counter();
}

void CTimeMeasurer::WaitUntil(float seconds) const
{
    if (frequency_ == 0) {
        return;
    }
    // The wait is worked out in counter ticks: at 10,000,000 ticks a second, 0.5 seconds puts the
    // target 5,000,000 ticks after the start.
    const int64_t target = start_ + static_cast<int64_t>(double(seconds) * double(frequency_));
    // The counter is read again after each sleep, so a sleep that ends short is followed by
    // another for the rest.
    for (int64_t now = Counter(); now < target; now = Counter()) {
        const double left = double(target - now) / double(frequency_);
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

float CTimeMeasurer::GetSeconds() const
{
    // Only the low 32 bits of the frequency take part, as unsigned.
    const uint32_t frequency = static_cast<uint32_t>(frequency_);
    if (frequency == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(Counter() - start_) / static_cast<double>(frequency));
}
