#include "platform/testing/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace TestSupport {

namespace {

// Pipe ends close on exec, so a tool never keeps another tool's pipe open.
bool MakePipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

void CloseFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    for (const std::string& entry : extra) {
        const std::string prefix = entry.substr(0, entry.find('=')) + "=";
        std::erase_if(env, [&](const std::string& x) { return x.rfind(prefix, 0) == 0; });
        env.push_back(entry);
    }
    return env;
}

} // namespace

std::string ToolResult::Describe() const
{
    std::string text;
    if (!started) {
        text = "could not be started";
    } else if (timedOut) {
        text = "was killed at its time limit";
    } else if (signal != 0) {
        text = "ended by signal " + std::to_string(signal);
    } else {
        text = "exit code " + std::to_string(exitCode);
    }
    if (!err.empty()) {
        text += ": " + err;
    }
    return text;
}

std::string FindProgram(const std::string& name)
{
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            struct stat st
            {
            };
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + 1;
    }
}

bool ToolInstalled(const std::string& name)
{
    return !FindProgram(name).empty();
}

ToolResult RunTool(const std::vector<std::string>& argv, const ToolOptions& options)
{
    ToolResult result;
    if (argv.empty()) {
        result.err = "no program given";
        return result;
    }
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool feedInput = !options.input.empty();
    if ((feedInput && !MakePipe(in)) || !MakePipe(out) || !MakePipe(err)) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) {
            CloseFd(*fd);
        }
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feedInput) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!options.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    }
    // The tool gets the default signal dispositions and an empty mask, whatever the test set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> env = MergedEnvironment(options.environment);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    CloseFd(in[0]);
    CloseFd(out[1]);
    CloseFd(err[1]);
    if (rc != 0) {
        result.err = argv[0] + ": " + std::strerror(rc);
        for (int* fd : {&in[1], &out[0], &err[0]}) {
            CloseFd(*fd);
        }
        return result;
    }
    result.started = true;

    // Feed the input and drain both outputs together, so a tool that fills one pipe while the
    // test waits on another never deadlocks.
    if (in[1] >= 0) {
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    while (out[0] >= 0 || err[0] >= 0) {
        pollfd fds[3];
        int n = 0;
        for (int fd : {out[0], err[0]}) {
            if (fd >= 0) {
                fds[n++] = {fd, POLLIN, 0};
            }
        }
        if (in[1] >= 0) {
            fds[n++] = {in[1], POLLOUT, 0};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        const int ready =
            ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < n && ready > 0; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == in[1]) {
                const ssize_t w =
                    ::write(in[1], options.input.data() + written, options.input.size() - written);
                if (w > 0) {
                    written += static_cast<size_t>(w);
                }
                if (w < 0 && errno != EAGAIN && errno != EINTR) {
                    CloseFd(in[1]); // the tool stopped reading
                } else if (written == options.input.size()) {
                    CloseFd(in[1]);
                }
                continue;
            }
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (got > 0) {
                (fds[i].fd == out[0] ? result.out : result.err).append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                CloseFd(fds[i].fd == out[0] ? out[0] : err[0]);
            }
        }
    }
    for (int* fd : {&in[1], &out[0], &err[0]}) {
        CloseFd(*fd);
    }

    int status = 0;
    if (result.timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
    }
    // The outputs are closed; the tool may still run (it closed them itself): wait within the limit.
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            break;
        }
        if ((r < 0 && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
            result.timedOut = r >= 0 || errno == EINTR;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        ::usleep(2000);
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace TestSupport
