#pragma once

// The desktops a program is tried on as its users meet it: a bare X display, one managed by a
// real window manager (openbox), and one managed and composited (openbox with xcompmgr). A
// DesktopSession starts what a kind needs on a private display (XvfbServer.h) and stops it when
// it goes away.
//
//   class MyXvfbTest : public ::testing::TestWithParam<TestSupport::Desktop> {};
//   INSTANTIATE_TEST_SUITE_P(, MyXvfbTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
//                            TestSupport::DesktopTestName);
//   TEST_P(MyXvfbTest, ...) { XvfbServer server(...); DesktopSession desktop(server.Display(),
//                             GetParam()); ASSERT_TRUE(desktop.Ready()) << desktop.Error(); ... }

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace TestSupport {

enum class Desktop
{
    Bare,
    Openbox,
    OpenboxComposited,
};

// Every kind, in the order above.
std::vector<Desktop> AllDesktops();

// "Bare", "Openbox", "OpenboxComposited": the kind's name, also as a test's parameter name.
const char* DesktopName(Desktop kind);
std::string DesktopTestName(const ::testing::TestParamInfo<Desktop>& info);

// Starts the window manager and compositor that kind needs on display and waits until they
// manage it: openbox has announced itself on the root window (_NET_SUPPORTING_WM_CHECK) and
// xcompmgr owns the screen's compositing selection (_NET_WM_CM_S0). The programs are needed
// (ORBELLE_REQUIRE_TOOL("openbox"), ("xcompmgr")); without them Ready() is false.
class DesktopSession
{
public:
    DesktopSession(const std::string& display, Desktop kind);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return error_.empty(); }
    // Why it is not ready.
    const std::string& Error() const { return error_; }
    // True when a window manager decorates and places the windows.
    bool Managed() const { return kind_ != Desktop::Bare; }

private:
    Desktop kind_;
    pid_t manager_ = -1;
    pid_t compositor_ = -1;
    std::string error_;
};

// Asks window on display to close as a window manager does when its close button is pressed:
// WM_PROTOCOLS with WM_DELETE_WINDOW, sent to the window itself.
void AskToClose(const std::string& display, unsigned long window);

// The place on the screen of window's client area (its own origin, inside any frame) and its
// size; false (all left as they are) when the window is not there.
bool WindowClientArea(const std::string& display, unsigned long window, int& x, int& y, int& width,
                      int& height);

// The screen's pixels of the rectangle as 0xRRGGBB, row by row; empty when it cannot be read (a
// display that is not 24 bits deep, a rectangle off the screen).
std::vector<uint32_t> ScreenPixels(const std::string& display, int x, int y, int width, int height);

} // namespace TestSupport
