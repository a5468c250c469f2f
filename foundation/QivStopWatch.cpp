#include "foundation/QivStopWatch.h"

#include "platform/win/WinKernel.h"

#include <algorithm>

QivStopWatch::QivStopWatch()
{
    LARGE_INTEGER frequency;
    frequency_ = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    overhead_ = 0;
    // The cheapest of several empty pairs: a thread held up during one of them (a busy machine)
    // would otherwise take the wait for the cost and subtract it from every measurement.
    double cheapest = 0;
    for (int i = 0; i < 16; ++i) {
        Start();
        const double cost = Stop();
        cheapest = i == 0 ? cost : std::min(cheapest, cost);
    }
    overhead_ = cheapest;
    Start();
}

void QivStopWatch::Start()
{
    LARGE_INTEGER count;
    start_ = QueryPerformanceCounter(&count) ? count.QuadPart : 1;
}

double QivStopWatch::Stop()
{
    LARGE_INTEGER count;
    int64_t now = QueryPerformanceCounter(&count) ? count.QuadPart : 1;
    uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(start_);
    return static_cast<double>(elapsed) / static_cast<double>(frequency_) - overhead_;
}
