// The real Capstow under openbox as a user meets it, driven with xdotool, with the machine's virtual
// camera, the test sound back end, a fresh profile and the installer's registry values: each
// format preset and entry of its list writes the file ffprobe reads with that entry's codec, size
// and rate, into the user's videos folder; a capture stopped by the scheduler's time ends on its
// own; a snapshot goes to the pictures folder; the capture history's six buttons start the
// companion programs (stand-ins that note their arguments) or offer their download pages.

#include "capstow/CapstowStartUp.h"
#include "capstow/tests/DisplayTools.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using CaptureTests::On;

// Waits for the condition with the test's event loop running: the program's start-up talks to
// every process of the user that has windows, this one too.
bool Wait(const std::function<bool()>& done, std::chrono::seconds limit)
{
    return TestSupport::PumpUntil(done, int(std::chrono::milliseconds(limit).count()));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Places in the main window's client area (its designed layout) that the tests click.
struct Spot
{
    int x, y;
};
constexpr Spot kStartStop{675, 573};
constexpr Spot kPresetRecommended{612, 286};
constexpr Spot kPresetNative{612, 314};
constexpr Spot kPresetMpeg2{612, 366};
constexpr Spot kNativeList{790, 339};
constexpr Spot kMpeg2List{790, 391};
constexpr Spot kSchedulerTab{665, 20};
constexpr Spot kStopAutomatically{611, 224};
constexpr Spot kStopByTime{627, 252};
constexpr Spot kStopTimeField{918, 251};
constexpr Spot kSnapshot{371, 519};
// The history's top buttons, by number: their icons on the panel (design 1280 x 960 shown at
// 560 x 420 from (8, 8)).
constexpr Spot kTopButtons[] = {{69, 61}, {248, 61}, {428, 61}, {69, 135}, {248, 135}, {428, 135}};

// A stand-in program that appends one line per start to the file CAPSTOW_STARTS names: its name,
// its working folder and its arguments, separated by "|".
void WriteStandIn(const fs::path& file)
{
    std::ofstream(file) << "#!/bin/sh\n"
                           "{ printf '%s|%s' \"$(basename \"$0\")\" \"$PWD\"; for a in \"$@\"; do printf "
                           "'|%s' \"$a\"; done; printf '\\n'; } >> \"$CAPSTOW_STARTS\"\n";
    ::chmod(file.c_str(), 0755);
}

class CapstowProgramXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "openbox", "ffprobe", "import"}) {
            if (!TestSupport::ToolInstalled(tool)) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        home_ = std::getenv("HOME");
        standIns_ = scratch_.Path() / "bin";
        fs::create_directories(standIns_);
        for (const char* name : {"Cutlane", "Platterly", "player", "xdg-open"}) {
            WriteStandIn(standIns_ / name);
        }
        starts_ = (scratch_.Path() / "starts.txt").string();
        ASSERT_TRUE(SeedInstallerValues()) << seedError_;
        server_ =
            std::make_unique<TestSupport::XvfbServer>(TestSupport::FindProgram("Xvfb"), 90, "1280x900x24");
        ASSERT_FALSE(server_->Display().empty());
        desktop_ =
            std::make_unique<TestSupport::DesktopSession>(server_->Display(), TestSupport::Desktop::Openbox);
        ASSERT_TRUE(desktop_->Ready()) << desktop_->Error();
        // A runtime folder of its own: the program meets no other process of the user (this
        // test's windows among them) when it starts.
        const fs::path runtime = scratch_.Path() / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        program_ = TestSupport::StartProcess(CAPSTOW_PATH, {"Capstow"},
                                             {"DISPLAY=" + server_->Display(), "QT_QPA_PLATFORM=xcb",
                                              "ORBELLE_SOUND_BACKEND=fake", "CAPSTOW_STARTS=" + starts_,
                                              "XDG_RUNTIME_DIR=" + runtime.string(),
                                              "PATH=" + standIns_.string() + ":" + std::getenv("PATH")});
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(Wait(
            [&] {
                window_ = MainWindow();
                return !window_.empty();
            },
            120s))
            << "the program did not connect the virtual camera";
        // The window takes the user's clicks once the preview runs (the commands are enabled by
        // then): the test picture shows in the video area.
        ASSERT_TRUE(Wait(
            [&] {
                const std::string pixel = CaptureTests::WindowPixel(server_->Display(), window_, 280, 100);
                return !pixel.empty() && !CaptureTests::Black(pixel) && OnlyWindow();
            },
            120s))
            << "no preview";
    }

    void TearDown() override
    {
        if (program_ > 0) {
            TestSupport::AskToClose(server_->Display(), std::stoul(window_.empty() ? "0" : window_));
            TestSupport::WaitChild(program_, 60);
        }
    }

    // The installer's values as scripts/seed-registry writes them, with the companion programs'
    // files (and the desktop's player) replaced by the stand-ins.
    bool SeedInstallerValues()
    {
        std::string text = ReadAll(ORBELLE_SOURCE_DIR "/resources/registry/installer.reg");
        if (text.empty()) {
            seedError_ = "no installer file";
            return false;
        }
        const auto replaceAll = [&](const std::string& from, const std::string& to) {
            for (size_t at; (at = text.find(from)) != std::string::npos;) {
                text.replace(at, from.size(), to);
            }
        };
        replaceAll("@ORBELLE_BIN_DIR@", standIns_.string());
        replaceAll("/usr/bin/xdg-open", (standIns_ / "player").string());
        const std::string seeded = (scratch_.Path() / "installer.reg").string();
        std::ofstream(seeded) << text;
        const std::string regseed = (fs::path(CAPSTOW_PATH).parent_path() / "regseed").string();
        const TestSupport::ToolResult run =
            TestSupport::RunTool({regseed, "--folder", seeded, std::getenv("ORBELLE_REGISTRY_DIR")});
        seedError_ = run.err;
        return run.Succeeded();
    }

    TestSupport::ToolResult Xdotool(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "xdotool");
        return TestSupport::RunTool(args, On(server_->Display()));
    }
    // Enter on a dialog or message box, given the keyboard focus first as the user's click would.
    void EnterOn(const std::string& window) const
    {
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "Return"});
    }
    void Click(Spot spot) const
    {
        Xdotool(
            {"mousemove", "--window", window_, std::to_string(spot.x), std::to_string(spot.y), "click", "1"});
    }
    // Opens a drop-down list and takes its entry by the keyboard, as a user may.
    void Choose(Spot list, int entry) const
    {
        Click(list);
        // The keys go to the list's popup once it is open; the next click must not come while it
        // closes, or it only closes the popup.
        ASSERT_TRUE(Wait([&] { return !OnlyWindow(); }, 30s)) << "the list did not open";
        std::vector<std::string> keys = {"key", "--delay", "60", "Home"};
        for (int i = 0; i < entry; ++i) {
            keys.push_back("Down");
        }
        keys.push_back("Return");
        Xdotool(keys);
        ASSERT_TRUE(Wait([&] { return OnlyWindow(); }, 30s)) << "the list did not close";
    }
    // A window of the program besides the main window (a message box, a dialog); empty when none
    // came.
    // The program's visible windows.
    std::set<std::string> Windows() const
    {
        std::set<std::string> all;
        std::istringstream ids(
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_), "--name", "."}).out);
        for (std::string id; std::getline(ids, id);) {
            if (!id.empty()) {
                all.insert(id);
            }
        }
        return all;
    }

    std::string OtherWindow(const std::set<std::string>& before = {}) const
    {
        std::string found;
        Wait(
            [&] {
                std::istringstream ids(
                    Xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_), "--name", "."})
                        .out);
                // A hint window is one line high; a dialog or message box is larger.
                for (std::string id; std::getline(ids, id);) {
                    if (id.empty() || id == window_ || before.count(id)) {
                        continue;
                    }
                    std::istringstream shape(Xdotool({"getwindowgeometry", "--shell", id}).out);
                    int height = 0;
                    for (std::string line; std::getline(shape, line);) {
                        if (line.rfind("HEIGHT=", 0) == 0) {
                            height = std::atoi(line.c_str() + 7);
                        }
                    }
                    if (height >= 80) {
                        found = id;
                    }
                }
                return !found.empty();
            },
            60s);
        return found;
    }

    // The main window, with the virtual camera connected: the splash takes the same title while
    // it shows, so the window is told by its designed size.
    std::string MainWindow() const
    {
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_),
                                        "--name", "^Qiv Capstow .*Virtual Camera"})
                                   .out);
        for (std::string id; std::getline(ids, id);) {
            if (!id.empty() &&
                Xdotool({"getwindowgeometry", id}).out.find("Geometry: 1000x600") != std::string::npos) {
                return id;
            }
        }
        return {};
    }

    // The main window is the program's only titled window (the splash has gone).
    bool OnlyWindow() const
    {
        std::istringstream ids(
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_), "--name", "."}).out);
        for (std::string id; std::getline(ids, id);) {
            if (!id.empty() && id != window_) {
                return false;
            }
        }
        return true;
    }

    bool OtherWindowGone(const std::string& window) const
    {
        std::istringstream ids(
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(program_), "--name", "."}).out);
        for (std::string id; std::getline(ids, id);) {
            if (id == window) {
                return false;
            }
        }
        return true;
    }

    std::set<fs::path> Entries(const fs::path& folder) const
    {
        std::set<fs::path> entries;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            entries.insert(entry.path());
        }
        return entries;
    }
    // The entry of the folder that was not among before, once one came; empty otherwise.
    fs::path NewEntry(const fs::path& folder, const std::set<fs::path>& before) const
    {
        fs::path found;
        Wait(
            [&] {
                for (const fs::path& entry : Entries(folder)) {
                    if (!before.count(entry)) {
                        found = entry;
                    }
                }
                return !found.empty();
            },
            60s);
        return found;
    }
    static uintmax_t Size(const fs::path& path)
    {
        uintmax_t total = 0;
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
                total += entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
            }
            return total;
        }
        const uintmax_t size = fs::file_size(path, ec);
        return ec ? 0 : size;
    }
    // What ffprobe reads of the first video stream: "codec WxH rate"; for a DVD-Video folder, of
    // its first title's video object file.
    static std::string Probe(const fs::path& output)
    {
        fs::path file = output;
        if (fs::is_directory(output)) {
            file = output / "VIDEO_TS" / "VTS_01_1.VOB";
        }
        const TestSupport::ToolResult run = TestSupport::RunTool(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
             "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0", file.string()});
        std::string line = CaptureTests::Trimmed(run.out);
        for (char& c : line) {
            c = c == ',' ? ' ' : c;
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        return line;
    }
    static double Duration(const fs::path& file)
    {
        const TestSupport::ToolResult run = TestSupport::RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()});
        return std::atof(run.out.c_str());
    }

    // Starts a capture, lets the file grow, stops it; the output written (empty when none).
    fs::path CaptureShort(const fs::path& folder)
    {
        const std::set<fs::path> before = Entries(folder);
        Click(kStartStop);
        const fs::path output = NewEntry(folder, before);
        if (output.empty() || !Wait([&] { return Size(output) > 60000; }, 60s)) {
            return {};
        }
        Click(kStartStop);
        // The file is whole once it stops growing.
        uintmax_t last = 0;
        Wait(
            [&] {
                const uintmax_t now = Size(output);
                const bool still = now == last && !Probe(output).empty();
                last = now;
                TestSupport::PumpPast(500);
                return still;
            },
            60s);
        return output;
    }

    TestSupport::ScratchFolder scratch_{"capstow-program"};
    std::string home_;
    fs::path standIns_;
    std::string starts_;
    std::string seedError_;
    std::unique_ptr<TestSupport::XvfbServer> server_;
    std::unique_ptr<TestSupport::DesktopSession> desktop_;
    pid_t program_ = -1;
    std::string window_;
};

struct ProfileCase
{
    const char* name;
    Spot preset;
    Spot list; // the preset's list; unused for the recommended preset
    int entry; // the entry taken from it; -1 leaves the preset's default
    const char* extension;
    const char* probed; // codec, size and rate ffprobe reads
};

// The virtual camera delivers I420 at 320 x 240 and 640 x 480, 25 frames per second. The native
// list holds both; the MPEG-2 list each MPEG-2 profile of the profile file (DVD quality, the
// variant of output type 12, the DVD-Video folder) with each of the two sizes.
const ProfileCase kProfileCases[] = {
    {"recommended", kPresetRecommended, {}, -1, ".mpg", "mpeg2video 640 480 25/1"},
    {"native 320x240", kPresetNative, kNativeList, 0, ".avi", "rawvideo 320 240 25/1"},
    {"native 640x480", kPresetNative, kNativeList, 1, ".avi", "rawvideo 640 480 25/1"},
    {"MPEG-2 DVD quality 320x240", kPresetMpeg2, kMpeg2List, 0, ".mpg", "mpeg2video 320 240 25/1"},
    {"MPEG-2 DVD quality 640x480", kPresetMpeg2, kMpeg2List, 1, ".mpg", "mpeg2video 640 480 25/1"},
    {"MPEG-2 type 12 320x240", kPresetMpeg2, kMpeg2List, 2, ".mpg", "mpeg2video 320 240 25/1"},
    {"MPEG-2 type 12 640x480", kPresetMpeg2, kMpeg2List, 3, ".mpg", "mpeg2video 640 480 25/1"},
    {"DVD-Video folder 320x240", kPresetMpeg2, kMpeg2List, 4, ".mpg", "mpeg2video 320 240 25/1"},
    {"DVD-Video folder 640x480", kPresetMpeg2, kMpeg2List, 5, ".mpg", "mpeg2video 640 480 25/1"},
};

TEST_F(CapstowProgramXvfbTest, EveryPresetAndEntryWritesItsFormatIntoTheVideosFolder)
{
    // No folder stored: the captures go to the user's videos folder.
    const fs::path videos = fs::path(home_) / "Videos";
    ASSERT_TRUE(Wait([&] { return fs::is_directory(videos); }, 30s));
    for (const ProfileCase& c : kProfileCases) {
        SCOPED_TRACE(c.name);
        Click(c.preset);
        if (c.entry >= 0) {
            ASSERT_NO_FATAL_FAILURE(Choose(c.list, c.entry));
        }
        const fs::path output = CaptureShort(videos);
        ASSERT_FALSE(output.empty()) << "no capture into " << videos;
        EXPECT_EQ(output.extension().string(), c.extension) << output;
        EXPECT_EQ(Probe(output), c.probed) << output;
        if (c.entry == 1 && c.list.y == kMpeg2List.y) {
            CaptureTests::Shoot(server_->Display(), "capstow-program-mpeg2-list.png");
        }
    }
}

TEST_F(CapstowProgramXvfbTest, TheSchedulersStopTimeEndsTheCaptureAndSnapshotsGoToThePictures)
{
    // A snapshot of the preview: the dialog starts in the pictures folder, made for the fresh
    // profile; Enter saves the first numbered name there.
    Click(kSnapshot);
    const std::string dialog = OtherWindow();
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    CaptureTests::Shoot(server_->Display(), "capstow-program-snapshot-dialog.png");
    EnterOn(dialog);
    const fs::path snapshot = fs::path(home_) / "Pictures" / "SnapShot_001.bmp";
    ASSERT_TRUE(Wait([&] { return Size(snapshot) > 1000; }, 60s)) << snapshot;
    EXPECT_EQ(ReadAll(snapshot.string()).substr(0, 2), "BM");

    // The stop time typed into its field, which shows 00:00:00 until then.
    Click(kSchedulerTab);
    Click(kStopAutomatically);
    Click(kStopByTime);
    CaptureTests::Shoot(server_->Display(), "capstow-program-scheduler.png");
    Click(kStopTimeField);
    Xdotool({"key", "Home"});
    Xdotool({"type", "--delay", "40", "000002"});
    Xdotool({"key", "Tab"});
    const fs::path videos = fs::path(home_) / "Videos";
    const std::set<fs::path> before = Entries(videos);
    const auto started = std::chrono::steady_clock::now();
    Click(kStartStop);
    const fs::path output = NewEntry(videos, before);
    ASSERT_FALSE(output.empty());
    // Nobody presses stop: the file stops growing when the scheduler ends the capture.
    uintmax_t last = 0;
    ASSERT_TRUE(Wait(
        [&] {
            const uintmax_t now = Size(output);
            const bool still = now > 0 && now == last && Duration(output) > 0;
            last = now;
            TestSupport::PumpPast(700);
            return still;
        },
        120s));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double duration = Duration(output);
    EXPECT_GE(duration, 2.0 - 0.04) << "stopped before the two seconds (one frame of 25 allowed)";
    EXPECT_LE(duration, waited) << "the capture ran on until the test's wait";
}

TEST_F(CapstowProgramXvfbTest, TheHistoryButtonsStartTheCompanionProgramsWithTheFile)
{
    const fs::path videos = fs::path(home_) / "Videos";
    ASSERT_TRUE(Wait([&] { return fs::is_directory(videos); }, 30s));
    const fs::path film = CaptureShort(videos);
    ASSERT_FALSE(film.empty());
    CaptureTests::Shoot(server_->Display(), "capstow-program-history.png");
    const auto started = [&](size_t lines) {
        std::vector<std::string> all;
        Wait(
            [&] {
                all.clear();
                // A stand-in appends its line in pieces: only lines it has ended count.
                std::string written = ReadAll(starts_);
                const size_t ended = written.rfind('\n');
                written.resize(ended == std::string::npos ? 0 : ended + 1);
                std::istringstream text(written);
                for (std::string line; std::getline(text, line);) {
                    all.push_back(line);
                }
                return all.size() >= lines;
            },
            60s);
        return all.size() >= lines ? all[lines - 1] : std::string("(no start)");
    };
    const std::string folder = film.parent_path().string();
    // Trim, Burn and Play: the program with the current film, in the film's folder; Capstow runs on.
    Click(kTopButtons[2]);
    EXPECT_EQ(started(1), "Cutlane|" + folder + "|" + film.string());
    Click(kTopButtons[4]);
    EXPECT_EQ(started(2), "Platterly|" + folder + "|" + film.string());
    Click(kTopButtons[5]);
    EXPECT_EQ(started(3), "player|" + folder + "|" + film.string());
    // Convert and Upload name programs that are not installed: their pages are offered and opened
    // by the desktop, with the program's source tag (the suite's editor is installed).
    for (const auto& [button, page] : {std::pair{1, "https://www.orbelle.com/video-converter/"},
                                       std::pair{3, "https://www.orbelle.com/video-uploader/"}}) {
        const std::set<std::string> before = Windows();
        Click(kTopButtons[button]);
        const std::string question = OtherWindow(before);
        ASSERT_FALSE(question.empty()) << "no download question for button " << button;
        CaptureTests::Shoot(server_->Display(),
                            "capstow-program-download-question-" + std::to_string(button) + ".png");
        EnterOn(question);
        EXPECT_EQ(started(button == 1 ? 4 : 5), "xdg-open|" + fs::current_path().string() + "|" +
                                                    std::string(page) + "?SRC=InProduct_CS_CL");
        ASSERT_TRUE(Wait([&] { return OtherWindowGone(question); }, 60s));
    }
    // Edit: asked first, then the editor gets every film and Capstow ends.
    const std::set<std::string> before = Windows();
    Click(kTopButtons[0]);
    const std::string question = OtherWindow(before);
    ASSERT_FALSE(question.empty()) << "no question before the editor takes over";
    EnterOn(question);
    EXPECT_EQ(started(6), "Cutlane|" + fs::current_path().string() + "|" + film.string());
    EXPECT_EQ(TestSupport::WaitChild(program_, 60), kCapstowExitNormal);
    program_ = -1;
}

} // namespace
