// The real Cutlane under openbox writes each recut into the folder its output dialog shows: two
// recuts in a row, the dialog left as it opens, as this test's user and as a user without rights
// to the root folder; the movies are read back by ffprobe.

#include "programs/cutlane/tests/RecutDialogDriver.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

enum class Who
{
    ThisUser,
    Unprivileged, // nobody (65534), who may not write into /
};

class RecutOutputFolderTest : public ::testing::TestWithParam<Who>
{
};

// The movie's duration in seconds as ffprobe reads it; -1 when it cannot read the file.
double ProbedSeconds(const std::string& path)
{
    const TestSupport::ToolResult probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    return probe.Succeeded() && !probe.out.empty() ? std::stod(probe.out) : -1;
}

TEST_P(RecutOutputFolderTest, TwoRecutsInARowLandInTheShownFolder)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    CutlaneProgram cutlane(TestSupport::Desktop::Openbox);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    // A home with a Videos folder, as a desktop makes it: the only folder the dialog offers.
    const fs::path videos = fs::path(cutlane.Home()) / "Videos";
    fs::create_directories(videos);
    RecutDialogDriver recut(cutlane);
    if (GetParam() == Who::Unprivileged && !cutlane.RunAs(65534, 65534)) {
        GTEST_SKIP() << "not run as an unprivileged user: " << cutlane.Error();
    }
    // A movie the fault would put into the root folder is removed afterwards, never a file that
    // was there before.
    const bool inRootBefore[] = {fs::exists("/one.mp4"), fs::exists("/second.mp4")};
    ASSERT_TRUE(recut.StartWithClips()) << recut.Error();

    const std::string suffix = GetParam() == Who::Unprivileged ? "-unprivileged" : "";
    ASSERT_TRUE(recut.Open()) << recut.Error();
    cutlane.Screenshot("recut-folder-first" + suffix + ".png");
    ASSERT_TRUE(recut.RecutAndClose()) << recut.Error();
    // The second recut under another name, the folder box untouched: it shows the folder chosen
    // last time, read back from the registry.
    ASSERT_TRUE(recut.Open()) << recut.Error();
    recut.Click(RecutDialogDriver::kNameEdit);
    recut.Keys({"ctrl+a", "s", "e", "c", "o", "n", "d"});
    cutlane.Screenshot("recut-folder-second" + suffix + ".png");
    ASSERT_TRUE(recut.RecutAndClose()) << recut.Error();

    const char* const names[] = {"one.mp4", "second.mp4"};
    for (int i = 0; i < 2; ++i) {
        const fs::path movie = videos / names[i];
        EXPECT_TRUE(fs::exists(movie)) << movie << " is missing";
        // The timeline holds both clips of two seconds each.
        EXPECT_GT(ProbedSeconds(movie.string()), 3.5) << movie;
        const fs::path inRoot = fs::path("/") / names[i];
        if (!inRootBefore[i] && fs::exists(inRoot)) {
            ADD_FAILURE() << "a movie went into the root folder: " << inRoot;
            std::error_code ignored;
            fs::remove(inRoot, ignored);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, RecutOutputFolderTest, ::testing::Values(Who::ThisUser, Who::Unprivileged),
                         [](const ::testing::TestParamInfo<Who>& info) {
                             return info.param == Who::ThisUser ? "ThisUser" : "Unprivileged";
                         });

} // namespace
