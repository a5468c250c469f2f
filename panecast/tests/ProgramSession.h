#pragma once
// What the tests of the running program set up around it on their private display: the stored
// settings of a plain take, a window of the test's own on the desktop, and the program started
// with its tool window settled where the window manager put it.

#include "panecast/TSettings.h"
#include "panecast/tests/ToolWindowDriver.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ScreenRecTests {

// A take of MJPEG in AVI without sound, click sounds or cursor, recorded into temp (which must
// exist) and saved into save.
inline void StorePlainTake(const std::filesystem::path& temp, const std::filesystem::path& save)
{
    TSettings stored;
    stored.TempDir = UnicodeString(temp.string() + "/");
    stored.SaveDir = UnicodeString(save.string());
    stored.Format = 1;
    stored.Quality = 1;
    stored.GrabSound = 0;
    stored.AddClicks = 0;
    stored.GrabCursor = 0;
}

// A white borderless window of the test's own at (20, 250), 140 x 200, left of where the tests
// take their areas: a user's desktop has windows, and the dimming lies over it. Shown() is true
// once the window is on the screen.
class WhiteWindow
{
public:
    WhiteWindow()
    {
        form_.SetBorderStyle(bsNone);
        form_.SetBounds(20, 250, 140, 200);
        form_.SetColor(clWhite);
        form_.Show();
    }
    bool Shown()
    {
        return TestSupport::PumpUntil([&] { return TestSupport::Exposed(form_.Widget()); });
    }

private:
    TForm form_{nullptr};
};

// Waits until the tool window has stayed where it is for 300 ms: the window manager places it
// after it shows, and its buttons are clicked where it stays.
inline bool SettleToolWindow(pid_t program, Window& tool)
{
    return TestSupport::PumpUntil(
        [&] {
            const Window before = tool;
            return WaitForWindow(program, IsToolWindow, tool) && tool.x == before.x && tool.y == before.y &&
                   TestSupport::PumpPast(300) && WaitForWindow(program, IsToolWindow, tool) &&
                   tool.x == before.x && tool.y == before.y;
        },
        30000);
}

// The program started (its process id, at most 0 when it could not start); tool is its tool
// window, shown and settled, when shown is true.
inline pid_t StartSettled(Window& tool, bool& shown)
{
    const pid_t program = TestSupport::StartProcess(PANECAST_PATH, {"Panecast"});
    shown =
        program > 0 && WaitForWindow(program, IsToolWindow, tool, 90000) && SettleToolWindow(program, tool);
    return program;
}

// The size of the largest file in temp: the take being recorded grows there.
inline int64_t TakeBytes(const std::filesystem::path& temp)
{
    int64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
        if (entry.is_regular_file()) {
            bytes = std::max<int64_t>(bytes, static_cast<int64_t>(entry.file_size()));
        }
    }
    return bytes;
}

} // namespace ScreenRecTests
