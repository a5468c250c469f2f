// Capstow's full-screen preview as a user meets it on a private display of two X screens (two
// monitors of the platform): the real program's preview covers the monitor of its window on
// Alt+Enter and comes back into its panel on Escape; a window on the second monitor covers that
// one, entered by a double click on the video, and the idle cursor hides and comes back on a
// move. Screenshots of each step are kept as artefacts.

#include "capstow/CFullScreen.h"
#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capstow/tests/CapstowModules.h"
#include "capstow/tests/DisplayTools.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CaptureTests::Black;
using CaptureTests::Env;
using CaptureTests::FindXWindow;
using CaptureTests::On;
using CaptureTests::Shoot;
using CaptureTests::Trimmed;
using CaptureTests::White;
using CaptureTests::WindowPixel;
using TestSupport::PumpUntil;

// Two monitors: X screen 0 (the primary) and X screen 1.
constexpr const char* kTwoScreens = "1024x768x24 800x600x24";

// Whether most points of a row of the screen, from x0 to x1 at y, are white, read from one picture
// of it: a row of an edit box above its text's tallest letters is, whatever the text.
bool MostlyWhiteRow(const std::string& screenDisplay, int x0, int x1, int y)
{
    TestSupport::ScratchFolder scratch("capstow-row");
    const std::string png = scratch.File("screen.png");
    if (!TestSupport::RunTool({"import", "-window", "root", png}, On(screenDisplay)).Succeeded()) {
        return false;
    }
    const std::string crop =
        std::to_string(x1 - x0 + 1) + "x1+" + std::to_string(x0) + "+" + std::to_string(y);
    std::istringstream pixels(
        TestSupport::RunTool({"convert", png, "-crop", crop, "-depth", "8", "txt:-"}, On(screenDisplay)).out);
    int white = 0;
    int all = 0;
    for (std::string line; std::getline(pixels, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ++all;
        white += line.find("#FFFFFF") != std::string::npos ? 1 : 0;
    }
    return all > 0 && white * 2 > all;
}

// Whether X shows (maps) a top-level window of exactly this size at the screen's origin.
bool XShowsWindowOfSize(const std::string& screenDisplay, int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "+0+0";
    std::istringstream tree(TestSupport::RunTool({"xwininfo", "-root", "-children"}, On(screenDisplay)).out);
    for (std::string line; std::getline(tree, line);) {
        const size_t id = line.find("0x");
        if (line.find(size) == std::string::npos || id == std::string::npos) {
            continue;
        }
        const std::string window = line.substr(id, line.find(' ', id) - id);
        if (TestSupport::RunTool({"xwininfo", "-id", window}, On(screenDisplay)).out.find("IsViewable") !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(CapstowFullScreenXvfbTest, TheRealProgramsPreviewCoversItsMonitorAndComesBack)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("xwininfo");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, kTwoScreens);
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const pid_t program = TestSupport::StartProcess(
        CAPSTOW_PATH, {"Capstow"},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "ORBELLE_SOUND_BACKEND=fake"});
    ASSERT_GT(program, 0);
    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const auto run = TestSupport::RunTool(args, On(display));
        EXPECT_TRUE(run.Succeeded()) << run.err << " (exit " << run.exitCode << ")";
        return run.Succeeded();
    };
    // The start is over once the splash has gone (its going activates the main window, which
    // would end a full screen over the primary monitor at once).
    ASSERT_TRUE(PumpUntil(
        [&] {
            HWND splash = FindWindowW(u"TfSplashForm", nullptr);
            return FindWindowW(kCapstowMainWindowClass, nullptr) && !(splash && IsWindowVisible(splash));
        },
        90000));
    std::string window;
    ASSERT_TRUE(PumpUntil(
        [&] {
            window = FindXWindow(display, "Virtual Camera", program);
            return !window.empty();
        },
        90000));
    // Keys go in through the X server (XTEST) to the window with the keyboard focus, as a user's do.
    // (Sent to a window, xdotool delivers each event itself unless that window has the focus: a
    // press that toggled the full screen moves the focus, the release then never reaches the
    // server, and the key held down repeats the toggle.) Before Alt+Enter the focus is put on the
    // main window, as the user's click or a window manager puts it, and known to be there: the
    // program takes its arrival as an activation, and one that came after the key would end the
    // full screen at once. Without a window manager nobody gives it back when the full screen's
    // window goes.
    const auto focusMain = [&] {
        xdotool({"windowfocus", "--sync", window});
        return PumpUntil(
            [&] {
                return Trimmed(TestSupport::RunTool({"xdotool", "getwindowfocus"}, On(display)).out) ==
                       window;
            },
            30000);
    };
    // The preview runs from the first show: the test picture in the video, looked at in its upper
    // part (without the preview the capture history writes its note across the middle, where
    // its letters are not black either).
    ASSERT_TRUE(PumpUntil([&] { return !Black(WindowPixel(display, window, 8 + 280, 8 + 100)); }, 30000));
    EXPECT_FALSE(XShowsWindowOfSize(display + ".0", 1024, 768));
    EXPECT_TRUE(Shoot(display + ".0", "capstow-fullscreen-before.png"));

    // Alt+Enter: the panel is a window of its own over the whole primary monitor.
    ASSERT_TRUE(focusMain());
    ASSERT_TRUE(xdotool({"key", "alt+Return"}));
    ASSERT_TRUE(PumpUntil([&] { return XShowsWindowOfSize(display + ".0", 1024, 768); }, 30000));
    EXPECT_FALSE(XShowsWindowOfSize(display + ".1", 800, 600)) << "the other monitor stays as it was";
    // The video grew with the panel: its picture reaches the middle of the monitor.
    EXPECT_TRUE(PumpUntil([&] { return !Black(WindowPixel(display + ".0", "root", 512, 330)); }, 20000));
    EXPECT_TRUE(Shoot(display + ".0", "capstow-fullscreen-primary.png"));
    // The 4:3 picture keeps its aspect on the wider video area: black bars at its left and right
    // (the area is 1024 wide, the picture about 870), the picture between them.
    EXPECT_TRUE(Black(WindowPixel(display + ".0", "root", 20, 330))) << "the picture is stretched";
    EXPECT_TRUE(Black(WindowPixel(display + ".0", "root", 1004, 330))) << "the picture is stretched";
    EXPECT_FALSE(Black(WindowPixel(display + ".0", "root", 120, 330)));

    // Escape (the focus is the full screen's or the main window's): back into the main window.
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(PumpUntil([&] { return !XShowsWindowOfSize(display + ".0", 1024, 768); }, 30000));
    EXPECT_TRUE(Shoot(display + ".0", "capstow-fullscreen-back.png"));

    // Closed while in full screen: the program leaves it on the way out and ends normally.
    ASSERT_TRUE(focusMain());
    ASSERT_TRUE(xdotool({"key", "alt+Return"}));
    ASSERT_TRUE(PumpUntil([&] { return XShowsWindowOfSize(display + ".0", 1024, 768); }, 30000));
    HWND main = FindWindowW(kCapstowMainWindowClass, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CaptureTests::CloseCapstow(main, program), kCapstowExitNormal);
}

// The child of the second-monitor case: the window with the program's hooks on X screen 1.
TEST(CapstowFullScreenXvfbTest, ChildSecondMonitor)
{
    if (Env("CAPSTOW_FULLSCREEN_CHILD") != "run") {
        GTEST_SKIP() << "run by TheSecondMonitorIsCoveredAndTheIdleCursorHides";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(Env("CAPSTOW_REPORT"));
    (void)Application;
    CaptureTests::StartCapstowModules();
    InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
    InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    report << "monitors " << Screen->MonitorCount() << "\n";
    auto* form = new TCapstowMainForm(nullptr);
    report << "placed on screen 1 " << TestSupport::PlaceOnScreen(form->Widget(), 1) << "\n";
    form->SetPosition(poDesigned);
    form->SetLeft(0);
    form->SetTop(0);
    form->Show();
    PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 20000);
    form->InitializeCapture();
    CapstowCapture::SetPreview(*form, true);
    CapstowCapture::ShowPanel(*form, 1);
    CFullScreen* controller = FullScreenOf(*form);
    report << "controller " << (controller != nullptr) << "\n";
    if (!controller) {
        return;
    }
    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return TestSupport::RunTool(args, On(display)).Succeeded();
    };
    // Right of the video the window shows its output path box; in full screen the video is there.
    const auto pathBoxShows = [&] { return MostlyWhiteRow(display + ".1", 600, 780, 130); };
    report << "path box seen " << PumpUntil(pathBoxShows, 10000) << "\n";
    // A double click on the video enters full screen; the pointer's arrival over the video is
    // waited for first.
    int moves = 0;
    const auto moved = form->CVideoDxCapture4->OnMouseMove;
    form->CVideoDxCapture4->OnMouseMove = [&](TObject* sender, int x, int y) {
        ++moves;
        moved(sender, x, y);
    };
    xdotool({"mousemove", "--screen", "1", "200", "150"});
    PumpUntil([&] { return moves > 0; }, 10000);
    xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    const bool entered = PumpUntil([&] { return controller->FullScreen(); }, 20000);
    report << "entered " << entered << "\n";
    HWND panel = form->PanelFullScreen->Handle();
    PumpUntil([&] { return XShowsWindowOfSize(display + ".1", 800, 600); }, 10000);
    MONITORINFO second{};
    second.cbSize = sizeof(second);
    GetMonitorInfoW(MonitorFromWindow(panel, MONITOR_DEFAULTTONULL), &second);
    report << "on the second monitor " << (second.dwFlags == 0) << "\n";
    RECT g{};
    GetWindowRect(panel, &g);
    report << "geometry " << g.left << "," << g.top << " " << g.right - g.left << "x" << g.bottom - g.top
           << "\n";
    report << "covers primary " << form->CoversPrimaryMonitor << "\n";
    report << "x shows it " << XShowsWindowOfSize(display + ".1", 800, 600) << "\n";
    report << "video grown " << (form->CVideoDxCapture4->Width() == 800) << "\n";
    report << "on top " << PumpUntil([&] { return !pathBoxShows(); }, 10000) << "\n";
    Shoot(display + ".1", "capstow-fullscreen-second.png");
    // The idle cursor disappears after the five seconds, and a move brings it back.
    report << "hidden " << PumpUntil([&] { return Screen->Cursor() == crNone; }, 15000) << "\n";
    xdotool({"mousemove", "--screen", "1", "300", "200"});
    report << "back " << PumpUntil([&] { return Screen->Cursor() != crNone; }, 10000) << "\n";
    // Escape leaves full screen; the panel is in the window again on its designed place.
    std::string main;
    PumpUntil(
        [&] {
            main = FindXWindow(display, "^Qiv Capstow");
            return !main.empty();
        },
        10000);
    xdotool({"key", "--window", main, "Escape"});
    report << "left " << PumpUntil([&] { return !controller->FullScreen(); }, 20000) << "\n";
    report << "in the window " << (GetParent(panel) == form->Handle()) << "\n";
    report << "window shown again " << PumpUntil(pathBoxShows, 10000) << "\n";
    report << "placed " << form->PanelFullScreen->Left() << "," << form->PanelFullScreen->Top() << " "
           << form->PanelFullScreen->Width() << "x" << form->PanelFullScreen->Height() << "\n";
    Shoot(display + ".1", "capstow-fullscreen-second-back.png");
    delete form;
    report << "end\n";
}

TEST(CapstowFullScreenXvfbTest, TheSecondMonitorIsCoveredAndTheIdleCursorHides)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("xwininfo");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("capstow-second-monitor");
    const std::string report = scratch.File("report.txt");
    const std::string table = scratch.File("devices.txt");
    std::ofstream(table) << "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";
    ASSERT_EQ(TestSupport::RunChildOnXvfb("CapstowFullScreenXvfbTest.ChildSecondMonitor",
                                          {"CAPSTOW_FULLSCREEN_CHILD=run", "CAPSTOW_REPORT=" + report,
                                           "ORBELLE_CAPTURE_DEVICES=" + table, "ORBELLE_SOUND_BACKEND=fake"},
                                          kTwoScreens, 120),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "monitors 2\nplaced on screen 1 1\ncontroller 1\npath box seen 1\nentered 1\non the second "
              "monitor 1\ngeometry "
              "0,0 800x600\n"
              "covers primary 0\nx shows it 1\nvideo grown 1\non top 1\nhidden 1\nback 1\nleft 1\nin the "
              "window 1\nwindow shown again 1\n"
              "placed 8,8 560x536\nend\n");
}

} // namespace
