// Library videos end to end: descriptions whose videos are played by the real multi-source
// reader (a colour and an ffmpeg-made clip) are built through the COM object; the files are
// walked tag by tag and opened with ffprobe.

#include "components/swf/ReelmintInterfaces.h"

#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchSink.h"
#include "platform/swf/FSTagReader.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Com::ComPtr;
using transform::FSTagReader;
namespace fs = std::filesystem;

namespace {

// One build through the COM object, from CreateFromXml to the last event.
class Build
{
public:
    Build()
    {
        EXPECT_EQ(CoCreateInstance(CLSID_CReelmint, nullptr, CLSCTX_ALL, IID_IReelmint, object_.PutVoid()),
                  S_OK);
        sink_ = Com::DispatchSink::Create(DIID__IReelmintEvents, [this](DISPID id, const DISPPARAMS& p) {
            std::lock_guard<std::mutex> guard(mutex_);
            failed_ = failed_ || id == DISPID_RM_CreationFailed;
            completed_ = completed_ || id == DISPID_RM_CreationCompleted;
            if (id == DISPID_RM_ProgressEvent && p.cArgs == 2) {
                progress_.push_back(p.rgvarg[1].lVal);
                ended_ = completed_;
            }
            changed_.notify_all();
            return S_OK;
        });
        EXPECT_EQ(Com::Advise(object_.Get(), DIID__IReelmintEvents, sink_.Get(), &cookie_), S_OK);
    }
    ~Build()
    {
        if (object_) {
            Com::Unadvise(object_.Get(), DIID__IReelmintEvents, cookie_);
        }
    }

    void Start(const std::string& file, const std::u16string& xml)
    {
        const Com::Bstr name(Platform::Utf8ToUtf16(file));
        const Com::Bstr text(xml);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(object_->CreateFromXml(name.Get(), text.Get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
    }
    // True when the build ended (its last progress event arrived) without a failure.
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait_for(guard, std::chrono::seconds(120), [&] { return ended_; });
        return ended_ && !failed_;
    }
    // Waits until `count` progress events have arrived.
    bool WaitForProgress(size_t count)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return progress_.size() >= count; });
    }
    IReelmint* Object() const { return object_.Get(); }
    std::vector<int> Progress()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return progress_;
    }

private:
    ComPtr<IReelmint> object_;
    ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool failed_ = false;
    bool completed_ = false;
    bool ended_ = false;
    std::vector<int> progress_;
};

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        out += c == '&'    ? "&amp;"
               : c == '<'  ? "&lt;"
               : c == '"'  ? "&quot;"
               : c == '\'' ? "&apos;"
                           : std::string(1, c);
    }
    return out;
}

// A description for the multi-source reader: 0.4 s of blue, then the first second of the clip,
// as 160 x 120 pictures at 25 frames per second with 44,100 Hz stereo sound.
std::u16string MultiSource(const std::string& clip)
{
    std::string xml =
        "<MultiSource><SingleSource><VideoSources><ColorSource Color=\"16711680\" Duration=\"400\"/>"
        "<VideoSource FilePath=\"" +
        Escape(clip) +
        "\" AudioTrack=\"0\" StartTime=\"0\" EndTime=\"1000\" Speed=\"1\" VideoTrack=\"0\" SPTrack=\"-1\" "
        "CropScale=\"0\" ResizeType=\"1\" OriginalWidth=\"64\" OriginalHeight=\"48\" CorrectAspectX=\"0\" "
        "CorrectAspectY=\"0\"/></VideoSources><DestinationFormat><VideoFormat "
        "FormatClass=\"CQivH264VideoFormat\" Width=\"160\" Height=\"120\" FrameRate=\"25\"/><AudioFormat "
        "FormatClass=\"CQivAudioFormat\" SampleRate=\"44100\" Channels=\"2\"/></DestinationFormat>"
        "</SingleSource><VideoOverlays/><AudioOverlays><AudioSources OverflowCorrection=\"0\"/>"
        "</AudioOverlays></MultiSource>";
    return Platform::Utf8ToUtf16(xml);
}

// A movie of `frames` frames with one library video of `videoFrames` frames placed on all of
// them.
std::u16string Description(const std::string& clip, int frames, int videoFrames)
{
    std::u16string n = Platform::Utf8ToUtf16(std::to_string(frames));
    std::u16string v = Platform::Utf8ToUtf16(std::to_string(videoFrames));
    return u"<movie width='160' height='120' framerate='25' frames='" + n +
           u"'><library><video id='clip' frames='" + v + u"'><rect width='160' height='120'/>" +
           MultiSource(clip) +
           u"</video></library><places><place id='clip' layer='1'><timeline begin='0' end='" + n +
           u"'/></place></places></movie>";
}

int Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

// What the tag walker finds in a movie with one video.
struct VideoTags
{
    int defineFrames = -1;
    int defineCodec = -1;
    int defineId = -1;
    int frames = 0;        // VideoFrame tags of the defined stream, numbered 0, 1, 2...
    int blocks = 0;        // SoundStreamBlocks
    int blocksWithMp3 = 0; // ... whose data begin with an MP3 frame header
    bool numbered = true;
};

VideoTags Walk(const std::string& file)
{
    VideoTags found;
    FSTagReader reader = FSTagReader::FromFile(file);
    for (const auto& tag : reader.tags) {
        const auto& b = tag.body;
        if (tag.type == 60 && b.size() >= 10) {
            found.defineId = Le16(b, 0);
            found.defineFrames = Le16(b, 2);
            found.defineCodec = b[9];
        } else if (tag.type == 61 && b.size() > 4) {
            found.numbered = found.numbered && Le16(b, 0) == found.defineId && Le16(b, 2) == found.frames;
            ++found.frames;
        } else if (tag.type == 19 && b.size() >= 4) {
            ++found.blocks;
            if (b.size() > 6 && b[4] == 0xFF && (b[5] & 0xE0) == 0xE0) {
                ++found.blocksWithMp3;
            }
        }
    }
    return found;
}

// The number of pictures ffprobe decodes from the movie's video stream. ffprobe's reader of
// compressed movies loses the last bytes of some of them (an inflated copy of the same file reads
// whole), so the frames are counted on an uncompressed copy, byte for byte the same tags.
int DecodedFrames(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (packed.size() < 8) {
        return -1;
    }
    uLongf size = packed[4] | packed[5] << 8 | packed[6] << 16 | static_cast<uLongf>(packed[7]) << 24;
    std::vector<uint8_t> plain(size);
    std::copy(packed.begin(), packed.begin() + 8, plain.begin());
    plain[0] = 'F';
    uLongf inflated = size - 8;
    if (uncompress(plain.data() + 8, &inflated, packed.data() + 8, static_cast<uLong>(packed.size() - 8)) !=
        Z_OK) {
        return -1;
    }
    std::string copy = file + ".plain.swf";
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plain.size()));
    }
    std::string count = MediaFixtures::ToolOutput(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames", "-of", "default=nw=1:nk=1", copy});
    fs::remove(copy);
    return std::atoi(count.c_str());
}

// This process's folder for the movies the tests build.
const fs::path& OutputFolder()
{
    static const TestSupport::ScratchFolder folder("reelmint-out");
    return folder.Path();
}

std::vector<fs::path> PrivateFolders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
        if (entry.is_directory() && entry.path().filename().string().rfind("reelmint-video-", 0) == 0) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

// The private folders go when the worker destroys its movie, just after the last event.
bool NoPrivateFolderLeft()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!PrivateFolders().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return PrivateFolders().empty();
}

class ReelmintVideoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};

} // namespace

TEST_F(ReelmintVideoTest, LibraryVideoBecomesAnH263StreamWithMp3Sound)
{
    std::string clip = MediaFixtures::Path("mp4");
    std::string out = (OutputFolder() / "reelmint-library-video.swf").string();
    fs::remove(out);
    Build build;
    build.Start(out, Description(clip, 30, 25));
    ASSERT_TRUE(build.WaitForEnd());

    VideoTags tags = Walk(out);
    EXPECT_EQ(tags.defineId, 1);
    EXPECT_EQ(tags.defineFrames, 25);
    EXPECT_EQ(tags.defineCodec, 2);
    // Frames 0 to 23 show the video (its frame count less one).
    EXPECT_EQ(tags.frames, 24);
    EXPECT_TRUE(tags.numbered);
    EXPECT_EQ(tags.blocks, 24);
    EXPECT_GE(tags.blocksWithMp3, 20);

    // The conversion reports its own progress between the frame loop's 0 and its 100, 0.
    std::vector<int> progress = build.Progress();
    ASSERT_GE(progress.size(), 6u);
    EXPECT_EQ(progress[0], 0);
    EXPECT_EQ(progress[1], 0);
    EXPECT_EQ(progress[2], 4);

    auto probed = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", out});
    std::string streams = probed.out + probed.err;
    EXPECT_NE(streams.find("flv1"), std::string::npos) << streams;
    EXPECT_NE(streams.find("mp3"), std::string::npos) << streams;
    EXPECT_EQ(DecodedFrames(out), 24);
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(ReelmintVideoTest, ConcurrentBuildsWithTheSameVideoIdentifierKeepTheirFrames)
{
    std::string clip = MediaFixtures::Path("mp4");
    // Both videos take identifier 1; each build has its own frame count, so each file shows
    // whose frames it holds.
    const int videoFrames[] = {18, 30};
    std::vector<std::unique_ptr<Build>> builds;
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
        files.push_back(
            (OutputFolder() / ("reelmint-concurrent-video-" + std::to_string(i) + ".swf")).string());
        fs::remove(files.back());
        builds.push_back(std::make_unique<Build>());
    }
    for (int i = 0; i < 2; ++i) {
        builds[i]->Start(files[i], Description(clip, 32, videoFrames[i]));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(builds[i]->WaitForEnd()) << i;
        VideoTags tags = Walk(files[i]);
        EXPECT_EQ(tags.defineId, 1) << i;
        EXPECT_EQ(tags.defineFrames, videoFrames[i]) << i;
        EXPECT_EQ(tags.frames, videoFrames[i] - 1) << i;
        EXPECT_TRUE(tags.numbered) << i;
        EXPECT_EQ(DecodedFrames(files[i]), videoFrames[i] - 1) << i;
    }
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(ReelmintVideoTest, VideoTheReaderRefusesIsDropped)
{
    std::string out = (OutputFolder() / "reelmint-refused-video.swf").string();
    Build build;
    build.Start(
        out, u"<movie frames='3'><library><video id='v' frames='3'><MultiSource><SingleSource><VideoSources>"
             u"<VideoSource/></VideoSources></SingleSource></MultiSource>"
             u"</video></library><places><place id='v'><timeline begin='0' end='2'/></place></places>"
             u"</movie>");
    ASSERT_TRUE(build.WaitForEnd());
    FSTagReader reader = FSTagReader::FromFile(out);
    std::vector<int> types;
    for (const auto& tag : reader.tags) {
        types.push_back(tag.type);
    }
    // No definition; the place names nothing and becomes an action place without an action.
    EXPECT_EQ(types, (std::vector<int>{45, 1, 1, 1, 0}));
    EXPECT_TRUE(NoPrivateFolderLeft());
}

TEST_F(ReelmintVideoTest, PauseAndStopDuringTheConversion)
{
    std::string out = (OutputFolder() / "reelmint-stopped-video.swf").string();
    fs::remove(out);
    // Twenty seconds of colour: far more pictures than the build gets to before the stop.
    std::u16string xml =
        u"<movie frames='500'><library><video id='v' frames='500'><rect width='160' height='120'/>"
        u"<MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" Duration=\"20000\"/>"
        u"</VideoSources></SingleSource></MultiSource></video></library><places><place id='v'>"
        u"<timeline begin='0' end='499'/></place></places></movie>";
    Build build;
    build.Start(out, xml);
    // 0 before CreationStarted, 0 from the frame loop, then the conversion's first value.
    ASSERT_TRUE(build.WaitForProgress(3));
    // Pause holds the conversion between pictures; Stop on the paused build resumes and ends it.
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(build.Object()->Pause(&ok), S_OK);
    // The conversion checks the pause before each picture and sends one value after it, so at most
    // one value follows the pause, however late the picture under way ends on a busy machine; a
    // conversion that went on sends one a picture.
    const size_t atPause = build.Progress().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(build.Progress().size(), atPause + 1) << "the paused conversion went on";
    EXPECT_EQ(build.Object()->Stop(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_TRUE(build.WaitForEnd());
    EXPECT_FALSE(fs::exists(out));
    // The conversion ended early: its last value is the 100 sent after the stopped loop, and
    // the frame loop never started.
    std::vector<int> progress = build.Progress();
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[progress.size() - 2], 100);
    EXPECT_LT(progress.size(), 500u);
    EXPECT_TRUE(NoPrivateFolderLeft());
}

// A video whose frame count is not positive (down to the smallest number the reader takes) is
// defined but never shown: no placement, picture or sound of it is written.
TEST_F(ReelmintVideoTest, VideoWithoutFramesIsNeverPlaced)
{
    for (const char16_t* frames : {u"0", u"-2147483648"}) {
        std::string out = (OutputFolder() / "reelmint-no-frames.swf").string();
        fs::remove(out);
        Build build;
        build.Start(out, u"<movie frames='3'><library><video id='v' frames='" + std::u16string(frames) +
                             u"'><rect width='160' height='120'/><MultiSource><SingleSource><VideoSources>"
                             u"<ColorSource Color=\"255\" Duration=\"200\"/></VideoSources></SingleSource>"
                             u"</MultiSource></video></library><places><place id='v'>"
                             u"<timeline begin='0' end='2'/></place></places></movie>");
        ASSERT_TRUE(build.WaitForEnd());
        FSTagReader reader = FSTagReader::FromFile(out);
        for (const auto& tag : reader.tags) {
            EXPECT_NE(tag.type, 26) << "PlaceObject2";
            EXPECT_NE(tag.type, 61) << "VideoFrame";
            EXPECT_NE(tag.type, 19) << "SoundStreamBlock";
        }
        EXPECT_TRUE(NoPrivateFolderLeft());
    }
}
