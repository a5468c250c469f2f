// Monitors, system metrics and the taskbar strip: the rules of the calls on the test's own
// screen, and two X screens with work areas published on their root windows (Xvfb).

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// RECT is a plain struct without a comparison of its own. The tests use this inside EXPECT_TRUE,
// which cannot print the operands, hence the Text output added to many of the checks.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// One callback of EnumDisplayMonitors. The rectangle is copied, because the callback gets only a
// pointer to it.
struct Seen
{
    HMONITOR monitor;
    RECT part;
};

// The LPARAM carries the address of the caller's vector, which must hold Seen entries and live
// through the enumeration. Entries are appended, never cleared, and TRUE asks for the next
// monitor.
BOOL Collect(HMONITOR monitor, HDC, LPRECT part, LPARAM data)
{
    auto* seen = reinterpret_cast<std::vector<Seen>*>(data);
    seen->push_back({monitor, *part});
    return TRUE;
}

// FALSE ends the enumeration, so even with two monitors the vector gets a single entry.
BOOL StopAtFirst(HMONITOR monitor, HDC, LPRECT part, LPARAM data)
{
    reinterpret_cast<std::vector<Seen>*>(data)->push_back({monitor, *part});
    return FALSE;
}

// cbSize has to be set before the call, which refuses a wrong size. A failure is recorded but does
// not stop the test.
MONITORINFO InfoOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
    return info;
}

} // namespace

// One screen (the test's own display): the flags of the lookups and the calls' failures.
TEST(MonitorsTest, LookupsFollowTheirDefaultFlagsAndRefuseBadArguments)
{
    (void)Application;
    // The size is read at run time, so the expectations below fit whatever screen the test runs
    // on.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(InfoOf(primary).dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    EXPECT_TRUE(InfoOf(primary).rcMonitor == (RECT{0, 0, width, height}));

    // Beyond the right edge and above the top at once: on a screen 1920 wide this is (2420, -300).
    // Only the flag then decides between null and the primary monitor.
    const POINT outside{width + 500, -300};
    EXPECT_EQ(MonitorFromPoint(outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(outside, MONITOR_DEFAULTTOPRIMARY), primary);
    EXPECT_EQ(MonitorFromPoint(outside, MONITOR_DEFAULTTONEAREST), primary);
    // The right and bottom edges lie outside, as on Windows.
    EXPECT_EQ(MonitorFromPoint(POINT{width, 0}, MONITOR_DEFAULTTONULL), nullptr);
    // Ten of its twenty columns lie on the screen, enough for a match; the next rectangle starts
    // ten pixels past the edge and has none.
    const RECT half{width - 10, 0, width + 10, 10};
    EXPECT_EQ(MonitorFromRect(&half, MONITOR_DEFAULTTONULL), primary);
    const RECT away{width + 10, 0, width + 20, 10};
    EXPECT_EQ(MonitorFromRect(&away, MONITOR_DEFAULTTONULL), nullptr);

    MONITORINFO info{};
    // One byte short of the real structure, so the call must check the size before it fills
    // anything in.
    info.cbSize = sizeof(info) - 1;
    SetLastError(0);
    EXPECT_FALSE(GetMonitorInfoW(primary, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t{0x1234}), &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MONITOR_HANDLE));
    MONITORINFOEXW ex{};
    // The size of the larger structure tells the call that there is room for szDevice too.
    ex.cbSize = sizeof(ex);
    ASSERT_TRUE(GetMonitorInfoW(primary, &ex));
    EXPECT_EQ(std::u16string(ex.szDevice), u"\\\\.\\DISPLAY1");

    EXPECT_EQ(MonitorFromWindow(reinterpret_cast<HWND>(uintptr_t{0x7777}), MONITOR_DEFAULTTOPRIMARY),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    std::vector<Seen> seen;
    // Starts 50 pixels outside the origin, so the callback must get the part shared with the
    // monitor, (0, 0, 20, 30), and not the clip itself.
    const RECT clip{-50, -50, 20, 30};
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, &clip, Collect, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].part == (RECT{0, 0, 20, 30})) << Text(seen[0].part);
    // Enumerating for a device context is not supported and must fail with an error of its own.
    EXPECT_FALSE(EnumDisplayMonitors(GetDC(nullptr), nullptr, Collect, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
    // An unknown index gives 0, the same as a metric whose value is 0.
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    RECT work{};
    EXPECT_FALSE(SystemParametersInfoW(0x0001, 0, &work, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    EXPECT_EQ(SHAppBarMessage(0x00000000 /* ABM_NEW */, &bar), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

namespace {

// Publishes a work area on the root window of X screen `screen` of the child's display, as a
// window manager with a panel does; an empty value removes it.
void SetWorkArea(int screen, const std::string& value)
{
    // X names a screen by a suffix on the display: ":5" and screen 1 give ":5.1".
    const std::string display = std::string(std::getenv("DISPLAY")) + "." + std::to_string(screen);
    std::vector<std::string> args = {"xprop", "-display", display, "-root"};
    if (value.empty()) {
        args.insert(args.end(), {"-remove", "_NET_WORKAREA"});
    } else {
        // The format 32c stores the values as 32-bit cardinals: x, y, width and height, not the
        // edges of a RECT.
        args.insert(args.end(), {"-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", value});
    }
    const TestSupport::ToolResult r = TestSupport::RunTool(args);
    // ASSERT returns from this helper only; the calling test records the failure and carries on.
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

} // namespace

// The child on a display of two X screens, 640x480 and 800x600.
TEST(MonitorsXvfbChild, TwoScreensWithTheirWorkAreas)
{
    if (!std::getenv("ORBELLE_VCL_MONITORS_CHILD")) {
        GTEST_SKIP() << "runs only as the child of MonitorsTest";
    }
    ORBELLE_REQUIRE_TOOL("xprop");
    // A top panel of 24 pixels on the first screen, a right one of 40 on the second.
    SetWorkArea(0, "0, 24, 640, 456");
    SetWorkArea(1, "0, 0, 760, 600");
    (void)Application;
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // The screen metrics describe the primary monitor only, not the two together.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);

    std::vector<Seen> seen;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 2u);
    const MONITORINFO first = InfoOf(seen[0].monitor);
    const MONITORINFO second = InfoOf(seen[1].monitor);
    EXPECT_TRUE(first.rcMonitor == (RECT{0, 0, 640, 480})) << Text(first.rcMonitor);
    EXPECT_TRUE(first.rcWork == (RECT{0, 24, 640, 480})) << Text(first.rcWork);
    EXPECT_EQ(first.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    // Each X screen has its own origin, so both monitors start at (0, 0) and overlap. Coordinates
    // alone cannot tell them apart.
    EXPECT_TRUE(second.rcMonitor == (RECT{0, 0, 800, 600})) << Text(second.rcMonitor);
    EXPECT_TRUE(second.rcWork == (RECT{0, 0, 760, 600})) << Text(second.rcWork);
    EXPECT_EQ(second.dwFlags, 0u);
    std::vector<Seen> one;
    EnumDisplayMonitors(nullptr, nullptr, StopAtFirst, reinterpret_cast<LPARAM>(&one));
    EXPECT_EQ(one.size(), 1u);

    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(work == (RECT{0, 24, 640, 480})) << Text(work);
    EXPECT_TRUE(Screen->WorkAreaRect() == TRect(0, 24, 640, 480));
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    ASSERT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &bar), static_cast<UINT_PTR>(TRUE));
    EXPECT_EQ(bar.uEdge, static_cast<UINT>(ABE_TOP));
    // The taskbar is the strip between the monitor and its work area: the top 24 rows over the
    // full width of 640.
    EXPECT_TRUE(bar.rc == (RECT{0, 0, 640, 24})) << Text(bar.rc);

    // A form shown on the second screen is on the second monitor, and X puts it there.
    auto* form = new TForm(nullptr);
    form->SetCaption(u"On the second screen");
    form->SetBounds(100, 80, 300, 200);
    // The position (100, 80) exists on both screens, so the screen has to be chosen explicitly,
    // and before the form is shown.
    form->Widget()->setScreen(QGuiApplication::screens().at(1));
    form->Show();
    // xwininfo asks the X server, so the window must really be there before the tool runs.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    EXPECT_EQ(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONULL), seen[1].monitor);
    const std::string secondDisplay = std::string(std::getenv("DISPLAY")) + ".1";
    // Exit code 0 means that a window with this title was found on that screen; the same search on
    // screen 0 must fail.
    EXPECT_EQ(TestSupport::RunTool({"xwininfo", "-display", secondDisplay, "-name", "On the second screen"})
                  .exitCode,
              0);
    EXPECT_NE(TestSupport::RunTool({"xwininfo", "-display", std::string(std::getenv("DISPLAY")) + ".0",
                                    "-name", "On the second screen"})
                  .exitCode,
              0);

    // Without a published work area the whole monitor is the work area and no taskbar is reported.
    SetWorkArea(0, "");
    SetWorkArea(1, "");
    // The monitor handles from before are used again, so the work area must be read afresh and not
    // kept from the first call.
    EXPECT_TRUE(InfoOf(seen[0].monitor).rcWork == (RECT{0, 0, 640, 480}));
    EXPECT_TRUE(InfoOf(seen[1].monitor).rcWork == (RECT{0, 0, 800, 600}));
    EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &bar), static_cast<UINT_PTR>(FALSE));
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &bar), 0u);
    delete form;
}

TEST(MonitorsTest, TwoXScreensAreTwoMonitorsWithTheWindowManagersWorkAreas)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xprop");
    ORBELLE_REQUIRE_TOOL("xwininfo");
    // Each group is width, height and depth of one X screen. The variable keeps the child test
    // from skipping itself.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("MonitorsXvfbChild.TwoScreensWithTheirWorkAreas",
                                          {"ORBELLE_VCL_MONITORS_CHILD=1"}, "640x480x24 800x600x24"),
              0);
}
