#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/WaitFor.h"

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The installer's registry file with its program folder filled in, as scripts/run seeds it.
bool SeedInstallerValues(const fs::path& profile, std::string& error)
{
    std::ifstream in(ORBELLE_SOURCE_DIR "/resources/registry/installer.reg");
    if (!in) {
        error = "the installer's registry file is missing";
        return false;
    }
    std::string bindir = ORBELLE_BUILD_DIR "/bin";
    std::string escaped;
    for (char c : bindir) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
        }
        escaped += c;
    }
    const std::string marker = "@ORBELLE_BIN_DIR@";
    const fs::path seeded = profile / "installer.reg";
    {
        std::ofstream out(seeded);
        for (std::string line; std::getline(in, line);) {
            for (size_t at; (at = line.find(marker)) != std::string::npos;) {
                line.replace(at, marker.size(), escaped);
            }
            out << line << "\n";
        }
    }
    const TestSupport::ToolResult seed =
        TestSupport::RunTool({ORBELLE_BUILD_DIR "/bin/regseed", seeded.string(), profile.string()});
    if (!seed.Succeeded()) {
        error = "regseed failed: " + seed.err;
        return false;
    }
    return true;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

CutlaneProgram::CutlaneProgram(TestSupport::Desktop desktop, const char* screen)
    : profile_(std::make_unique<TestSupport::ScratchFolder>("cutlane-profile")),
      server_(std::make_unique<TestSupport::XvfbServer>(TestSupport::FindProgram("Xvfb"), 90, screen))
{
    if (profile_->Path().empty() || server_->Display().empty()) {
        error_ = "no profile folder or no X display";
        return;
    }
    for (const char* folder : {"home", "registry", "tmp", "files"}) {
        fs::create_directories(profile_->Path() / folder);
    }
    // The server registrations the build wrote, as the installation's machine-wide hives.
    for (const char* hive : {"HKEY_CLASSES_ROOT.reg", "HKEY_LOCAL_MACHINE.reg"}) {
        const fs::path built = fs::path(ORBELLE_BUILD_DIR) / "registry" / hive;
        std::error_code ignored;
        if (fs::exists(built)) {
            fs::copy_file(built, profile_->Path() / "registry" / hive, ignored);
        }
    }
    if (!SeedInstallerValues(profile_->Path(), error_)) {
        return;
    }
    desktop_ = std::make_unique<TestSupport::DesktopSession>(server_->Display(), desktop);
    if (!desktop_->Ready()) {
        error_ = desktop_->Error();
    }
}

CutlaneProgram::~CutlaneProgram()
{
    if (Running()) {
        ::kill(pid_, SIGKILL);
        TestSupport::WaitChild(pid_, 30);
    }
}

std::string CutlaneProgram::Home() const
{
    return (profile_->Path() / "home").string();
}

std::string CutlaneProgram::RegistryDir() const
{
    return (profile_->Path() / "registry").string();
}

std::string CutlaneProgram::Files() const
{
    return (profile_->Path() / "files").string();
}

TestSupport::ToolOptions CutlaneProgram::On() const
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + Display()};
    options.timeLimit = std::chrono::seconds(120);
    return options;
}

bool CutlaneProgram::Start(const std::vector<std::string>& args, const std::string& titlePattern)
{
    if (!Ready()) {
        return false;
    }
    std::vector<std::string> argv = {"Cutlane"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = TestSupport::StartProcess(CUTLANE_PATH, argv,
                                     {"DISPLAY=" + Display(), "QT_QPA_PLATFORM=xcb", "HOME=" + Home(),
                                      "XDG_CONFIG_HOME=" + Home() + "/.config",
                                      "ORBELLE_REGISTRY_DIR=" + RegistryDir(),
                                      "TMPDIR=" + (profile_->Path() / "tmp").string()});
    if (pid_ <= 0) {
        error_ = "Cutlane did not start";
        return false;
    }
    // The splash shows under the same title first; the main window is the framed one.
    TestSupport::WaitFor(
        [&] {
            window_.clear();
            for (const std::string& id : Windows(titlePattern)) {
                if (Decorated(id)) {
                    window_ = id;
                }
            }
            return !window_.empty();
        },
        std::chrono::seconds(120));
    if (window_.empty()) {
        error_ = "no window \"" + titlePattern + "\" of Cutlane showed";
        return false;
    }
    return true;
}

bool CutlaneProgram::Running() const
{
    if (pid_ <= 0 || ::kill(pid_, 0) != 0) {
        return false;
    }
    // Asked without reaping the child, so that WaitExit still gets its exit code.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int CutlaneProgram::WaitExit(int seconds)
{
    const int code = TestSupport::WaitChild(pid_, seconds);
    pid_ = -1;
    return code;
}

TestSupport::ToolResult CutlaneProgram::Xdotool(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TestSupport::RunTool(argv, On());
}

std::vector<std::string> CutlaneProgram::Windows(const std::string& pattern) const
{
    return Lines(Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid_), "--name", pattern}).out);
}

std::string CutlaneProgram::WaitForWindow(const std::string& pattern, std::chrono::seconds guard) const
{
    std::string found;
    TestSupport::WaitFor(
        [&] {
            const std::vector<std::string> ids = Windows(pattern);
            found = ids.empty() ? std::string() : ids.back();
            return !found.empty();
        },
        guard);
    return found;
}

bool CutlaneProgram::Decorated(const std::string& window) const
{
    TestSupport::ToolOptions options = On();
    const TestSupport::ToolResult read =
        TestSupport::RunTool({"xprop", "-id", window, "_MOTIF_WM_HINTS"}, options);
    if (!read.Succeeded()) {
        return false; // gone meanwhile
    }
    const std::string& hints = read.out;
    // "= flags, functions, decorations, ...": without the decorations flag (2) the manager decides.
    const size_t eq = hints.find('=');
    if (eq == std::string::npos) {
        return true;
    }
    std::vector<unsigned long> fields;
    std::istringstream in(hints.substr(eq + 1));
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(std::stoul(field, nullptr, 0));
    }
    return fields.size() < 3 || !(fields[0] & 2) || fields[2] != 0;
}

std::string CutlaneProgram::WindowName(const std::string& window) const
{
    std::string name = Xdotool({"getwindowname", window}).out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    return name;
}

void CutlaneProgram::Keys(const std::vector<std::string>& keys, const std::string& window) const
{
    const std::string target = window.empty() ? window_ : window;
    Xdotool({"windowactivate", "--sync", target});
    Xdotool({"windowfocus", "--sync", target});
    std::vector<std::string> args = {"key", "--delay", "100"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
}

void CutlaneProgram::ClickAt(int x, int y, int button) const
{
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

CutlaneProgram::Geometry CutlaneProgram::WindowGeometry(const std::string& window) const
{
    Geometry g;
    for (const std::string& line : Lines(Xdotool({"getwindowgeometry", "--shell", window}).out)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") {
            g.x = value;
        } else if (key == "Y") {
            g.y = value;
        } else if (key == "WIDTH") {
            g.width = value;
        } else if (key == "HEIGHT") {
            g.height = value;
        }
    }
    return g;
}

void CutlaneProgram::CloseWindow(const std::string& window) const
{
    // Under a manager its own close (Alt+F4, as the title bar's button); on a bare display the
    // message a manager would send: WM_PROTOCOLS with WM_DELETE_WINDOW.
    if (Managed()) {
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"key", "alt+F4"});
        return;
    }
    xcb_connection_t* c = xcb_connect(Display().c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return;
    }
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(window));
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip before the connection goes: the server may drop the requests of a client
    // that hung up before it read them, and the close would never reach the window.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

bool CutlaneProgram::Screenshot(const std::string& name) const
{
    const std::string file = (profile_->Path() / name).string();
    if (!TestSupport::RunTool({"import", "-window", "root", file}, On()).Succeeded()) {
        return false;
    }
    TestSupport::KeepArtifact(file, name);
    return true;
}

CutlaneProgram::UseRegistry::UseRegistry(const CutlaneProgram& program)
{
    if (const char* now = std::getenv("ORBELLE_REGISTRY_DIR")) {
        saved_ = now;
    }
    ::setenv("ORBELLE_REGISTRY_DIR", program.RegistryDir().c_str(), 1);
}

CutlaneProgram::UseRegistry::~UseRegistry()
{
    if (saved_) {
        ::setenv("ORBELLE_REGISTRY_DIR", saved_->c_str(), 1);
    } else {
        ::unsetenv("ORBELLE_REGISTRY_DIR");
    }
}
