// Recuts asked for no re-encoding: the output's pictures between key frames are the source's own
// packets (compared by ffprobe's MD5 of each packet), only the pictures before the first key
// frame inside the cut and after the last one in decoding order are encoded again, and the
// whole output decodes to the cut's pictures.

#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

using namespace RenderFixtures;

namespace {

const int kQuietLibraries = (av_log_set_level(AV_LOG_ERROR), 0);

constexpr double kFrameMs = 40;

// H.264 with two B-frames between references and a key frame every second, AAC sound: 4 s at
// 25 pictures a second, 320x240.
std::string GopClip()
{
    std::filesystem::path file = Folder() / "copy-source.mp4";
    std::string error;
    if (!std::filesystem::exists(file)) {
        TestSupport::MakeMedia({"-f",
                                "lavfi",
                                "-i",
                                "testsrc2=size=320x240:rate=25:duration=4",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440:duration=4",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "fast",
                                "-g",
                                "25",
                                "-keyint_min",
                                "25",
                                "-sc_threshold",
                                "0",
                                "-bf",
                                "2",
                                "-pix_fmt",
                                "yuv420p",
                                "-c:a",
                                "aac",
                                "-shortest"},
                               file.string(), &error);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << error;
    return file.string();
}

// A number as ffprobe prints it, whatever locale another test of this program left set.
double Number(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct VideoPacket
{
    double ptsMs;
    bool key;
    std::string hash;
};

// The first video stream's packets in file (decoding) order.
std::vector<VideoPacket> Packets(const std::string& file)
{
    std::vector<VideoPacket> packets;
    for (const std::string& line : Lines(ToolOutput(
             {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_packets", "-show_data_hash", "MD5",
              "-show_entries", "packet=pts_time,flags,data_hash", "-of", "csv=p=0", file}))) {
        // pts_time,flags,MD5:...
        size_t first = line.find(',');
        size_t second = line.find(',', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        packets.push_back({Number(line.substr(0, first)) * 1000.0,
                           line.substr(first + 1, second - first - 1).find('K') != std::string::npos,
                           line.substr(second + 1)});
    }
    return packets;
}

std::string CopyJob(const std::string& clip, double startMs, double endMs, const std::string& destination,
                    double speed = 1)
{
    JobParts parts;
    parts.sources = VideoSource(clip, startMs, endMs, speed);
    parts.width = 320;
    parts.height = 240;
    std::string job = Job(parts, destination, 19);
    job.replace(job.find("<Cutlane "), 9, "<Cutlane SuppressReencoding=\"1\" ");
    return job;
}

// The run of source packets a cut copies: from the first key frame inside the cut, in decoding
// order, up to the first packet whose picture lies past the end.
std::vector<std::string> CopiedRun(const std::vector<VideoPacket>& source, double startMs, double endMs)
{
    std::vector<std::string> run;
    size_t i = 0;
    while (i < source.size() && !(source[i].key && source[i].ptsMs >= startMs - kFrameMs / 2)) {
        ++i;
    }
    for (; i < source.size() && source[i].ptsMs < endMs - kFrameMs / 2; ++i) {
        run.push_back(source[i].hash);
    }
    return run;
}

struct Cut
{
    const char* name;
    double startMs;
    double endMs;
    bool copies;       // a key frame lies inside the cut
    bool encodesAgain; // the cut does not lie on key frames
};

class StreamCopyTest : public ::testing::TestWithParam<Cut>
{
};

TEST_P(StreamCopyTest, CopiesTheSourcesPacketsBetweenKeyFramesAndEncodesOnlyTheEdges)
{
    const Cut cut = GetParam();
    const std::string clip = GopClip();
    const std::string out = (Folder() / (std::string("copy-") + cut.name + ".mp4")).string();
    Outcome outcome = Render(CopyJob(clip, cut.startMs, cut.endMs, out));
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);

    const std::vector<VideoPacket> output = Packets(out);
    const std::vector<std::string> run = CopiedRun(Packets(clip), cut.startMs, cut.endMs);
    const int frames = static_cast<int>(std::lround((cut.endMs - cut.startMs) / kFrameMs));
    ASSERT_EQ(static_cast<int>(output.size()), frames);
    EXPECT_EQ(!run.empty(), cut.copies);
    // The source's run appears whole and in order; the rest are the encoded edges.
    size_t at = 0;
    while (!run.empty() && at < output.size() && output[at].hash != run.front()) {
        ++at;
    }
    ASSERT_LE(at + run.size(), output.size()) << "the first copied packet is missing";
    for (size_t k = 0; k < run.size(); ++k) {
        EXPECT_EQ(output[at + k].hash, run[k]) << "packet " << at + k << " of the output";
    }
    EXPECT_EQ(output.size() > run.size(), cut.encodesAgain);

    // Everything decodes without a complaint, and the pictures are the cut's.
    EXPECT_EQ(ToolOutput({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"}), "");
    EXPECT_EQ(VideoFrameCount(out), frames);
    for (int index : {0, frames / 2, frames - 1}) {
        const int sourceIndex = static_cast<int>(std::lround(cut.startMs / kFrameMs)) + index;
        EXPECT_LT(MeanDifference(Luma(out, index), Luma(clip, sourceIndex)), 3.0) << "frame " << index;
    }
    // The sound is the cut's too, within one packet of sound.
    const std::string audio = Probe(out, "-select_streams a:0 -show_entries stream=codec_name");
    EXPECT_EQ(audio, "aac\n");
    const double soundMs =
        std::atof(Probe(out, "-select_streams a:0 -show_entries stream=duration").c_str()) * 1000;
    EXPECT_NEAR(soundMs, cut.endMs - cut.startMs, 1024 * 1000.0 / 44100 + 1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, StreamCopyTest,
                         ::testing::Values(Cut{"on_key_frames", 1000, 3000, true, false},
                                           Cut{"between_key_frames", 1400, 3560, true, true},
                                           Cut{"inside_one_group", 2200, 2600, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamCopyJobTest, AJobThatChangesThePicturesIsRenderedAsBefore)
{
    const std::string clip = GopClip();
    const std::string out = (Folder() / "copy-speed.mp4").string();
    Outcome outcome = Render(CopyJob(clip, 0, 2000, out, 2));
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    EXPECT_EQ(VideoFrameCount(out), 25);
    EXPECT_LT(MeanDifference(Luma(out, 10), Luma(clip, 20)), 6.0);
}

} // namespace
