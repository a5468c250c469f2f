// The running program on the desktops its users have: a bare display, openbox, and openbox with
// xcompmgr. "Full Screen" and then "Selected Area" are chosen from the tool window; the desktop must show
// through the dimmed layer around the area (with or without a compositor), the tool window must stay above
// the program's own overlays so that its Start Capture button takes the click, and the take
// started that way and stopped with the hotkey is a video of the area that ffprobe reads.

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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = "ORBELLE_PANECAST_DESKTOP_TAKE_CHILD";

using namespace ScreenRecTests;

// A white window shows through the dimming as a light grey; a black screen is none of it.
bool LightGrey(long colour)
{
    return colour >= 0 && ((colour >> 16) & 0xFF) > 0x80 && ((colour >> 8) & 0xFF) > 0x80 &&
           (colour & 0xFF) > 0x80;
}

class PanecastDesktopTake : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

TEST_P(PanecastDesktopTake, TheAreaIsChosenAndRecordedWithTheToolWindowsOwnButton)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb(
                     "PanecastDesktopTakeChild.TheAreaIsChosenAndRecordedWithTheToolWindowsOwnButton",
                     {std::string(kChild) + "=" + TestSupport::DesktopName(GetParam())}, "1024x768x24", 240,
                     270));
}

INSTANTIATE_TEST_SUITE_P(, PanecastDesktopTake, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

TEST(PanecastDesktopTakeChild, TheAreaIsChosenAndRecordedWithTheToolWindowsOwnButton)
{
    const char* kindName = std::getenv(kChild);
    if (kindName == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastDesktopTake";
    }
    TestSupport::Desktop kind = TestSupport::Desktop::Bare;
    for (TestSupport::Desktop k : TestSupport::AllDesktops()) {
        if (std::string(TestSupport::DesktopName(k)) == kindName) {
            kind = k;
        }
    }
    for (const char* tool : {"xdotool", "import", "ffprobe"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    TestSupport::DesktopSession desktop(std::getenv("DISPLAY"), kind);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    Application->Initialize();
    TestSupport::ScratchFolder scratch("desktop-take");
    const fs::path temp = scratch.Path() / "temp";
    fs::create_directories(temp);
    StorePlainTake(temp, scratch.Path());
    WhiteWindow white;
    ASSERT_TRUE(white.Shown());

    const pid_t program = TestSupport::StartProcess(PANECAST_PATH, {"Panecast"});
    ASSERT_GT(program, 0);
    const std::string name = std::string("desktop-take-") + kindName;

    Window tool;
    bool ok = WaitForWindow(program, IsToolWindow, tool, 90000);
    EXPECT_TRUE(ok) << "the tool window never showed";
    // "Selected Area": a 640 x 480 area centred on the screen, (192, 144) to (832, 624), its
    // position hint 6 pixels inside its top left corner.
    Window hint;
    if (ok) {
        // The area mode is down at the start: the full screen first, then the area anew.
        ClickSlot(tool, FullScreenSlot);
        ok = WaitForWindow(
            program, [](const Window& w) { return w.x == 6 && w.y == 6 && w.width < 60; }, hint);
        EXPECT_TRUE(ok) << "no full-screen area";
        TestSupport::KeepScreenshot(name + "-fullscreen.png");
    }
    if (ok) {
        ok = WaitForWindow(program, IsToolWindow, tool);
        ClickSlot(tool, SelectedAreaSlot);
        ok = WaitForWindow(
            program, [](const Window& w) { return w.x == 198 && w.y == 150 && w.width < 60; }, hint);
        EXPECT_TRUE(ok) << "no centred area";
    }
    if (ok) {
        // The white window shows, dimmed, through the layer around the area.
        const bool seen = TestSupport::PumpUntil([] { return LightGrey(PixelAt(90, 350)); }, 10000);
        TestSupport::KeepScreenshot(name + "-selection.png");
        EXPECT_TRUE(seen) << "the desktop under the overlay is hidden: " << std::hex << PixelAt(90, 350);
    }
    // Started with the tool window's own button: the start question comes.
    Window question;
    if (ok) {
        ok = WaitForWindow(program, IsToolWindow, tool);
        ClickSlot(tool, StartCaptureSlot);
        ok = ok && WaitForWindow(
                       program,
                       [&](const Window& w) { return !IsToolWindow(w) && w.width > 300 && w.height < 300; },
                       question, 30000);
        EXPECT_TRUE(ok) << "the Start Capture button did not take the click";
    }
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Return"});
        // Recording: the take grows in the temporary folder.
        ok = TestSupport::PumpUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(temp)) {
                    if (entry.is_regular_file() && entry.file_size() > 100000) {
                        return true;
                    }
                }
                return false;
            },
            60000);
        EXPECT_TRUE(ok) << "no take is being recorded";
        TestSupport::KeepScreenshot(name + "-recording.png");
    }
    // Stopped with the hotkey: the viewer opens the take.
    Window viewer;
    if (ok) {
        Xdotool({"key", "ctrl+F10"});
        ok = WaitForWindow(
            program, [](const Window&) { return true; }, viewer, 60000, "^Viewer");
        EXPECT_TRUE(ok) << "the stop hotkey did not open the viewer";
    }
    std::string take;
    if (ok) {
        for (const auto& entry : fs::directory_iterator(temp)) {
            if (entry.path().extension() == ".avi") {
                take = entry.path().string();
            }
        }
        EXPECT_FALSE(take.empty()) << "no take in " << temp;
    }
    if (!ok) {
        TestSupport::KeepScreenshot(name + "-failed.png");
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(take.empty());
    const ScreenRecTests::ProbedVideo video = ScreenRecTests::ProbeVideo(take);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(640, video.width);
    EXPECT_EQ(480, video.height);
    EXPECT_GT(video.frames, 0);
}

} // namespace
