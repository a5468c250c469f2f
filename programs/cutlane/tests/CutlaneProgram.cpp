#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/WaitFor.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    for (const char* folder : {"home", "registry", "tmp", "files", "runtime"}) {
        fs::create_directories(profile_->Path() / folder);
    }
    // The runtime folder holds the named objects (the recorder's one-instance mutex among them):
    // a profile of its own is a session of its own, apart from programs of other tests.
    fs::permissions(profile_->Path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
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
    // env and setpriv replace themselves with the program, so the pid stays the program's.
    const std::string program = TestSupport::FindProgram("env");
    std::vector<std::string> argv = {"env", "--chdir=" + Files()};
    if (runAs_) {
        argv.insert(argv.end(),
                    {TestSupport::FindProgram("setpriv"), "--reuid=" + std::to_string(runAs_->first),
                     "--regid=" + std::to_string(runAs_->second), "--clear-groups"});
    }
    argv.push_back(CUTLANE_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = {"DISPLAY=" + Display(),
                                            "QT_QPA_PLATFORM=xcb",
                                            "HOME=" + Home(),
                                            "XDG_CONFIG_HOME=" + Home() + "/.config",
                                            "ORBELLE_REGISTRY_DIR=" + RegistryDir(),
                                            "TMPDIR=" + (profile_->Path() / "tmp").string(),
                                            "XDG_RUNTIME_DIR=" + (profile_->Path() / "runtime").string()};
    environment.insert(environment.end(), extraEnvironment_.begin(), extraEnvironment_.end());
    pid_ = TestSupport::StartProcess(program, argv, environment, stdoutFd_);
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

void CutlaneProgram::SetStartExtras(std::vector<std::string> environment, int stdoutFd)
{
    extraEnvironment_ = std::move(environment);
    stdoutFd_ = stdoutFd;
}

bool CutlaneProgram::RunAs(uid_t uid, gid_t gid)
{
    if (::geteuid() != 0 || TestSupport::FindProgram("setpriv").empty()) {
        error_ = "this test process cannot start a program as another user";
        return false;
    }
    // The profile (home, registry, temp and the test's files) becomes that user's; the folders
    // above it only need to let the user through.
    std::error_code ignored;
    const fs::path root = profile_->Path();
    for (fs::path at = root; at.has_parent_path() && at != at.parent_path(); at = at.parent_path()) {
        const fs::perms perms = fs::status(at, ignored).permissions();
        if ((perms & fs::perms::others_exec) == fs::perms::none) {
            fs::permissions(at, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add,
                            ignored);
        }
    }
    if (::chown(root.c_str(), uid, gid) != 0) {
        error_ = "the profile could not be given to the user";
        return false;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ignored)) {
        if (::lchown(entry.path().c_str(), uid, gid) != 0) {
            error_ = "the profile could not be given to the user: " + entry.path().string();
            return false;
        }
    }
    runAs_ = std::make_pair(uid, gid);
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
    return WindowsOf(pid_, pattern);
}

std::vector<std::string> CutlaneProgram::WindowsMade(const std::string& pattern) const
{
    return Lines(Xdotool({"search", "--all", "--pid", std::to_string(pid_), "--name", pattern}).out);
}

std::vector<std::string> CutlaneProgram::WindowsOf(pid_t pid, const std::string& pattern) const
{
    // --all: both the pid and the name must match (xdotool's default takes either).
    return Lines(
        Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", pattern}).out);
}

std::vector<pid_t> CutlaneProgram::ChildrenNamed(pid_t parent, const std::string& name)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parentPid = 0;
        rest >> state >> parentPid;
        if (parentPid == parent && line.substr(open + 1, close - open - 1) == name) {
            found.push_back(static_cast<pid_t>(std::stol(id)));
        }
    }
    return found;
}

bool CutlaneProgram::Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return stat && close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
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

std::string CutlaneProgram::SelectedTextAt(int x, int y) const
{
    // The selection is emptied first, so that only what this click selects is read.
    TestSupport::ToolOptions options = On();
    options.timeLimit = std::chrono::seconds(20);
    TestSupport::RunTool({"xclip", "-selection", "primary", "-i", "/dev/null"}, options);
    // Three clicks whose spacing the X server stamps, so a busy program still sees a triple click.
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat", "3", "--delay",
             "80", "1"});
    std::string text;
    TestSupport::WaitFor(
        [&] {
            text = TestSupport::RunTool({"xclip", "-o", "-selection", "primary"}, options).out;
            return !text.empty();
        },
        std::chrono::seconds(30));
    return text;
}

bool CutlaneProgram::TypeInto(const std::string& window, const std::string& text) const
{
    TestSupport::ToolOptions options = On();
    options.timeLimit = std::chrono::seconds(20);
    auto held = [&] {
        TestSupport::RunTool({"xclip", "-selection", "clipboard", "-i", "/dev/null"}, options);
        Xdotool({"key", "ctrl+a", "ctrl+c"});
        std::string now;
        TestSupport::WaitFor(
            [&] {
                now = TestSupport::RunTool({"xclip", "-o", "-selection", "clipboard"}, options).out;
                return now == text;
            },
            std::chrono::seconds(10));
        return now == text;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"windowfocus", "--sync", window});
        // The selected old text is replaced by what is typed.
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "60", text});
        if (held()) {
            return true;
        }
    }
    return false;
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

CutlaneProgram::Geometry CutlaneProgram::ClientArea(const std::string& window) const
{
    Geometry g;
    TestSupport::WindowClientArea(Display(), std::stoul(window), g.x, g.y, g.width, g.height);
    return g;
}

CutlaneProgram::Geometry CutlaneProgram::SettledClientArea(const std::string& window) const
{
    using Clock = std::chrono::steady_clock;
    Geometry last = ClientArea(window);
    Clock::time_point since = Clock::now();
    TestSupport::WaitFor(
        [&] {
            const Geometry now = ClientArea(window);
            if (now.x != last.x || now.y != last.y || now.width != last.width || now.height != last.height) {
                last = now;
                since = Clock::now();
            }
            return Clock::now() - since > std::chrono::milliseconds(500);
        },
        std::chrono::seconds(30));
    return last;
}

std::vector<uint32_t> CutlaneProgram::Pixels(int x, int y, int width, int height) const
{
    return TestSupport::ScreenPixels(Display(), x, y, width, height);
}

void CutlaneProgram::CloseWindow(const std::string& window) const
{
    // Under a manager its own close (Alt+F4, as the title bar's button); on a bare display the
    // message a manager would send: WM_PROTOCOLS with WM_DELETE_WINDOW.
    if (Managed()) {
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"key", "alt+F4"});
        // A key press the manager never acted on (about one close in a hundred on a busy machine,
        // the program left idle with its window open) is followed by the request the manager's
        // close sends, which the program handles the same way.
        const auto shown = [&] {
            const std::vector<std::string> all = Windows();
            return std::find(all.begin(), all.end(), window) != all.end();
        };
        if (!TestSupport::WaitFor([&] { return !Running() || !shown(); }, std::chrono::seconds(20))) {
            std::fprintf(stderr, "the manager did not close window %s: it is asked to close\n",
                         window.c_str());
            TestSupport::AskToClose(Display(), std::stoul(window));
        }
        return;
    }
    TestSupport::AskToClose(Display(), std::stoul(window));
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

std::string CutlaneProgram::ScreenshotPath(const std::string& name)
{
    return (fs::path(TestSupport::ArtifactFolder()) / name).string();
}

std::vector<uint32_t> CutlaneProgram::Pixels(const std::string& name, int x, int y, int width, int height)
{
    // ImageMagick's text form: one "x,y: (...)  #RRGGBB ..." line a pixel, row by row.
    const TestSupport::ToolResult text =
        TestSupport::RunTool({"convert", ScreenshotPath(name), "-crop",
                              std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                                  "+" + std::to_string(y),
                              "+repage", "-depth", "8", "txt:-"});
    std::vector<uint32_t> pixels;
    if (!text.Succeeded()) {
        return pixels;
    }
    for (const std::string& line : Lines(text.out)) {
        const size_t hash = line.find('#');
        if (line.empty() || line[0] == '#' || hash == std::string::npos || hash + 7 > line.size()) {
            continue;
        }
        pixels.push_back(static_cast<uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        pixels.clear();
    }
    return pixels;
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
