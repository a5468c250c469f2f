#pragma once

// For tests that need a real X display: finding a program on PATH and a private Xvfb server on a
// free display, stopped when the object goes away. Header-only, shared by the test executables
// that take screenshots.

#include "platform/vcl/tests/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace VclTests {

inline bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// The full path of an executable found on PATH; empty when there is none.
inline std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// A running Xvfb on the first free display from firstDisplay on; Display() is empty when none
// could be started. Several test executables may start one at the same time: a server that loses
// its display to another simply moves on to the next number.
class XvfbServer
{
public:
    XvfbServer(const std::string& program, int firstDisplay, const char* screen)
    {
        for (int n = firstDisplay; n < firstDisplay + 100 && pid_ <= 0; ++n) {
            if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                Exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            std::string display = ":" + std::to_string(n);
            std::vector<std::string> args = {program, display, "-screen", "0", screen, "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                return;
            }
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    break; // lost the display to another server: try the next one
                }
                // The socket alone may be another test's server that won the same number: the
                // display is ours only while our child lives and the lock file names it.
                if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) && LockHolder(n) == pid) {
                    pid_ = pid;
                    display_ = display;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ <= 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitChild(pid_, 10);
        }
    }
    const std::string& Display() const { return display_; }

private:
    // The server process that holds display n's lock file (Xvfb writes its pid there).
    static pid_t LockHolder(int n)
    {
        std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
        long holder = 0;
        lock >> holder;
        return static_cast<pid_t>(holder);
    }

    pid_t pid_ = -1;
    std::string display_;
};

} // namespace VclTests
