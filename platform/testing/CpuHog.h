#pragma once
// A machine made busy for a test: one spinning child process per core while the object lives,
// for tests that show what the code under test loses, or keeps, when no core is free.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace TestSupport {

class CpuHog
{
public:
    CpuHog()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const pid_t parent = getpid();
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // A test killed by a signal or a timeout runs no destructor: the children go with
                // it rather than keep every core busy for the tests after it.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) {
                    _exit(0);
                }
                for (volatile unsigned long n = 0;;) {
                    n = n + 1;
                }
            }
            if (pid > 0) {
                children_.push_back(pid);
            }
        }
    }
    ~CpuHog()
    {
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
        }
        for (pid_t pid : children_) {
            waitpid(pid, nullptr, 0);
        }
    }
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;

    // The spinning children (0 when none could be started).
    size_t Count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

} // namespace TestSupport
