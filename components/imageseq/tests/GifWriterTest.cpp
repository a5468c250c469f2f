// Animated GIF files written through the component's object, checked by gifsicle, ffprobe and
// the ffmpeg command's decoder.

#include "components/imageseq/tests/TestMedia.h"

#include <gtest/gtest.h>

using namespace TestMedia;

namespace {

constexpr int kW = 16;
constexpr int kH = 12;

std::vector<uint8_t> Scene(int step, bool alpha = false)
{
    return MakePixels(kW, kH, [&](int x, int y) -> uint32_t {
        int sx = 1 + step * 3;
        if (x >= sx && x < sx + 4 && y >= 2 && y < 6) {
            return 0xFF20E010u;
        }
        if (alpha && y >= 8) {
            return 0x00000000u;
        }
        return 0xFF000000u | (uint32_t(x / 4) * 0x400000u) | (uint32_t(y / 4) * 0x5000u) | 0x80u;
    });
}

class GifWriterTest : public ::testing::Test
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

TEST_F(GifWriterTest, MovieIsAcceptedByOutsideToolsAndDecodesToTheFramesWritten)
{
    std::string path = folder_ + "/movie.gif";
    std::vector<std::vector<uint8_t>> frames = {Scene(0), Scene(1), Scene(1), Scene(2)};
    std::vector<double> durations = {40, 33, 7000, 100};
    ASSERT_EQ(WriteVideo(path, 1, kW, kH, frames, durations, 0), S_OK);

    std::string info;
    ASSERT_EQ(RunTool({"gifsicle", "--info", path}, &info), 0);
    EXPECT_NE(info.find("4 images"), std::string::npos) << info;
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.04s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.03s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 7.00s"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << info;

    std::string count;
    RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "csv=p=0", path},
            &count);
    EXPECT_EQ(std::stoi(count), 4);

    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(decoded[f], frames[f]) << "frame " << f;
    }
}

// Colours that differ only below the top five bits of each channel, interleaved so each follows
// another: a picture of fewer than 255 colours still decodes to exactly its own colours.
TEST_F(GifWriterTest, ColoursAlikeInTheirTopBitsKeepTheirOwnEntries)
{
    const uint32_t colours[] = {0xFF000000u, 0xFF070707u, 0xFF020406u, 0xFF808080u, 0xFF868482u, 0xFF848484u};
    auto frame = MakePixels(kW, kH, [&](int x, int y) -> uint32_t {
        return colours[size_t(x + y * 5) % (sizeof colours / sizeof colours[0])];
    });
    std::string path = folder_ + "/alike.gif";
    ASSERT_EQ(WriteVideo(path, 1, kW, kH, {frame, frame}, {40, 40}, 0), S_OK);
    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0], frame);
    EXPECT_EQ(decoded[1], frame);
}

TEST_F(GifWriterTest, LoopCountBecomesTheRepeatBlock)
{
    struct Case
    {
        int loopCount;
        const char* expected; // in gifsicle's report; null: no loop block at all
    };
    const Case cases[] = {{1, nullptr}, {0, "loop forever"}, {3, "loop count 2"}};
    for (const Case& c : cases) {
        std::string path = folder_ + "/loop" + std::to_string(c.loopCount) + ".gif";
        ASSERT_EQ(WriteVideo(path, 1, kW, kH, {Scene(0), Scene(1)}, {40}, c.loopCount), S_OK);
        std::string info;
        ASSERT_EQ(RunTool({"gifsicle", "--info", path}, &info), 0);
        if (c.expected) {
            EXPECT_NE(info.find(c.expected), std::string::npos) << info;
        } else {
            EXPECT_EQ(info.find("  loop "), std::string::npos) << info;
        }
    }
}

TEST_F(GifWriterTest, MovieWithAlphaKeepsTransparentPixels)
{
    std::string path = folder_ + "/alpha.gif";
    std::vector<std::vector<uint8_t>> frames = {Scene(0, true), Scene(2, true)};
    ASSERT_EQ(WriteVideo(path, 1, kW, kH, frames, {40}, 0, false, QivColorSpaceBGRA), S_OK);
    std::string info;
    ASSERT_EQ(RunTool({"gifsicle", "--info", path}, &info), 0);
    EXPECT_NE(info.find("disposal background"), std::string::npos) << info;
    EXPECT_NE(info.find("transparent 0"), std::string::npos) << info;
    auto decoded = DecodeWithFfmpeg(path, kW, kH);
    ASSERT_EQ(decoded.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        for (size_t i = 0; i < frames[f].size(); i += 4) {
            if (frames[f][i + 3] == 0) {
                EXPECT_EQ(decoded[f][i + 3], 0) << "frame " << f << " pixel " << i / 4;
            } else {
                EXPECT_TRUE(std::equal(frames[f].begin() + std::ptrdiff_t(i),
                                       frames[f].begin() + std::ptrdiff_t(i + 4),
                                       decoded[f].begin() + std::ptrdiff_t(i)))
                    << "frame " << f << " pixel " << i / 4;
            }
        }
    }
}

TEST_F(GifWriterTest, PictureWithManyColoursGetsAtMost255)
{
    constexpr int w = 64, h = 64;
    auto pixels = MakePixels(w, h, [](int x, int y) -> uint32_t {
        return 0xFF000000u | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | uint32_t((x ^ y) * 4);
    });
    std::string path = folder_ + "/colours.gif";
    ASSERT_EQ(WriteVideo(path, 1, w, h, {pixels}, {40}), S_OK);
    std::string info;
    ASSERT_EQ(RunTool({"gifsicle", "--info", "--color-info", path}, &info), 0);
    auto decoded = DecodeWithFfmpeg(path, w, h);
    ASSERT_EQ(decoded.size(), 1u);
    std::vector<uint32_t> colours;
    double error = 0;
    for (size_t i = 0; i < decoded[0].size(); i += 4) {
        colours.push_back(uint32_t(decoded[0][i]) | uint32_t(decoded[0][i + 1]) << 8 |
                          uint32_t(decoded[0][i + 2]) << 16);
        for (int c = 0; c < 3; ++c) {
            error += std::abs(int(decoded[0][i + size_t(c)]) - int(pixels[i + size_t(c)]));
        }
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_LE(colours.size(), 255u);
    EXPECT_GT(colours.size(), 100u);
    // No dithering, but the octree keeps every channel close.
    EXPECT_LT(error / (w * h * 3), 10.0);
}

} // namespace
