// The real Cutlane in a fresh profile whose videos folder does not exist yet: the recut's folder
// box offers the user's videos folder (as user-dirs.dirs names it, else ~/Videos), made for it,
// and the movie lands there, read back by ffprobe; nothing goes into the root folder.

#include "programs/cutlane/tests/RecutDialogDriver.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct FreshProfile
{
    const char* name;
    const char* userDirs; // the line of ~/.config/user-dirs.dirs; none when null
    const char* videos;   // the folder the movie must land in, below HOME
};

class RecutFreshProfileTest : public ::testing::TestWithParam<FreshProfile>
{
};

std::set<fs::path> FilesIn(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        files.insert(entry.path());
    }
    return files;
}

TEST_P(RecutFreshProfileTest, TheRecutWritesIntoTheUsersVideosFolder)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    CutlaneProgram cutlane(TestSupport::Desktop::Openbox);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    const fs::path home = cutlane.Home();
    if (GetParam().userDirs) {
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       << GetParam().userDirs << "\n";
    }
    const fs::path videos = home / GetParam().videos;
    ASSERT_FALSE(fs::exists(videos));
    const std::set<fs::path> inRootBefore = FilesIn("/");

    RecutDialogDriver recut(cutlane);
    ASSERT_TRUE(recut.StartWithClips()) << recut.Error();
    ASSERT_TRUE(recut.Open()) << recut.Error();
    cutlane.Screenshot(std::string("recut-fresh-") + GetParam().name + ".png");
    // The dialog left as it opens: the box shows the videos folder, which the recut uses.
    ASSERT_TRUE(recut.RecutAndClose()) << recut.Error();

    const std::set<fs::path> movies = FilesIn(videos);
    ASSERT_EQ(movies.size(), 1u) << videos << " should hold the one movie";
    const fs::path movie = *movies.begin();
    const TestSupport::ToolResult probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", movie.string()});
    ASSERT_TRUE(probe.Succeeded() && !probe.out.empty()) << probe.Describe();
    // The timeline holds both clips of two seconds each.
    EXPECT_GT(std::stod(probe.out), 3.5) << movie;
    for (const fs::path& file : FilesIn("/")) {
        if (!inRootBefore.count(file) && fs::is_regular_file(file)) {
            ADD_FAILURE() << "a file went into the root folder: " << file;
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, RecutFreshProfileTest,
                         ::testing::Values(FreshProfile{"NoUserDirs", nullptr, "Videos"},
                                           FreshProfile{"NamedByUserDirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"",
                                                        "Filme"}),
                         [](const ::testing::TestParamInfo<FreshProfile>& info) { return info.param.name; });

} // namespace
