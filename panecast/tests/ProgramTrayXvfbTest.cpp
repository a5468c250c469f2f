// The running program under openbox, with the tray started only after it: the tray icon comes
// into the tray then, its menu (right click, items chosen with the keys) starts a take and ends it
// with "Stop Capture", and the take the viewer then opens is a video ffprobe reads.

#include "panecast/TSettings.h"
#include "panecast/tests/ProgramSession.h"
#include "panecast/tests/TakeChecks.h"
#include "panecast/tests/ToolWindowDriver.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ScreenRecTests;

constexpr const char* kChild = "ORBELLE_PANECAST_LATE_TRAY_CHILD";

// The centre of the tray icon's background colour (#182858) in the tray's strip, when it shows.
bool FindTrayIcon(int& x, int& y)
{
    const auto pixels = TestSupport::RunTool({"import", "-window", "root", "-crop", "200x40+0+0", "txt:-"});
    long sx = 0, sy = 0, n = 0;
    std::istringstream lines(pixels.out);
    for (std::string line; std::getline(lines, line);) {
        int px = 0, py = 0;
        const bool icon =
            line.find("#182858 ") != std::string::npos || line.find("#181828285858") != std::string::npos;
        if (icon && std::sscanf(line.c_str(), "%d,%d:", &px, &py) == 2) {
            sx += px;
            sy += py;
            ++n;
        }
    }
    if (n < 20) {
        return false;
    }
    x = static_cast<int>(sx / n);
    y = static_cast<int>(sy / n);
    return true;
}

} // namespace

TEST(PanecastLateTrayChild, TheIconComesWithALateTrayAndItsMenuEndsTheTake)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastLateTray";
    }
    for (const char* tool : {"xdotool", "import", "ffprobe", "openbox", "trayer"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    TestSupport::DesktopSession desktop(std::getenv("DISPLAY"), TestSupport::Desktop::Openbox);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    Application->Initialize();
    TestSupport::ScratchFolder scratch("late-tray");
    const fs::path temp = scratch.Path() / "temp";
    fs::create_directories(temp);
    StorePlainTake(temp, scratch.Path());
    WhiteWindow white;
    ASSERT_TRUE(white.Shown());

    const pid_t program = TestSupport::StartProcess(PANECAST_PATH, {"Panecast"});
    ASSERT_GT(program, 0);
    Window tool;
    bool ok = WaitForWindow(program, IsToolWindow, tool, 90000);
    EXPECT_TRUE(ok) << "the tool window never showed";
    int x = 0, y = 0;
    EXPECT_FALSE(FindTrayIcon(x, y)) << "an icon without a tray";

    // The tray comes now.
    const pid_t tray =
        TestSupport::StartProcess(TestSupport::FindProgram("trayer"),
                                  {"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
                                   "--width", "120", "--heighttype", "pixel", "--height", "32"});
    ASSERT_GT(tray, 0);
    ok = ok && TestSupport::PumpUntil([&] { return FindTrayIcon(x, y); }, 30000);
    EXPECT_TRUE(ok) << "the icon did not come into the tray started after the program";
    TestSupport::KeepScreenshot("late-tray-icon.png");

    // The menu: a right click opens it (another window of the program); the keys choose.
    const auto menu = [&](const std::vector<std::string>& keys, const std::string& picture) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"});
            Window shown;
            if (WaitForWindow(
                    program, [&](const Window& w) { return !IsToolWindow(w) && w.y < 120 && w.height > 40; },
                    shown, 5000)) {
                if (!picture.empty()) {
                    TestSupport::KeepScreenshot(picture);
                }
                std::vector<std::string> args = {"key", "--delay", "100"};
                args.insert(args.end(), keys.begin(), keys.end());
                args.push_back("Return");
                Xdotool(args);
                return true;
            }
        }
        return false;
    };
    // Idle: "Start Capture" first; the start question answered with Enter.
    Window question;
    if (ok) {
        ok = menu({"Down"}, "late-tray-menu-idle.png") &&
             WaitForWindow(
                 program, [](const Window& w) { return !IsToolWindow(w) && w.width > 300 && w.height < 300; },
                 question, 30000);
        EXPECT_TRUE(ok) << "the menu's Start Capture asked nothing";
    }
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Return"});
        ok = TestSupport::PumpUntil([&] { return TakeBytes(temp) > 200000; }, 60000);
        EXPECT_TRUE(ok) << "no take is being recorded";
    }
    // Recording, the tool window beside the area: "Show" (greyed, the keys pass over it), "Pause
    // Capture", "Stop Capture"; the last ends the take into the viewer.
    Window viewer;
    if (ok) {
        ok = menu({"Down", "Down"}, "late-tray-menu-recording.png") &&
             WaitForWindow(
                 program, [](const Window&) { return true; }, viewer, 60000, "^Viewer");
        EXPECT_TRUE(ok) << "Stop Capture did not end the take";
    }
    if (!ok) {
        TestSupport::KeepScreenshot("late-tray-failed.png");
    }
    std::string take;
    for (const auto& entry : fs::directory_iterator(temp)) {
        if (entry.path().extension() == ".avi") {
            take = entry.path().string();
        }
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    kill(tray, SIGTERM);
    TestSupport::WaitChild(tray, 10);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(take.empty());
    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ("mjpeg", video.codec);
    EXPECT_GT(video.frames, 0);
}

TEST(PanecastLateTray, TheIconComesWithALateTrayAndItsMenuEndsTheTake)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(
        0, TestSupport::RunChildOnXvfb("PanecastLateTrayChild.TheIconComesWithALateTrayAndItsMenuEndsTheTake",
                                       {std::string(kChild) + "=1"}, "1024x768x24", 300, 330));
}
