#include "platform/testing/MediaFixture.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// ffprobe's description of the first stream of a kind, as "codec,width,height,rate" for video
// and "codec,sample_rate" for audio.
std::string Probe(const std::string& path, const char* stream, const char* entries)
{
    return TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                 std::string("stream=") + entries, "-of", "csv=p=0", path})
        .out;
}

// ORBELLE_MEDIA_CACHE for the lifetime of the object.
class CacheFolder
{
public:
    explicit CacheFolder(const std::string& path)
    {
        const char* old = std::getenv("ORBELLE_MEDIA_CACHE");
        had_ = old != nullptr;
        old_ = old ? old : "";
        ::setenv("ORBELLE_MEDIA_CACHE", path.c_str(), 1);
    }
    ~CacheFolder()
    {
        if (had_) {
            ::setenv("ORBELLE_MEDIA_CACHE", old_.c_str(), 1);
        } else {
            ::unsetenv("ORBELLE_MEDIA_CACHE");
        }
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(MediaFixtureTest, ClipsHaveTheAskedSizeRateCodecAndContainer)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    TestSupport::ScratchFolder scratch("clips");
    struct Case
    {
        TestSupport::ClipSpec clip;
        const char* stream;
        const char* entries;
        const char* expected;
    };
    TestSupport::ClipSpec video;
    video.width = 48;
    video.height = 32;
    video.frameRate = 10;
    video.frames = 5;
    video.videoCodec = "mpeg4";
    video.audioCodec = "aac";
    video.container = ".mp4";
    TestSupport::ClipSpec audio;
    audio.kind = TestSupport::ClipSpec::Kind::Audio;
    audio.seconds = 0.25;
    audio.sampleRate = 22050;
    audio.audioCodec = "pcm_s16le";
    audio.container = ".wav";
    TestSupport::ClipSpec still;
    still.kind = TestSupport::ClipSpec::Kind::Still;
    still.width = 20;
    still.height = 10;
    still.container = ".png";
    const Case cases[] = {
        {video, "v:0", "codec_name,width,height,r_frame_rate,nb_frames", "mpeg4,48,32,10/1,5\n"},
        {video, "a:0", "codec_name", "aac\n"},
        {audio, "a:0", "codec_name,sample_rate", "pcm_s16le,22050\n"},
        {still, "v:0", "codec_name,width,height", "png,20,10\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = scratch.File("clip" + std::to_string(n++) + c.clip.container);
        std::string error;
        ASSERT_TRUE(TestSupport::MakeClip(c.clip, path, &error)) << error;
        EXPECT_EQ(Probe(path, c.stream, c.entries), c.expected) << path;
    }
}

TEST(MediaFixtureTest, TheCacheMakesAFileOnceAndHandsOutCopies)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder cache("cache");
    TestSupport::ScratchFolder scratch("copies");
    CacheFolder using_(cache.Path().string());
    const std::vector<std::string> args = {"-f",        "lavfi", "-i", "testsrc=size=16x16:rate=1",
                                           "-frames:v", "1"};

    ASSERT_TRUE(TestSupport::MakeMedia(args, scratch.File("a.png")));
    int cached = 0;
    fs::path kept;
    for (const auto& entry : fs::directory_iterator(cache.Path())) {
        if (entry.path().extension() == ".png") {
            ++cached;
            kept = entry.path();
        }
    }
    ASSERT_EQ(cached, 1);
    const auto made = fs::last_write_time(kept);

    // A caller that changes its copy does not change what the next caller gets.
    std::ofstream(scratch.File("a.png"), std::ios::trunc) << "changed";
    ASSERT_TRUE(TestSupport::MakeMedia(args, scratch.File("b.png")));
    EXPECT_EQ(fs::last_write_time(kept), made);
    EXPECT_EQ(fs::file_size(scratch.File("b.png")), fs::file_size(kept));

    // Other arguments or another container are another file.
    ASSERT_TRUE(TestSupport::MakeMedia(args, scratch.File("c.bmp")));
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=size=8x8:rate=1", "-frames:v", "1"},
                                       scratch.File("d.png")));
    cached = 0;
    for (const auto& entry : fs::directory_iterator(cache.Path())) {
        cached += entry.path().extension() != ".lock" ? 1 : 0;
    }
    EXPECT_EQ(cached, 3);
}

TEST(MediaFixtureTest, AFailedCommandIsReportedAndLeavesNothingCached)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder cache("cache");
    TestSupport::ScratchFolder scratch("failed");
    CacheFolder using_(cache.Path().string());
    std::string error;
    EXPECT_FALSE(
        TestSupport::MakeMedia({"-f", "lavfi", "-i", "no_such_source"}, scratch.File("x.mp4"), &error));
    EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(scratch.File("x.mp4")));
    for (const auto& entry : fs::directory_iterator(cache.Path())) {
        EXPECT_EQ(entry.path().extension(), ".lock") << entry.path();
    }
    EXPECT_EQ(TestSupport::CachedMedia({"-f", "lavfi", "-i", "no_such_source"}, "x.mp4"), "");
}

TEST(MediaFixtureTest, CachedMediaIsMadeOncePerProcess)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ClipSpec still;
    still.kind = TestSupport::ClipSpec::Kind::Still;
    still.container = ".png";
    const std::string first = TestSupport::CachedClip(still, "still");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::path(first).filename(), "still.png");
    fs::remove(first); // made once: the process does not make it again
    EXPECT_EQ(TestSupport::CachedClip(still, "still"), first);
    EXPECT_FALSE(fs::exists(first));
}

} // namespace
