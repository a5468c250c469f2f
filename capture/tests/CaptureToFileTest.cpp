// Capturing from the virtual device through the parameter model: a native format and two output
// profiles, each for two seconds, checked with ffprobe; the size the model reports follows the
// file on disk while capturing and after; captures in a row each hold the size and rate chosen for
// them.

#include "VirtualCameraTest.h"

#include "capture/VideoCaptureParameters.h"

#include "platform/win/WinString.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
using Clock = std::chrono::steady_clock;

// Two profiles with MPEG-2 pictures (the kind the model pairs with a device format): an AVI file
// with PCM sound and a Matroska file with MPEG audio.
const std::string kProfiles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profileset ver=\"1\">\n"
    "  <profile name=\"AVI MPEG-2\" description=\"\" comment=\"\" GUID=\"\">\n"
    "    <videoinfo filetype=\"1\"><format FormatClass=\"CQivMPEGsVideoFormat\" fccHandler=\"MPG2\" "
    "Bitrate=\"4000000\" FrameRate=\"25\" Width=\"320\" Height=\"240\" ColorSpace=\"2\" AspectRatioX=\"4\" "
    "AspectRatioY=\"3\" InternalCodecType=\"21\" ThreadCount=\"0\" ExtraData=\"\"/></videoinfo>\n"
    "    <audioinfo><format FormatClass=\"CQivAudioFormat\" FormatTag=\"1\" SampleRate=\"44100\" "
    "Bitrate=\"1411200\" Channels=\"2\" SampleSize=\"16\" BlockAlign=\"4\" ChannelsMask=\"3\" "
    "ExtraData=\"\"/></audioinfo>\n"
    "  </profile>\n"
    "  <profile name=\"MKV MPEG-2\" description=\"\" comment=\"\" GUID=\"\">\n"
    "    <videoinfo filetype=\"8\"><format FormatClass=\"CQivMPEGsVideoFormat\" fccHandler=\"MPG2\" "
    "Bitrate=\"4000000\" FrameRate=\"25\" Width=\"320\" Height=\"240\" ColorSpace=\"2\" AspectRatioX=\"4\" "
    "AspectRatioY=\"3\" InternalCodecType=\"21\" ThreadCount=\"0\" ExtraData=\"\"/></videoinfo>\n"
    "    <audioinfo><format FormatClass=\"CQivAudioFormat\" FormatTag=\"80\" SampleRate=\"44100\" "
    "Bitrate=\"192000\" Channels=\"2\" SampleSize=\"16\" BlockAlign=\"4\" ChannelsMask=\"3\" "
    "ExtraData=\"\"/></audioinfo>\n"
    "  </profile>\n</profileset>\n";

// One line per stream: type, codec, width, height, rate.
std::vector<std::vector<std::string>> Streams(const std::string& path)
{
    auto result = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_type,codec_name,width,height,r_frame_rate", "-of",
                                        "compact=p=0:nk=1", path});
    std::vector<std::vector<std::string>> streams;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            continue; // side data sections
        }
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '|');) {
            fields.push_back(f);
        }
        streams.push_back(fields);
    }
    return streams;
}

double VideoSeconds(const std::string& path)
{
    auto count = TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    return count.exitCode == 0 ? std::stod(count.out) / 25.0 : -1;
}

class CaptureToFileTest : public CaptureTests::VirtualCameraTest
{
protected:
    VideoCaptureParameters& Model() { return VirtualCameraTest::Model(kProfiles); }
    // The entry of the profile (or -1: native) for 320 x 240.
    int32_t Entry(int32_t profile) const
    {
        const auto& formats = model_->GetVideoFormats();
        for (size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].ProfileIndex == profile && formats[i].Codec.Width == 320) {
                return int32_t(i);
            }
        }
        return -1;
    }
};

TEST_F(CaptureToFileTest, NativeAndProfileCapturesHoldWhatTheFormatSays)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    VideoCaptureParameters& model = Model();
    struct Case
    {
        int32_t profile;
        const char* file;
        const char* videoCodec;
        const char* audioCodec;
    };
    const Case cases[] = {
        {-1, "native.avi", "rawvideo", "pcm_s16le"},
        {0, "profile.avi", "mpeg2video", "pcm_s16le"},
        {1, "profile.mkv", "mpeg2video", "mp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int32_t entry = Entry(c.profile);
        ASSERT_GE(entry, 0);
        model.ChangeParameter(ptVideoFormat, entry);
        ASSERT_EQ(model.GetValue(ptVideoFormat), entry);
        const std::string path = (scratch_.Path() / c.file).string();
        model.SetCaptureFileName(UnicodeString(Platform::Utf8ToUtf16(path)));
        model.SetParameters();
        // The file runs from a moment inside StartCapture to one inside StopCapture: its length
        // lies between the times measured inside and outside the two calls.
        const auto beforeStart = Clock::now();
        model.StartCapture();
        ASSERT_TRUE(model.IsCapture());
        const auto started = Clock::now();
        int sizeChecks = 0;
        // Two seconds of capture, the size compared with the file meanwhile (at least once, however
        // long a busy machine takes to write the first of it).
        while (Clock::now() - started < std::chrono::seconds(2) ||
               (sizeChecks == 0 && Clock::now() - started < std::chrono::seconds(30))) {
            {
                const int64_t reported = model.GetCaptureFileSize();
                std::error_code ec;
                const auto onDisk = std::filesystem::file_size(path, ec);
                if (reported > 0 && !ec) {
                    EXPECT_EQ(uint64_t(reported), onDisk);
                    ++sizeChecks;
                }
            }
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const auto beforeStop = Clock::now();
        EXPECT_GT(sizeChecks, 0);
        model.StopCapture();
        const auto stopped = Clock::now();
        EXPECT_FALSE(model.IsCapture());
        // Finished: the size of the whole file.
        EXPECT_EQ(uint64_t(model.GetCaptureFileSize()), std::filesystem::file_size(path));
        const auto streams = Streams(path);
        ASSERT_EQ(streams.size(), 2u) << testing::PrintToString(streams);
        EXPECT_EQ(streams[0][0], c.videoCodec);
        EXPECT_EQ(streams[0][1], "video");
        EXPECT_EQ(streams[0][2], "320");
        EXPECT_EQ(streams[0][3], "240");
        EXPECT_EQ(streams[0][4], "25/1");
        EXPECT_EQ(streams[1][0], c.audioCodec);
        EXPECT_EQ(streams[1][1], "audio");
        // Within a frame of the capture's own time, which lies between the two measured.
        const double inside = std::chrono::duration<double>(beforeStop - started).count();
        const double outside = std::chrono::duration<double>(stopped - beforeStart).count();
        const double seconds = VideoSeconds(path);
        EXPECT_GE(seconds, inside - 1.0 / 25) << "the file is short of the time it captured";
        EXPECT_LE(seconds, outside + 1.0 / 25) << "the file holds more than the time it captured";
    }
}

// Captures in a row with the pictures' size and rate changed between them: each file holds the
// size and rate chosen for it, none of the capture before it. A device of two distinct outputs
// over the profiles the program ships.
class CapturesInARowTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void TearDown() override
    {
        model_.reset();
        ScriptedDevicesTest::TearDown();
    }
    std::unique_ptr<VideoCaptureParameters> model_;
};

TEST_F(CapturesInARowTest, EachCaptureHoldsTheSizeAndRateChosenForIt)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("lsdvd");
    UseTable(
        "device Two Sizes\n  type 2\n  audio tone\n  output I420 320x240 25\n  output I420 640x480 30\n");
    model_ = std::make_unique<VideoCaptureParameters>();
    model_->Initialize(MakeControl(),
                       UnicodeString(Platform::Utf8ToUtf16(std::string(ORBELLE_SOURCE_DIR) +
                                                           "/resources/profiles/captureprofiles.xml")));
    VideoCaptureParameters& model = *model_;
    model.ChangeParameter(ptDevice, 0);
    struct Kind
    {
        const char* name;
        int32_t formatKind;
        int32_t firstEntry; // of the 320 x 240 entry; the next one is 640 x 480
        const char* codec;
        const char* rates[2]; // of 25 and 30 pictures a second as the file holds them
        bool dvd;
    };
    const Kind kinds[] = {
        {"native", fkNative, 0, "rawvideo", {"25/1", "30/1"}, false},
        {"MPEG-2 DVD quality", fkMPEG2, 0, "mpeg2video", {"25/1", "30/1"}, false},
        {"MPEG-2 type 12", fkMPEG2, 2, "mpeg2video", {"25/1", "30/1"}, false},
        // A DVD plays 25 (PAL) or 29.97 (NTSC) pictures a second.
        {"DVD-Video folder", fkMPEG2, 4, "mpeg2video", {"25/1", "30000/1001"}, true},
    };
    int serial = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        model.ChangeParameter(ptFormatKind, kind.formatKind);
        // Small, large, small: both changes.
        for (int step : {0, 1, 0}) {
            const int32_t entry = kind.firstEntry + step;
            ASSERT_LT(size_t(entry), model.GetVideoFormats().size());
            const CodecParam& chosen = model.GetVideoFormats()[size_t(entry)].Codec;
            ASSERT_EQ(chosen.Width, step == 0 ? 320 : 640);
            model.ChangeParameter(ptVideoFormat, entry);
            ASSERT_EQ(model.GetValue(ptVideoFormat), entry);
            const std::filesystem::path output = scratch_.Path() / ("row_" + std::to_string(++serial) + "." +
                                                                    model.GetFileExtension().ToUtf8());
            model.SetCaptureFileName(UnicodeString(Platform::Utf8ToUtf16(output.string())));
            model.SetParameters();
            model.StartCapture();
            ASSERT_TRUE(model.IsCapture());
            // Until the stream has its first second, however busy the machine.
            ASSERT_TRUE(TestSupport::PumpUntil([&] { return model.GetCaptureFileSize() > 200000; }, 30000));
            model.StopCapture();
            ASSERT_FALSE(model.IsCapture());
            const std::string file =
                kind.dvd ? (output / "VIDEO_TS" / "VTS_01_1.VOB").string() : output.string();
            // The video stream (a DVD's comes after its navigation packets).
            std::vector<std::string> video;
            for (const auto& stream : Streams(file)) {
                if (video.empty() && stream.size() > 1 && stream[1] == "video") {
                    video = stream;
                }
            }
            EXPECT_EQ(video, (std::vector<std::string>{kind.codec, "video", step == 0 ? "320" : "640",
                                                       step == 0 ? "240" : "480", kind.rates[step]}))
                << file;
            if (kind.dvd) {
                const auto listed = TestSupport::RunTool({"lsdvd", "-v", output.string()});
                EXPECT_NE(listed.out.find(step == 0 ? "FPS: 25.00" : "FPS: 29.97"), std::string::npos)
                    << listed.out << listed.err;
            }
        }
    }
}

} // namespace
