// The DVD folder's information files around a title stream: the chapters become programs and
// cells at the VOBUs the stream's navigation packs begin, and lsdvd lists them with their
// lengths; several titles keep each its own chapters.

#include "suite/QivClipIO3/DvdTitleFolder.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kSector = 2048;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Get32(const std::vector<uint8_t>& d, size_t at)
{
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}

// The sectors of the stream that hold a navigation pack (a pack header, the system header, then
// the PCI packet of private stream 2).
std::vector<uint32_t> NavigationPacks(const fs::path& vob)
{
    const std::vector<uint8_t> bytes = ReadAll(vob);
    std::vector<uint32_t> out;
    for (size_t s = 0; s + kSector <= bytes.size(); s += kSector) {
        const uint8_t* p = bytes.data() + s;
        if (p[3] == 0xBA && p[14] == 0 && p[15] == 0 && p[16] == 1 && p[17] == 0xBB) {
            out.push_back(static_cast<uint32_t>(s / kSector));
        }
    }
    return out;
}

// Each title lsdvd lists: its chapters' lengths as it prints them ("00:00:01.200").
std::vector<std::vector<std::string>> ListedChapters(const std::string& listing)
{
    std::vector<std::vector<std::string>> titles;
    const std::regex title("^Title: \\d+");
    const std::regex chapter("Chapter: \\d+, Length: ([0-9:.]+)");
    std::istringstream lines(listing);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, title)) {
            titles.emplace_back();
        } else if (std::regex_search(line, match, chapter) && !titles.empty()) {
            titles.back().push_back(match[1]);
        }
    }
    return titles;
}

class DvdTitleFolderTest : public ::testing::Test
{
protected:
    // A 6 s PAL stream of 15-picture groups: a VOBU every 0.6 s, at 0, 0.6, ... 5.4 s.
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ORBELLE_REQUIRE_TOOL("lsdvd");
        ASSERT_FALSE(scratch_.Path().empty());
        fs::create_directories(videoTs_);
        const auto made = TestSupport::RunTool({"ffmpeg",
                                                "-v",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "testsrc=size=720x576:rate=25",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "sine",
                                                "-t",
                                                "6",
                                                "-c:v",
                                                "mpeg2video",
                                                "-g",
                                                "15",
                                                "-bf",
                                                "0",
                                                "-b:v",
                                                "4M",
                                                "-c:a",
                                                "ac3",
                                                "-f",
                                                "dvd",
                                                (videoTs_ / "VTS_01_1.VOB").string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        navPacks_ = NavigationPacks(videoTs_ / "VTS_01_1.VOB");
        ASSERT_EQ(navPacks_.size(), 10u) << "the stream is not cut into 0.6 s VOBUs";
    }

    static ClipIO::DvdTitle Title(int64_t durationUs, std::vector<int64_t> chaptersUs)
    {
        ClipIO::DvdTitle title;
        title.durationUs = durationUs;
        title.sound = ClipIO::DvdTitle::Sound::Ac3;
        title.chaptersUs = std::move(chaptersUs);
        return title;
    }

    std::vector<std::vector<std::string>> Listed()
    {
        const auto listed = TestSupport::RunTool({"lsdvd", "-c", scratch_.Path().string()});
        EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
        return ListedChapters(listed.out);
    }

    // The first sector of each cell of the title set's cell address table.
    std::vector<uint32_t> CellStarts()
    {
        const std::vector<uint8_t> ifo = ReadAll(videoTs_ / "VTS_01_0.IFO");
        const size_t table = size_t(Get32(ifo, 0xE0)) * kSector;
        const size_t end = table + Get32(ifo, table + 4) + 1;
        std::vector<uint32_t> out;
        for (size_t at = table + 8; at + 12 <= end; at += 12) {
            out.push_back(Get32(ifo, at + 4));
        }
        return out;
    }

    TestSupport::ScratchFolder scratch_{"dvd-title-folder"};
    fs::path videoTs_ = scratch_.Path() / "VIDEO_TS";
    std::vector<uint32_t> navPacks_;
};

struct ChapterCase
{
    const char* name;
    std::vector<int64_t> chaptersUs;
    std::vector<std::string> lengths;
    std::vector<int> firstVobus; // the VOBU each cell begins with
};

TEST_F(DvdTitleFolderTest, ChaptersBeginAtTheVobuAtOrAfterTheirTime)
{
    const ChapterCase cases[] = {
        {"no chapters", {}, {"00:00:06.000"}, {0}},
        {"a chapter at 0 and two at VOBU starts",
         {0, 1200000, 3000000},
         {"00:00:01.200", "00:00:01.800", "00:00:03.000"},
         {0, 2, 5}},
        {"between two VOBUs: the later one", {1000000}, {"00:00:01.200", "00:00:04.800"}, {0, 2}},
        {"unsorted, two on one VOBU",
         {3100000, 1000000, 1100000},
         {"00:00:01.200", "00:00:02.400", "00:00:02.400"},
         {0, 2, 6}},
        {"the last one in the last VOBU", {5300000}, {"00:00:05.400", "00:00:00.600"}, {0, 9}},
        {"after the last VOBU start: nothing to play", {5500000, 9000000}, {"00:00:06.000"}, {0}},
    };
    for (const ChapterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ClipIO::WriteDvdTitleInfo(videoTs_, Title(6000000, c.chaptersUs)), "");
        const auto listed = Listed();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0], c.lengths);
        std::vector<uint32_t> expected;
        for (int vobu : c.firstVobus) {
            expected.push_back(navPacks_[static_cast<size_t>(vobu)]);
        }
        EXPECT_EQ(CellStarts(), expected);
        EXPECT_EQ(ReadAll(videoTs_ / "VTS_01_0.IFO"), ReadAll(videoTs_ / "VTS_01_0.BUP"));
    }
}

TEST_F(DvdTitleFolderTest, TwoTitlesKeepEachItsOwnChapters)
{
    // 3 s of two chapters, then 3 s of three: a swap of the titles' tables would show.
    ASSERT_EQ(
        ClipIO::WriteDvdTitleInfo(videoTs_, std::vector<ClipIO::DvdTitle>{Title(3000000, {0, 1200000}),
                                                                          Title(3000000, {600000, 1800000})}),
        "");
    const auto listed = TestSupport::RunTool({"lsdvd", "-c", scratch_.Path().string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Title: 01, Length: 00:00:03.000 Chapters: 02"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("Title: 02, Length: 00:00:03.000 Chapters: 03"), std::string::npos)
        << listed.out;
    EXPECT_EQ(ListedChapters(listed.out),
              (std::vector<std::vector<std::string>>{{"00:00:01.200", "00:00:01.800"},
                                                     {"00:00:00.600", "00:00:01.200", "00:00:01.200"}}));
    EXPECT_EQ(CellStarts(),
              (std::vector<uint32_t>{navPacks_[0], navPacks_[2], navPacks_[5], navPacks_[6], navPacks_[8]}));
}

TEST_F(DvdTitleFolderTest, ATitleWithoutAVobuOfItsOwnIsRefused)
{
    // The second title would begin past the stream's last VOBU start.
    const std::string error = ClipIO::WriteDvdTitleInfo(
        videoTs_, std::vector<ClipIO::DvdTitle>{Title(5800000, {}), Title(200000, {})});
    EXPECT_NE(error.find("title 2 has no VOBU"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(videoTs_ / "VIDEO_TS.IFO"));
}

} // namespace
