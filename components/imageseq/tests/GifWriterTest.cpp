// Animated GIF files written through the component's object, checked by gifsicle, ffprobe and
// the ffmpeg command's decoder.

#include "components/imageseq/CGifWriter.h"
#include "components/imageseq/tests/TestMedia.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// A generator of its own, so the pictures are the same everywhere.
uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Random colours in runs of one to four pixels: far more colours than the quantizer's pool
// holds, so the tree merges nodes all through the frame, and enough codes to fill the LZW table.
std::vector<uint8_t> Noise(int w, int h, uint32_t seed)
{
    uint32_t state = seed;
    uint32_t colour = 0;
    int left = 0;
    return MakePixels(w, h, [&](int, int) -> uint32_t {
        if (left == 0) {
            colour = NextRandom(state) & 0xFFFFFFu;
            left = 1 + int(NextRandom(state) % 4);
        }
        --left;
        return 0xFF000000u | colour;
    });
}

// Rows of noise that fill the pool, then long runs of one colour beside runs of its neighbours:
// the same colour but the lowest bit of blue (the same deepest node), and the next step of blue
// (a sibling node one level up).
std::vector<uint8_t> NeighbourRuns(int w, int h, uint32_t seed)
{
    uint32_t state = seed;
    std::vector<uint8_t> pixels = Noise(w, h, seed);
    uint32_t base = 0;
    int left = 0;
    int neighbour = 0;
    for (size_t i = size_t(w) * 16; i < size_t(w) * size_t(h); ++i) {
        if (left == 0) {
            if (neighbour == 0) {
                base = NextRandom(state) & 0xFFFFFCu;
            }
            neighbour = (neighbour + 1) % 3;
            left = 8 + int(NextRandom(state) % 57);
        }
        --left;
        const uint32_t colour = base + uint32_t(neighbour);
        pixels[i * 4] = uint8_t(colour);
        pixels[i * 4 + 1] = uint8_t(colour >> 8);
        pixels[i * 4 + 2] = uint8_t(colour >> 16);
    }
    return pixels;
}

// A screen-like scene: a gradient, a moving square and a band of bars.
std::vector<uint8_t> ScreenScene(int w, int h, int step)
{
    return MakePixels(w, h, [&](int x, int y) -> uint32_t {
        const int sx = (step * 7) % (w - 16), sy = 20 + (step * 3) % 40;
        if (x >= sx && x < sx + 16 && y >= sy && y < sy + 16) {
            return 0xFFFA281Eu;
        }
        if (y < 8) {
            const uint32_t grey = uint32_t(((x / 6) + step) % 8) * 32;
            return 0xFF000000u | grey * 0x010101u;
        }
        return 0xFF000060u | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8);
    });
}

// A frame's pixels with a rectangle taken from another frame and every pixel of one row a step
// darker in red, so later frames hold unchanged, slightly changed and new pixels.
std::vector<uint8_t> Changed(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& other, int w)
{
    std::vector<uint8_t> out = frame;
    const int h = int(frame.size() / 4) / w;
    for (int y = h / 4; y < h / 2; ++y) {
        for (int x = w / 3; x < w / 2; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            std::copy(other.begin() + std::ptrdiff_t(i), other.begin() + std::ptrdiff_t(i + 4),
                      out.begin() + std::ptrdiff_t(i));
        }
    }
    for (int x = 0; x < w; ++x) {
        uint8_t& red = out[(size_t(h - 3) * size_t(w) + size_t(x)) * 4 + 2];
        red = red > 0 ? uint8_t(red - 1) : red;
    }
    return out;
}

// A frame's pixels with rows firstRow to endRow - 1 taken from another frame.
std::vector<uint8_t> WithRows(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& other, int w,
                              int firstRow, int endRow)
{
    std::vector<uint8_t> out = frame;
    const auto from = std::ptrdiff_t(firstRow) * w * 4, to = std::ptrdiff_t(endRow) * w * 4;
    std::copy(other.begin() + from, other.begin() + to, out.begin() + from);
    return out;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 0x100000001B3ull;
    }
    return hash;
}

// The files' bytes as the writer made them when it inserted and mapped every pixel on its own:
// any shortcut in quantizing, transparency or coding must leave them as they are.
TEST(GifBytesTest, FilesKeepTheirBytes)
{
    struct Case
    {
        const char* name;
        int w, h;
        bool alpha;
        std::vector<std::vector<uint8_t>> frames;
        uint64_t digest;
        size_t size;
    };
    const std::vector<uint8_t> noise = Noise(128, 96, 7);
    const std::vector<uint8_t> runs = NeighbourRuns(160, 48, 11);
    // New rows that fill the string table, thousands of unchanged pixels, a new last row; then
    // bands of new rows between long unchanged stretches.
    const std::vector<uint8_t> fullThenUnchanged =
        WithRows(WithRows(noise, Noise(128, 96, 21), 128, 0, 64), Noise(128, 96, 22), 128, 95, 96);
    const std::vector<uint8_t> bands =
        WithRows(WithRows(WithRows(fullThenUnchanged, Noise(128, 96, 23), 128, 10, 12), Noise(128, 96, 24),
                          128, 40, 41),
                 Noise(128, 96, 25), 128, 90, 96);
    const Case cases[] = {
        {"noise",
         128,
         96,
         false,
         {noise, Changed(noise, Noise(128, 96, 8), 128),
          Changed(Changed(noise, Noise(128, 96, 8), 128), noise, 128), Noise(128, 96, 9)},
         0x32F254B837B21D7Bull,
         21301},
        {"unchanged stretches",
         128,
         96,
         false,
         {noise, fullThenUnchanged, bands},
         0x479526A2CF388043ull,
         23017},
        {"noise with alpha", 128, 96, true, {noise, Noise(128, 96, 9)}, 0xC249F3CB486F0A29ull, 18479},
        {"neighbour runs",
         160,
         48,
         false,
         {runs, Changed(runs, NeighbourRuns(160, 48, 12), 160)},
         0x21CBCFDF9B485BA3ull,
         5354},
        {"screen",
         150,
         90,
         false,
         {ScreenScene(150, 90, 0), ScreenScene(150, 90, 1), ScreenScene(150, 90, 2), ScreenScene(150, 90, 2)},
         0x8C4F990EFD99FEA1ull,
         9882},
    };
    const std::string folder = ScratchFolder();
    for (const Case& c : cases) {
        const std::string path = folder + "/bytes.gif";
        CGifWriter writer;
        ASSERT_TRUE(writer.Create(c.w, c.h, 0, c.alpha, U16(path))) << c.name;
        for (const auto& frame : c.frames) {
            writer.AddFrame(frame.data(), int64_t(frame.size()), 400, 10000);
        }
        writer.Finish();
        const std::vector<uint8_t> bytes = ReadAll(path);
        char digest[40];
        std::snprintf(digest, sizeof digest, "0x%016llXull", static_cast<unsigned long long>(Fnv1a(bytes)));
        EXPECT_EQ(Fnv1a(bytes), c.digest) << c.name << ": " << digest;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
}

} // namespace
