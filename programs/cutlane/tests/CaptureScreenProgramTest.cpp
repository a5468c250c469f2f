// The real Cutlane takes in a screen recording as a user makes one: File > Capture Screen (Ctrl+E)
// starts the screen recorder, whose capture is started with its button, stopped with its hotkey
// and saved from its viewer; the recorder ends, and the recording is in Cutlane's project, read
// back from the saved project and by ffprobe.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The recorder's tool window: a row of buttons, each 88 pixels wide from 2 pixels in, the first
// of which starts the capture; the row is 618 pixels wide.
constexpr int kToolWidth = 618;

std::string Query(const std::string& project, const std::string& xpath)
{
    std::string out = TestSupport::RunTool({"xmllint", "--xpath", xpath, project}).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// The file names of the clips of the project's first line.
std::vector<std::string> ClipFiles(const std::string& project)
{
    std::vector<std::string> files;
    const std::string objects = "/TimeLine/SourceGroup/Lines/Line[1]/Objects/Object";
    const int count = std::atoi(Query(project, "count(" + objects + ")").c_str());
    for (int i = 1; i <= count; ++i) {
        files.push_back(
            Query(project, "string(" + objects + "[" + std::to_string(i) + "]/Source/@filename)"));
    }
    return files;
}

// The recorder's settings as a user left them: no sound, no click sounds, no cursor in the
// picture, Motion JPEG in AVI.
void SeedRecorderSettings()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbelle\\Panecast", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const struct
    {
        const char16_t* name;
        DWORD value;
    } values[] = {{u"GrabSound", 0},       {u"AddClicks", 0}, {u"GrabCursor", 0}, {u"HighlightCursor", 0},
                  {u"HighlightClicks", 0}, {u"Format", 1},    {u"Quality", 1}};
    for (const auto& v : values) {
        EXPECT_EQ(RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value),
                                 sizeof v.value),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

class CaptureScreenProgramTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

TEST_P(CaptureScreenProgramTest, ARecordingStartedFromCutlaneArrivesOnItsTimeline)
{
    for (const char* tool : {"Xvfb", "xdotool", "xclip", "xmllint", "ffprobe", "import"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    CutlaneProgram cutlane(GetParam(), "1024x768x24");
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    {
        CutlaneProgram::UseRegistry registry(cutlane);
        SeedRecorderSettings();
    }
    ASSERT_TRUE(cutlane.Start()) << cutlane.Error();
    const std::string name = TestSupport::DesktopName(GetParam());

    // File > Capture Screen (Ctrl+E) starts the recorder, a child of Cutlane. A press that reaches
    // the window before it takes keys is lost; while the recorder runs Cutlane waits for it, so
    // the key is pressed again only after a long while without one.
    std::vector<pid_t> recorders;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.Keys({"ctrl+e"});
            return TestSupport::WaitFor(
                [&] {
                    recorders = CutlaneProgram::ChildrenNamed(cutlane.Pid(), "Panecast");
                    return !recorders.empty();
                },
                60s);
        },
        180s))
        << "Capture Screen did not start the recorder";
    const pid_t recorder = recorders.front();
    std::string tool;
    CutlaneProgram::Geometry toolArea;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            for (const std::string& id : cutlane.WindowsOf(recorder)) {
                const CutlaneProgram::Geometry g = cutlane.ClientArea(id);
                if (g.width == kToolWidth) {
                    tool = id;
                    toolArea = g;
                }
            }
            return !tool.empty();
        },
        120s))
        << "the recorder's tool window never showed";
    toolArea = cutlane.SettledClientArea(tool);

    // The capture button, then the question before the capture answered with Enter.
    std::string question;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.ClickAt(toolArea.x + 2 + 43, toolArea.y + 32);
            return TestSupport::WaitFor(
                [&] {
                    for (const std::string& id : cutlane.WindowsOf(recorder)) {
                        const CutlaneProgram::Geometry g = cutlane.ClientArea(id);
                        if (g.width != kToolWidth && g.width > 300 && g.height < 300) {
                            question = id;
                        }
                    }
                    return !question.empty();
                },
                60s);
        },
        180s))
        << "no question before the capture";
    cutlane.Screenshot("cutlane-capture-screen-" + name + "-question.png");
    cutlane.Keys({"Return"}, question);

    // The stop hotkey, until the viewer shows the recording.
    std::string viewer;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.Xdotool({"key", "ctrl+F10"});
            TestSupport::WaitFor(
                [&] {
                    const std::vector<std::string> viewers = cutlane.WindowsOf(recorder, "^Viewer");
                    viewer = viewers.empty() ? std::string() : viewers.back();
                    return !viewer.empty();
                },
                10s);
            return !viewer.empty();
        },
        120s))
        << "the stop hotkey did not stop the capture";
    cutlane.Screenshot("cutlane-capture-screen-" + name + "-viewer.png");

    // "Save Video" is enabled once the recording is open, and the viewer then fits itself to the
    // recording: the button is found anew each time, from the viewer's right edge (it is anchored
    // there, 105 pixels wide, 117 from the edge) and its bottom. Saved into Cutlane's folder, the
    // recorder ends.
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            if (CutlaneProgram::Alive(recorder)) {
                const CutlaneProgram::Geometry area = cutlane.SettledClientArea(viewer);
                cutlane.ClickAt(area.x + area.width - 117 - 52, area.y + area.height - 18);
            }
            return TestSupport::WaitFor([&] { return !CutlaneProgram::Alive(recorder); }, 5s);
        },
        120s))
        << "the recorder did not end after Save Video";

    // Cutlane has the recording, saved into the folder it named, on its timeline: the project saved
    // shows it.
    const std::string project = cutlane.Files() + "/with recording.ctp";
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog = cutlane.WaitForWindow("^Save Project$");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    ASSERT_TRUE(cutlane.TypeInto(dialog, "with recording")) << "the name never stood in the dialog";
    cutlane.Xdotool({"key", "Return"});
    ASSERT_TRUE(TestSupport::WaitFor([&] { return fs::exists(project); }, 60s))
        << "the project was not saved";
    const std::vector<std::string> files = ClipFiles(project);
    cutlane.Screenshot("cutlane-capture-screen-" + name + "-imported.png");
    ASSERT_EQ(files.size(), 1u) << "the recording is not on the timeline";
    EXPECT_TRUE(fs::exists(files[0])) << files[0];
    EXPECT_EQ(fs::path(files[0]).parent_path(), fs::path(cutlane.Home()) / ".local/share/orbelle/Cutlane")
        << files[0];
    const TestSupport::ToolResult probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name", "-of", "default=noprint_wrappers=1:nokey=1", files[0]});
    EXPECT_EQ(probe.out, "mjpeg\n") << probe.err;

    cutlane.CloseWindow(cutlane.Window());
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

// On every desktop: under openbox the recorder starts while Cutlane holds the focus, and its tool
// bar must still stand above its overlays for its capture button to take the click.
INSTANTIATE_TEST_SUITE_P(, CaptureScreenProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
