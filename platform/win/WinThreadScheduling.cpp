// Priority and processor affinity of the calling thread or of a thread made by CreateThread, as
// the Windows scheduling calls.

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinVersion.h"

#include <cerrno>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The calling thread's pseudo handle, as on Windows: a value no real handle takes.
HANDLE CurrentThreadPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

// The number of processors a mask can express: 64 in a 64-bit build, 32 in a 32-bit one.
constexpr unsigned kMaskBits = sizeof(DWORD_PTR) * 8;

// Bit n stands for processor n, so processors 0 and 2 give 5. Processors beyond the width of the
// mask are left out, though a cpu_set_t can hold them.
DWORD_PTR MaskOf(const cpu_set_t& set)
{
    DWORD_PTR mask = 0;
    for (unsigned cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= DWORD_PTR(1) << cpu;
        }
    }
    return mask;
}

// The system thread id a thread handle names (the pseudo handle: the calling thread), or 0 with
// ERROR_INVALID_HANDLE.
pid_t ThreadOf(HANDLE thread)
{
    // Tested before the lookup, because the pseudo handle is a plain number with no object behind
    // it. It is resolved at the time of the call: passed to another thread, it means that thread.
    if (thread == CurrentThreadPseudoHandle()) {
        return static_cast<pid_t>(::gettid());
    }
    const pid_t tid = static_cast<pid_t>(Platform::Detail::ThreadIdOf(thread));
    if (tid == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return tid;
}

} // namespace

HANDLE GetCurrentThread()
{
    return CurrentThreadPseudoHandle();
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    const pid_t tid = ThreadOf(thread);
    if (tid == 0) {
        return FALSE;
    }
    int niceValue = 0;
    // Niceness runs opposite to priority: 19 yields most and -20 least. GetThreadPriority holds
    // the same pairs in its table, so a change here has to be made there as well. Values between
    // the named levels are refused.
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
        niceValue = 19;
        break;
    case THREAD_PRIORITY_LOWEST:
        niceValue = 10;
        break;
    case THREAD_PRIORITY_BELOW_NORMAL:
        niceValue = 5;
        break;
    case THREAD_PRIORITY_NORMAL:
        niceValue = 0;
        break;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        niceValue = -5;
        break;
    case THREAD_PRIORITY_HIGHEST:
        niceValue = -10;
        break;
    case THREAD_PRIORITY_TIME_CRITICAL:
        niceValue = -20;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const id_t target = static_cast<id_t>(tid);
    // On Linux PRIO_PROCESS with a thread id affects that thread alone. A negative niceness
    // usually needs a privilege; when it is refused, normal priority is set and the call still
    // succeeds. HIGHEST without the privilege therefore tries -10, sets 0, and reads back as
    // NORMAL. If 0 is refused too, as it can be for a thread already at 10, the call fails.
    if (::setpriority(PRIO_PROCESS, target, niceValue) == 0 ||
        (niceValue < 0 && ::setpriority(PRIO_PROCESS, target, 0) == 0)) {
        return TRUE;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

int GetThreadPriority(HANDLE thread)
{
    const pid_t tid = ThreadOf(thread);
    if (tid == 0) {
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    // -1 is a valid niceness as well as the error result, so errno must be cleared first to tell
    // them apart.
    errno = 0;
    const int niceValue = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (niceValue == -1 && errno != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    // The levels by the niceness SetThreadPriority gives each, highest first.
    struct Level
    {
        int nice;
        int priority;
    };
    constexpr Level levels[] = {
        {-20, THREAD_PRIORITY_TIME_CRITICAL}, {-10, THREAD_PRIORITY_HIGHEST},
        {-5, THREAD_PRIORITY_ABOVE_NORMAL},   {0, THREAD_PRIORITY_NORMAL},
        {5, THREAD_PRIORITY_BELOW_NORMAL},    {10, THREAD_PRIORITY_LOWEST},
        {19, THREAD_PRIORITY_IDLE},
    };
    // A niceness set by other means is mapped to the closest level: 15 is 5 away from 10 and 4
    // away from 19, so it reads as IDLE. On a tie the strict comparison keeps the earlier, higher
    // level: -15 reads as TIME_CRITICAL.
    const Level* nearest = &levels[0];
    for (const Level& level : levels) {
        if (std::abs(level.nice - niceValue) < std::abs(nearest->nice - niceValue)) {
            nearest = &level;
        }
    }
    return nearest->priority;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask)
{
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Linux keeps affinity per thread; the process id names the main thread, whose set stands for
    // the process here.
    if (::sched_getaffinity(::getpid(), sizeof allowed, &allowed) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *processMask = MaskOf(allowed);
    // Counts configured processors, including those offline. Eight give (1 << 8) - 1 = 0xFF. A
    // shift by the full width of the type is undefined, so from kMaskBits processors on all bits
    // are set directly. Adding the process mask at the end keeps it a subset of the system mask.
    const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    *systemMask = processors >= static_cast<long>(kMaskBits)
                      ? ~DWORD_PTR(0)
                      : (DWORD_PTR(1) << (processors > 0 ? processors : 1)) - 1;
    *systemMask |= *processMask;
    return TRUE;
}

// Returns the thread's mask from before the change, so that callers can restore it, and 0 on
// failure.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    const pid_t tid = ThreadOf(thread);
    if (tid == 0) {
        return 0;
    }
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        return 0;
    }
    cpu_set_t previous;
    CPU_ZERO(&previous);
    // The mask must name at least one processor and none outside the process mask: with 0xF
    // allowed, 0x3 is accepted and 0x10 refused. The old set is read here because it would be gone
    // after the change.
    if (mask == 0 || (mask & ~processMask) != 0 ||
        ::sched_getaffinity(tid, sizeof previous, &previous) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (unsigned cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu) {
        if ((mask >> cpu) & 1u) {
            CPU_SET(cpu, &wanted);
        }
    }
    if (::sched_setaffinity(tid, sizeof wanted, &wanted) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return MaskOf(previous);
}
