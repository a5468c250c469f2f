// The index of a cut-off take rebuilt: an AVI (MJPEG pictures and PCM sound, as the takes are)
// cut as a kill leaves it (no index, the sizes and counts of its start, a last chunk written in
// part) plays again with the frames written whole; a file that is no AVI is left as it is.

#include "panecast/AviRecovery.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Zero32(std::string& bytes, size_t at)
{
    std::memset(&bytes[at], 0, 4);
}

int ProbedFrames(const std::string& file)
{
    const auto probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v",
                              "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file});
    return std::atoi(probe.out.c_str());
}

} // namespace

TEST(AviRecoveryTest, ACutOffTakePlaysAgainWithTheFramesWrittenWhole)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    TestSupport::ScratchFolder scratch("avirecovery");
    const std::string whole = scratch.File("whole.avi");
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15:duration=3", "-f",
                                        "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                                        "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest"},
                                       whole));
    ASSERT_EQ(45, ProbedFrames(whole));
    std::string bytes = Read(whole);
    // As a kill leaves it: no index, no sizes or counts, the last chunk cut.
    const size_t index = bytes.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    bytes.resize(index - 100);
    Zero32(bytes, 4);
    Zero32(bytes, bytes.find("movi") - 4);
    const size_t avih = bytes.find("avih") + 8;
    Zero32(bytes, avih + 16);
    for (size_t strh = bytes.find("strh"); strh != std::string::npos; strh = bytes.find("strh", strh + 4)) {
        Zero32(bytes, strh + 8 + 32);
    }
    const std::string cut = scratch.File("cut.avi");
    Write(cut, bytes);

    const AviRecoveryResult mended = RebuildAviIndex(cut);
    ASSERT_TRUE(mended.ok) << mended.error;
    // The last chunk was cut; whichever stream it belonged to, at least 44 pictures stay whole.
    EXPECT_GE(mended.videoFrames, 44);
    EXPECT_LE(mended.videoFrames, 45);
    EXPECT_EQ(mended.videoFrames, ProbedFrames(cut));
    const auto duration = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", cut});
    // The duration the pictures kept make at 15 a second, within one picture.
    EXPECT_NEAR(mended.videoFrames / 15.0, std::atof(duration.out.c_str()), 1.0 / 15)
        << duration.out << duration.err;
}

TEST(AviRecoveryTest, AFileThatIsNoAviIsLeftAsItIs)
{
    TestSupport::ScratchFolder scratch("avirecovery");
    for (const std::string& content : {std::string("not a video at all, just text"), std::string("RIFF")}) {
        const std::string file = scratch.File("other.avi");
        Write(file, content);
        EXPECT_FALSE(RebuildAviIndex(file).ok);
        EXPECT_EQ(content, Read(file));
    }
}
