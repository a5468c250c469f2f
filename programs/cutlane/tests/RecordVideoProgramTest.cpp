// The real Cutlane on each desktop, driven with xdotool: "Record Video" starts the capture program
// and hides the window while it runs; a capture of the virtual test device is made there, and
// when the capture program is closed the window is back with the captured file in its file list.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uintmax_t SizeOf(const std::string& path)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

class RecordVideoProgramTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

TEST_P(RecordVideoProgramTest, TheCapturedFileReachesTheFileList)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    // The capture program, started by Cutlane, takes its sound from the test back end.
    ::setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    CutlaneProgram cutlane(GetParam());
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    ASSERT_TRUE(cutlane.Start()) << cutlane.Error();
    const CutlaneProgram::Geometry main = cutlane.SettledClientArea(cutlane.Window());

    cutlane.Keys({"alt+f"});
    cutlane.ClickAt(main.x + 72, main.y + 158); // File > Record Video
    std::string capture;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            const TestSupport::ToolResult found =
                cutlane.Xdotool({"search", "--onlyvisible", "--name", "^Qiv Capstow .*Virtual Camera"});
            capture = found.out.substr(0, found.out.find('\n'));
            return !capture.empty();
        },
        std::chrono::seconds(90)))
        << "the capture program did not come up with the virtual camera";
    EXPECT_TRUE(
        TestSupport::WaitFor([&] { return cutlane.Windows("Cutlane").empty(); }, std::chrono::seconds(30)))
        << "Cutlane stays on the screen while the capture program runs";

    // A capture into a file of the test's: the output path typed, the start/stop button clicked
    // twice once the file has grown.
    const std::string typed = cutlane.Files() + "/holiday.avi";
    const std::string file = cutlane.Files() + "/holiday_001.mpg";
    cutlane.Xdotool({"mousemove", "--window", capture, "742", "138", "click", "1"});
    cutlane.Xdotool({"key", "--window", capture, "ctrl+a", "BackSpace"});
    cutlane.Xdotool({"type", "--window", capture, "--delay", "20", typed});
    cutlane.Xdotool({"mousemove", "--window", capture, "676", "574", "click", "1"});
    ASSERT_TRUE(TestSupport::WaitFor([&] { return SizeOf(file) > 200000; }, std::chrono::seconds(90)))
        << "no capture into " << file;
    cutlane.Screenshot(std::string("cutlane-record-video-capturing-") + TestSupport::DesktopName(GetParam()) +
                       ".png");
    cutlane.Xdotool({"mousemove", "--window", capture, "676", "574", "click", "1"});
    cutlane.CloseWindow(capture);

    // Cutlane is back, with the captured file on its timeline: its saved project names it.
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return !cutlane.Windows("Cutlane").empty(); }, std::chrono::seconds(90)))
        << "Cutlane did not come back";
    const std::string project = cutlane.Files() + "/captured.ctp";
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog = cutlane.WaitForWindow("Save Project");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    cutlane.Keys({"ctrl+a", "BackSpace"}, dialog);
    cutlane.Xdotool({"type", "--delay", "40", project});
    cutlane.Xdotool({"key", "Return"});
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return std::filesystem::exists(project); }, std::chrono::seconds(60)));
    EXPECT_NE(ReadAll(project).find("filename=\"" + file + "\""), std::string::npos)
        << "the capture was not imported";
    cutlane.Screenshot(std::string("cutlane-record-video-imported-") + TestSupport::DesktopName(GetParam()) +
                       ".png");
    const TestSupport::ToolResult probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_type", "-of", "csv=p=0", file});
    EXPECT_EQ(probe.out.substr(0, 5), "video");
    cutlane.Keys({"alt+f", "Up", "Return"});
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, RecordVideoProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
