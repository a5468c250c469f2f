// The library video conversion on its own: the frame file's layout and its reader, the
// file-backed VideoFrame tag, the conversion loop with recorded outside objects, and a converter
// and a movie fed by a stand-in multi-source reader (the real codec and MP3 coder do the coding).

#include "components/swf/VideoConvert.h"
#include "components/swf/FSVideoFrameFile.h"
#include "components/swf/FrameReader.h"
#include "components/swf/FrameWriter.h"
#include "components/swf/Movie.h"
#include "components/swf/MovieDescriptionReader.h"
#include "components/swf/Reframer.h"
#include "components/swf/SoundConvert.h"
#include "components/swf/tests/VideoFakes.h"

#include "components/shared/CXmlNode.h"

#include "platform/com/Com.h"
#include "platform/swf/FSMovie.h"
#include "platform/swf/FSTagReader.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Core::Reelmint;
using Com::ComPtr;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLe(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The four bytes from `at` must exist. The top byte is widened to unsigned before its shift, so a
// value of 0x80 or more does not run into the sign bit of an int.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Returns an int so that results compare with plain literals without signedness warnings; 0xE4
// 0x06 gives 1764.
int Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

// Adopt takes over the reference a new object starts with. The reader release test at the end
// depends on that exact count.
template <class T> ComPtr<T> Make()
{
    return ComPtr<T>::Adopt(new T());
}

class VideoTest : public ::testing::Test
{
protected:
    // Runs once before the first test, because the media helpers create their objects through COM.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    std::u16string Path(const std::string& name) const
    {
        return Platform::Utf8ToUtf16((folder / name).string());
    }
    // The trailing slash is needed: the converter puts its file name straight after the folder
    // text.
    std::u16string Folder() const { return Platform::Utf8ToUtf16(folder.string() + "/"); }

    // Must stay ahead of `folder`, which is initialised from it; members are initialised in order
    // of declaration.
    TestSupport::ScratchFolder scratch{"swfvideo"};
    fs::path folder = scratch.Path();
};

} // namespace

TEST_F(VideoTest, FrameFileHoldsPicturesThenEndOffsetsThenCount)
{
    FrameWriter writer;
    ASSERT_TRUE(writer.Create(Path("frames.tmp")));
    EXPECT_TRUE(writer.Write(VideoFakes::Coded(100, 1).Get()));
    EXPECT_TRUE(writer.Write(VideoFakes::Coded(40, 2).Get()));
    EXPECT_TRUE(writer.Write(VideoFakes::Coded(60, 3).Get()));
    // An object that is no coded picture adds nothing.
    EXPECT_FALSE(writer.Write(SwfTestMedia::Tone(44100, 2, 10, 0).Get()));
    EXPECT_EQ(writer.Count(), 3);
    EXPECT_TRUE(writer.Close());
    // Closing ends the writer's use of the file, so a second close and a later write both report
    // failure and leave the layout checked below unchanged.
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(writer.Write(VideoFakes::Coded(5, 4).Get()));

    std::vector<uint8_t> bytes = FileBytes(folder / "frames.tmp");
    // 100 + 40 + 60 picture bytes, three 4-byte end offsets and a 4-byte count: 200 + 12 + 4 =
    // 216.
    ASSERT_EQ(bytes.size(), 216u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[99], 1);
    EXPECT_EQ(bytes[100], 2);
    EXPECT_EQ(bytes[140], 3);
    // Each entry is where a picture ends, counted from the start of the file, so the entries are
    // running totals: 100, 140, 200.
    EXPECT_EQ(Le32(bytes, 200), 100u);
    EXPECT_EQ(Le32(bytes, 204), 140u);
    EXPECT_EQ(Le32(bytes, 208), 200u);
    EXPECT_EQ(Le32(bytes, 212), 3u);

    FrameReader reader;
    ASSERT_TRUE(reader.Open(Path("frames.tmp")));
    ASSERT_TRUE(reader.LoadIndex());
    ASSERT_EQ(reader.Count(), 3);
    // The reader turns end offsets into length and start. Picture 1 starts where picture 0 ends,
    // at 100, and is 140 - 100 = 40 bytes long.
    const std::pair<uint32_t, uint32_t> expected[] = {{100, 0}, {40, 100}, {60, 140}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.Index()[i].length, expected[i].first);
        EXPECT_EQ(reader.Index()[i].offset, expected[i].second);
    }
    std::vector<uint8_t> picture;
    ASSERT_TRUE(reader.Read(1, picture));
    EXPECT_EQ(picture, std::vector<uint8_t>(40, 2));
    // Index 3 is one past the last picture. The vector still holds picture 1 here, so the next
    // check shows that a failed read clears it rather than leaving old bytes behind.
    EXPECT_FALSE(reader.Read(3, picture));
    EXPECT_TRUE(picture.empty());
    EXPECT_FALSE(reader.Read(-1, picture));
    reader.Close();
    // Closing the reader deletes the file: a frame file is temporary and lasts no longer than its
    // reader.
    EXPECT_FALSE(fs::exists(folder / "frames.tmp"));
    EXPECT_FALSE(reader.Read(0, picture));
}

TEST_F(VideoTest, FrameFileCreationAndOpeningFailures)
{
    FrameWriter writer;
    // The writer does not create missing folders. After the failure it counts as closed, and the
    // same object can still create another file, as happens below.
    EXPECT_FALSE(writer.Create(Path("missing/frames.tmp")));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write(VideoFakes::Coded(5, 1).Get()));
    EXPECT_FALSE(writer.Close());

    FrameReader reader;
    EXPECT_FALSE(reader.Open(Path("none.tmp")));
    // Loading the index without an open file fails and leaves the count at zero.
    EXPECT_FALSE(reader.LoadIndex());
    EXPECT_EQ(reader.Count(), 0);

    // Creating an existing file empties it.
    WriteBytes(folder / "old.tmp", std::vector<uint8_t>(50, 9));
    ASSERT_TRUE(writer.Create(Path("old.tmp")));
    EXPECT_TRUE(writer.Close());
    // Only the zero count remains: no pictures, no offsets, and none of the fifty old bytes.
    EXPECT_EQ(FileBytes(folder / "old.tmp"), std::vector<uint8_t>({0, 0, 0, 0}));
}

TEST_F(VideoTest, DamagedIndexLoadsNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool deleted; // a damaged index deletes the file; a file too short only closes the reader
    };
    // Builds a frame file with freely chosen index values: `pictures` filler bytes, then the end
    // offsets, then the count. Nothing is checked, so the parts can contradict each other.
    auto file = [](size_t pictures, std::vector<uint32_t> ends, uint32_t count) {
        std::vector<uint8_t> bytes(pictures, 7);
        for (uint32_t end : ends) {
            PutLe(bytes, end);
        }
        PutLe(bytes, count);
        return bytes;
    };
    // The well-formed file of this shape is 216 bytes with its index at 200. A count of 1000 would
    // need 4004 bytes of index, offsets 100 then 40 would give a length of -60, and an end of 210
    // would reach into the offsets themselves.
    const Case cases[] = {
        {"count beyond the file", file(200, {100, 140, 200}, 1000), true},
        {"count of a negative number", file(200, {100, 140, 200}, 0xFFFFFFFFu), true},
        {"offsets going back", file(200, {100, 40, 200}, 3), true},
        {"offset into the index", file(200, {100, 140, 210}, 3), true},
        {"file shorter than its count", {1, 2}, false},
    };
    for (const Case& c : cases) {
        WriteBytes(folder / "damaged.tmp", c.bytes);
        FrameReader reader;
        ASSERT_TRUE(reader.Open(Path("damaged.tmp"))) << c.what;
        EXPECT_FALSE(reader.LoadIndex()) << c.what;
        EXPECT_EQ(reader.Count(), 0) << c.what;
        // A failed load also closes the reader, so no picture can be read through an index that
        // was not accepted.
        EXPECT_FALSE(reader.IsOpen()) << c.what;
        std::vector<uint8_t> picture;
        EXPECT_FALSE(reader.Read(0, picture)) << c.what;
        EXPECT_EQ(fs::exists(folder / "damaged.tmp"), !c.deleted) << c.what;
        // Close still removes a file that the failed load left on disk, even though the reader
        // already reports itself as not open. For the other cases the file is gone already and the
        // call does no harm.
        reader.Close();
        EXPECT_FALSE(fs::exists(folder / "damaged.tmp")) << c.what;
    }
    // No pictures at all is a good index.
    WriteBytes(folder / "empty.tmp", file(0, {}, 0));
    FrameReader reader;
    ASSERT_TRUE(reader.Open(Path("empty.tmp")));
    EXPECT_TRUE(reader.LoadIndex());
    EXPECT_EQ(reader.Count(), 0);
    // A count of zero alone does not tell an empty file from a failed load; the return value and
    // the open state do.
    EXPECT_TRUE(reader.IsOpen());
}

TEST_F(VideoTest, FileBackedVideoFrameReadsItsPictureWhenEncoded)
{
    FrameWriter writer;
    ASSERT_TRUE(writer.Create(Path("tag.tmp")));
    writer.Write(VideoFakes::Coded(70, 0xAB).Get());
    // The writer has to be closed first, since the reader finds the pictures through the offsets
    // and count at the end of the file.
    writer.Close();
    FrameReader reader;
    ASSERT_TRUE(reader.Open(Path("tag.tmp")));
    ASSERT_TRUE(reader.LoadIndex());

    // Arguments are the video's identifier, the picture's number and the reader. The tag keeps a
    // plain pointer, so the reader must outlive the tag and its copies.
    FSVideoFrameFile tag(5, 0, &reader);
    EXPECT_STREQ(tag.name(), "FSVideoFrame");
    EXPECT_EQ(tag.getType(), 61);
    // Two bytes of identifier, two of frame number and 70 of picture. The length has to be right
    // before encoding because the tag header is written ahead of the body.
    EXPECT_EQ(tag.length(), 74);
    transform::FSCoder coder;
    transform::FSMovie::EncodeTag(coder, tag);
    const std::vector<uint8_t>& bytes = coder.Bytes();
    ASSERT_EQ(bytes.size(), 6u + 74u); // a body of 63 bytes or more takes the long header
    // A SWF tag header holds the type above six length bits. All six bits set means that the real
    // length follows as four bytes, which makes the header six bytes long.
    EXPECT_EQ(Le16(bytes, 0), (61 << 6) | 0x3F);
    EXPECT_EQ(Le32(bytes, 2), 74u);
    EXPECT_EQ(Le16(bytes, 6), 5);
    EXPECT_EQ(Le16(bytes, 8), 0);
    EXPECT_EQ(bytes[10], 0xAB);
    EXPECT_EQ(bytes.back(), 0xAB);

    // A copy shares the reader; a picture the index does not hold writes nothing at all.
    FSVideoFrameFile copy(tag);
    EXPECT_EQ(copy.Reader(), &reader);
    // The file holds one picture, so number 1 is just past its end.
    FSVideoFrameFile beyond(5, 1, &reader);
    transform::FSCoder none;
    beyond.encode(none);
    EXPECT_EQ(none.Position(), 0u);
    FSVideoFrameFile closed(5, 0, nullptr);
    // The same coder is used again on purpose: its position is still zero only if neither tag
    // wrote a byte.
    closed.encode(none);
    EXPECT_EQ(none.Position(), 0u);
}

TEST_F(VideoTest, FasterSourceIsThinnedOutEvenlyWithSoundForEachPicture)
{
    struct Case
    {
        double sourceRate;
        std::vector<int> pushed; // the source pictures coded
        // The percentage after each picture coded, then the closing 100 at the end of the run.
        // That is why 100 appears twice.
        std::vector<int> progress;
    };
    const Case cases[] = {
        {50.0, {0, 2, 4, 6}, {25, 50, 75, 100, 100}},
        // A 30 fps source keeps five pictures of six, so that it stays in step with its sound.
        {30.0, {0, 2, 3, 4}, {25, 50, 75, 100, 100}},
        {25.0, {0, 1, 2, 3}, {25, 50, 75, 100, 100}},
        // A slower source has every picture coded.
        {10.0, {0, 1, 2, 3}, {25, 50, 75, 100, 100}},
    };
    for (const Case& c : cases) {
        auto source = Make<VideoFakes::Source>();
        source->rate = c.sourceRate;
        auto codec = Make<VideoFakes::Codec>();
        VideoFakes::Progress progress;
        FrameWriter writer;
        ASSERT_TRUE(writer.Create(Path("run.tmp")));
        SoundConvert sound;
        ASSERT_TRUE(sound.Init(25.0));

        // Run is asked for four coded pictures, not four source pictures; how many it takes from
        // the source depends on the two rates.
        Reframer reframer;
        reframer.Setup(c.sourceRate, 25.0, &progress, source.Get(), codec.Get());
        ASSERT_TRUE(reframer.Run(4, writer, sound)) << c.sourceRate;

        // The source is positioned once, at its start. After that pictures are taken in sequence,
        // and the unwanted ones are taken too and then dropped.
        EXPECT_EQ(source->positions, std::vector<double>{0.0});
        EXPECT_EQ(codec->pushed, c.pushed) << c.sourceRate;
        // Every picture taken brings 40 ms of sound, coded into one buffer.
        int taken = c.pushed.back() + 1;
        EXPECT_EQ(source->handed, taken) << c.sourceRate;
        // The length asked for is that of a target frame, 1000 / 25 = 40, whatever the source's
        // own rate is.
        EXPECT_EQ(source->audioAsked, std::vector<double>(taken, 40.0)) << c.sourceRate;
        EXPECT_EQ(sound.Count(), static_cast<size_t>(taken)) << c.sourceRate;
        EXPECT_EQ(writer.Count(), 4);
        // Start and stop must enclose all other encoder calls.
        EXPECT_EQ(codec->calls.front(), "start");
        EXPECT_EQ(codec->calls.back(), "stop");
        EXPECT_EQ(progress.stages, std::vector<std::u16string>{u"Video convert"});
        EXPECT_EQ(progress.values, c.progress);
    }
    // Over a longer run the 30 fps source keeps pictures 0, 2, 3, 4, 5, 6, 8 ...
    auto source = Make<VideoFakes::Source>();
    auto codec = Make<VideoFakes::Codec>();
    FrameWriter writer;
    SoundConvert sound;
    Reframer reframer;
    reframer.Setup(30.0, 25.0, nullptr, source.Get(), codec.Get());
    // The writer has no file and the sound is not initialised, yet the run succeeds: this part
    // looks only at which pictures are chosen.
    ASSERT_TRUE(reframer.Run(10, writer, sound));
    // Twelve pictures are taken and 1 and 7 dropped. Twelve at 30 fps last 0.4 seconds, the same
    // as the ten coded at 25 fps.
    EXPECT_EQ(codec->pushed, (std::vector<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 11}));
}

TEST_F(VideoTest, HeldPicturesComeOutAtTheEndWithTheirSound)
{
    struct Case
    {
        int frames;
        bool holdAll;
        int written;
        // One block for each picture taken and one more for each picture that comes out in the
        // drain: 3 + 3 = 6 when all are held, 3 when none is.
        size_t sounds;
    };
    // With no frames the encoder is still started, given the end of input, drained and stopped.
    const Case cases[] = {{0, false, 0, 0}, {3, true, 3, 6}, {3, false, 3, 3}};
    for (const Case& c : cases) {
        auto source = Make<VideoFakes::Source>();
        auto codec = Make<VideoFakes::Codec>();
        codec->holdAll = c.holdAll;
        FrameWriter writer;
        ASSERT_TRUE(writer.Create(Path("held.tmp")));
        SoundConvert sound;
        ASSERT_TRUE(sound.Init(25.0));
        VideoFakes::Progress progress;
        Reframer reframer;
        reframer.Setup(25.0, 25.0, &progress, source.Get(), codec.Get());
        ASSERT_TRUE(reframer.Run(c.frames, writer, sound)) << c.frames;
        EXPECT_EQ(writer.Count(), c.written) << c.frames;
        EXPECT_EQ(sound.Count(), c.sounds) << c.frames;
        // Holds for zero frames as well, where no picture would otherwise have moved the progress.
        EXPECT_EQ(progress.values.back(), 100);
        if (c.frames == 0) {
            EXPECT_EQ(codec->calls, (std::vector<std::string>{"start", "end", "drain", "stop"}));
            EXPECT_EQ(source->handed, 0);
        }
        // Without this close the file would lack its index and the reader below could not load it.
        writer.Close();
        FrameReader reader;
        ASSERT_TRUE(reader.Open(Path("held.tmp")));
        ASSERT_TRUE(reader.LoadIndex());
        ASSERT_EQ(reader.Count(), c.written);
        // The pictures keep their order: picture k is 10 + k bytes.
        for (int k = 0; k < c.written; ++k) {
            EXPECT_EQ(reader.Index()[k].length, 10u + k);
        }
    }
}

TEST_F(VideoTest, StopEndsTheLoopButStillEndsTheEncoder)
{
    auto source = Make<VideoFakes::Source>();
    auto codec = Make<VideoFakes::Codec>();
    codec->holdAll = true; // held pictures would come out in a drain, which a stop skips
    Reframer reframer;
    // Called as the source hands over a picture, so the stop arrives in the middle of the loop's
    // third round. It captures the reframer by reference, which is why the reframer is declared
    // first.
    source->onPicture = [&](int index) {
        if (index == 2) {
            reframer.Stop();
        }
    };
    FrameWriter writer;
    ASSERT_TRUE(writer.Create(Path("stop.tmp")));
    SoundConvert sound;
    sound.Init(25.0);
    VideoFakes::Progress progress;
    reframer.Setup(25.0, 25.0, &progress, source.Get(), codec.Get());
    // A stopped run still returns true. A caller that needs to know about the stop has to ask for
    // it separately.
    EXPECT_TRUE(reframer.Run(10, writer, sound));
    // The round in which the stop arrives is finished: pictures 0, 1 and 2 are taken, pushed and
    // pulled before the loop ends.
    EXPECT_EQ(source->handed, 3);
    // There is no drain between end and stop, so the held pictures are dropped and the writer
    // stays empty.
    EXPECT_EQ(codec->calls, (std::vector<std::string>{"start", "push", "pull", "push", "pull", "push", "pull",
                                                      "end", "stop"}));
    EXPECT_EQ(writer.Count(), 0);
    // Three of ten pictures give 10, 20 and 30; the closing 100 is reported even though the run
    // was cut short.
    EXPECT_EQ(progress.values, (std::vector<int>{10, 20, 30, 100}));

    // Stopped before the run: nothing is taken, the encoder is still started and stopped.
    auto idle = Make<VideoFakes::Codec>();
    Reframer stopped;
    stopped.Stop();
    // Setup does not clear an earlier stop request, so a stop that comes before the run is not
    // lost.
    stopped.Setup(25.0, 25.0, nullptr, source.Get(), idle.Get());
    EXPECT_TRUE(stopped.Run(10, writer, sound));
    EXPECT_EQ(idle->calls, (std::vector<std::string>{"start", "end", "stop"}));
}

TEST_F(VideoTest, RunFailuresAndSkippedPictures)
{
    struct Case
    {
        const char* what;
        HRESULT position, start, stop;
        // Source picture numbers the encoder turns down. They do not appear in `pushed`, which
        // lists the accepted ones.
        std::set<int> refused;
        bool ran;
        std::vector<int> pushed;
    };
    const Case cases[] = {
        {"no position", E_FAIL, S_OK, S_OK, {}, false, {}},
        {"no start", S_OK, E_FAIL, S_OK, {}, false, {}},
        {"no stop", S_OK, S_OK, E_FAIL, {}, false, {0, 1, 2}},
        // A refused picture is skipped: the next picture takes its place.
        {"refused push", S_OK, S_OK, S_OK, {1}, true, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        auto source = Make<VideoFakes::Source>();
        source->positionResult = c.position;
        auto codec = Make<VideoFakes::Codec>();
        codec->startResult = c.start;
        codec->stopResult = c.stop;
        codec->refused = c.refused;
        FrameWriter writer;
        ASSERT_TRUE(writer.Create(Path("fail.tmp")));
        SoundConvert sound;
        Reframer reframer;
        reframer.Setup(25.0, 25.0, nullptr, source.Get(), codec.Get());
        // Three coded pictures are asked for. With picture 1 refused the run takes four from the
        // source, and a refusal alone does not make it fail. A failed stop does, although all
        // three pictures were coded by then.
        EXPECT_EQ(reframer.Run(3, writer, sound), c.ran) << c.what;
        EXPECT_EQ(codec->pushed, c.pushed) << c.what;
        // Positioning comes before the encoder is started, so when it fails the encoder is left
        // untouched and needs no stop.
        if (c.position != S_OK) {
            EXPECT_TRUE(codec->calls.empty()) << c.what;
        }
    }
}

TEST_F(VideoTest, ConverterCodesTheSourceIntoItsFrameFileAndMp3Blocks)
{
    auto source = Make<VideoFakes::Source>();
    // More pictures than the five asked for below, so the frame count ends the conversion and not
    // the end of the source.
    source->pictures = 8;
    VideoConvert converter;
    VideoFakes::Progress progress;
    ASSERT_TRUE(converter.Init(3, u"clip", u"<MultiSource/>", 64, 48, 25.0, 5, Folder(), source.Get()));
    converter.SetMessenger(&progress);
    EXPECT_EQ(source->loaded, u"<MultiSource/>");
    EXPECT_TRUE(converter.IsReady());
    // The identifier is part of the name, which keeps the files of several videos in one folder
    // apart.
    EXPECT_EQ(converter.FrameFile(), Folder() + u"_3__Video_H263_Dump_.tmp");
    // Init already creates the frame file, before any picture is coded.
    EXPECT_TRUE(fs::exists(folder / "_3__Video_H263_Dump_.tmp"));
    // One frame's share of the sound: 44100 / 25 = 1764 samples per channel.
    EXPECT_EQ(converter.Sound().SamplesPerFrame(), 1764);

    ASSERT_TRUE(converter.Convert());
    EXPECT_EQ(progress.values.back(), 100);
    const FrameReader& reader = converter.Reader();
    // Convert finishes the file and opens it for reading with its index loaded, so the pictures
    // can be fetched at once.
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_EQ(reader.Count(), 5);
    std::vector<uint8_t> picture;
    ASSERT_TRUE(reader.Read(0, picture));
    // A Sorenson H.263 picture starts with its 17-bit start code 0000 0000 0000 0000 1.
    ASSERT_GE(picture.size(), 3u);
    EXPECT_EQ(picture[0], 0);
    EXPECT_EQ(picture[1], 0);
    // The first two bytes cover 16 zero bits; the closing 1 is the top bit of the third byte. The
    // bits below it belong to the next field and are left unchecked.
    EXPECT_EQ(picture[2] & 0x80, 0x80);

    // Sound blocks: sample count, seek 0, then MP3 frames (sync 0xFFE) once the coder has
    // enough samples.
    int withData = 0;
    for (size_t i = 0; i < converter.Sound().Count(); ++i) {
        std::vector<uint8_t> block;
        ASSERT_TRUE(converter.SoundBlock(i, block));
        ASSERT_GE(block.size(), 4u);
        EXPECT_EQ(Le16(block, 0), 1764);
        EXPECT_EQ(Le16(block, 2), 0);
        // The coder gathers samples into MP3 frames of its own size, so a block may consist of its
        // four leading bytes alone. Such a block is valid and is not counted here.
        if (block.size() > 4) {
            ++withData;
            EXPECT_EQ(block[4], 0xFF);
            // The sync word is eleven set bits: all of the first byte and the top three of the
            // second.
            EXPECT_EQ(block[5] & 0xE0, 0xE0);
        }
    }
    EXPECT_GE(withData, 3);
    std::vector<uint8_t> block;
    // An index equal to the count is already out of range.
    EXPECT_FALSE(converter.SoundBlock(converter.Sound().Count(), block));

    // A stop request marks the converter not ready: its sound is no longer handed out.
    converter.Stop();
    EXPECT_FALSE(converter.IsReady());
    EXPECT_FALSE(converter.SoundBlock(0, block));
}

TEST_F(VideoTest, ConverterPreparationFailures)
{
    // The video is dropped without a folder, without a reader, or when the reader refuses the XML.
    {
        auto source = Make<VideoFakes::Source>();
        VideoConvert converter;
        EXPECT_FALSE(converter.Init(1, u"v", u"<MultiSource/>", 8, 8, 25.0, 3, u"", source.Get()));
        EXPECT_FALSE(converter.Init(1, u"v", u"<MultiSource/>", 8, 8, 25.0, 3, Folder(), nullptr));
        // From here on the arguments are good and only the source's answer to the XML is bad.
        source->loadResult = E_INVALIDARG;
        EXPECT_FALSE(converter.Init(1, u"v", u"<MultiSource/>", 8, 8, 25.0, 3, Folder(), source.Get()));
        // None of the refused calls leaves a frame file behind, not even the last one, which had a
        // usable folder.
        EXPECT_FALSE(fs::exists(folder / "_1__Video_H263_Dump_.tmp"));
    }
    // A source without a format is kept but not ready: nothing is coded.
    {
        auto source = Make<VideoFakes::Source>();
        source->formatResult = E_FAIL;
        VideoConvert converter;
        // Init's result says whether the video stays in the movie; IsReady says whether it can be
        // coded. Here the two differ.
        EXPECT_TRUE(converter.Init(2, u"v", u"<MultiSource/>", 8, 8, 25.0, 3, Folder(), source.Get()));
        EXPECT_FALSE(converter.IsReady());
        // Convert fails before it takes a picture from the source, and the reader stays closed.
        EXPECT_FALSE(converter.Convert());
        EXPECT_EQ(source->handed, 0);
        EXPECT_FALSE(converter.Reader().IsOpen());
    }
}

namespace {

// A movie read from a description whose videos come from stand-in readers.
struct VideoMovie
{
    explicit VideoMovie(const std::u16string& xml, std::function<void(VideoFakes::Source&)> shape = {})
    {
        // The factory must be set before the description is read, because reading creates the
        // sources. It captures `this`, so the object has to stay where it is.
        movie.videos.SetSourceFactory([this, shape] {
            auto source = Make<VideoFakes::Source>();
            if (shape) {
                shape(*source);
            }
            // The extra reference lets a test look at a source after the movie has released its
            // own.
            sources.push_back(source);
            return ComPtr<IQivXMLVideoSource>(source.Get());
        });
        XmlUtils::CXmlNode root;
        EXPECT_TRUE(root.FromXmlString(xml));
        MovieDescriptionReader reader(movie);
        read = reader.Read(root, &progress);
    }

    Movie movie;
    VideoFakes::Progress progress;
    std::vector<ComPtr<VideoFakes::Source>> sources;
    bool read = false;
};

// Tag types in file order, so that a test can compare the whole structure of a movie in one step.
std::vector<int> Types(const transform::FSTagReader& reader)
{
    std::vector<int> types;
    for (const auto& tag : reader.tags) {
        types.push_back(tag.type);
    }
    return types;
}

} // namespace

TEST_F(VideoTest, MovieShowsEachConvertedFrameWithItsSound)
{
    std::u16string xml = u"<m frames='12' framerate='25'><library>"
                         u"<video id='clip' frames='6'><rect width='64' height='48'/>"
                         u"<MultiSource><SingleSource a='1'/></MultiSource></video>"
                         u"<video id='nosource' frames='6'/>"
                         u"</library><places>"
                         u"<place id='clip' layer='2'><timeline begin='0' end='10'/><transform x='3' y='4'/>"
                         u"</place></places></m>";
    auto movie = std::make_unique<VideoMovie>(xml);
    ASSERT_TRUE(movie->read);
    // The video without a MultiSource does not even ask the factory for a reader.
    ASSERT_EQ(movie->sources.size(), 1u);
    // The source gets the element written out again from the parsed tree, not the original text,
    // so the single quotes have become double ones.
    EXPECT_EQ(movie->sources[0]->loaded, u"<MultiSource><SingleSource a=\"1\"/></MultiSource>");
    std::u16string privateFolder = movie->movie.videos.Folder();
    ASSERT_FALSE(privateFolder.empty());
    fs::path frames = Platform::Utf16ToUtf8(privateFolder);
    // Only the owner may read, write or enter the folder; group and others get nothing.
    EXPECT_EQ(fs::status(frames).permissions() & fs::perms::all, fs::perms::owner_all);
    // If the path ends in a slash, the first parent_path removes just that slash and the second
    // goes up one folder.
    EXPECT_TRUE(fs::equivalent(frames.parent_path().parent_path(), fs::temp_directory_path()));

    std::string out = (folder / "video.swf").string();
    ASSERT_TRUE(movie->movie.Write(Platform::Utf8ToUtf16(out)));
    // The conversion's progress comes between the frame loop's 0 and its 100, 0.
    std::vector<int> head(movie->progress.values.begin(), movie->progress.values.begin() + 3);
    EXPECT_EQ(head, (std::vector<int>{0, 16, 33}));

    transform::FSTagReader reader = transform::FSTagReader::FromFile(out);
    // Identifiers: clip 1, nosource 2 (dropped: no MultiSource).
    ASSERT_GE(reader.tags.size(), 2u);
    EXPECT_EQ(reader.tags[0].type, 60);
    const auto& define = reader.tags[0].body;
    EXPECT_EQ(Le16(define, 0), 1);
    // The definition states all six frames, although five of them are carried in the movie.
    EXPECT_EQ(Le16(define, 2), 6);
    EXPECT_EQ(Le16(define, 4), 64);
    EXPECT_EQ(Le16(define, 6), 48);
    // Byte 9 follows the flags and names the codec; 2 is Sorenson H.263.
    EXPECT_EQ(define[9], 2);
    EXPECT_EQ(reader.tags[1].type, 45);

    // Frames 0 to 4 (the video's frame count less one) carry block, placement and frame; 5 to 10
    // carry nothing for it; 11 removes it.
    std::vector<int> expected = {60, 45};
    // Within a movie frame the order is sound block, placement, video frame, then the show tag 1.
    // The placement ends at 10, so the removal tag 5 comes with frame 11.
    for (int i = 0; i < 12; ++i) {
        if (i < 5) {
            expected.insert(expected.end(), {19, 26, 61});
        } else if (i == 11) {
            expected.push_back(5);
        }
        expected.push_back(1);
    }
    expected.push_back(0);
    EXPECT_EQ(Types(reader), expected);
    int frame = 0;
    for (const auto& tag : reader.tags) {
        if (tag.type == 26) {
            const auto& b = tag.body;
            if (frame == 0) {
                EXPECT_EQ(b[0], 0x20 | 0x04 | 0x02); // name, matrix, new
                // Depth and then identifier follow the flag byte. The depth is the place's layer,
                // 2, and the identifier is the clip's, 1.
                EXPECT_EQ(Le16(b, 1), 2);
                EXPECT_EQ(Le16(b, 3), 1);
                // The name closes the body with a zero byte, so the range takes the four letters
                // before it.
                EXPECT_EQ(std::string(b.end() - 5, b.end() - 1), "clip");
            } else {
                EXPECT_EQ(b[0], 0x10 | 0x04 | 0x01); // ratio, matrix, move
                // The ratio is the last field and selects the video frame to show, so it has to
                // match the number in the video frame tag that follows.
                EXPECT_EQ(Le16(b, b.size() - 2), frame);
            }
        } else if (tag.type == 61) {
            EXPECT_EQ(Le16(tag.body, 0), 1);
            EXPECT_EQ(Le16(tag.body, 2), frame);
            EXPECT_GT(tag.body.size(), 4u);
            // Advanced after the video frame tag, because the placement of the same movie frame
            // comes before it and must be compared with the same number.
            ++frame;
        } else if (tag.type == 19) {
            EXPECT_EQ(Le16(tag.body, 0), 1764);
        }
    }
    // Guards the loop above, whose checks would all pass if the movie held no such tags.
    EXPECT_EQ(frame, 5);

    // The frame files and the private folder go with the movie.
    movie.reset();
    EXPECT_FALSE(fs::exists(frames));
}

TEST_F(VideoTest, VideoPlacedLaterIsPlacedOnItsFirstFrame)
{
    auto movie = std::make_unique<VideoMovie>(u"<m frames='4'><library><video id='v' frames='4'>"
                                              u"<MultiSource/></video></library><places>"
                                              u"<place id='v' layer='1'><timeline begin='2' end='3'/></place>"
                                              u"</places></m>");
    std::string out = (folder / "later.swf").string();
    ASSERT_TRUE(movie->movie.Write(Platform::Utf8ToUtf16(out)));
    transform::FSTagReader reader = transform::FSTagReader::FromFile(out);
    // Frames 0 and 1 carry a removal and a show tag. Frame 2 has the block, placement and picture.
    // Frame 3 has a show tag alone, as the video's four frames less one cover frames 0 to 2.
    EXPECT_EQ(Types(reader), (std::vector<int>{60, 45, 5, 1, 5, 1, 19, 26, 61, 1, 1, 0}));
    const auto& place = reader.tags[7].body;
    EXPECT_EQ(place[0], 0x20 | 0x02); // a new placement with the name, no matrix for the identity
    // The picture number follows the movie's frame and not the time since placement: a video first
    // shown on frame 2 starts with picture 2.
    EXPECT_EQ(Le16(reader.tags[8].body, 2), 2);
}

TEST_F(VideoTest, StopDuringConversionWritesNoFile)
{
    // Filled in after the movie is built, since the callback below is set up while the constructor
    // is still reading the description. Until then the null check keeps the callback idle.
    Movie* target = nullptr;
    auto movie = std::make_unique<VideoMovie>(
        u"<m frames='30'><library><video id='v' frames='30'><MultiSource/></video></library>"
        u"<places><place id='v'><timeline begin='0' end='29'/></place></places></m>",
        [&](VideoFakes::Source& source) {
            source.onPicture = [&](int index) {
                if (index == 3 && target) {
                    target->RequestStop();
                }
            };
        });
    target = &movie->movie;
    std::string out = (folder / "stopped.swf").string();
    // Unlike a single conversion run, which returns true after a stop, writing the movie reports
    // failure and leaves no output file.
    EXPECT_FALSE(movie->movie.Write(Platform::Utf8ToUtf16(out)));
    EXPECT_FALSE(fs::exists(out));
    // Pictures 0 to 3 were handed over: the one that triggers the stop is the last taken.
    EXPECT_EQ(movie->sources[0]->handed, 4);
    EXPECT_TRUE(movie->movie.videos.IsStopped());
    // The request travels from the movie through its videos to the converter, which then counts as
    // not ready.
    EXPECT_FALSE(movie->movie.videos.Find(u"v")->converter->IsReady());
}

// Converting lets go of every video's reader, also of one that codes nothing because its format
// could not be set up, so no reader keeps its files open through the rest of the build.
TEST_F(VideoTest, ConvertingReleasesTheReaderOfAVideoThatIsNotReady)
{
    std::u16string xml = u"<m frames='3' framerate='25'><library><video id='v' frames='3'>"
                         u"<rect width='64' height='48'/><MultiSource><SingleSource/></MultiSource></video>"
                         u"</library></m>";
    VideoMovie movie(xml, [](VideoFakes::Source& source) { source.formatResult = E_FAIL; });
    ASSERT_TRUE(movie.read);
    ASSERT_EQ(movie.sources.size(), 1u);
    // Called directly, without writing a movie, so the release can only come from the conversion
    // step.
    movie.movie.videos.ConvertAll();
    VideoFakes::Source* source = movie.sources[0].Get();
    // Release returns the count that remains, so a matched pair of calls reads the count without
    // changing it: one holder gives 2, then 1.
    source->AddRef();
    EXPECT_EQ(source->Release(), 1u); // only the test's own reference is left
    EXPECT_EQ(source->handed, 0);
}
