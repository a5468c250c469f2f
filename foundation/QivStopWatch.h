#pragma once

// Elapsed seconds by the high-resolution performance counter. Construction measures the cost of
// an empty Start/Stop pair (the cheapest of several) and subtracts it from every measurement; Stop does not
// change the watch, so several Stop calls measure from the same Start.

#include <cstdint>

class QivStopWatch
{
public:
    QivStopWatch();

    void Start();
    double Stop();

private:
    int64_t start_ = 0;
    int64_t frequency_ = 1; // 1 when the system has no performance counter
    double overhead_ = 0;
};
