#include "foundation/QivStopWatch.h"

#include "platform/win/WinKernel.h"

QivStopWatch::QivStopWatch()
{
    LARGE_INTEGER frequency;
    frequency_ = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    overhead_ = 0;
    Start();
    overhead_ = Stop();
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
