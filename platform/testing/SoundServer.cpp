// The private sound server of the sound tests.

#include "platform/testing/SoundServer.h"

#include "platform/testing/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>

namespace TestSupport {

SoundServer::SoundServer()
{
    std::string program = FindProgram("pulseaudio");
    if (program.empty() || FindProgram("pactl").empty()) {
        reason_ = "pulseaudio and pactl are not installed";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    char pattern[] = "orbelle-pulse-XXXXXX";
    std::string templ = base + "/" + pattern;
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) {
        reason_ = "no folder for the server";
        return;
    }
    folder_ = buffer.data();
    address_ = "unix:" + folder_ + "/run/native";
    // Its own home and runtime folder: no user's configuration, cookie or session bus is used.
    std::vector<std::string> env = {"HOME=" + folder_,
                                    "XDG_RUNTIME_DIR=" + folder_,
                                    "PULSE_RUNTIME_PATH=" + folder_ + "/run",
                                    "XDG_CONFIG_HOME=" + folder_,
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                    "DISPLAY="};
    pid_ = StartProcess(program,
                        {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                         "--log-target=stderr", "--log-level=error", "--use-pid-file=no",
                         "--load=module-null-sink sink_name=orbelle_null "
                         "sink_properties=device.description=Orbelle_Null",
                         "--load=module-native-protocol-unix auth-anonymous=1"},
                        env);
    if (pid_ < 0) {
        reason_ = "pulseaudio could not be started";
        return;
    }
    setenv("PULSE_SERVER", address_.c_str(), 1);
    setenv("ORBELLE_SOUND_BACKEND", "pulse", 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            reason_ = "pulseaudio ended at start-up";
            return;
        }
        ToolOptions options;
        options.timeLimit = std::chrono::seconds(5);
        if (Pactl({"info"}).exitCode == 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    reason_ = "pulseaudio did not answer within 60 s";
}

SoundServer::~SoundServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (WaitChild(pid_, 5) == -1) {
            // WaitChild kills a child that overstays.
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

ToolResult SoundServer::Pactl(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ToolOptions options;
    options.timeLimit = std::chrono::seconds(60);
    return Client(argv, options);
}

ToolResult SoundServer::Client(const std::vector<std::string>& argv, const ToolOptions& options) const
{
    ToolOptions withServer = options;
    withServer.environment.push_back("PULSE_SERVER=" + address_);
    return RunTool(argv, withServer);
}

} // namespace TestSupport
