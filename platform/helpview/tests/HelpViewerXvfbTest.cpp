// The help viewer as a program on a real display: started as the programs start it, showing a
// topic and the no-connection page, and ending the viewer that ran before it. Pictures of both
// windows are kept as artefacts.

#include "platform/helpview/tests/OtherProgramHelp.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string BuildBin(const std::string& name)
{
    return std::string(ORBELLE_BUILD_DIR) + "/bin/" + name;
}

// The id of the window with exactly that title once it is mapped, polling until it is (the title
// is set once the page is shown); empty after the time limit.
std::string WaitForWindow(const std::string& display, const std::string& title, int seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        TestSupport::ToolResult found = TestSupport::RunTool(
            {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, options);
        if (found.Succeeded() && !found.out.empty()) {
            return found.out.substr(0, found.out.find('\n'));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// A picture of the window, kept as an artefact once it shows the page (more than the background:
// the text has been drawn).
void KeepPicture(const std::string& display, const std::string& window, const std::string& name)
{
    TestSupport::ScratchFolder scratch("helpshot");
    std::string png = (scratch.Path() / name).string();
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(60);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(TestSupport::RunTool({"import", "-window", window, png}, options).Succeeded());
        // The number of colours: a window still blank has one or two.
        TestSupport::ToolResult colours = TestSupport::RunTool({"identify", "-format", "%k", png}, options);
        drawn = colours.Succeeded() && std::atoi(colours.out.c_str()) > 16;
    }
    EXPECT_TRUE(drawn) << name << " stayed blank";
    TestSupport::KeepArtifact(png, name);
}

TEST(HelpViewerXvfbTest, ShowsTopicsAndEndsTheViewerBefore)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    std::vector<std::string> env = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    std::string viewer = Platform::Utf16ToUtf8(Platform::HelpViewerPath());
    ASSERT_EQ(viewer, BuildBin("orbelle-help"));

    // As a program starts it for a topic of its help file.
    pid_t first = TestSupport::StartProcess(
        viewer, {"orbelle-help", BuildBin("Cutlane.chm") + "::/qiv-cutlane/features/trim.htm"}, env);
    ASSERT_GT(first, 0);
    std::string topic = WaitForWindow(server.Display(), "Trimming a clip into scenes - Cutlane Help", 90);
    ASSERT_FALSE(topic.empty());
    KeepPicture(server.Display(), topic, "help-viewer-topic.png");

    // A second viewer ends the first, which leaves as asked (exit code 0).
    pid_t second = TestSupport::StartProcess(
        viewer, {"orbelle-help", BuildBin("Cutlane.chm") + "::/NoConnection.htm"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(TestSupport::WaitChild(first, 60), 0);
    std::string offline = WaitForWindow(server.Display(), "No Internet connection - Cutlane Help", 90);
    ASSERT_FALSE(offline.empty());
    KeepPicture(server.Display(), offline, "help-viewer-no-connection.png");

    // Ending the user's viewer, as a program does at its end.
    EXPECT_TRUE(Platform::EndHelpViewer());
    EXPECT_EQ(TestSupport::WaitChild(second, 60), 0);
    EXPECT_FALSE(Platform::EndHelpViewer());
}

// Another program's compiled help file: the viewer opens its default topic when no page is
// named, and a page of a subfolder when one is; each window is named by the page and the file's
// title, and draws the page.
TEST(HelpViewerXvfbTest, ShowsAnotherProgramsCompiledHelp)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("chmcmd");
    TestSupport::ScratchFolder folder("otherhelp");
    const std::string chm = OtherProgramHelp::Make(folder.File("project"));
    ASSERT_FALSE(chm.empty());
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::vector<std::string> env = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    const std::string viewer = BuildBin("orbelle-help");

    const pid_t start = TestSupport::StartProcess(viewer, {"orbelle-help", chm}, env);
    ASSERT_GT(start, 0);
    const std::string first = WaitForWindow(server.Display(), "Other Help - Other Program Help", 90);
    ASSERT_FALSE(first.empty()) << "the default topic was not shown";
    KeepPicture(server.Display(), first, "help-viewer-other-program.png");

    const pid_t page = TestSupport::StartProcess(viewer, {"orbelle-help", chm + "::/topics/second.htm"}, env);
    ASSERT_GT(page, 0);
    EXPECT_EQ(TestSupport::WaitChild(start, 60), 0);
    const std::string second = WaitForWindow(server.Display(), "Long - Other Program Help", 90);
    ASSERT_FALSE(second.empty()) << "the page of the subfolder was not shown";
    KeepPicture(server.Display(), second, "help-viewer-other-program-page.png");
    EXPECT_TRUE(Platform::EndHelpViewer());
    EXPECT_EQ(TestSupport::WaitChild(page, 60), 0);
}

} // namespace
