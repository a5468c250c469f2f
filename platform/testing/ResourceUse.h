#pragma once

// What work cost the process that did it: processor time and the peak of resident memory, for
// tests that bound what reading (or refusing) a hostile input may cost. Measure in a child
// process (StartSelf of ChildProcess.h), whose peak is that work's own and not that of the tests
// run before it, and cap the child's address space so that a runaway fails there at once instead
// of taking the machine's memory.

#include <sys/resource.h>

#include <cstddef>
#include <ctime>
#include <fstream>
#include <string>

namespace TestSupport {

// The processor time of this process (all its threads) so far, in seconds: it grows with the
// work done, not while a busy machine leaves the process waiting for a core.
inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The peak resident memory of this process so far (VmHWM), in bytes; 0 when it cannot be read.
inline size_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return static_cast<size_t>(std::stoull(line.substr(6))) * 1024;
        }
    }
    return 0;
}

// Caps the address space of this process: allocations beyond it fail. True when set, and true
// without a cap under the address sanitizer, whose shadow memory needs an address space of its
// own far beyond any cap.
inline bool LimitAddressSpace(size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)bytes;
    return true;
#endif
#endif
    rlimit limit{};
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Whether this process has a shared library whose file name holds name mapped (/proc/self/maps):
// for tests that check what a step loads, such as a window painting before the media libraries.
inline bool LibraryMapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace TestSupport
