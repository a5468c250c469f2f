// The real Cutlane under openbox recuts a project of two clips and three chapters with its disc
// menu into a DVD folder and into a Blu-ray folder through its output dialog: lsdvd reads the
// DVD's title and chapters, bd_info and bd_list_titles the Blu-ray's title and chapters, and
// ffprobe decodes their menu streams, the DVD's title set's own menu among them.

#include "programs/cutlane/tests/RecutDialogDriver.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct DiscCase
{
    const char* name;
    // How far below the list's chosen entry ("MP4 ISO v.2" for the .mp4 clips) the type lies.
    int downs;
};

class DiscFolderRecutProgramTest : public ::testing::TestWithParam<DiscCase>
{
};

// The files under folder, relative to it, for a failure's message.
std::string Tree(const fs::path& folder)
{
    std::string out;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        out += " " + fs::relative(it->path(), folder).string();
    }
    return out;
}

TestSupport::ToolResult Probe(const fs::path& stream)
{
    return TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                 "stream=codec_type,codec_name,nb_read_frames", "-of", "csv=p=0",
                                 stream.string()});
}

// The number of decoded pictures of the first video stream ffprobe lists; 0 when there is none.
int DecodedPictures(const TestSupport::ToolResult& probe)
{
    std::smatch match;
    const std::regex video("(?:^|\\n)[a-z0-9_]+,video,([0-9]+)");
    return std::regex_search(probe.out, match, video) ? std::stoi(match[1]) : 0;
}

TEST_P(DiscFolderRecutProgramTest, TheFolderHoldsTheChaptersAndADecodableMenu)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    const bool dvd = std::string(GetParam().name) == "Dvd";
    if (dvd) {
        ORBELLE_REQUIRE_TOOL("lsdvd");
    } else {
        ORBELLE_REQUIRE_TOOL("bd_info");
        ORBELLE_REQUIRE_TOOL("bd_list_titles");
    }
    CutlaneProgram cutlane(TestSupport::Desktop::Openbox);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    const fs::path videos = fs::path(cutlane.Home()) / "Videos";
    fs::create_directories(videos);
    // Two H.264/AAC clips of the PAL DVD size, which both disc types take, long enough that the
    // chapter between their starts lies groups of pictures away from both.
    std::vector<std::string> clips;
    for (const char* name : {"one", "two"}) {
        TestSupport::ClipSpec clip;
        clip.width = 720;
        clip.height = 576;
        clip.seconds = 4;
        clip.videoCodec = "libx264";
        clip.pixelFormat = "yuv420p";
        clip.audioCodec = "aac";
        clip.container = ".mp4";
        clips.push_back(cutlane.Files() + "/" + name + ".mp4");
        std::string error;
        ASSERT_TRUE(TestSupport::MakeClip(clip, clips.back(), &error)) << error;
    }
    ASSERT_TRUE(cutlane.Start(clips)) << cutlane.Error();
    RecutDialogDriver recut(cutlane);

    const CutlaneProgram::Geometry main = cutlane.SettledClientArea(cutlane.Window());
    const auto count = [&](int x, int y, int w, int h, auto test) {
        const std::vector<uint32_t> p = cutlane.Pixels(main.x + x, main.y + y, w, h);
        return std::count_if(p.begin(), p.end(), test);
    };
    // Both clips' bars on the timeline: the chapter commands have clips to mark.
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            return count(0, 420, 990, 30, [](uint32_t p) {
                       return (p & 0xFF) > 200 && (p >> 16 & 0xFF) < 160 && (p >> 8 & 0xFF) > 150;
                   }) > 1000;
        },
        std::chrono::seconds(60)))
        << "the clips did not reach the timeline";
    // A chapter at the start of each clip (View > Chapters, Chapters > Auto Set Chapters > At
    // Each Clip): the second one's thumbnail shows in the chapters list. Then one more where the
    // cursor is put on the ruler, between the two (Chapters > Add Chapter).
    const auto colourful = [](uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return std::max({r, g, b}) - std::min({r, g, b}) > 100;
    };
    cutlane.Keys({"alt+v", "Down", "Down", "Return"});
    cutlane.Keys({"alt+c", "Down", "Down", "Down", "Right", "Return"});
    ASSERT_TRUE(TestSupport::WaitFor([&] { return count(12, 172, 140, 70, colourful) > 500; },
                                     std::chrono::seconds(60)))
        << "no chapter at the second clip";
    // The chapters are added behind a progress window that keeps the main window disabled until
    // it goes, so a click on the ruler before then is dropped.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return cutlane.WindowsMade("^Progress$").empty(); },
                                     std::chrono::seconds(60)))
        << "the progress window stayed";
    cutlane.ClickAt(main.x + 228, main.y + 409);
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            return count(226, 500, 5, 100, [](uint32_t p) {
                       return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
                   }) > 50;
        },
        std::chrono::seconds(30)))
        << "the cursor did not move";
    cutlane.Keys({"alt+c", "Return"});
    ASSERT_TRUE(TestSupport::WaitFor([&] { return count(12, 272, 140, 70, colourful) > 500; },
                                     std::chrono::seconds(60)))
        << "no third chapter in the list";
    // The disc menu's panels, so that its menu is the project's.
    cutlane.Keys({"alt+v", "Down", "Down", "Down", "Return"});

    ASSERT_TRUE(recut.Open()) << recut.Error();
    const size_t withoutList = cutlane.Windows("").size();
    recut.Click(RecutDialogDriver::kVideoBox);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return cutlane.Windows("").size() > withoutList; },
                                     std::chrono::seconds(60)))
        << "the Video list did not open";
    std::vector<std::string> keys(static_cast<size_t>(GetParam().downs), "Down");
    keys.push_back("Return");
    recut.Keys(keys);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return cutlane.Windows("").size() <= withoutList; },
                                     std::chrono::seconds(60)));
    recut.Click(RecutDialogDriver::kNameEdit);
    recut.Keys({"ctrl+a", "d", "i", "s", "c"});
    cutlane.Screenshot(std::string("recut-disc-folder-") + GetParam().name + ".png");
    ASSERT_TRUE(recut.RecutAndClose(std::string("recut-disc-folder-done-") + GetParam().name + ".png"))
        << recut.Error();

    // The recut writes each part into a folder of its own, the first "Disc1".
    const fs::path folder = videos / "disc" / "Disc1";
    if (dvd) {
        const fs::path videoTs = folder / "VIDEO_TS";
        ASSERT_TRUE(fs::exists(videoTs / "VIDEO_TS.IFO")) << "the folder holds:" << Tree(videos);
        const TestSupport::ToolResult list = TestSupport::RunTool({"lsdvd", "-c", folder.string()});
        ASSERT_TRUE(list.Succeeded()) << list.out << list.err;
        // The movie as the disc's one title, of the two clips' eight seconds, with the project's
        // three chapters. A chapter begins with the first VOBU at or after its time: the second
        // clip's, 4 s in, at most one PAL group of pictures (15 pictures) later.
        EXPECT_TRUE(std::regex_search(list.out, std::regex("Title: 01, Length: 00:00:0[78].* Chapters: 03")))
            << list.out;
        constexpr double kVobu = 15 / 25.0;
        std::vector<double> chapters;
        const std::regex chapter("Chapter: \\d+, Length: 00:00:(\\d+\\.\\d+)");
        for (auto it = std::sregex_iterator(list.out.begin(), list.out.end(), chapter);
             it != std::sregex_iterator(); ++it) {
            chapters.push_back(std::stod((*it)[1]));
        }
        ASSERT_EQ(chapters.size(), 3u) << list.out;
        EXPECT_GT(chapters[0], 0) << list.out;
        EXPECT_GT(chapters[1], 0) << list.out;
        EXPECT_GE(chapters[0] + chapters[1], 4.0) << list.out;
        EXPECT_LE(chapters[0] + chapters[1], 4.0 + kVobu) << list.out;
        // The video manager's menu holds the menu's pages as pictures ffprobe decodes.
        const TestSupport::ToolResult menu = Probe(videoTs / "VIDEO_TS.VOB");
        EXPECT_GT(DecodedPictures(menu), 0) << menu.out << menu.err;
        // With the buttons' highlights beside the pictures.
        EXPECT_NE(menu.out.find("dvd_subtitle"), std::string::npos) << menu.out;
        const TestSupport::ToolResult title = Probe(videoTs / "VTS_01_1.VOB");
        EXPECT_GT(DecodedPictures(title), 0) << title.out << title.err;
        // The title set's own menu: its chapters page, pictures and highlights.
        const TestSupport::ToolResult titleMenu = Probe(videoTs / "VTS_01_0.VOB");
        EXPECT_GT(DecodedPictures(titleMenu), 0) << titleMenu.out << titleMenu.err;
        EXPECT_NE(titleMenu.out.find("dvd_subtitle"), std::string::npos) << titleMenu.out;
    } else {
        const fs::path bdmv = folder / "BDMV";
        ASSERT_TRUE(fs::exists(bdmv / "index.bdmv")) << "the folder holds:" << Tree(videos);
        EXPECT_TRUE(fs::exists(bdmv / "MovieObject.bdmv"));
        const TestSupport::ToolResult info = TestSupport::RunTool({"bd_info", folder.string()});
        ASSERT_TRUE(info.Succeeded()) << info.out << info.err;
        const TestSupport::ToolResult titles =
            TestSupport::RunTool({"bd_list_titles", "-a", folder.string()});
        ASSERT_TRUE(titles.Succeeded()) << titles.out << titles.err;
        // The movie's playlist with its three chapters.
        EXPECT_TRUE(std::regex_search(titles.out, std::regex("chapters:\\s*3\\b", std::regex::icase)))
            << titles.out << info.out;
        // Every stream of the folder decodes: the movie's and the menu's.
        int streams = 0;
        for (const auto& entry : fs::directory_iterator(bdmv / "STREAM")) {
            ++streams;
            const TestSupport::ToolResult probe = Probe(entry.path());
            EXPECT_TRUE(probe.Succeeded()) << entry.path() << probe.err;
        }
        EXPECT_GE(streams, 2) << "no menu stream beside the movie:" << Tree(bdmv);
    }
}

INSTANTIATE_TEST_SUITE_P(, DiscFolderRecutProgramTest,
                         ::testing::Values(DiscCase{"Dvd", 4}, DiscCase{"BluRay", 5}),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return info.param.name; });

} // namespace
