// The menu build utilities: media kinds by extension and reported Windows version, the looped
// and repeated source descriptions (checked with xmllint and played through the XML video
// source), default formats, media queries against ffprobe, timeline times with deletions, file
// lists, the Blu-ray folder clean-up and images decoded from memory over opaque black.

#include "discmenu/editor/MenuUtils.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/Init.h"
#include "timeline/model/TimeLine.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Com::ComPtr;

// The length comes from the string itself, not from a terminator, so a null character inside the
// text does not cut the result short.
std::string Utf8(const UnicodeString& text)
{
    return Platform::Utf16ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.Length())));
}

UnicodeString Wide(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

// The pieces of a source description: each VideoSource's and VideoCompose's attributes.
struct Piece
{
    // Name of the XML node, which decides the fields that mean something: VideoSource is checked
    // through start, end, speed and the tracks, VideoCompose through time and effect.
    std::string element;
    double start = 0, end = 0, speed = 0, time = 0;
    int audioTrack = 0, videoTrack = 0, effect = 0;
};

// Reads an attribute as a double, with NaN standing for one that is absent or does not scan. NaN
// compares unequal to everything, so an equality check on a missing attribute fails, where a
// default of 0 could pass for a real value.
double Number(const XML::XMLNodeWrapper& node, const WCHAR* name)
{
    Com::Bstr value;
    node.GetAttributeValue(name, value.Out(), u"nan");
    return Platform::ScanDouble(std::u16string(value ? value.Get() : u"")).value_or(std::nan(""));
}

// Flattens root/SingleSource/VideoSources into a vector in document order, so a test can check
// which transition stands between which pieces. A text that does not load is recorded as a failure
// without stopping the caller.
std::vector<Piece> Pieces(const UnicodeString& xml, std::vector<std::string>* destination = nullptr)
{
    std::vector<Piece> pieces;
    XML::XMLDocumentWrapper document;
    EXPECT_TRUE(document.LoadXML(xml.c_str()));
    XML::XMLNodeWrapper root = document.GetRootNode();
    XML::XMLNodeWrapper single = root.GetNode(u"SingleSource");
    XML::XMLNodeWrapper sources = single.GetNode(u"VideoSources");
    for (int i = 0; i < sources.GetNodesCount(); ++i) {
        XML::XMLNodeWrapper node = sources.GetNode(i);
        Com::Bstr name;
        node.GetName(name.Out());
        Piece piece;
        piece.element = Platform::Utf16ToUtf8(name.Get());
        piece.start = Number(node, u"StartTime");
        piece.end = Number(node, u"EndTime");
        piece.speed = Number(node, u"Speed");
        piece.time = Number(node, u"Time");
        piece.audioTrack = static_cast<int>(Number(node, u"AudioTrack"));
        piece.videoTrack = static_cast<int>(Number(node, u"VideoTrack"));
        piece.effect = static_cast<int>(Number(node, u"effectid"));
        pieces.push_back(piece);
    }
    // With a vector given, the names of the DestinationFormat children are appended in document
    // order. Their attributes are not read, so this shows which formats are written and in what
    // order, not their values.
    if (destination) {
        XML::XMLNodeWrapper formats = single.GetNode(u"DestinationFormat");
        for (int i = 0; i < formats.GetNodesCount(); ++i) {
            Com::Bstr name;
            formats.GetNode(i).GetName(name.Out());
            destination->push_back(Platform::Utf16ToUtf8(name.Get()));
        }
    }
    return pieces;
}

// Googletest builds a new fixture object for each test, so each test starts with its own scratch
// folder and can't see files written by another.
class MenuUtilsTest : public ::testing::Test
{
protected:
    // MenuUtilsMediaTest inherits this, so it runs once for each of the two suites, ahead of the
    // suite's first test. The format objects and the XML source created through COM need it.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    // The text written to a file of the scratch folder and checked by xmllint.
    void ExpectWellFormed(const UnicodeString& xml)
    {
        ORBELLE_REQUIRE_TOOL("xmllint");
        fs::path file = scratch.Path() / "source.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before xmllint opens it. A named stream could still hold text in its buffer.
        // Later calls in the same test overwrite the file.
        std::ofstream(file) << Utf8(xml);
        auto run = TestSupport::RunTool({"xmllint", "--noout", file.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }

    TestSupport::ScratchFolder scratch{"menuutils"};
};

TEST_F(MenuUtilsTest, MediaKindByExtension)
{
    // A version set in the surrounding environment would otherwise take the place of the default
    // one during this test.
    unsetenv("ORBELLE_WINVER");
    struct Case
    {
        const char* path;
        int kind;
    } cases[] = {
        {"/media/Movie.MKV", MenuUtils::mkVideo},
        {"/media/clip.mp4", MenuUtils::mkVideo},
        {"/disc/BDMV/INDEX.BDMV", MenuUtils::mkVideo},
        {"/disc/index.bdm", MenuUtils::mkVideo},
        {"/disc/MovieObject.bdmv", MenuUtils::mkUnsupported},
        {"/music/song.Mp3", MenuUtils::mkAudio},
        {"/music/song.weba", MenuUtils::mkAudio},
        {"/pictures/photo.JPEG", MenuUtils::mkImage},
        {"/pictures/photo.jfif", MenuUtils::mkImage},
        {"/notes.txt", MenuUtils::mkUnsupported},
        {"/no-extension", MenuUtils::mkUnsupported},
        {"/media/archive.mkv.zip", MenuUtils::mkUnsupported},
        {"", MenuUtils::mkUnsupported},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuUtils::GetMediaKind(Wide(c.path)), c.kind) << c.path;
    }
}

// The parts of the version have to be compared as numbers: as text, "10.0.19045" would sort before
// "6.1.7601" and be taken for an older system.
TEST_F(MenuUtilsTest, WebPAndHeifAreImagesOnlyAfterWindowsSixZero)
{
    struct Case
    {
        const char* version;
        int kind;
    } cases[] = {{"5.1.2600", MenuUtils::mkUnsupported},
                 {"6.0.6002", MenuUtils::mkUnsupported},
                 {"6.1.7601", MenuUtils::mkImage},
                 {"10.0.19045", MenuUtils::mkImage}};
    for (const Case& c : cases) {
        // The version changes between calls within one process, so GetMediaKind has to look at it
        // each time. A value kept from the first case, 5.1.2600, would make the 6.1 and 10.0 cases
        // fail.
        setenv("ORBELLE_WINVER", c.version, 1);
        EXPECT_EQ(MenuUtils::GetMediaKind(u"/pictures/a.webp"), c.kind) << c.version;
        EXPECT_EQ(MenuUtils::GetMediaKind(u"/pictures/b.HEIC"), c.kind) << c.version;
    }
    // The environment belongs to the whole process, so the last version would otherwise stay set
    // for the tests that run after this one.
    unsetenv("ORBELLE_WINVER");
}

// When pieces are repeated to fill the target, the speed is count * piece / (target + (count - 1)
// * overlap). The overlap is counted in output time, after the speed change: three 10 s pieces
// into 25 s give 30000 / (25000 + 2 * 500), not 29000 / 25000.
TEST_F(MenuUtilsTest, LoopedVideoSourcePieces)
{
    struct Case
    {
        const char* name;
        double piece, target;
        int transition;
        size_t sources;
        // Expected values: overlap is the length of each transition in milliseconds, 0 when there
        // is none. The end is a position in the media file, so it does not change with the speed:
        // start 500 plus a 10000 piece is 10500 even when the piece is slowed or sped up.
        double overlap, speed, end;
    } cases[] = {
        // d = 9500, n = 2, r = 5500 > 5000 so n = 3; s = 30 000 / 26 000.
        {"10 s into 25 s", 10000, 25000, 1, 3, 500, 30000.0 / 26000.0, 10500},
        // Below a second the transition is off: the pieces follow each other, slowed to fit.
        {"800 ms into 2 s", 800, 2000, 1, 2, 0, 0.8, 1300},
        // A target shorter than the piece: one piece cut to the target.
        {"10 s into 4 s", 10000, 4000, 3, 1, 0, 1, 4500},
        // The pieces fit exactly: 3 x 2000 - 2 x 500 = 5000.
        {"2 s into 5 s", 2000, 5000, 4, 3, 500, 1, 2500},
        // One piece slowed down to fill the target.
        {"10 s into 10.4 s", 10000, 10400, 1, 1, 0, 10000.0 / 10400.0, 10500},
        // No transition asked for.
        {"2 s into 6 s without", 2000, 6000, 0, 3, 0, 1, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnicodeString xml = MenuUtils::MakeLoopedVideoSourceXml(u"/media/clip.mp4", 500.7, c.piece, c.target,
                                                                0, 0, c.transition, nullptr, nullptr);
        std::vector<Piece> pieces = Pieces(xml);
        size_t sources = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            if (p.element == "VideoSource") {
                ++sources;
                // The call passes a start of 500.7, so this shows the fraction being dropped:
                // rounding would give 501.
                EXPECT_EQ(p.start, 500);
                EXPECT_EQ(p.end, c.end);
                EXPECT_NEAR(p.speed, c.speed, 1e-9);
            } else {
                ASSERT_EQ(p.element, "VideoCompose");
                EXPECT_EQ(p.time, c.overlap);
                EXPECT_EQ(p.effect, c.transition);
                // Between two pieces only.
                EXPECT_TRUE(i > 0 && i + 1 < pieces.size());
            }
        }
        // In the 10.4 s case the 400 ms beyond one piece are too little for a second one, so the
        // count stays 1 and the piece is slowed instead.
        EXPECT_EQ(sources, c.sources);
        // Transitions stand between neighbours, so three overlapping pieces make 3 + 2 = 5 nodes.
        // Without an overlap no VideoCompose node is written at all, not one with a time of 0.
        EXPECT_EQ(pieces.size(), c.overlap > 0 ? 2 * c.sources - 1 : c.sources);
    }
    EXPECT_TRUE(
        MenuUtils::MakeLoopedVideoSourceXml(u"/a.mp4", 0, 0, 1000, 0, 0, 1, nullptr, nullptr).IsEmpty());
}

// Music is repeated without transitions or a change of speed; the last piece is cut instead. 70000
// holds two pieces of 30000 and leaves 10000, so the third ends at 1000 + 10000 = 11000.
TEST_F(MenuUtilsTest, RepeatedMusicPieces)
{
    UnicodeString xml =
        MenuUtils::MakeRepeatedAudioSourceXml(u"/music/song.mp3", 1000, 30000, 70000, nullptr, nullptr);
    std::vector<Piece> pieces = Pieces(xml);
    ASSERT_EQ(pieces.size(), 3u);
    const double ends[] = {31000, 31000, 11000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].element, "VideoSource");
        EXPECT_EQ(pieces[i].start, 1000);
        EXPECT_EQ(pieces[i].end, ends[i]);
        EXPECT_EQ(pieces[i].audioTrack, 0);
        // Track -1 keeps the pieces from naming a video track, while the audio track stays the
        // first one, 0.
        EXPECT_EQ(pieces[i].videoTrack, -1);
    }
    // Whole repetitions only: no cut piece.
    EXPECT_EQ(
        Pieces(MenuUtils::MakeRepeatedAudioSourceXml(u"/a.mp3", 0, 10000, 30000, nullptr, nullptr)).size(),
        3u);
    // A piece length below zero gives an empty description, as a length of zero does for the
    // looped video, so callers have to check for an empty string.
    EXPECT_TRUE(MenuUtils::MakeRepeatedAudioSourceXml(u"/a.mp3", 0, -5, 30000, nullptr, nullptr).IsEmpty());
}

TEST_F(MenuUtilsTest, DefaultFormatsAndTheirDestinationXml)
{
    ComPtr<IQivVideoFormat> video = MenuUtils::CreateDefaultVideoFormat();
    ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
    ASSERT_TRUE(video && audio);
    LONG space = 0, width = 0, height = 0, ax = 0, ay = 0;
    double rate = 0;
    video->get_ColorSpace(&space);
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_AspectRatioX(&ax);
    video->get_AspectRatioY(&ay);
    video->get_FrameRate(&rate);
    EXPECT_EQ(space, 64);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // The aspect ratio repeats the picture size and is not reduced to 4:3, so code that compares
    // ratios has to compare the quotients and not the two numbers.
    EXPECT_EQ(ax, 320);
    EXPECT_EQ(ay, 240);
    EXPECT_DOUBLE_EQ(rate, 29.97);
    // The mask starts at -1 because the expected value is 0: a getter that left the variable alone
    // would otherwise go unnoticed. The other variables start at 0 and are expected to be
    // something else.
    LONG sampleRate = 0, sampleSize = 0, channels = 0, mask = -1;
    audio->get_SampleRate(&sampleRate);
    audio->get_SampleSize(&sampleSize);
    audio->get_Channels(&channels);
    audio->get_ChannelsMask(&mask);
    EXPECT_EQ(sampleRate, 44100);
    EXPECT_EQ(sampleSize, 16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(mask, 0);

    // The ampersand and angle brackets in the file name are markup characters in XML, so the
    // xmllint check below passes only if they are escaped.
    UnicodeString xml = MenuUtils::MakeLoopedVideoSourceXml(u"/media/a & b <c>.mp4", 0, 10000, 25000, 0, 0, 1,
                                                            audio.Get(), video.Get());
    std::vector<std::string> destination;
    Pieces(xml, &destination);
    // The video format comes first in the XML although the audio format is the earlier argument of
    // the call.
    EXPECT_EQ(destination, (std::vector<std::string>{"VideoFormat", "AudioFormat"}));
    ExpectWellFormed(xml);
    ExpectWellFormed(MenuUtils::MakeRepeatedAudioSourceXml(u"/music/\"quoted\".mp3", 0, 30000, 70000,
                                                           audio.Get(), video.Get()));
}

// Plays descriptions through the XML video source of the conversion component, with the files
// cache of the timeline model for the media queries.
class MenuUtilsMediaTest : public MenuUtilsTest
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ORBELLE_REQUIRE_TOOL("ffprobe");
        // Created here and not in a constructor, so the tool checks come first. TearDown destroys
        // it before the fixture and its scratch folder go.
        init = std::make_unique<TimeLineEditing::Init>();
    }
    void TearDown() override { init.reset(); }

    // A 2 s clip (320x240 at 25 frames per second, H.264) with a 440 Hz tone.
    std::string Clip()
    {
        TestSupport::ClipSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.seconds = 2;
        spec.videoCodec = "libx264";
        spec.pixelFormat = "yuv420p";
        spec.audioCodec = "aac";
        spec.container = ".mp4";
        std::string path = TestSupport::CachedClip(spec, "loopclip");
        // An ASSERT can't be used in a function that returns a value, so a clip that could not be
        // made is recorded here and the caller goes on with an empty path.
        EXPECT_FALSE(path.empty());
        return path;
    }
    // 3 s of a 440 Hz tone.
    std::string Music()
    {
        TestSupport::ClipSpec spec;
        // A file without a video stream, which the query test relies on to check the duration and
        // the formats of pure sound.
        spec.kind = TestSupport::ClipSpec::Kind::Audio;
        spec.seconds = 3;
        spec.audioCodec = "pcm_s16le";
        spec.container = ".wav";
        std::string path = TestSupport::CachedClip(spec, "music");
        EXPECT_FALSE(path.empty());
        return path;
    }

    struct Played
    {
        double duration = 0;
        int frames = 0;
        // Counted in whole blocks of 100 ms, so comparisons need a tolerance larger than one
        // block.
        double soundMs = 0;
    };

    // The description's length, its pictures, and how long its sound is audible (100 ms blocks
    // until the first silent one).
    Played Play(const UnicodeString& xml)
    {
        Played played;
        ComPtr<IQivXMLVideoSource> source;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivXMLVideoSource), source.PutVoid()),
                  S_OK);
        if (!source) {
            return played;
        }
        EXPECT_EQ(source->LoadDescription(Com::Bstr(xml.c_str()).Get()), S_OK);
        source->get_Duration(&played.duration);
        for (;;) {
            ComPtr<IUnknown> frame;
            if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
                break;
            }
            ++played.frames;
        }
        // The picture loop has run to the end of the source, so without this the sound would not
        // be read from the beginning.
        source->SetPosition(0);
        // The limit of 1000 blocks, 100 s of sound, ends the loop even if the source never reports
        // its end. The descriptions played here last 7 s at most.
        for (int block = 0; block < 1000; ++block) {
            ComPtr<IUnknown> audio;
            if (source->GetAudio(100, audio.Put()) != S_OK || !audio) {
                break;
            }
            auto data = audio.As<IQivAudioData>();
            LONG size = 0;
            BYTE* buffer = nullptr;
            data->get_DataSize(&size);
            data->get_Buffer(&buffer);
            // The samples begin 18 bytes into the buffer and are read as 16-bit, the sample size
            // of the default audio format. A block of 18 bytes or fewer gives an empty vector
            // instead of a negative size, and so counts as silent.
            std::vector<int16_t> samples(static_cast<size_t>(std::max<LONG>(size - 18, 0)) / 2);
            if (buffer && !samples.empty()) {
                std::memcpy(samples.data(), buffer + 18, samples.size() * 2);
            }
            double sum = 0;
            for (int16_t s : samples) {
                sum += static_cast<double>(s) * s;
            }
            // Root mean square of the block relative to full scale, so the limit of 0.01 below
            // corresponds to a sample level of about 328. Summing in double avoids integer
            // overflow over the squares.
            const double level = samples.empty() ? 0 : std::sqrt(sum / samples.size()) / 32768.0;
            // Stops at the first quiet block and not the last loud one, so a gap at the join of
            // two pieces shortens the result and fails the test even if the sound comes back
            // later.
            if (level < 0.01) {
                break;
            }
            played.soundMs += 100;
        }
        return played;
    }

    std::unique_ptr<TimeLineEditing::Init> init;
};

// Runs ffprobe with the given arguments and reads the first line of its output as a number. Output
// that is no number gives -1, which no duration, size, rate or count can equal, so a failed probe
// can't look like agreement.
double ProbeNumber(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto run = TestSupport::RunTool(argv);
    return Platform::ScanDouble(Platform::Utf8ToUtf16(run.out.substr(0, run.out.find_first_of("\r\n"))))
        .value_or(-1);
}

// Checks by playing what LoopedVideoSourcePieces checks in the XML. For 5 s, three pieces overlap
// twice, 3 * 2000 - 2 * 500 = 5000, at normal speed, and about 149.85 pictures are due; for 1.5 s
// about 44.96.
TEST_F(MenuUtilsMediaTest, LoopedClipPlaysForTheTarget)
{
    const std::string clip = Clip();
    ComPtr<IQivVideoFormat> video = MenuUtils::CreateDefaultVideoFormat();
    ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
    // 2 s pieces with 500 ms cross transitions into 5 s, and a piece cut to 1.5 s.
    for (double target : {5000.0, 1500.0}) {
        SCOPED_TRACE(target);
        UnicodeString xml = MenuUtils::MakeLoopedVideoSourceXml(Wide(clip), 0, 2000, target, 0, 0, 1,
                                                                audio.Get(), video.Get());
        ExpectWellFormed(xml);
        Played played = Play(xml);
        EXPECT_NEAR(played.duration, target, 1);
        EXPECT_NEAR(played.frames, target * 29.97 / 1000, 1.5);
        EXPECT_NEAR(played.soundMs, target, 150);
    }
}

TEST_F(MenuUtilsMediaTest, RepeatedMusicPlaysForTheTarget)
{
    const std::string music = Music();
    ComPtr<IQivVideoFormat> video = MenuUtils::CreateDefaultVideoFormat();
    ComPtr<IQivAudioFormat> audio = MenuUtils::CreateDefaultAudioFormat();
    // The 3 s tone fills 7 s as two whole pieces and one cut to 1 s, so both a full join and the
    // cut are played.
    UnicodeString xml =
        MenuUtils::MakeRepeatedAudioSourceXml(Wide(music), 0, 3000, 7000, audio.Get(), video.Get());
    ExpectWellFormed(xml);
    Played played = Play(xml);
    EXPECT_NEAR(played.duration, 7000, 1);
    // Pictures of the destination's rate for the whole length, and the tone all along.
    EXPECT_NEAR(played.frames, 7000 * 29.97 / 1000, 1.5);
    EXPECT_NEAR(played.soundMs, 7000, 150);
}

TEST_F(MenuUtilsMediaTest, TrackZeroQueriesAgreeWithFfprobe)
{
    const std::string clip = Clip();
    const std::string music = Music();
    // The clip is measured by its video stream, since its sound may differ slightly in length; the
    // music has one stream, so the container's duration does. Ffprobe answers in seconds, hence
    // the factor of 1000 below.
    const double clipDuration =
        ProbeNumber({"-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0", clip});
    const double musicDuration = ProbeNumber({"-show_entries", "format=duration", "-of", "csv=p=0", music});
    EXPECT_NEAR(MenuUtils::GetMediaDuration(Wide(clip)), clipDuration * 1000, 50);
    // Without video the sound's duration.
    EXPECT_NEAR(MenuUtils::GetMediaDuration(Wide(music)), musicDuration * 1000, 50);

    ComPtr<IUnknown> videoObject, audioObject;
    ASSERT_TRUE(MenuUtils::GetMediaFormats(Wide(clip), videoObject.Put(), audioObject.Put()));
    ASSERT_TRUE(videoObject && audioObject);
    auto video = videoObject.As<IQivVideoFormat>();
    auto audio = audioObject.As<IQivAudioFormat>();
    ASSERT_TRUE(video && audio);
    LONG width = 0, height = 0, sampleRate = 0, channels = 0;
    double rate = 0;
    video->get_Width(&width);
    video->get_Height(&height);
    video->get_FrameRate(&rate);
    audio->get_SampleRate(&sampleRate);
    audio->get_Channels(&channels);
    EXPECT_EQ(width, ProbeNumber({"-select_streams", "v:0", "-show_entries", "stream=width", "-of", "csv=p=0",
                                  clip}));
    EXPECT_EQ(height, ProbeNumber({"-select_streams", "v:0", "-show_entries", "stream=height", "-of",
                                   "csv=p=0", clip}));
    EXPECT_NEAR(rate, 25, 0.01);
    EXPECT_EQ(sampleRate, ProbeNumber({"-select_streams", "a:0", "-show_entries", "stream=sample_rate", "-of",
                                       "csv=p=0", clip}));
    EXPECT_EQ(channels, ProbeNumber({"-select_streams", "a:0", "-show_entries", "stream=channels", "-of",
                                     "csv=p=0", clip}));

    // Only the formats asked for; the music has no video track.
    ComPtr<IUnknown> none, musicAudio;
    ASSERT_TRUE(MenuUtils::GetMediaFormats(Wide(music), none.Put(), musicAudio.Put()));
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_NE(musicAudio.Get(), nullptr);
    // Both outputs may be left out: the query still succeeds for a file that opens.
    ASSERT_TRUE(MenuUtils::GetMediaFormats(Wide(clip), nullptr, nullptr));

    // A file that cannot be opened.
    const std::string missing = (scratch.Path() / "missing.mp4").string();
    MenuUtils::CachedVideoFile file;
    EXPECT_FALSE(MenuUtils::OpenCachedVideoFile(Wide(missing), file));
    EXPECT_FALSE(file);
    EXPECT_EQ(MenuUtils::GetMediaDuration(Wide(missing)), 0);
    EXPECT_FALSE(MenuUtils::GetMediaFormats(Wide(missing), videoObject.Put(), audioObject.Put()));
    // This pointer held the clip's format from the query above. After the failed query it is null,
    // so a caller that reuses its pointers is not left with the format of another file.
    EXPECT_EQ(videoObject.Get(), nullptr);
    // The same holder is used again after the failed open, which must not have left it unusable.
    ASSERT_TRUE(MenuUtils::OpenCachedVideoFile(Wide(clip), file));
    LONG tracks = 0;
    file->get_videoTracksCount(&tracks);
    EXPECT_EQ(tracks, 1);
}

TEST_F(MenuUtilsTest, TimelineTimesLeaveDeletionsOut)
{
    // Without a timeline the duration is 0, and the mapping reports false and leaves the time as
    // it was.
    EXPECT_EQ(MenuUtils::TitleDuration(nullptr), 0);
    double time = 100;
    EXPECT_FALSE(MenuUtils::MapTimeToOutput(nullptr, time));
    EXPECT_EQ(time, 100);

    // COM counts initialisations per thread, so this one nests inside the suite's own and is
    // balanced by the CoUninitialize at the end of the test.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto timeline = std::make_unique<TimeLineEditing::TimeLine>();
    TimeLineEditing::EffectLine* effects = timeline->GetVideoEffectGroup()->AddLine();
    auto add = [](TimeLineEditing::BaseLine& line, double begin, double end) {
        TimeLineEditing::BaseLineObject* o = line.NewObject();
        o->SetEndRaw(end, false);
        o->SetBeginRaw(begin, false);
        ASSERT_TRUE(line.AddObject(o));
    };
    // The effect from 0 to 60000 gives the title its length; the deletions are then taken out of
    // that.
    add(*effects, 0, 60000);
    TimeLineEditing::DeletionLine* deletions = timeline->GetDeletionLine();
    add(*deletions, 1000, 3000);
    add(*deletions, 10000, 15000);
    deletions->SetEnabled(true);
    // The two deletions last 2000 and 5000, so 60000 - 7000 = 53000 remain.
    EXPECT_EQ(MenuUtils::TitleDuration(timeline.get()), 53000);
    struct Case
    {
        // A kept time moves back by the deletions before it: 5000 - 2000 = 3000 and 59000 - 7000 =
        // 52000. Inside a deletion the result is false and the time is unchanged, as for 12000. A
        // deletion's end is outside it, so 15000 maps to 8000.
        double in;
        bool mapped;
        double out;
    } cases[] = {{500, true, 500},      {1000, true, -1000}, {2000, false, 2000}, {5000, true, 3000},
                 {12000, false, 12000}, {15000, true, 8000}, {59000, true, 52000}};
    for (const Case& c : cases) {
        // The mapping writes its result into its argument, so each case works on a copy.
        double t = c.in;
        EXPECT_EQ(MenuUtils::MapTimeToOutput(timeline.get(), t), c.mapped) << c.in;
        if (c.in == 1000) {
            // A time at a deletion's start is not inside it; the deletion starting there counts.
            EXPECT_EQ(t, -1000);
        } else {
            EXPECT_EQ(t, c.out) << c.in;
        }
    }
    // A disabled deletion line keeps its objects but takes nothing out: the full 60000 is back and
    // 12000, inside a deletion before, maps to itself.
    deletions->SetEnabled(false);
    EXPECT_EQ(MenuUtils::TitleDuration(timeline.get()), 60000);
    double t = 12000;
    EXPECT_TRUE(MenuUtils::MapTimeToOutput(timeline.get(), t));
    EXPECT_EQ(t, 12000);
    // The timeline goes before the CoUninitialize that matches this test's initialisation, so
    // whatever it holds is released while that is still in force.
    timeline.reset();
    CoUninitialize();
}

TEST_F(MenuUtilsTest, ListFilesNamesTheMatchingEntries)
{
    const fs::path folder = scratch.Path() / "list";
    // A folder whose name matches the pattern, to show that the listing does not tell folders from
    // files: it turns up in the expected names.
    fs::create_directories(folder / "sub.m2ts");
    for (const char* name : {"b.m2ts", "a.m2ts", "c.txt"}) {
        std::ofstream(folder / name) << "x";
    }
    fs::create_symlink(folder / "a.m2ts", folder / "link.m2ts");
    std::unique_ptr<TStringList> list(new TStringList());
    // An entry present beforehand shows that results are appended and the list is not cleared.
    list->Add(u"kept");
    MenuUtils::ListFiles(Wide(folder.string()), u"*.m2ts", list.get());
    const std::string base = folder.string() + "/";
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) {
        names.push_back(Utf8(list->Strings(i)));
    }
    // In the search's order; the link is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", base + "a.m2ts", base + "b.m2ts", base + "sub.m2ts"}));
    // A folder that does not exist adds nothing and leaves the four entries in place.
    MenuUtils::ListFiles(Wide((scratch.Path() / "missing").string()), u"*", list.get());
    EXPECT_EQ(list->Count(), 4);
}

TEST_F(MenuUtilsTest, ClearBluRayFolderAsksTheFinalizerOnlyWhereStreamsAre)
{
    // The steps below share this tree and depend on their order: each starts from what the
    // previous clean-up left and puts back the files it needs.
    const fs::path disc = scratch.Path() / "Disc";
    auto touch = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    };
    touch(disc / "BDMV/STREAM/00000.m2ts");
    touch(disc / "BDMV/index.bdmv");
    touch(disc / "BDMV/own.txt");
    touch(disc / "Movie.mkv");
    MenuUtils::ClearBluRayFolder(u"");
    MenuUtils::ClearBluRayFolder(Wide(disc.string() + "/"));
    // The stream folder goes as a whole and the index with it, but a file foreign to the disc
    // structure keeps its place in BDMV, as does the film beside it.
    EXPECT_FALSE(fs::exists(disc / "BDMV/STREAM"));
    EXPECT_FALSE(fs::exists(disc / "BDMV/index.bdmv"));
    EXPECT_TRUE(fs::exists(disc / "BDMV/own.txt"));
    EXPECT_TRUE(fs::exists(disc / "Movie.mkv"));
    // Named at the stream folder, the finalizer clears inside it only.
    touch(disc / "BDMV/STREAM/00001.m2ts");
    touch(disc / "BDMV/MovieObject.bdmv");
    MenuUtils::ClearBluRayFolder(Wide((disc / "BDMV/STREAM").string()));
    EXPECT_FALSE(fs::exists(disc / "BDMV/STREAM/00001.m2ts"));
    EXPECT_TRUE(fs::exists(disc / "BDMV/MovieObject.bdmv"));
    // Without a stream folder the finalizer is not asked: the structure file stays.
    fs::remove_all(disc / "BDMV/STREAM");
    MenuUtils::ClearBluRayFolder(Wide((disc / "BDMV").string()));
    EXPECT_TRUE(fs::exists(disc / "BDMV/MovieObject.bdmv"));
}

TEST_F(MenuUtilsTest, ImagesFromMemoryAreDrawnOverOpaqueBlack)
{
    ORBELLE_REQUIRE_TOOL("convert");
    const fs::path png = scratch.Path() / "half.png";
    // Left half opaque white, right half red at half opacity.
    auto run = TestSupport::RunTool({"convert", "-size", "4x2", "xc:rgba(255,0,0,0.5)", "-fill", "white",
                                     "-draw", "rectangle 0,0 1,1", png.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<TBitmap> bitmap(MenuUtils::LoadImageFromBytes(bytes.data(), bytes.size()));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 4);
    ASSERT_EQ(bitmap->Height(), 2);
    // Has to come before ScanLine: the offsets below count four bytes to a pixel, so the second
    // pixel starts at 4 and the fourth at 12.
    bitmap->SetPixelFormat(pf32bit);
    const auto* row = static_cast<const unsigned char*>(bitmap->ScanLine(1));
    // Blue, green, red, alpha of the second and the fourth pixel.
    EXPECT_EQ(row[4 + 2], 255);
    EXPECT_EQ(row[4 + 1], 255);
    // Red at half opacity over black is 255 * 0.5, about 128, with room for rounding. Green and
    // blue tell the background: over white they would be about 128 too, over black they stay 0.
    EXPECT_NEAR(row[12 + 2], 128, 2);
    EXPECT_EQ(row[12 + 1], 0);
    EXPECT_EQ(row[12 + 0], 0);

    const char garbage[] = "no picture at all";
    // Bytes that are no picture give a null pointer and no exception, so callers have to test the
    // result before using it.
    EXPECT_EQ(MenuUtils::LoadImageFromBytes(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(MenuUtils::LoadImageFromBytes(nullptr, 0), nullptr);
    EXPECT_EQ(MenuUtils::CreateBitmap(nullptr, false), nullptr);
    // The program has no picture resources under these names.
    EXPECT_EQ(MenuUtils::LoadImageResource(u""), nullptr);
    EXPECT_EQ(MenuUtils::LoadImageResource(u"NO_SUCH_IMAGE"), nullptr);
    EXPECT_EQ(MenuUtils::LoadImageResourceFrame(u"NO_SUCH_IMAGE"), nullptr);
}

} // namespace
