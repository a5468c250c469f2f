#include "components/shared/ThreadScheduling.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinVersion.h"

namespace ThreadScheduling {

bool ApplyAffinity(DWORD_PTR mask)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        return false;
    }
    // Processors of the mask that the process may not use (or that do not exist) are dropped.
    const DWORD_PTR usable = mask & processMask;
    return usable != 0 && SetThreadAffinityMask(GetCurrentThread(), usable) != 0;
}

bool ApplyPriority(int priority)
{
    return SetThreadPriority(GetCurrentThread(), priority) != FALSE;
}

} // namespace ThreadScheduling
