#pragma once

// A high-resolution stopwatch that starts at construction.

#include <cstdint>

class CTimeMeasurer
{
public:
    CTimeMeasurer();
    virtual ~CTimeMeasurer() = default;
    // Seconds since construction or the last restart.
    virtual float GetSeconds() const;
    // Sleeps until the stopwatch reads `seconds` (at once when it already does), on the same
    // monotonic clock, so a loop waiting for a due time neither polls nor wakes early.
    virtual void WaitUntil(float seconds) const;
    void Restart();

private:
    int64_t start_ = 0;
    uint64_t frequency_ = 0;
};
