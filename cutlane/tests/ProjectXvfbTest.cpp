// Saving and reopening a project as a user does it: the real program on a private X display with
// two clips from its command line, "Save Project as..." from the keyboard with the name typed into
// the save dialog, then "Open Project..." with the same name; the window this test owns hears of
// the two imports and of the opened project, and screenshots are kept as artefacts.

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
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

TestSupport::ToolOptions On(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(20);
    return options;
}

// The first visible window of the process with the title; empty when none showed in time.
std::string WaitForWindow(const std::string& display, pid_t pid, const std::string& title)
{
    std::string found;
    TestSupport::PumpUntil(
        [&] {
            std::istringstream ids(TestSupport::RunTool({"xdotool", "search", "--all", "--onlyvisible",
                                                         "--pid", std::to_string(pid), "--name", title},
                                                        On(display))
                                       .out);
            std::getline(ids, found);
            return !found.empty();
        },
        90000);
    return found;
}

bool Shoot(const std::string& display, const std::filesystem::path& folder, const std::string& name)
{
    const std::string png = (folder / name).string();
    if (!TestSupport::RunTool({"import", "-window", "root", png}, On(display)).Succeeded()) {
        return false;
    }
    TestSupport::KeepArtifact(png, name);
    return true;
}

bool Showing(const std::string& display, pid_t pid, const std::string& title)
{
    const TestSupport::ToolResult found = TestSupport::RunTool(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title},
        On(display));
    // A search that did not end in time says nothing: the window counts as still there.
    return found.timedOut || !found.out.empty();
}

// The text of the focused name box, read back through the clipboard (selected and copied).
std::string TypedText(const std::string& display)
{
    // The clipboard is emptied first, so that an earlier copy never stands for this one.
    TestSupport::RunTool({"xclip", "-selection", "clipboard", "-i", "/dev/null"}, On(display));
    TestSupport::RunTool({"xdotool", "key", "ctrl+a"}, On(display));
    TestSupport::RunTool({"xdotool", "key", "ctrl+c"}, On(display));
    // The copy is there once the program has taken the keys, which a busy machine may leave for a
    // while: the clipboard is read until it holds something (or the keys were lost).
    std::string text;
    TestSupport::PumpUntil(
        [&] {
            text = TestSupport::RunTool({"xclip", "-o", "-selection", "clipboard"}, On(display)).out;
            return !text.empty();
        },
        10000);
    return text;
}

// Presses the keys in the window as a user does: the window given the keyboard focus, the keys
// through the X server (XTEST). (Sent to a window, xdotool delivers each event itself unless that
// window has the focus: when the press opens a dialog that takes the focus, the releases never
// reach the server and the keys held down repeat into the dialog.)
void PressOn(const std::string& display, const std::string& window, const std::string& keys)
{
    TestSupport::RunTool({"xdotool", "windowactivate", "--sync", window}, On(display));
    TestSupport::RunTool({"xdotool", "windowfocus", "--sync", window}, On(display));
    TestSupport::RunTool({"xdotool", "key", keys}, On(display));
}

// Types the path into the file dialog's name box, which has the focus, and confirms it: real key
// presses (XTEST) into the activated dialog, as a user's typing arrives. The name box's completer
// list can take a key that arrives while it opens, so the box is read back and the path typed
// again (over the selected text) until it stands there whole; then Return. True once `done` holds.
bool ChooseInDialog(const std::string& display, pid_t pid, const std::string& title,
                    const std::string& dialog, const std::string& path, const std::function<bool()>& done,
                    int milliseconds)
{
    TestSupport::RunTool({"xdotool", "windowactivate", "--sync", dialog}, On(display));
    TestSupport::RunTool({"xdotool", "windowfocus", "--sync", dialog}, On(display));
    bool whole = false;
    for (int attempt = 0; attempt < 6 && !whole && Showing(display, pid, title); ++attempt) {
        TestSupport::RunTool({"xdotool", "key", "ctrl+a"}, On(display));
        TestSupport::RunTool({"xdotool", "type", "--delay", "40", path}, On(display));
        // The typed keys are taken when the program gets to them: the box is read until it holds
        // the path or a busy machine has had time enough.
        whole = TestSupport::PumpUntil([&] { return TypedText(display) == path; }, 15000);
    }
    if (!whole) {
        ADD_FAILURE() << "the name box never held " << path;
        return false;
    }
    TestSupport::RunTool({"xdotool", "key", "Return"}, On(display));
    // Once the dialog has gone the program does the work; it is given time to finish it.
    return TestSupport::PumpUntil(done, milliseconds);
}

TEST(ProjectXvfbTest, SaveAsAndReopenThroughTheWindow)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("xclip");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("xmllint");
    TestSupport::ScratchFolder scratch("project-window");
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-f", "lavfi", "-i",
                                  "sine=f=440:d=1", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                 "project-window.avi");
    ASSERT_FALSE(clip.empty());
    std::vector<std::string> files;
    for (const char* name : {"harbour.avi", "hills.avi"}) {
        files.push_back((scratch.Path() / name).string());
        std::filesystem::copy_file(clip, files.back());
    }
    const std::string project = (scratch.Path() / "holiday.ctp").string();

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
    const std::vector<std::string> argv = {
        "Cutlane", "-twnd:" + std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notify))),
        files[0], files[1]};
    const pid_t program = TestSupport::StartProcess(std::string(ORBELLE_BUILD_DIR) + "/bin/Cutlane", argv,
                                                    {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(program, 0);
    const std::string window = WaitForWindow(display, program, "Cutlane 7.0");
    ASSERT_FALSE(window.empty()) << "the main window never showed";
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return told.size() == 2; }, 90000))
        << told.size() << " imports told";

    // Save Project as...: the dialog, the name typed, the file written.
    PressOn(display, window, "shift+ctrl+s");
    const std::string saveDialog = WaitForWindow(display, program, "Save Project");
    ASSERT_FALSE(saveDialog.empty()) << "no save dialog";
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-project-save-dialog.png"));
    ASSERT_TRUE(ChooseInDialog(
        display, program, "Save Project", saveDialog, project,
        [&] { return std::filesystem::exists(project) && !Showing(display, program, "Save Project"); },
        60000))
        << "the project was not saved";
    TestSupport::ToolResult clips = TestSupport::RunTool(
        {"xmllint", "--xpath", "count(/TimeLine/Project/Thumbnails/Group[@id='0']/Line/Thumbnail)", project});
    EXPECT_EQ(clips.out, "2\n");
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-project-saved.png"));

    // Open Project...: the current project closes without a question (it was just saved), the
    // file opens and the notify window hears of it.
    PressOn(display, window, "ctrl+o");
    const std::string openDialog = WaitForWindow(display, program, "Open Project");
    ASSERT_FALSE(openDialog.empty()) << "no open dialog";
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-project-open-dialog.png"));
    const bool openTold = ChooseInDialog(
        display, program, "Open Project", openDialog, project, [&] { return told.size() == 3; }, 90000);
    if (!openTold) {
        Shoot(display, scratch.Path(), "cutlane-project-open-failed.png");
    }
    ASSERT_TRUE(openTold) << "the open was not told";
    EXPECT_EQ(told, (std::vector<WPARAM>{0, 0, 0}));
    // The reopened timeline is painted once the dialog has gone.
    TestSupport::PumpUntil(
        [&] {
            return TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "Open Project"},
                                        On(display))
                .out.empty();
        },
        20000);
    EXPECT_TRUE(Shoot(display, scratch.Path(), "cutlane-project-reopened.png"));

    EXPECT_EQ(TestSupport::WaitChild(program, 0), -1) << "the program ended by itself";
    DeallocateHWnd(notify);
}

} // namespace
