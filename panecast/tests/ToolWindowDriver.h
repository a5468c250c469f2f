#pragma once
// What the tests of the running program use to find and drive its windows on their private
// display: the visible windows of the process with their places (xdotool), waits for one of
// them, clicks on the tool window's buttons and the colour of a screen pixel.

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ScreenRecTests {

// The tool window's row of buttons: slot i starts 2 + 88 * i pixels from its left, 2 from its top,
// and is 86 x 60; the row is 618 pixels wide.
constexpr int kSlotWidth = 88;
constexpr int kToolWidth = 618;
enum Slot
{
    StartCaptureSlot = 0,
    FullScreenSlot = 2,
    SelectedAreaSlot = 3,
};

struct Window
{
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The visible windows of the program, as xdotool reports them.
inline std::vector<Window> WindowsOf(pid_t pid, const std::string& name = ".*")
{
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::seconds(10);
    const TestSupport::ToolResult found =
        TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                              "--name", name, "getwindowgeometry", "--shell", "%@"},
                             options);
    std::vector<Window> windows;
    std::istringstream lines(found.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "WINDOW") {
            windows.push_back(Window{value});
        } else if (!windows.empty()) {
            Window& w = windows.back();
            const int v = std::atoi(value.c_str());
            if (key == "X") {
                w.x = v;
            } else if (key == "Y") {
                w.y = v;
            } else if (key == "WIDTH") {
                w.width = v;
            } else if (key == "HEIGHT") {
                w.height = v;
            }
        }
    }
    return windows;
}

inline bool FindWindow(pid_t pid, const std::function<bool(const Window&)>& wanted, Window& found,
                       const std::string& name = ".*")
{
    for (const Window& w : WindowsOf(pid, name)) {
        if (wanted(w)) {
            found = w;
            return true;
        }
    }
    return false;
}

// Waits, keeping this process's windows alive, until the program shows a window that wanted picks.
inline bool WaitForWindow(pid_t pid, const std::function<bool(const Window&)>& wanted, Window& found,
                          int milliseconds = 60000, const std::string& name = ".*")
{
    return TestSupport::PumpUntil([&] { return FindWindow(pid, wanted, found, name); }, milliseconds);
}

inline bool IsToolWindow(const Window& w)
{
    return w.width == kToolWidth;
}

inline bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return TestSupport::RunTool(all).Succeeded();
}

inline void ClickSlot(const Window& tool, Slot slot)
{
    Xdotool({"mousemove", std::to_string(tool.x + 2 + slot * kSlotWidth + 43), std::to_string(tool.y + 32),
             "click", "1"});
}

// The colour of one screen pixel as 0xRRGGBB, -1 when it cannot be read.
inline long PixelAt(int x, int y)
{
    const TestSupport::ToolResult r = TestSupport::RunTool(
        {"import", "-window", "root", "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y),
         "+repage", "-depth", "8", "rgb:-"});
    if (!r.Succeeded() || r.out.size() < 3) {
        return -1;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(r.out.data());
    return (long(p[0]) << 16) | (long(p[1]) << 8) | long(p[2]);
}

} // namespace ScreenRecTests
