// The main window as a user meets it: the real program on a private X display with three clips
// from its command line (a window of this test counts the imports it is told of), the file list
// beside the player, the File menu opened with the keyboard, and screenshots kept as artefacts.

#include "cutlane/TMainForm.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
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
    options.timeLimit = std::chrono::seconds(20);
    return options;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The process's visible window titled "Cutlane 7.0"; empty when none showed in time.
std::string WaitForMainWindow(const std::string& display, pid_t pid)
{
    std::string found;
    TestSupport::PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                      std::to_string(pid), "--name", "Cutlane 7.0"},
                                     On(display))
                    .out);
            std::getline(ids, found);
            return !found.empty();
        },
        90000);
    return found;
}

// How many windows of the process are visible (the main window, and a menu while one is open).
int VisibleWindows(const std::string& display, pid_t pid)
{
    std::istringstream ids(TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                                 std::to_string(pid), "--class", "."},
                                                On(display))
                               .out);
    int count = 0;
    for (std::string id; std::getline(ids, id);) {
        count += !id.empty();
    }
    return count;
}

// A picture of the whole screen, kept as an artefact under name.
bool Shoot(const std::string& display, const std::filesystem::path& folder, const std::string& name)
{
    const std::string png = (folder / name).string();
    if (!TestSupport::RunTool({"import", "-window", "root", png}, On(display)).Succeeded()) {
        return false;
    }
    TestSupport::KeepArtifact(png, name);
    return true;
}

TEST(MainWindowXvfbTest, ThreeClipsFromTheCommandLineTheFileListAndTheMenu)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("main-window");
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-f", "lavfi", "-i",
                                  "sine=f=440:d=1", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                 "main-window.avi");
    ASSERT_FALSE(clip.empty());
    std::vector<std::string> files;
    for (const char* name : {"beach.avi", "city.avi", "forest.avi"}) {
        files.push_back((scratch.Path() / name).string());
        std::filesystem::copy_file(clip, files.back());
    }

    // The window the program tells of each import.
    (void)Application;
    std::vector<WPARAM> told;
    HWND notify = AllocateHWnd([&](TMessage& message) {
        if (message.Msg == kImportNotifyMessage) {
            told.push_back(message.WParam);
        }
    });
    ASSERT_NE(notify, nullptr);

    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1280x800x24");
    ASSERT_FALSE(server.Display().empty());
    const std::string display = server.Display();
    std::vector<std::string> argv = {
        "Cutlane", files[0],
        "-twnd:" + std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notify))), files[1],
        files[2]};
    const pid_t program = TestSupport::StartProcess(std::string(ORBELLE_BUILD_DIR) + "/bin/Cutlane", argv,
                                                    {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(program, 0);
    const std::string window = WaitForMainWindow(display, program);
    ASSERT_FALSE(window.empty()) << "the main window never showed";
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return told.size() == 3; }, 90000))
        << told.size() << " imports told";
    EXPECT_EQ(told, (std::vector<WPARAM>{0, 0, 0}));
    EXPECT_EQ(Trimmed(TestSupport::RunTool({"xdotool", "getwindowname", window}, On(display)).out),
              "Cutlane 7.0");
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-main-three-clips.png"));

    // Keys are pressed as a user presses them: the main window given the keyboard focus, the keys
    // through the X server (XTEST). (Sent to a window, xdotool delivers each event itself unless
    // that window has the focus: when a press opens a box that takes the focus, the releases never
    // reach the server and the keys held down repeat into the box.)
    const auto press = [&](std::vector<std::string> keys) {
        TestSupport::RunTool({"xdotool", "windowactivate", "--sync", window}, On(display));
        TestSupport::RunTool({"xdotool", "windowfocus", "--sync", window}, On(display));
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "150"});
        TestSupport::RunTool(keys, On(display));
    };

    // The File menu opens from the keyboard and closes again with Escape.
    press({"alt+f"});
    bool menuShown = false;
    TestSupport::PumpUntil(
        [&] {
            menuShown = VisibleWindows(display, program) > 1;
            return menuShown;
        },
        20000);
    EXPECT_TRUE(menuShown) << "no menu window appeared";
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-main-file-menu.png"));
    TestSupport::RunTool({"xdotool", "key", "Escape"}, On(display));
    TestSupport::RunTool({"xdotool", "key", "Escape"}, On(display));

    // The View menu's second item shows the transitions beside the player.
    press({"alt+v", "Down", "Return"});
    // The picture is taken once the menu's window has gone again.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return VisibleWindows(display, program) == 1; }, 20000));
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-main-transitions-panel.png"));

    // The Help menu's last item opens the program's about box over the window.
    press({"alt+h", "Up", "Return"});
    std::string about;
    TestSupport::PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                      std::to_string(program), "--name", "About Cutlane"},
                                     On(display))
                    .out);
            std::getline(ids, about);
            return !about.empty();
        },
        30000);
    ASSERT_FALSE(about.empty()) << "Help, About opened no about box";
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-main-about-box.png"));
    // Its Close button sits at (316, 358) and is 96 x 25 pixels.
    TestSupport::RunTool({"xdotool", "mousemove", "--window", about, "364", "370", "click", "1"},
                         On(display));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return VisibleWindows(display, program) == 1; }, 20000))
        << "the about box did not close";

    EXPECT_EQ(TestSupport::WaitChild(program, 0), -1) << "the program ended by itself";
    DeallocateHWnd(notify);
}

} // namespace
