// A take cut off by a kill: the running program (under openbox) is killed while it records; the
// next start offers the take back, mends its AVI index so that it plays with a duration, and opens
// it in the viewer; a start after that, answered "No", deletes it, so no cut-off take stays in the
// temporary folder.

#include "panecast/TSettings.h"
#include "panecast/tests/ProgramSession.h"
#include "panecast/tests/TakeChecks.h"
#include "panecast/tests/ToolWindowDriver.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ScreenRecTests;

constexpr const char* kChild = "ORBELLE_PANECAST_RECOVERY_CHILD";

std::string Take(const fs::path& temp)
{
    for (const auto& entry : fs::directory_iterator(temp)) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind("~QIVPC", 0) == 0) {
            return entry.path().string();
        }
    }
    return {};
}

// The duration ffprobe gives the file's container, 0 when it gives none.
double Duration(const std::string& file)
{
    const auto probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    return std::atof(probe.out.c_str());
}

bool IsQuestion(const Window& w)
{
    return !IsToolWindow(w) && w.width > 300 && w.height < 300;
}

// The program started, its tool window shown and settled where the window manager put it.
pid_t StartProgram(Window& tool)
{
    bool shown = false;
    return StartSettled(tool, shown);
}

} // namespace

TEST(PanecastRecoveryChild, AKilledTakeIsOfferedBackMendedOrDeleted)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastRecovery";
    }
    for (const char* tool : {"xdotool", "import", "ffprobe", "openbox"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    TestSupport::DesktopSession desktop(std::getenv("DISPLAY"), TestSupport::Desktop::Openbox);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    Application->Initialize();
    TestSupport::ScratchFolder scratch("recovery");
    const fs::path temp = scratch.Path() / "temp";
    fs::create_directories(temp);
    StorePlainTake(temp, scratch.Path());
    WhiteWindow white;
    ASSERT_TRUE(white.Shown());

    // A take, killed while it records.
    Window tool;
    pid_t program = StartProgram(tool);
    ASSERT_GT(program, 0);
    ClickSlot(tool, StartCaptureSlot);
    Window question;
    bool ok = WaitForWindow(program, IsQuestion, question, 30000);
    EXPECT_TRUE(ok) << "no start question";
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Return"});
        ok = TestSupport::PumpUntil(
            [&] {
                const std::string take = Take(temp);
                return !take.empty() && fs::file_size(take) > 600000;
            },
            60000);
        EXPECT_TRUE(ok) << "no take is being recorded";
    }
    kill(program, SIGKILL);
    TestSupport::WaitChild(program, 30);
    ASSERT_TRUE(ok);
    const std::string take = Take(temp);
    ASSERT_FALSE(take.empty());
    EXPECT_EQ(0.0, Duration(take)) << "the cut-off take has a duration already";

    // The next start offers it; "Yes" (Enter) mends it and opens it in the viewer.
    program = StartProgram(tool);
    ASSERT_GT(program, 0);
    ok = WaitForWindow(program, IsQuestion, question, 60000);
    EXPECT_TRUE(ok) << "the cut-off take was not offered";
    TestSupport::KeepScreenshot("recovery-offer.png");
    Window viewer;
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Return"});
        ok = WaitForWindow(
            program, [](const Window&) { return true; }, viewer, 60000, "^Viewer");
        EXPECT_TRUE(ok) << "the viewer did not open the take";
        TestSupport::KeepScreenshot("recovery-viewer.png");
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(fs::exists(take)) << "the viewer left unanswered keeps the take";
    EXPECT_GT(Duration(take), 1.0);
    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ("mjpeg", video.codec);
    EXPECT_GT(video.frames, 15);
    const std::string copy = scratch.File("recovered-take.avi");
    fs::copy_file(take, copy);
    TestSupport::KeepArtifact(copy, "recovered-take.avi");

    // Offered again at the next start: "No" deletes it.
    program = StartProgram(tool);
    ASSERT_GT(program, 0);
    ok = WaitForWindow(program, IsQuestion, question, 60000);
    EXPECT_TRUE(ok) << "the take was not offered again";
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Tab", "Return"});
        ok = TestSupport::PumpUntil([&] { return !fs::exists(take); }, 30000);
        EXPECT_TRUE(ok) << "No did not delete the take";
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    EXPECT_TRUE(Take(temp).empty());
}

TEST(PanecastRecovery, AKilledTakeIsOfferedBackMendedOrDeleted)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("PanecastRecoveryChild.AKilledTakeIsOfferedBackMendedOrDeleted",
                                             {std::string(kChild) + "=1"}, "1024x768x24", 300, 330));
}
