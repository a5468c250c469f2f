#pragma once

// What the capture tests under a private X display share: an environment value (empty when
// unset), the options that run a tool on the display, a screenshot kept as an artefact, a window
// found by its name, the colour of one pixel of a window, and closing the real program as the
// user's close would.

#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"

#include "platform/vcl/WinWindows.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace CaptureTests {

inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(20);
    return options;
}

// The text without its line ends.
inline std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// A screenshot of a window (by default the display's or one X screen's root window) kept as an
// artefact by that name.
inline bool Shoot(const std::string& display, const std::string& name, const std::string& window = "root")
{
    TestSupport::ScratchFolder scratch("capstow-shot");
    const std::string png = scratch.File(name);
    if (!TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded()) {
        return false;
    }
    TestSupport::KeepArtifact(png, name);
    return true;
}

// The X id of the first visible window whose name matches the pattern, of the process pid unless
// pid is 0; empty when there is none.
inline std::string FindXWindow(const std::string& display, const std::string& name, pid_t pid = 0)
{
    std::vector<std::string> args = {"xdotool", "search", "--onlyvisible"};
    if (pid != 0) {
        args.insert(args.end(), {"--pid", std::to_string(pid)});
    }
    args.insert(args.end(), {"--name", name});
    std::istringstream ids(TestSupport::RunTool(args, On(display)).out);
    std::string window;
    std::getline(ids, window);
    return window;
}

// The colour at (x, y) of a window ("root" for the whole screen) as ImageMagick writes it
// ("srgb(0,0,0)"); empty when the window could not be read.
inline std::string WindowPixel(const std::string& display, const std::string& window, int x, int y)
{
    TestSupport::ScratchFolder scratch("capstow-window");
    const std::string png = scratch.File("window.png");
    if (!TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded()) {
        return "";
    }
    return Trimmed(
        TestSupport::RunTool({"convert", png, "-format",
                              "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"},
                             On(display))
            .out);
}

// ImageMagick names a pixel of a picture it finds grey by its grey level.
inline bool Black(const std::string& pixel)
{
    return pixel == "black" || pixel == "srgb(0,0,0)" || pixel == "gray(0)";
}

inline bool White(const std::string& pixel)
{
    return pixel == "white" || pixel == "srgb(255,255,255)" || pixel == "gray(255)";
}

// Asks the running program's main window (main) for its application window, closes that and
// waits for the program to end; its exit code (-1 without an application window).
inline int CloseCapstow(HWND main, pid_t program)
{
    const auto application = HWND(SendMessageW(main, WM_CAPSTOW_BRING_TO_FRONT, 1000, 1000));
    if (!application) {
        return -1;
    }
    PostMessageW(application, WM_CLOSE, 0, 0);
    return TestSupport::WaitChild(program, 60);
}

} // namespace CaptureTests
