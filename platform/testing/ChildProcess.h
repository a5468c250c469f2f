#pragma once

// Runs this test executable again as a child process for one test, for tests of behaviour across
// processes (window messages, shared memory, locks between programs).

#include <sys/types.h>

#include <string>
#include <vector>

namespace TestSupport {

// Starts program with argv (argv[0] is the name the child sees) and the extra "NAME=value"
// environment entries; stdoutFd, when not -1, becomes the child's standard output. The child runs
// beside the test; the child's pid, or -1 when it could not start.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& argv,
                   const std::vector<std::string>& extraEnv = {}, int stdoutFd = -1);

// Starts /proc/self/exe with --gtest_filter=filter and the extra "NAME=value" environment
// entries (replacing those of this process); the child's pid, or -1 when it could not start.
pid_t StartSelf(const std::string& filter, const std::vector<std::string>& extraEnv);

// Waits for the child (a pid from the calls above; -1 answers -1) at most seconds; its exit code, or -1 when
// it did not exit normally or was still running at the time (it is then killed).
int WaitChild(pid_t pid, int seconds);

} // namespace TestSupport
