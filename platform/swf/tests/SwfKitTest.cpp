#include "platform/swf/FSAction.h"
#include "platform/swf/FSDefineBitsLossless2.h"
#include "platform/swf/FSDefineButton2.h"
#include "platform/swf/FSDefineShape3.h"
#include "platform/swf/FSDefineVideo.h"
#include "platform/swf/FSDoAction.h"
#include "platform/swf/FSException.h"
#include "platform/swf/FSFileAttributes.h"
#include "platform/swf/FSMovie.h"
#include "platform/swf/FSPlaceObject2.h"
#include "platform/swf/FSPush.h"
#include "platform/swf/FSSetBackgroundColor.h"
#include "platform/swf/FSShowFrame.h"
#include "platform/swf/FSSoundStreamHead2.h"
#include "platform/swf/FSTagReader.h"
#include "platform/swf/FSVideoFrame.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace transform;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

template <class T> std::vector<uint8_t> Encoded(const T& value)
{
    FSCoder coder;
    value.Encode(coder);
    return coder.Take();
}

std::vector<uint8_t> Body(const FSMovieObject& tag)
{
    FSCoder coder;
    tag.EncodeBody(coder);
    return coder.Take();
}

// A tag whose reported length is wrong, to see the length check.
class LyingTag : public FSMovieObject
{
public:
    explicit LyingTag(int lie) : FSMovieObject(77), lie_(lie) {}
    const char* name() const override { return "LyingTag"; }
    int length() const override { return 4 + lie_; }
    void EncodeBody(FSCoder& coder) const override { coder.WriteDWord(0); }

private:
    int lie_;
};

} // namespace

TEST(FSRecordsTest, BitPackedRecordsMatchTheFileFormat)
{
    // The frame size of a 550 x 400 pixel movie, as the format's own example writes it.
    EXPECT_EQ(Encoded(FSBounds(0, 0, 11000, 8000)),
              Bytes({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}));
    EXPECT_EQ(Encoded(FSBounds(0, 0, 0, 0)), Bytes({0x00}));
    // Identity: no scale, no rotation, 0 translation bits.
    EXPECT_EQ(Encoded(FSCoordTransform()), Bytes({0x00}));
    // Translation by (-1, 1): 2 bits each, after two clear flags and the count.
    EXPECT_EQ(Encoded(FSCoordTransform(-1, 1)), Bytes({0x05, 0xA0}));
    // Neutral colour transform: both term sets, 10 bits, multiply 256, add 0.
    FSCoder coder;
    FSColorTransform().Encode(coder);
    std::vector<uint8_t> cx = coder.Take();
    ASSERT_EQ(cx.size(), 11u); // 6 + 80 bits
    EXPECT_EQ(cx[0], 0xE9);    // 1, 1, 1010, then the top bits of 256
}

TEST(FSRecordsTest, SignedBitCounts)
{
    struct Case
    {
        int32_t value;
        int bits;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 2}, Case{-1, 1}, Case{-2, 2}, Case{255, 9}, Case{-256, 9}, Case{11000, 15}}) {
        EXPECT_EQ(FSCoder::SignedBits(c.value), c.bits) << c.value;
    }
}

TEST(FSTagTest, ShortAndLongHeaders)
{
    FSCoder coder;
    FSShowFrame().encode(coder);
    EXPECT_EQ(coder.Take(), Bytes({0x40, 0x00}));
    FSVideoFrame shortFrame(1, 2, std::vector<uint8_t>(58, 0xAA)); // body 62
    FSVideoFrame longFrame(1, 2, std::vector<uint8_t>(59, 0xAA));  // body 63
    shortFrame.encode(coder);
    EXPECT_EQ(coder.Position(), 64u);
    coder.Take();
    longFrame.encode(coder);
    std::vector<uint8_t> bytes = coder.Take();
    ASSERT_EQ(bytes.size(), 69u);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), (61 << 6) | 0x3F);
    EXPECT_EQ(bytes[2], 63);
}

TEST(FSTagTest, VideoAndSoundDefinitions)
{
    EXPECT_EQ(Body(FSDefineVideo(1, 300, 320, 240, 0, false, 2)),
              Bytes({1, 0, 0x2C, 0x01, 0x40, 0x01, 0xF0, 0x00, 0x00, 2}));
    FSSoundStreamHead2 head;
    head.streamChannels = 0;
    head.streamSampleCount = 1764;
    // rate 3, 16-bit, stereo | MP3, rate 3, 16-bit, mono | count | latency
    EXPECT_EQ(Body(head), Bytes({0x0F, 0x2E, 0xE4, 0x06, 0x00, 0x00}));
    EXPECT_EQ(FSSoundStreamHead2::RateCode(22050), 2);
    EXPECT_EQ(FSSoundStreamHead2::RateCode(48000), -1);
}

TEST(FSTagTest, ActionsAndPlacement)
{
    FSDoAction action;
    action.add(std::make_unique<FSPush>(FSPush::Value(std::string("1"))));
    action.add(std::make_unique<FSPush>(FSPush::Value(int32_t(1))));
    action.add(std::make_unique<FSPush>(FSPush::Value(true)));
    action.add(std::make_unique<FSAction>(FSAction::CallFunction));
    EXPECT_EQ(Body(action),
              Bytes({0x96, 3, 0, 0, '1', 0, 0x96, 5, 0, 7, 1, 0, 0, 0, 0x96, 2, 0, 5, 1, 0x3D, 0}));

    FSPlaceObject2 place(FSPlaceObject2::Modify, 1);
    place.matrix = FSCoordTransform();
    place.ratio = 7;
    EXPECT_EQ(Body(place), Bytes({0x15, 1, 0, 0x00, 7, 0}));
    FSPlaceObject2 named(FSPlaceObject2::New, 1);
    named.identifier = 3;
    named.setName("v");
    EXPECT_EQ(Body(named), Bytes({0x22, 1, 0, 3, 0, 'v', 0}));
}

TEST(FSTagTest, ButtonOffsetsPointAtTheConditionActions)
{
    FSDefineButton2 button(4, false);
    button.buttons.emplace_back(FSButton::Active | FSButton::Up, 3, 5);
    FSButtonEvent press(FSButtonEvent::Press);
    press.add(std::make_unique<FSAction>(FSAction::Play));
    button.events.push_back(std::move(press));
    std::vector<uint8_t> body = Body(button);
    // id, flags, offset; record: 1 flag byte + id + depth + matrix (1) + cxform (11) = 17; end flag.
    size_t offset = body[3] | (body[4] << 8);
    EXPECT_EQ(offset, 2u + 17u + 1u);
    size_t at = 3 + offset;
    ASSERT_EQ(body.size(), at + 6);
    EXPECT_EQ(body[at], 0);        // last condition action
    EXPECT_EQ(body[at + 2], 0x04); // CondOverUpToOverDown
    EXPECT_EQ(body[at + 4], 0x06);
    EXPECT_EQ(body[at + 5], 0);
}

TEST(FSMovieTest, LengthMismatchIsAFormatError)
{
    struct Case
    {
        int lie;
        const char* text;
    };
    for (Case c :
         {Case{-3, "LyingTag overflowed by 3 bytes."}, Case{2, "LyingTag underflowed by 2 bytes."}}) {
        FSCoder coder;
        try {
            FSMovie::EncodeTag(coder, LyingTag(c.lie));
            ADD_FAILURE() << "no error";
        } catch (const FSException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(FSMovieTest, HeaderFrameRateAndCount)
{
    FSMovie movie(FSBounds(0, 0, 6400, 4800), 29.97f);
    movie.add(std::make_unique<FSSetBackgroundColor>(FSColor(0, 0, 0)));
    movie.add(std::make_unique<FSShowFrame>());
    movie.add(std::make_unique<FSShowFrame>());
    std::vector<uint8_t> file = movie.encode();
    FSTagReader reader = FSTagReader::FromData(file);
    EXPECT_EQ(reader.signature, "FWS");
    EXPECT_EQ(reader.version, 7);
    EXPECT_EQ(reader.frameRateFixed, 0x1DF8);
    EXPECT_EQ(reader.frameCount, 2);
    EXPECT_EQ(reader.fileLength, file.size());
    EXPECT_EQ(reader.frameSize.maxX, 6400);
    EXPECT_EQ(reader.frameSize.maxY, 4800);
}

TEST(FSMovieTest, DamagedFilesAreRefused)
{
    FSMovie movie(FSBounds(0, 0, 200, 200), 12.0f);
    movie.signature = "CWS";
    movie.add(std::make_unique<FSShowFrame>());
    std::vector<uint8_t> file = movie.encode();
    for (size_t cut : {size_t(3), size_t(9), file.size() - 2}) {
        std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
        EXPECT_THROW(FSTagReader::FromData(part), FSException) << cut;
    }
    std::vector<uint8_t> bad = file;
    bad[10] ^= 0xFF;
    EXPECT_THROW(FSTagReader::FromData(bad), FSException);
}

// A compressed movie with shapes, a picture, a button and actions; the tags come back in order
// and the outside tool opens it.
TEST(FSMovieTest, CompressedMovieWithShapesPictureButtonAndActions)
{
    FSMovie movie(FSBounds(0, 0, 3200, 2400), 25.0f);
    movie.signature = "CWS";
    movie.version = 8;
    movie.add(std::make_unique<FSFileAttributes>(0));
    movie.add(std::make_unique<FSSetBackgroundColor>(FSColor(255, 255, 255)));
    int imageId = movie.newIdentifier();
    std::vector<uint8_t> argb(16 * 8 * 4, 0xFF);
    movie.add(std::make_unique<FSDefineBitsLossless2>(imageId, 16, 8, argb));
    int shapeId = movie.newIdentifier();
    auto shape = std::make_unique<FSDefineShape3>(shapeId, FSBounds(0, 0, 320, 160));
    shape->fillStyles.push_back(FSFillStyle::Bitmap(imageId, FSCoordTransform(), true));
    shape->lineStyles.emplace_back(20, FSColor(255, 0, 0));
    shape->records.push_back(FSShapeRecord::StyleChange(std::make_pair(0, 0), 1, std::nullopt, 1));
    shape->records.push_back(FSShapeRecord::Line(320, 0));
    shape->records.push_back(FSShapeRecord::Line(0, 160));
    shape->records.push_back(FSShapeRecord::Line(-320, 0));
    shape->records.push_back(FSShapeRecord::Line(0, -160));
    movie.add(std::move(shape));
    int buttonId = movie.newIdentifier();
    auto button = std::make_unique<FSDefineButton2>(buttonId, false);
    button->buttons.emplace_back(FSButton::Active | FSButton::Up | FSButton::Over | FSButton::Down, shapeId,
                                 2);
    FSButtonEvent press(FSButtonEvent::Release);
    press.add(std::make_unique<FSAction>(FSAction::Play));
    button->events.push_back(std::move(press));
    movie.add(std::move(button));
    auto place = std::make_unique<FSPlaceObject2>(FSPlaceObject2::New, 1);
    place->identifier = buttonId;
    place->matrix = FSCoordTransform(100, 100);
    movie.add(std::move(place));
    // One coded picture, so that the outside tool finds a stream to open.
    const TestSupport::ScratchFolder scratch("swf-kit");
    std::filesystem::path picture = scratch.Path() / "kit-picture.flv1";
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-frames:v", "1", "-c:v", "flv", "-f", "rawvideo"},
        picture.string()));
    std::vector<uint8_t> coded;
    {
        FILE* file = std::fopen(picture.string().c_str(), "rb");
        ASSERT_NE(file, nullptr);
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            coded.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(file);
    }
    int videoId = movie.newIdentifier();
    movie.add(std::make_unique<FSDefineVideo>(videoId, 1, 160, 120, 0, false, 2));
    auto placeVideo = std::make_unique<FSPlaceObject2>(FSPlaceObject2::New, 3);
    placeVideo->identifier = videoId;
    placeVideo->matrix = FSCoordTransform();
    movie.add(std::move(placeVideo));
    movie.add(std::make_unique<FSVideoFrame>(videoId, 0, coded));
    auto stop = std::make_unique<FSDoAction>();
    stop->add(std::make_unique<FSAction>(FSAction::Stop));
    movie.add(std::move(stop));
    movie.add(std::make_unique<FSShowFrame>());

    std::filesystem::path path = scratch.Path() / "kit-movie.swf";
    movie.encodeToFile(path.string());
    FSTagReader reader = FSTagReader::FromFile(path.string());
    EXPECT_EQ(reader.signature, "CWS");
    EXPECT_EQ(reader.fileLength, reader.actualLength);
    std::vector<int> types;
    for (const auto& tag : reader.tags) {
        types.push_back(tag.type);
    }
    EXPECT_EQ(types, (std::vector<int>{69, 9, 36, 32, 34, 26, 60, 26, 61, 12, 1, 0}));
    EXPECT_TRUE(reader.tags[2].longHeader);

    const TestSupport::ToolResult probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path.string()});
    // One line of the listing is exactly the codec's name.
    EXPECT_TRUE(probe.Succeeded() && ("\n" + probe.out + "\n").find("\nflv1\n") != std::string::npos)
        << probe.out;
}
