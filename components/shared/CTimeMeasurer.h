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
    void Restart();

private:
    int64_t start_ = 0;
    uint64_t frequency_ = 0;
};
