#pragma once

// Private to CBaseThread: the calling thread's processor affinity and scheduling priority.

#include "platform/win/WinTypes.h"

namespace ThreadScheduling {

// Restricts the calling thread to the processors of the mask that exist; false when refused.
bool ApplyAffinity(DWORD_PTR mask);
// Gives the calling thread a Windows thread priority; false for a value that is not one.
bool ApplyPriority(int priority);

} // namespace ThreadScheduling
