// Animated PNG files written through the component's object, checked by outside tools (pngcheck,
// ffprobe, the ffmpeg command's decoder) and by their chunks.

#include "components/imageseq/tests/TestMedia.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace TestMedia;

namespace {

struct Chunk
{
    std::string type;
    std::vector<uint8_t> data;
};

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

std::vector<Chunk> Chunks(const std::vector<uint8_t>& file)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = Be32(&file[at]);
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        c.data.assign(file.begin() + std::ptrdiff_t(at + 8), file.begin() + std::ptrdiff_t(at + 8 + length));
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

std::vector<double> FrameDurations(const std::string& path)
{
    std::string out;
    RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=duration_time",
             "-of", "csv=p=0", path},
            &out);
    std::vector<double> durations;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            durations.push_back(std::stod(line));
        }
    }
    return durations;
}

constexpr int kW = 16;
constexpr int kH = 12;

// A background of 12 colour blocks with a square that moves by `step`.
std::vector<uint8_t> Scene(int step, bool transparentBackground = false)
{
    return MakePixels(kW, kH, [&](int x, int y) -> uint32_t {
        int sx = 2 + step * 3;
        if (x >= sx && x < sx + 4 && y >= 3 && y < 7) {
            return 0xFFFF2010u;
        }
        if (transparentBackground && (x + y) % 3 == 0) {
            return 0x00336699u; // transparent, with a colour that must not matter
        }
        uint32_t r = uint32_t(x / 4) * 60, g = uint32_t(y / 4) * 90;
        return transparentBackground && x < 4 ? (0x80000000u | (r << 16) | (g << 8) | 0x40)
                                              : (0xFF000000u | (r << 16) | (g << 8) | 0x40);
    });
}

// Compares decoded BGRA frames; pixels that are transparent in both compare equal whatever
// their colour.
void ExpectSamePictures(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int frame)
{
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0;
    for (size_t i = 0; i < expected.size(); i += 4) {
        bool bothClear = expected[i + 3] == 0 && actual[i + 3] == 0;
        if (!bothClear &&
            !std::equal(expected.begin() + std::ptrdiff_t(i), expected.begin() + std::ptrdiff_t(i + 4),
                        actual.begin() + std::ptrdiff_t(i))) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "frame " << frame;
}

class ApngWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        folder_ = ScratchFolder();
    }
    void TearDown() override { CoUninitialize(); }
    std::string folder_;
};

TEST_F(ApngWriterTest, OpaqueMovieIsAcceptedByOutsideToolsAndDecodesToTheFramesWritten)
{
    std::string path = folder_ + "/opaque.png";
    // Frame 2 repeats frame 1; frame 3 lasts 7 s, beyond what 10000ths of a second can hold.
    std::vector<std::vector<uint8_t>> frames = {Scene(0), Scene(1), Scene(1), Scene(2), Scene(3)};
    std::vector<double> durations = {40, 40, 40, 7000, 100};
    ASSERT_EQ(WriteVideo(path, 2, kW, kH, frames, durations), S_OK);

    std::string report;
    EXPECT_EQ(RunTool({"pngcheck", "-v", path}, &report), 0) << report;
    EXPECT_NE(report.find("acTL"), std::string::npos);

    std::string count;
    RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "csv=p=0", path},
            &count);
    EXPECT_EQ(std::stoi(count), 5);
    auto probed = FrameDurations(path);
    ASSERT_EQ(probed.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(probed[i], durations[i] / 1000.0, 1e-6) << "frame " << i;
    }

    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        ExpectSamePictures(frames[i], decoded[i], int(i));
    }

    // Chunk layout: IDAT only for the first frame, one sequence over fcTL and fdAT, the
    // repeated frame as a 1 x 1 region, no dispose-to-background for an opaque movie.
    auto chunks = Chunks(ReadAll(path));
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data[9], 2); // RGB
    EXPECT_EQ(chunks[1].type, "acTL");
    EXPECT_EQ(Be32(chunks[1].data.data()), 5u);
    EXPECT_EQ(Be32(chunks[1].data.data() + 4), 0u);
    uint32_t sequence = 0;
    int fctl = 0;
    bool seenFdat = false;
    for (const Chunk& c : chunks) {
        if (c.type == "fcTL") {
            EXPECT_EQ(Be32(c.data.data()), sequence++);
            EXPECT_NE(c.data[24], 1) << "dispose background in an opaque movie";
            uint16_t num = Be16(&c.data[20]), den = Be16(&c.data[22]);
            EXPECT_NEAR(double(num) / den * 1000.0, durations[size_t(fctl)], 1e-9) << "fcTL " << fctl;
            if (fctl == 0) {
                EXPECT_EQ(num, 400);
                EXPECT_EQ(den, 10000);
            }
            if (fctl == 2) {
                EXPECT_EQ(Be32(&c.data[4]), 1u);
                EXPECT_EQ(Be32(&c.data[8]), 1u);
                EXPECT_EQ(Be32(&c.data[12]), 0u);
                EXPECT_EQ(Be32(&c.data[16]), 0u);
            }
            ++fctl;
        } else if (c.type == "fdAT") {
            EXPECT_EQ(Be32(c.data.data()), sequence++);
            seenFdat = true;
        } else if (c.type == "IDAT") {
            EXPECT_FALSE(seenFdat);
            EXPECT_EQ(fctl, 1);
        }
    }
    EXPECT_EQ(fctl, 5);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks[chunks.size() - 2].type, "tEXt");
}

TEST_F(ApngWriterTest, MovieWithAlphaComposesToTheFramesWritten)
{
    std::string path = folder_ + "/alpha.png";
    std::vector<std::vector<uint8_t>> frames = {Scene(0, true), Scene(1, true), Scene(2, true),
                                                Scene(2, true), Scene(0, true)};
    ASSERT_EQ(WriteVideo(path, 2, kW, kH, frames, {40}, 3, false, QivColorSpaceBGRA), S_OK);
    EXPECT_EQ(RunTool({"pngcheck", path}), 0);
    auto chunks = Chunks(ReadAll(path));
    EXPECT_EQ(chunks[0].data[9], 6); // RGBA
    EXPECT_EQ(Be32(chunks[1].data.data() + 4), 3u);
    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        ExpectSamePictures(frames[i], decoded[i], int(i));
    }
}

TEST_F(ApngWriterTest, SpriteOnAClearBackgroundComposesBackInBothReaders)
{
    auto sprite = [](int at) {
        return MakePixels(kW, kH, [at](int x, int y) -> uint32_t {
            return x >= at && x < at + 3 && y >= 4 && y < 7 ? 0xFF10C0F0u : 0x00000000u;
        });
    };
    std::string path = folder_ + "/sprite.png";
    std::vector<std::vector<uint8_t>> frames = {sprite(1), sprite(12), sprite(1), sprite(6), sprite(6)};
    ASSERT_EQ(WriteVideo(path, 2, kW, kH, frames, {40}, 0, false, QivColorSpaceBGRA), S_OK);
    std::vector<int> disposes, blends;
    for (const Chunk& c : Chunks(ReadAll(path))) {
        if (c.type == "fcTL") {
            disposes.push_back(c.data[24]);
            blends.push_back(c.data[25]);
        }
    }
    ASSERT_EQ(disposes.size(), 5u);
    for (size_t i = 0; i < disposes.size(); ++i) {
        EXPECT_LE(disposes[i], 2) << i;
        EXPECT_LE(blends[i], 1) << i;
    }
    EXPECT_EQ(disposes.back(), 0);
    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        ExpectSamePictures(frames[i], decoded[i], int(i));
    }
    // The component's own reader composes the same pictures.
    auto read = ReadVideo(path);
    ASSERT_EQ(read.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        ExpectSamePictures(frames[i], read[i].pixels, int(i));
    }
}

TEST_F(ApngWriterTest, GrayMovieStoresTheWeightedGray)
{
    std::string path = folder_ + "/gray.png";
    std::vector<std::vector<uint8_t>> frames = {Scene(0), Scene(2)};
    ASSERT_EQ(WriteVideo(path, 2, kW, kH, frames, {40}, 0, true), S_OK);
    EXPECT_EQ(RunTool({"pngcheck", path}), 0);
    EXPECT_EQ(Chunks(ReadAll(path))[0].data[9], 0);
    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        for (size_t i = 0; i < frames[f].size(); i += 4) {
            uint32_t b = frames[f][i], g = frames[f][i + 1], r = frames[f][i + 2];
            uint8_t gray = uint8_t((r * 19595 + g * 38470 + b * 7471) >> 16);
            ASSERT_EQ(decoded[f][i], gray) << "frame " << f << " byte " << i;
            ASSERT_EQ(decoded[f][i + 1], gray);
            ASSERT_EQ(decoded[f][i + 2], gray);
        }
    }
}

TEST_F(ApngWriterTest, SingleFrameIsWrittenAtCloseWithItsDelay)
{
    std::string path = folder_ + "/single.png";
    ASSERT_EQ(WriteVideo(path, 2, kW, kH, {Scene(1)}, {250}), S_OK);
    auto chunks = Chunks(ReadAll(path));
    EXPECT_EQ(Be32(chunks[1].data.data()), 1u);
    ASSERT_EQ(chunks[2].type, "fcTL");
    EXPECT_EQ(chunks[2].data[24], 0);
    EXPECT_EQ(Be16(&chunks[2].data[20]), 2500);
    EXPECT_EQ(Be16(&chunks[2].data[22]), 10000);
    EXPECT_EQ(RunTool({"pngcheck", path}), 0);
}

TEST_F(ApngWriterTest, UnwritableFileIsAFileAccessError)
{
    HRESULT hr = WriteVideo(folder_ + "/missing/folder/out.png", 2, kW, kH, {Scene(0)}, {40});
    EXPECT_EQ(hr, IVF_E_FILE_ACCESS);
    EXPECT_EQ(LastErrorDescription(), u"File access error.");
}

} // namespace
