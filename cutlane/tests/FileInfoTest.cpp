// The information lines of the file list and the names of audio tracks, for clips made with
// ffmpeg, compared with what ffprobe reports for the same files.

#include "cutlane/TFileInfoGenerator.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLineObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TimeLineEditing::VideoSource;

// ffprobe's answer for one stream entry, as "key=value" lines.
std::string Probe(const std::string& file, const std::string& streams, const std::string& entries)
{
    // The options shape the output for Value: "-v error" keeps ffprobe's banner out, and
    // "default=nw=1" leaves off the section wrapper lines, so that each entry stands alone as
    // "key=value".
    TestSupport::ToolResult r = TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", streams,
                                                      "-show_entries", entries, "-of", "default=nw=1", file});
    // This is EXPECT because the fatal ASSERT macros only compile in functions returning void.
    // After a failure the output is still returned, and Value then finds no key in an empty one.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Gives the text after "key=" on the matching line numbered by occurrence, counted from 0, or an
// empty string when there are too few matches.
std::string Value(const std::string& probe, const std::string& key, int occurrence = 0)
{
    std::istringstream lines(probe);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests for a prefix, so "language" does not match
        // "TAG:language=eng", and the added "=" stops a key from matching a longer one. The count
        // goes down only on a matching line, since && skips the right side otherwise: with
        // occurrence 1 the first match lowers it to 0 and the second is returned.
        if (line.rfind(key + "=", 0) == 0 && occurrence-- == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

// The frame rate ffprobe gives ("24000/1001") as the file list writes it.
std::string RateText(const std::string& fraction)
{
    // The text must hold a slash, as ffprobe's r_frame_rate does even for whole rates: "25/1"
    // gives 25, and "30000/1001" gives 29.97003.
    const size_t slash = fraction.find('/');
    const double rate = std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
    // The number is formatted by the same FrameRateText that the file list uses, so comparisons
    // made with it check the rate that was read. The rounding has fixed texts of its own in
    // FrameRatesToTheNearestThousandth.
    return FrameRateText(rate).ToUtf8();
}

// Gives each test its own COM apartment, timeline set-up and generator. The sources a test opens
// are locals of its body, so they are gone before TearDown closes COM.
class FileInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        // COM comes first because the objects made below live inside it. A failed ASSERT here also
        // keeps the test body from running.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<TimeLineEditing::Init>();
        generator = std::make_unique<TFileInfoGenerator>(nullptr);
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp. The explicit resets matter: left to the
        // fixture's destructor, both objects would outlive CoUninitialize.
        generator.reset();
        init.reset();
        CoUninitialize();
    }

    static std::unique_ptr<VideoSource> Open(const std::string& file)
    {
        HRESULT hr = S_OK;
        // Create hands over a raw pointer, which the unique_ptr owns from here on. The reason for
        // a failure comes back separately in hr and is printed in hexadecimal below.
        std::unique_ptr<VideoSource> source(VideoSource::Create(UnicodeString(file), hr, 0));
        EXPECT_NE(source, nullptr) << std::hex << hr;
        return source;
    }

    std::unique_ptr<TimeLineEditing::Init> init;
    std::unique_ptr<TFileInfoGenerator> generator;
};

TEST_F(FileInfoTest, VideoLinesShowTheRatioOnlyForAnamorphicSizes)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    // ratioShown is true exactly where the declared aspect differs from width:height, that is,
    // where pixels are not square. 720x480 is 3:2 by its size, so "4:3" is shown and "3:2" is not;
    // 1440x1080 is 4:3, so only "16:9" is shown; 1280x720 is 16:9 already.
    struct Case
    {
        int width, height;
        const char* aspect;
        const char* rate;
        bool ratioShown;
    } cases[] = {
        {720, 480, "4:3", "30000/1001", true}, {720, 480, "3:2", "30000/1001", false},
        {720, 576, "16:9", "25", true},        {1440, 1080, "16:9", "24000/1001", true},
        {1440, 1080, "4:3", "25", false},      {1280, 720, "16:9", "24000/1001", false},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size + " " + c.aspect);
        // The clip's name carries size, aspect and the first two digits of the rate, with the
        // colon replaced, as in "info-720x480-4-3-30.mpg". A new case must differ in one of these
        // to get a file name of its own.
        const std::string file = TestSupport::CachedMedia(
            {"-f", "lavfi", "-i", "testsrc=s=" + size + ":r=" + c.rate + ":d=0.2", "-f", "lavfi", "-i",
             "sine=f=440:d=0.2:r=48000", "-aspect", c.aspect, "-c:v", "mpeg2video", "-ac", "2", "-c:a", "mp2",
             "-shortest"},
            "info-" + size + "-" + std::string(c.aspect).replace(std::string(c.aspect).find(':'), 1, "-") +
                "-" + std::string(c.rate).substr(0, 2) + ".mpg");
        ASSERT_FALSE(file.empty());
        std::unique_ptr<VideoSource> source = Open(file);
        ASSERT_NE(source, nullptr);

        const std::string video = Probe(file, "v:0", "stream=width,height,display_aspect_ratio,r_frame_rate");
        const std::string audio = Probe(file, "a:0", "stream=sample_rate,channels");
        std::string ratio = Value(video, "display_aspect_ratio");
        // The expected text starts at the first comma because the codec's name is not compared
        // with ffprobe's. The first case builds ", 720x480 4:3, 29.97 fps".
        std::string expected = ", " + Value(video, "width") + "x" + Value(video, "height");
        if (c.ratioShown) {
            // Confirms that the aspect asked of ffmpeg really reached the file before the ratio is
            // put into the expected line.
            EXPECT_EQ(ratio, c.aspect);
            expected += " " + ratio;
        }
        expected += ", " + RateText(Value(video, "r_frame_rate")) + " fps";

        // Generate's result belongs to the caller, so it goes straight into a unique_ptr.
        std::unique_ptr<VideoFileInfo> info(generator->Generate(source.get()));
        EXPECT_EQ(info->Name.ToUtf8(), file);
        ASSERT_EQ(info->Lines->Count(), 2);
        const std::string line = info->Lines->Strings(0).ToUtf8();
        const size_t comma = line.find(", ");
        // Fatal, because substr would throw with npos as its start. The check after it rules out a
        // line that begins with the comma, which would mean an empty codec name.
        ASSERT_NE(comma, std::string::npos) << line;
        EXPECT_GT(comma, 0u) << "the codec name comes first: " << line;
        EXPECT_EQ(line.substr(comma), expected);
        const std::string sound = info->Lines->Strings(1).ToUtf8();
        EXPECT_EQ(sound.substr(sound.find(", ")),
                  ", " + Value(audio, "sample_rate") + " Hz, " + Value(audio, "channels") + " channels");
    }
}

TEST_F(FileInfoTest, FrameRatesToTheNearestThousandth)
{
    // Rates are rounded to three decimals, then trailing zeros and a bare point are dropped:
    // 30000/1001 is 29.97003, becomes 29.970 and shows as "29.97", while 59.9999 rounds up to
    // 60.000 and shows as "60".
    const std::pair<double, const char16_t*> cases[] = {
        {25.0, u"25"},
        {29.97, u"29.97"},
        {23.9760239, u"23.976"},
        {24000.0 / 1001, u"23.976"},
        {30000.0 / 1001, u"29.97"},
        {59.9999, u"60"},
        {0.5, u"0.5"},
        {0, u"0"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(FrameRateText(rate), UnicodeString(text)) << rate;
    }
}

TEST_F(FileInfoTest, AudioTrackNamesWithAndWithoutALanguage)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    // The explicit maps are needed because ffmpeg would otherwise pick a single audio stream. Only
    // the first track gets a language tag, and the codecs differ so that the two names can be told
    // apart.
    const std::string file = TestSupport::CachedMedia({"-f",
                                                       "lavfi",
                                                       "-i",
                                                       "testsrc=s=160x120:r=25:d=0.4",
                                                       "-f",
                                                       "lavfi",
                                                       "-i",
                                                       "sine=f=440:d=0.4",
                                                       "-f",
                                                       "lavfi",
                                                       "-i",
                                                       "sine=f=880:d=0.4",
                                                       "-map",
                                                       "0:v",
                                                       "-map",
                                                       "1:a",
                                                       "-map",
                                                       "2:a",
                                                       "-c:v",
                                                       "mpeg4",
                                                       "-c:a:0",
                                                       "aac",
                                                       "-c:a:1",
                                                       "ac3",
                                                       "-metadata:s:a:0",
                                                       "language=eng",
                                                       "-shortest"},
                                                      "info-two-audio.mkv");
    ASSERT_FALSE(file.empty());
    // The selector "a" takes in all audio streams at once, so Value's default occurrence finds the
    // first language tag in the whole answer.
    const std::string probe = Probe(file, "a", "stream_tags=language:stream=codec_name");
    std::unique_ptr<VideoSource> source = Open(file);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetAudioTracksCount(), 2);

    const UnicodeString first = GetAudioTrackName(source.get(), 0);
    const UnicodeString second = GetAudioTrackName(source.get(), 1);
    // ffprobe: the first track is tagged "eng", the second has no tag.
    EXPECT_EQ(Value(probe, "TAG:language"), "eng");
    // Pos counts from 1 and gives 0 for text not found, so 1 means the name starts with the
    // language. The prefix "eng - " is six characters long; a length above 6 means a codec name
    // follows it.
    ASSERT_EQ(first.Pos(u"eng - "), 1) << first;
    EXPECT_GT(first.Length(), 6);
    EXPECT_EQ(second.Pos(u" - "), 0) << second;
    EXPECT_FALSE(second.IsEmpty());
    // Compares the codec parts alone: SubString(7, Length - 6) is everything after the
    // six-character prefix.
    EXPECT_NE(first.SubString(7, first.Length() - 6), second) << "the two codecs differ";
    // A track that does not exist, and no source, have no name.
    EXPECT_TRUE(GetAudioTrackName(source.get(), 5).IsEmpty());
    EXPECT_TRUE(GetAudioTrackName(nullptr, 0).IsEmpty());

    // The audio line follows the selected track.
    source->SetTrack(1);
    // SetTrack and ffprobe's "a:1" both count audio tracks from 0, so both mean the ac3 track
    // here.
    const std::string line = generator->AudioLine(source.get()).ToUtf8();
    EXPECT_EQ(line.substr(line.find(", ")),
              ", " + Value(Probe(file, "a:1", "stream=sample_rate"), "sample_rate") + " Hz, " +
                  Value(Probe(file, "a:1", "stream=channels"), "channels") + " channels");
}

TEST_F(FileInfoTest, SourcesWithoutFormatsGiveEmptyLines)
{
    std::unique_ptr<VideoFileInfo> info(generator->Generate(nullptr));
    EXPECT_TRUE(info->Name.IsEmpty());
    ASSERT_EQ(info->Lines->Count(), 2);
    EXPECT_TRUE(info->Lines->Strings(0).IsEmpty());
    EXPECT_TRUE(info->Lines->Strings(1).IsEmpty());
    EXPECT_FALSE(GetVideoFormat(nullptr));
    EXPECT_EQ(GetVideoSource(nullptr), nullptr);

    // A video without sound: a video line and an empty audio line.
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ClipSpec spec;
    spec.frames = 3;
    spec.videoCodec = "mpeg4";
    spec.container = ".avi";
    std::unique_ptr<VideoSource> source = Open(TestSupport::CachedClip(spec, "info-silent.avi"));
    ASSERT_NE(source, nullptr);
    std::unique_ptr<VideoFileInfo> silent(generator->Generate(source.get()));
    // Size and rate are not set above, so 64x48 and 25 fps are the defaults of ClipSpec. The text
    // searched for has the rate directly after the size, so a ratio between them would fail the
    // test.
    EXPECT_NE(silent->Lines->Strings(0).Pos(u", 64x48, 25 fps"), 0) << silent->Lines->Strings(0);
    EXPECT_TRUE(silent->Lines->Strings(1).IsEmpty());

    // A clip over the source gives it back as its video source.
    auto clip = std::make_unique<TimeLineEditing::SourceLineObject>(source.release(), true);
    // source gave up its pointer through release() and is null by now, so the result can only be
    // checked for not being null.
    EXPECT_NE(GetVideoSource(clip.get()), nullptr);
}

} // namespace
