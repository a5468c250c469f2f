#include "platform/testing/XvfbServer.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

namespace {

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// The server process that holds display n's lock file (Xvfb writes its pid there).
pid_t LockHolder(int n)
{
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long holder = 0;
    lock >> holder;
    return static_cast<pid_t>(holder);
}

// Moves the pointer of a display that has just started to a known point and waits until the
// server reports it there, so that a test's first move starts from it. Does nothing without
// xdotool.
void SettlePointer(const std::string& display)
{
    if (FindProgram("xdotool").empty()) {
        return;
    }
    ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(30);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        RunTool({"xdotool", "mousemove", "1", "1"}, options);
        const ToolResult where = RunTool({"xdotool", "getmouselocation"}, options);
        if (where.out.rfind("x:1 y:1 ", 0) == 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

XvfbServer::XvfbServer(const std::string& program, int firstDisplay, const char* screen)
{
    for (int n = firstDisplay; n < firstDisplay + 100 && pid_ <= 0; ++n) {
        if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            Exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            continue;
        }
        std::string display = ":" + std::to_string(n);
        // Screens separated by blanks become X screens 0, 1 ...
        std::vector<std::string> args = {program, display};
        std::string screens = screen;
        for (size_t at = 0, number = 0; at < screens.size(); ++number) {
            const size_t end = std::min(screens.find(' ', at), screens.size());
            args.insert(args.end(), {"-screen", std::to_string(number), screens.substr(at, end - at)});
            at = end + 1;
        }
        // Without -noreset the server starts over whenever its last client leaves: a test's
        // xdotool runs are often the only clients, and each would put the pointer back in the
        // middle of the screen and drop what the one before set.
        args.insert(args.end(), {"-nolisten", "tcp", "-noreset"});
        // Without -r the server repeats a key held down: xdotool sends a key's press and release
        // as two requests, and on a busy machine it may wait for a processor between them longer
        // than the repeat delay, so the program gets the key again and again (a Return that opens
        // the focused button's menu, which then takes the next click).
        args.push_back("-r");
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            return;
        }
        // A hang guard: a busy machine may take a while to start the server.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break; // lost the display to another server: try the next one
            }
            // The socket alone may be another test's server that won the same number: the
            // display is ours only while our child lives and the lock file names it.
            if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) && LockHolder(n) == pid) {
                pid_ = pid;
                display_ = display;
                SettlePointer(display_);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

XvfbServer::~XvfbServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        WaitChild(pid_, 10);
    }
}

int RunChildOnXvfb(const std::string& filter, const std::vector<std::string>& env, const char* screen,
                   int seconds, int firstDisplay)
{
    XvfbServer server(FindProgram("Xvfb"), firstDisplay, screen);
    if (server.Display().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return -1;
    }
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=" + server.Display());
    all.push_back("QT_QPA_PLATFORM=xcb");
    pid_t child = StartSelf(filter, all);
    if (child <= 0) {
        ADD_FAILURE() << "the child did not start";
        return -1;
    }
    // A hang guard, never shorter than five minutes: a child that is only slow (a busy machine)
    // must not be ended for it.
    return WaitChild(child, std::max(seconds, 300));
}

pid_t StartXdotool(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    std::string program = FindProgram("xdotool");
    if (program.empty()) {
        return -1;
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return StartProcess(program, argv, extraEnv);
}

} // namespace TestSupport
