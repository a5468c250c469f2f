#pragma once

// Starts GDI+ for the lifetime of the holder.

#include "platform/win/WinTypes.h"

class CGdiPlusInit
{
public:
    CGdiPlusInit() = default;
    CGdiPlusInit(const CGdiPlusInit&) = delete;
    CGdiPlusInit& operator=(const CGdiPlusInit&) = delete;
    // Shuts GDI+ down when the start-up succeeded.
    virtual ~CGdiPlusInit();

    // Starts GDI+ version 1; always answers true, IsStarted tells the outcome.
    bool Init();
    bool IsStarted() const { return started_ != 0; }

private:
    int32_t started_ = 0;
    ULONG_PTR token_ = 0;
};
