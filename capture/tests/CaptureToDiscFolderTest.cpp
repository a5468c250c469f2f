// Capturing from the virtual device into the disc folder types: a DVD-Video folder (MPEG-2 and
// AC-3 in VTS_01_1.VOB with its information files), listed by lsdvd, and a Blu-ray folder (MPEG-2
// and AC-3 in BDMV/STREAM/00000.m2ts with its index, movie object, playlist and clip
// information), read by bd_info and bd_list_titles; the streams checked with ffprobe and the
// title's length against the time the capture ran.

#include "VirtualCameraTest.h"

#include "capture/VideoCaptureParameters.h"

#include "platform/win/WinString.h"

#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

namespace {

using namespace Qiv_VideoCapture;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kProfiles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profileset ver=\"1\">\n"
    "  <profile name=\"DVD\" description=\"\" comment=\"\" GUID=\"\">\n"
    "    <videoinfo filetype=\"11\"><format FormatClass=\"CQivMPEGsVideoFormat\" fccHandler=\"MPG2\" "
    "Bitrate=\"4000000\" FrameRate=\"25\" Width=\"352\" Height=\"288\" ColorSpace=\"2\" AspectRatioX=\"4\" "
    "AspectRatioY=\"3\" InternalCodecType=\"21\" ThreadCount=\"0\" ExtraData=\"\"/></videoinfo>\n"
    "    <audioinfo><format FormatClass=\"CQivAudioFormat\" FormatTag=\"8192\" SampleRate=\"48000\" "
    "Bitrate=\"192000\" Channels=\"2\" SampleSize=\"16\" BlockAlign=\"4\" ChannelsMask=\"3\" "
    "ExtraData=\"\"/></audioinfo>\n"
    "  </profile>\n"
    "  <profile name=\"Blu-ray\" description=\"\" comment=\"\" GUID=\"\">\n"
    "    <videoinfo filetype=\"27\"><format FormatClass=\"CQivMPEGsVideoFormat\" fccHandler=\"MPG2\" "
    "Bitrate=\"4000000\" FrameRate=\"25\" Width=\"352\" Height=\"288\" ColorSpace=\"2\" AspectRatioX=\"4\" "
    "AspectRatioY=\"3\" InternalCodecType=\"21\" ThreadCount=\"0\" ExtraData=\"\"/></videoinfo>\n"
    "    <audioinfo><format FormatClass=\"CQivAudioFormat\" FormatTag=\"8192\" SampleRate=\"48000\" "
    "Bitrate=\"192000\" Channels=\"2\" SampleSize=\"16\" BlockAlign=\"4\" ChannelsMask=\"3\" "
    "ExtraData=\"\"/></audioinfo>\n"
    "  </profile>\n</profileset>\n";

// The entries of the first stream of that kind, comma-separated.
std::string Probe(const fs::path& file, const char* stream, const char* entries)
{
    auto result = TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                        entries, "-of", "csv=p=0", file.string()});
    // The first line: a transport stream lists its streams again under its program.
    std::string out = result.out.substr(0, result.out.find('\n'));
    while (!out.empty() && (out.back() == '\n' || out.back() == ',')) {
        out.pop_back();
    }
    return out;
}

class CaptureToDiscFolderTest : public CaptureTests::VirtualCameraTest
{
protected:
    VideoCaptureParameters& Model() { return VirtualCameraTest::Model(kProfiles); }
    // Captures about two seconds into `folder` with the profile; the seconds measured inside and
    // outside the start and stop calls, between which the title's length lies.
    void Capture(int32_t profile, const fs::path& folder, double& inside, double& outside)
    {
        VideoCaptureParameters& model = *model_;
        const auto& formats = model.GetVideoFormats();
        int32_t entry = -1;
        for (size_t i = 0; i < formats.size() && entry < 0; ++i) {
            if (formats[i].ProfileIndex == profile) {
                entry = int32_t(i);
            }
        }
        ASSERT_GE(entry, 0);
        width_ = formats[size_t(entry)].Codec.Width;
        height_ = formats[size_t(entry)].Codec.Height;
        model.ChangeParameter(ptVideoFormat, entry);
        model.SetCaptureFileName(UnicodeString(Platform::Utf8ToUtf16(folder.string())));
        model.SetParameters();
        const auto beforeStart = Clock::now();
        model.StartCapture();
        ASSERT_TRUE(model.IsCapture());
        const auto started = Clock::now();
        // Two seconds, and at least until the stream has its first bytes however busy the machine.
        while (Clock::now() - started < std::chrono::seconds(2) ||
               (model.GetCaptureFileSize() <= 0 && Clock::now() - started < std::chrono::seconds(30))) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const auto beforeStop = Clock::now();
        model.StopCapture();
        const auto stopped = Clock::now();
        EXPECT_FALSE(model.IsCapture());
        inside = std::chrono::duration<double>(beforeStop - started).count();
        outside = std::chrono::duration<double>(stopped - beforeStart).count();
        // Finished: the size of the whole folder.
        uintmax_t total = 0;
        for (const auto& file : fs::recursive_directory_iterator(folder)) {
            total += file.is_regular_file() ? file.file_size() : 0;
        }
        EXPECT_EQ(uintmax_t(model.GetCaptureFileSize()), total);
    }

    std::string Size(const std::string& codec) const
    {
        return codec + "," + std::to_string(width_) + "," + std::to_string(height_);
    }

    int32_t width_ = 0, height_ = 0; // the pictures of the entry captured
};

double Seconds(const std::smatch& m, size_t first)
{
    return std::stoi(m[first].str()) * 3600.0 + std::stoi(m[first + 1].str()) * 60.0 +
           std::stod(m[first + 2].str());
}

TEST_F(CaptureToDiscFolderTest, ADvdFolderListsItsTitleWithTheCapturedLengthAndStreams)
{
    ORBELLE_REQUIRE_TOOL("lsdvd");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    Model();
    const fs::path folder = scratch_.Path() / "dvd";
    double inside = 0, outside = 0;
    ASSERT_NO_FATAL_FAILURE(Capture(0, folder, inside, outside));
    const fs::path vob = folder / "VIDEO_TS" / "VTS_01_1.VOB";
    for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        EXPECT_TRUE(fs::exists(folder / "VIDEO_TS" / file)) << file;
    }
    EXPECT_EQ(Probe(vob, "v:0", "stream=codec_name,width,height"), Size("mpeg2video"));
    EXPECT_EQ(Probe(vob, "a:0", "stream=codec_name,sample_rate"), "ac3,48000");

    const auto listed = TestSupport::RunTool({"lsdvd", "-a", "-v", folder.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    std::smatch title;
    ASSERT_TRUE(std::regex_search(listed.out, title,
                                  std::regex("Title: 01, Length: (\\d+):(\\d+):(\\d+\\.\\d+) Chapters: 01")))
        << listed.out;
    const double seconds = Seconds(title, 1);
    EXPECT_GE(seconds, inside - 1.0 / 25) << listed.out;
    EXPECT_LE(seconds, outside + 1.0 / 25) << listed.out;
    // The size class of pictures no wider than 352 and no taller than 288 lines (lsdvd names the
    // standard's height with it).
    ASSERT_LE(width_, 352);
    ASSERT_LE(height_, 288);
    EXPECT_TRUE(std::regex_search(listed.out, std::regex("Format: PAL, Aspect ratio: 4/3, Width: 352,")))
        << listed.out;
    EXPECT_TRUE(std::regex_search(listed.out, std::regex("FPS: 25\\.00"))) << listed.out;
    EXPECT_TRUE(std::regex_search(listed.out, std::regex("Audio: 1, .*Format: ac3.*Channels: 2")))
        << listed.out;
    EXPECT_FALSE(std::regex_search(listed.out, std::regex("Audio: 2"))) << listed.out;
}

TEST_F(CaptureToDiscFolderTest, ABluRayFolderPlaysItsStreamAsOneTitleOfTheCapturedLength)
{
    ORBELLE_REQUIRE_TOOL("bd_info");
    ORBELLE_REQUIRE_TOOL("bd_list_titles");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    Model();
    const fs::path folder = scratch_.Path() / "bluray";
    double inside = 0, outside = 0;
    ASSERT_NO_FATAL_FAILURE(Capture(1, folder, inside, outside));
    const fs::path stream = folder / "BDMV" / "STREAM" / "00000.m2ts";
    EXPECT_EQ(fs::file_size(stream) % 192, 0u) << "source packets";
    EXPECT_EQ(Probe(stream, "v:0", "stream=codec_name,width,height"), Size("mpeg2video"));
    EXPECT_EQ(Probe(stream, "a:0", "stream=codec_name,sample_rate"), "ac3,48000");

    const auto info = TestSupport::RunTool({"bd_info", folder.string()});
    EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("HDMV titles\\s*:\\s*1\\b"))) << info.out;
    const auto titles = TestSupport::RunTool({"bd_list_titles", folder.string(), "-a"});
    ASSERT_EQ(titles.exitCode, 0) << titles.out << titles.err;
    std::smatch title;
    ASSERT_TRUE(std::regex_search(titles.out, title, std::regex("duration: (\\d+):(\\d+):(\\d+)")))
        << titles.out;
    // bd_list_titles shows whole seconds.
    const double seconds = Seconds(title, 1);
    EXPECT_GE(seconds, std::floor(inside - 1.0 / 25)) << titles.out;
    EXPECT_LE(seconds, outside + 1.0 / 25) << titles.out;
    EXPECT_TRUE(std::regex_search(titles.out, std::regex("V:1 A:1"))) << titles.out;
}

} // namespace
