// From the start of a process to its first painted window: the main window with the program's
// globals, against a window with the same main menu, a tool bar of buttons, a report list and a
// status bar, each in a process of its own started from this executable (so both load the same
// libraries) with a profile of the benchmark's own, in the same run (pairs interleaved).
// Counters: cutlane_ms, plain_ms (medians of the pairs) and ratio (ours / the plain window's;
// aim: at most 3). BM_ProgramStartToFirstPaint starts the real program bin/Cutlane (offscreen,
// with a profile of its own seeded as an installation's) until it reports its main window's first
// paint through ORBELLE_FIRST_PAINT_FD, beside the same plain window's process: program_ms,
// plain_ms and program_ratio. BM_WindowShown measures the windows alone, made again in one
// process: cutlane_window_ms, plain_window_ms and window_ratio.

#include "cutlane/ProjectCommands.h"
#include "cutlane/TMainForm.h"
#include "cutlane/tests/MainFormDoubles.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The plain window: the main window's menu (5 menus of 4 to 12 commands), a tool bar of 12
// buttons, a report list of 3 columns and a status bar of 2 panels.
std::unique_ptr<TForm> PlainWindow()
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1000, 700);
    auto* menu = Make<TMainMenu>(form.get(), u"MainMenu").Get();
    const int commands[] = {8, 9, 4, 7, 12};
    for (int m = 0; m < 5; ++m) {
        auto* top = Make<TMenuItem>(form.get(), u"").Get();
        top->SetCaption(u"&Menu " + UnicodeString(std::to_string(m)));
        menu->Items()->Add(top);
        for (int c = 0; c < commands[m]; ++c) {
            auto* item = Make<TMenuItem>(form.get(), u"").Get();
            item->SetCaption(u"Command " + UnicodeString(std::to_string(c)));
            top->Add(item);
        }
    }
    form->SetMenu(menu);
    auto* bar = Make<TPanel>(form.get(), form.get(), u"", 0, 0, 1000, 40).Align(alTop).Get();
    for (int b = 0; b < 12; ++b) {
        Make<TButton>(form.get(), bar, u"", 4 + 30 * b, 8, 25, 25);
    }
    auto* list = new TListView(form.get());
    list->SetParent(form.get());
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    for (const char16_t* caption : {u"Name", u"Length", u"Format"}) {
        list->Columns()->Add()->SetCaption(caption);
    }
    auto* status = Make<TStatusBar>(form.get(), form.get(), u"", 0, 680, 1000, 20).Align(alBottom).Get();
    status->Panels()->Add();
    status->Panels()->Add()->SetWidth(200);
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    return form;
}

double PlainWindowShown()
{
    const auto start = Clock::now();
    const std::unique_ptr<TForm> form = PlainWindow();
    return Seconds(start);
}

double CutlaneWindowShown()
{
    const auto start = Clock::now();
    auto form = std::make_unique<TMainForm>(nullptr);
    form->SetProjectCommands(new ProjectCommands(form.get(), *form, nullptr));
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    const double seconds = Seconds(start);
    form.reset();
    KE::GetProjectManager()->Clear();
    return seconds;
}

long long MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The child: makes its window, and prints the moment it was painted.
void BM_StartChild(benchmark::State& state)
{
    const std::string kind = std::getenv("ORBELLE_START_CHILD");
    for (auto _ : state) {
        if (kind == "cutlane") {
            static MainFormTesting::ProgramGlobals globals;
            auto* form = new TMainForm(nullptr);
            form->SetProjectCommands(new ProjectCommands(form, *form, nullptr));
            form->Show();
            Application->ProcessMessages();
            form->Repaint();
        } else {
            PlainWindow().release();
        }
        std::printf("painted_at_ns=%lld\n", MonotonicNanoseconds());
        std::fflush(stdout);
        // The end of the process is not part of its start.
        std::_Exit(0);
    }
}

const bool childRegistered = [] {
    if (std::getenv("ORBELLE_START_CHILD")) {
        benchmark::RegisterBenchmark("BM_StartChild", BM_StartChild)->Iterations(1);
    }
    return true;
}();

// A profile of the processes started: HOME, temp and runtime folders and a registry folder
// holding the build's server registrations and the installer's values, as scripts/seed-registry
// makes it. Each benchmark starts its processes with a profile of its own, so that what other
// benchmarks left in the user's profile (a recent project of 10,000 clips) does not enter them.
class ProgramProfile
{
public:
    ProgramProfile()
    {
        namespace fs = std::filesystem;
        const fs::path root = folder_.Path();
        for (const char* name : {"home", "registry", "tmp", "runtime"}) {
            fs::create_directories(root / name);
        }
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* hive : {"HKEY_CLASSES_ROOT.reg", "HKEY_LOCAL_MACHINE.reg"}) {
            const std::string built = std::string(ORBELLE_BUILD_DIR "/registry/") + hive;
            if (!fs::exists(built)) {
                continue; // a hive the build registered nothing into
            }
            const TestSupport::ToolResult seeded = TestSupport::RunTool(
                {ORBELLE_BUILD_DIR "/bin/regseed", "--folder",
                 std::string(ORBELLE_BUILD_DIR "/registry/") + hive, (root / "registry").string()});
            ready_ = ready_ && seeded.Succeeded();
        }
        // The installer's values with the program folder filled in, escaped as a .reg text.
        std::ifstream in(ORBELLE_SOURCE_DIR "/resources/registry/installer.reg");
        ready_ = ready_ && in.is_open();
        std::string bindir;
        for (const char c : std::string(ORBELLE_BUILD_DIR "/bin")) {
            if (c == '\\' || c == '"') {
                bindir += '\\';
            }
            bindir += c;
        }
        std::ofstream out(root / "installer.reg");
        const std::string marker = "@ORBELLE_BIN_DIR@";
        for (std::string line; std::getline(in, line);) {
            for (size_t at; (at = line.find(marker)) != std::string::npos;) {
                line.replace(at, marker.size(), bindir);
            }
            out << line << "\n";
        }
        out.close();
        const TestSupport::ToolResult seeded =
            TestSupport::RunTool({ORBELLE_BUILD_DIR "/bin/regseed", "--folder",
                                  (root / "installer.reg").string(), (root / "registry").string()});
        ready_ = ready_ && seeded.Succeeded();
    }

    bool Ready() const { return ready_; }
    std::vector<std::string> Environment() const
    {
        const std::string root = folder_.Path().string();
        return {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/home/.config",
                "ORBELLE_REGISTRY_DIR=" + root + "/registry", "TMPDIR=" + root + "/tmp",
                "XDG_RUNTIME_DIR=" + root + "/runtime"};
    }

private:
    TestSupport::ScratchFolder folder_{"cutlane-start"};
    bool ready_ = true;
};

// Starts this executable as the child of that kind: seconds from the start to its first paint, or
// -1 when it failed.
double ChildStartSeconds(const std::string& kind, const ProgramProfile& profile)
{
    TestSupport::ToolOptions options;
    options.environment = profile.Environment();
    options.environment.push_back("ORBELLE_START_CHILD=" + kind);
    const long long start = MonotonicNanoseconds();
    const TestSupport::ToolResult result =
        TestSupport::RunTool({"/proc/self/exe", "--benchmark_filter=BM_StartChild"}, options);
    const size_t at = result.out.find("painted_at_ns=");
    if (!result.Succeeded() || at == std::string::npos) {
        return -1;
    }
    return static_cast<double>(std::stoll(result.out.substr(at + 14)) - start) / 1e9;
}

// Times ours and the plain window's start in turn at each iteration and gives the medians of
// both as "<name>_ms", "plain_ms" and the ratio "<ratio>"; a failed start skips the benchmark.
void TimeInTurns(benchmark::State& state, const ProgramProfile& profile,
                 const std::function<double()>& ourStart, const char* name, const char* ratio,
                 const char* failure)
{
    std::vector<double> ours, plain;
    for (auto _ : state) {
        ours.push_back(ourStart());
        plain.push_back(ChildStartSeconds("plain", profile));
        if (ours.back() < 0 || plain.back() < 0) {
            state.SkipWithError(failure);
            return;
        }
    }
    const double our = Median(ours);
    const double reference = Median(plain);
    state.counters[std::string(name) + "_ms"] = our * 1000;
    state.counters["plain_ms"] = reference * 1000;
    state.counters[ratio] = our / reference;
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    static ProgramProfile profile;
    if (!profile.Ready()) {
        state.SkipWithError("the profile could not be seeded");
        return;
    }
    // The first start writes the profile's first-run values; users start with a profile.
    ChildStartSeconds("cutlane", profile);
    TimeInTurns(
        state, profile, [&] { return ChildStartSeconds("cutlane", profile); }, "cutlane", "ratio",
        "a child process failed");
}

// Starts bin/Cutlane with the profile and its standard output on a pipe: seconds from the start
// to the first paint the program reports there, or -1 when it reported none within a minute. The
// program is killed then: its end is not part of its start.
double ProgramStartSeconds(const ProgramProfile& profile)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const long long start = MonotonicNanoseconds();
    std::vector<std::string> environment = profile.Environment();
    environment.push_back("ORBELLE_FIRST_PAINT_FD=1");
    const pid_t pid =
        TestSupport::StartProcess(ORBELLE_BUILD_DIR "/bin/Cutlane", {"Cutlane"}, environment, fds[1]);
    ::close(fds[1]);
    std::string out;
    pollfd readable{fds[0], POLLIN, 0};
    while (pid > 0 && out.find('\n') == std::string::npos && ::poll(&readable, 1, 60000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        TestSupport::WaitChild(pid, 30);
    }
    const size_t at = out.find("painted_at_ns=");
    if (at == std::string::npos) {
        return -1;
    }
    return static_cast<double>(std::stoll(out.substr(at + 14)) - start) / 1e9;
}

void BM_ProgramStartToFirstPaint(benchmark::State& state)
{
    static ProgramProfile profile;
    if (!profile.Ready()) {
        state.SkipWithError("the program's profile could not be seeded");
        return;
    }
    // The first start writes the profile's first-run values; users start with a profile.
    ProgramStartSeconds(profile);
    TimeInTurns(
        state, profile, [&] { return ProgramStartSeconds(profile); }, "program", "program_ratio",
        "the program or the plain window's process failed");
}

void BM_WindowShown(benchmark::State& state)
{
    static MainFormTesting::ProgramGlobals globals;
    // The first window of the process loads what every later one shares (fonts, styles).
    CutlaneWindowShown();
    PlainWindowShown();
    std::vector<double> ours, plain;
    for (auto _ : state) {
        ours.push_back(CutlaneWindowShown());
        plain.push_back(PlainWindowShown());
    }
    const double cutlane = Median(ours);
    const double reference = Median(plain);
    state.counters["cutlane_window_ms"] = cutlane * 1000;
    state.counters["plain_window_ms"] = reference * 1000;
    state.counters["window_ratio"] = cutlane / reference;
}

} // namespace

BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramStartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond)->Iterations(3);
