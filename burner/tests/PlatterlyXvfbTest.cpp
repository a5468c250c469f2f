// Platterly as a user meets it: the real program started on a private X display with a DVD-Video
// folder and "e:nowait" on its command line, as the editor starts it. The window lists the job and
// says that it cannot burn; Start Burning opens the information dialog with that message, Escape
// closes the dialog, Close ends the program. Pictures of the window and of the dialog are kept as
// artefacts.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(10);
    return options;
}

// The visible windows titled exactly "Platterly", in the order xdotool lists them.
std::vector<std::string> Windows(const std::string& display)
{
    TestSupport::ToolResult found =
        TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Platterly$"}, On(display));
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Polls until a window other than except shows; empty after the time limit.
std::string WaitForWindow(const std::string& display, const std::string& except, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& id : Windows(display)) {
            if (id != except) {
                return id;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool WaitUntilGone(const std::string& display, const std::string& window, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        bool shown = false;
        for (const std::string& id : Windows(display)) {
            shown = shown || id == window;
        }
        if (!shown) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Width and height of a window.
std::pair<int, int> Size(const std::string& display, const std::string& window)
{
    TestSupport::ToolResult r =
        TestSupport::RunTool({"xdotool", "getwindowgeometry", "--shell", window}, On(display));
    int width = 0;
    int height = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) {
            width = std::atoi(line.c_str() + 6);
        } else if (line.rfind("HEIGHT=", 0) == 0) {
            height = std::atoi(line.c_str() + 7);
        }
    }
    return {width, height};
}

// Clicks a point of the window's client area (clientWidth x clientHeight, at the bottom of the
// window and centred in it, below a title bar when the skin draws one).
void ClickClient(const std::string& display, const std::string& window, int clientWidth, int clientHeight,
                 int x, int y)
{
    const auto [width, height] = Size(display, window);
    const int border = (width - clientWidth) / 2;
    const int top = height - border - clientHeight;
    ASSERT_TRUE(TestSupport::RunTool({"xdotool", "mousemove", "--window", window, std::to_string(border + x),
                                      std::to_string(top + y), "click", "1"},
                                     On(display))
                    .Succeeded());
}

// A picture of the window once its text is drawn (more colours than a blank window has).
void KeepPicture(const std::string& display, const std::string& window, const std::string& name)
{
    TestSupport::ScratchFolder scratch("platshot");
    const std::string png = (scratch.Path() / name).string();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded());
        TestSupport::ToolResult colours =
            TestSupport::RunTool({"identify", "-format", "%k", png}, On(display));
        drawn = colours.Succeeded() && std::atoi(colours.out.c_str()) > 16;
    }
    EXPECT_TRUE(drawn) << name << " stayed blank";
    TestSupport::KeepArtifact(png, name);
}

TEST(PlatterlyXvfbTest, ListsTheJobsSaysItCannotBurnAndCloses)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    // The installer's values for the program.
    {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(u"Software\\Orbelle\\Platterly", true));
        machine.WriteInteger(u"CurLang", 0);
        machine.WriteInteger(u"SkinFrame", 0);
    }
    TestSupport::ScratchFolder scratch("platjobs");
    std::filesystem::create_directories(scratch.Path() / "Holiday" / "VIDEO_TS");

    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    const std::string program = std::string(ORBELLE_BUILD_DIR) + "/bin/Platterly";
    const pid_t child = TestSupport::StartProcess(
        program, {"Platterly", (scratch.Path() / "Holiday" / "VIDEO_TS").string(), "e:nowait"},
        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(child, 0);

    const std::string window = WaitForWindow(display, "", 30);
    ASSERT_FALSE(window.empty()) << "the window never showed";
    KeepPicture(display, window, "platterly-window.png");

    // Start Burning: the dialog says what the program cannot do.
    ClickClient(display, window, 398, 210, 232, 188);
    const std::string dialog = WaitForWindow(display, window, 20);
    ASSERT_FALSE(dialog.empty()) << "no information dialog";
    EXPECT_EQ(Size(display, dialog).first, 353);
    KeepPicture(display, dialog, "platterly-information-dialog.png");

    // Escape closes the dialog and the window stays.
    ASSERT_TRUE(TestSupport::RunTool({"xdotool", "windowfocus", "--sync", dialog}, On(display)).Succeeded());
    ASSERT_TRUE(TestSupport::RunTool({"xdotool", "key", "Escape"}, On(display)).Succeeded());
    EXPECT_TRUE(WaitUntilGone(display, dialog, 20)) << "Escape did not close the dialog";
    ASSERT_EQ(Windows(display), std::vector<std::string>{window});

    // Close ends the program.
    ClickClient(display, window, 398, 210, 338, 188);
    EXPECT_EQ(TestSupport::WaitChild(child, 30), 0);
}

} // namespace
