// Every output type the recut writes, read back by outside tools: one project with a clip effect
// limited by a mask, two picture-in-picture overlays (one keyed out by its colour) and a
// cross-fade, recut into each type; ffprobe reads the streams, codecs, size and length, and the
// pictures show the project in each. The disc types are folders: lsdvd and bd_list_titles find
// their title.

#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace RenderFixtures;

constexpr double kFrameMs = 40;
constexpr int kFrames = 40; // 1000 ms + 1000 ms less the 400 ms cross-fade, at 25 fps

// Blue with its left half inverted (yellow), cross-fading over 600..1000 ms into red. Over it a
// white overlay in the top-right quarter and a green one in the bottom-left quarter, which the
// key takes out. Positions in the output's own pixels.
std::string Project(int width, int height, const std::string& destination, int fileType,
                    const std::string& formatClass)
{
    const std::string effects =
        "<VideoTransforms><ImageCopy index-from=\"0\" index-to=\"10\"/><ImageTransform-AdjustInvert/>"
        "<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"3\" metric=\"3\" mask-points=\"0 0 0.5 "
        "1\"/><ImageClear index=\"10\"/></VideoTransforms>";
    auto overlay = [&](unsigned color, int cx, int cy, const std::string& key) {
        return "<VideoOverlay><OverlaySetting StartTime=\"0\" EndTime=\"1600\" AudioWeight=\"100\">"
               "<AlphaTransparency>255</AlphaTransparency><centerx>" +
               std::to_string(cx) + "</centerx><centery>" + std::to_string(cy) +
               "</centery><Rotate Angle=\"0\"/>" + key + "</OverlaySetting><SingleSource><VideoSources>" +
               ColorSource(color, 1600) + "</VideoSources><DestinationFormat><VideoFormat Width=\"" +
               std::to_string(width / 2) + "\" Height=\"" + std::to_string(height / 2) +
               "\"/></DestinationFormat></SingleSource></VideoOverlay>";
    };
    JobParts parts;
    parts.width = width;
    parts.height = height;
    if (!formatClass.empty()) {
        parts.formatClass = formatClass;
    }
    parts.sources = "<ColorSource Color=\"16711680\" Duration=\"1000\">" + effects + "</ColorSource>" +
                    Fade(400) + ColorSource(0x0000FF, 1000);
    parts.videoOverlays =
        overlay(0xFFFFFF, width * 3 / 4, height / 4, "") +
        overlay(0x00FF00, width / 4, height * 3 / 4,
                "<ChromokeySetting Type=\"1\" color=\"65280\" threshold=\"40\" edgessmooth=\"10\"/>");
    return Job(parts, destination, fileType);
}

// The mean full-range luma inside a quarter of the frame (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right), the frame scaled to 160x120.
double Quarter(const std::vector<unsigned char>& luma, int quarter)
{
    const int x0 = quarter % 2 * 80, y0 = quarter / 2 * 60;
    double sum = 0;
    for (int y = y0 + 10; y < y0 + 50; ++y) {
        for (int x = x0 + 10; x < x0 + 70; ++x) {
            sum += luma.at(static_cast<size_t>(y) * 160 + x);
        }
    }
    return sum / (40 * 60);
}

int FrameRate(const std::string& file)
{
    const std::vector<std::string> lines =
        Lines(Probe(file, "-select_streams v:0 -show_entries stream=r_frame_rate"));
    if (lines.empty()) {
        return -1;
    }
    const size_t slash = lines.front().find('/');
    const double num = std::atof(lines.front().c_str());
    const double den = slash == std::string::npos ? 1 : std::atof(lines.front().c_str() + slash + 1);
    return den > 0 ? static_cast<int>(std::lround(num / den)) : -1;
}

TEST(RenderOutputTypesTest, EachTypeHoldsTheProjectWithItsProfilesStreams)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    struct Case
    {
        int fileType;
        const char* name;             // the destination; a folder for the disc types
        const char* stream;           // the stream file inside a disc folder; empty for a file
        const char* codecs;           // the distinct codecs of the streams, sorted
        int width, height;            // the job's size
        const char* size;             // the size written
        const char* formatClass = ""; // the profile's video format (empty: H.264)
    };
    const Case cases[] = {
        {4, "t.rm", "", "ac3,rv20", 320, 240, "320x240"},
        {7, "t.swf", "", "flv1,mp3", 320, 240, "320x240"},
        {49, "t.f4v", "", "aac,h264", 320, 240, "320x240"},
        {15, "t.3gp", "", "aac,h264", 176, 144, "176x144"},
        {16, "m.3gp", "", "aac,mpeg4", 320, 240, "320x240", "CQivMPEG4VideoFormat"},
        // The profile's codec where the container holds either.
        {19, "m.mp4", "", "aac,mpeg4", 320, 240, "320x240", "CQivMPEG4VideoFormat"},
        {1, "h.avi", "", "h264,mp3", 320, 240, "320x240", "CQivH264VideoFormat"},
        {1, "m.avi", "", "mp3,mpeg4", 320, 240, "320x240", "CQivMPEG4VideoFormat"},
        {18, "t.3g2", "", "aac,h264", 176, 144, "176x144"},
        {29, "t.amv", "", "adpcm_ima_amv,amv", 160, 120, "160x120"},
        {55, "t.webm", "", "vorbis,vp8", 320, 240, "320x240"},
        {6, "t.dv", "", "dvvideo,pcm_s16le", 720, 576, "720x576"},
        {0, "byname.webm", "", "vorbis,vp8", 320, 240, "320x240"},
        // A DVD title takes the PAL size whatever the job asks; a Blu-ray one a size of its own.
        {11, "dvd", "VIDEO_TS/VTS_01_1.VOB", "ac3,dvd_nav_packet,mpeg2video", 320, 240, "720x576"},
        {27, "bd", "BDMV/STREAM/00000.m2ts", "ac3,h264", 1280, 720, "1280x720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string destination = Output(c.name);
        std::filesystem::remove_all(destination);
        const std::string folder = std::string(c.stream).empty() ? "" : destination + "/";
        Outcome outcome = Render(
            Project(c.width, c.height, folder.empty() ? destination : folder, c.fileType, c.formatClass),
            120);
        ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
        const std::string file = folder.empty() ? destination : folder + c.stream;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;

        EXPECT_EQ(Codecs(file), c.codecs);
        EXPECT_EQ(FrameSize(file), c.size);
        EXPECT_EQ(FrameRate(file), 25);
        EXPECT_EQ(VideoFrameCount(file), kFrames);
        const double duration = DurationMs(file);
        if (duration > 0) { // SWF and AMV files state no length of their own
            EXPECT_NEAR(duration, kFrames * kFrameMs, 3 * kFrameMs);
        }

        // Full-range lumas: blue 29, red 76, yellow 226, green 150, white 255.
        const auto early = Luma(file, 5), mid = Luma(file, 20), late = Luma(file, 35);
        EXPECT_NEAR(Quarter(early, 0), 226, 16) << "the masked effect";
        EXPECT_NEAR(Quarter(early, 1), 255, 16) << "the white overlay";
        EXPECT_NEAR(Quarter(early, 2), 226, 16) << "the keyed overlay";
        EXPECT_NEAR(Quarter(early, 3), 29, 16) << "outside the mask";
        EXPECT_NEAR(Quarter(mid, 3), (29 + 76) / 2.0, 16) << "half-way through the cross-fade";
        EXPECT_NEAR(Quarter(late, 3), 76, 16) << "after the cross-fade";
    }
    // The disc folders are read as discs.
    const std::string dvd = ToolOutput({"lsdvd", Folder().string() + "/out/dvd"});
    EXPECT_NE(dvd.find("Title: 01"), std::string::npos) << dvd;
    const std::string bd = ToolOutput({"bd_list_titles", Folder().string() + "/out/bd"});
    EXPECT_NE(bd.find("index:"), std::string::npos) << bd;
}

// The two small players' files, laid out by the capture's writer of them: MTV at the rate its
// 128 kb/s MP3 blocks allow that its players show (16 a second for the 25 asked), raw pictures
// of the job's size; DPG at 25 a second, its streams where its header says. Both show the
// project.
TEST(RenderOutputTypesTest, PlayerFilesHoldTheProjectAtTheirOwnRates)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const auto check = [](const std::string& file, int rate) {
        EXPECT_EQ(FrameRate(file), rate);
        EXPECT_NEAR(VideoFrameCount(file), kFrames * kFrameMs * rate / 1000, 2);
        const auto early = Luma(file, rate / 5), late = Luma(file, rate * 7 / 5);
        EXPECT_NEAR(Quarter(early, 0), 226, 20) << "the masked effect";
        EXPECT_NEAR(Quarter(early, 1), 255, 20) << "the white overlay";
        EXPECT_NEAR(Quarter(early, 3), 29, 20) << "outside the mask";
        EXPECT_NEAR(Quarter(late, 3), 76, 20) << "after the cross-fade";
    };
    {
        SCOPED_TRACE("mtv");
        const std::string file = Output("t.mtv");
        Outcome outcome = Render(Project(160, 128, file, 31, ""), 120);
        ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
        EXPECT_EQ(Codecs(file), "mp3,rawvideo");
        EXPECT_EQ(FrameSize(file), "160x128");
        check(file, 16);
    }
    {
        SCOPED_TRACE("dpg");
        const std::string file = Output("t.dpg");
        Outcome outcome = Render(Project(256, 192, file, 33, ""), 120);
        ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 48u);
        const auto field = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
        };
        EXPECT_EQ(bytes.substr(0, 4), "DPG2");
        EXPECT_EQ(field(8), 25u * 256);
        EXPECT_EQ(size_t(field(36) + field(40)), bytes.size());
        const std::string sound = Output("t.mp2"), video = Output("t.m1v");
        std::ofstream(sound, std::ios::binary) << bytes.substr(field(20), field(24));
        std::ofstream(video, std::ios::binary) << bytes.substr(field(28), field(32));
        EXPECT_EQ(Codecs(sound), "mp2");
        EXPECT_EQ(Codecs(video), "mpeg1video");
        EXPECT_EQ(FrameSize(video), "256x192");
        EXPECT_EQ(VideoFrameCount(video), int(field(4)));
        check(video, 25);
    }
}

} // namespace

// A DVD job's chapters (its "DVDParam") become the title's chapters, each begun at the first
// VOBU at or after its time (a VOBU every 0.6 s at PAL's 15-picture groups).
TEST(RenderOutputTypesTest, ADvdFolderHoldsTheJobsChapters)
{
    ORBELLE_REQUIRE_TOOL("lsdvd");
    JobParts parts;
    // One colour: no change of scene starts a group of pictures of its own.
    parts.sources = ColorSource(0xFF0000, 3000);
    const std::string folder = Output("chapters-dvd");
    std::string job = Job(parts, folder, 11);
    const std::string chapters = "<AdditionalParam><DVDParam><Titleset TitlesetNumber=\"0\"/><Chapters>"
                                 "<Chapter TimeStamp=\"0\"/><Chapter TimeStamp=\"1000\"/>"
                                 "<Chapter TimeStamp=\"1800\"/></Chapters></DVDParam></AdditionalParam>";
    job.replace(job.find("<AdditionalParam/>"), std::string("<AdditionalParam/>").size(), chapters);
    const Outcome outcome = Render(job);
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    const std::string listed = ToolOutput({"lsdvd", "-c", folder});
    EXPECT_NE(listed.find("Title: 01, Length: 00:00:03.000 Chapters: 03"), std::string::npos) << listed;
    for (const char* chapter : {"Chapter: 01, Length: 00:00:01.200", "Chapter: 02, Length: 00:00:00.600",
                                "Chapter: 03, Length: 00:00:01.200"}) {
        EXPECT_NE(listed.find(chapter), std::string::npos) << chapter << "\n" << listed;
    }
}
