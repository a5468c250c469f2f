#pragma once

// The capture program's processor meter: once a second, while started, the total processor
// usage of the machine, handed to its owner's change event. User-interface thread only.

#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/WinPdh.h"

#include <functional>

class CProcInfo
{
public:
    CProcInfo();
    ~CProcInfo();
    CProcInfo(const CProcInfo&) = delete;
    CProcInfo& operator=(const CProcInfo&) = delete;

    void Start();
    void Stop();

    // Percent, 0 until the first reading.
    uint32_t usage = 0;
    std::function<void(CProcInfo* meter)> OnChange;

private:
    void Tick();

    using CollectProc = PDH_STATUS (*)(PDH_HQUERY);
    using FormatProc = PDH_STATUS (*)(PDH_HCOUNTER, DWORD, LPDWORD, PPDH_FMT_COUNTERVALUE);

    bool counterMode_ = false;
    TTimer* timer_ = nullptr;
    HMODULE pdh_ = nullptr;
    PDH_HQUERY query_ = nullptr;
    PDH_HCOUNTER counter_ = nullptr;
    CollectProc collect_ = nullptr;
    FormatProc format_ = nullptr;
};

// The decimal text of an unsigned 32-bit number.
UnicodeString FormatUnsigned(uint32_t value);
