// The animated PNG writer compressing frames on worker threads: the files are the bytes the
// writer produces on its calling thread alone, and a write that fails mid-way leaves no file.

#include "components/imageseq/CApngWriter.h"
#include "components/imageseq/tests/TestMedia.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace TestMedia;

namespace {

struct Movie
{
    const char* name;
    int width, height;
    std::vector<std::vector<uint8_t>> frames;
};

// Pixels from a small generator, different for every seed, so that frames compress to
// different sizes (and large noisy regions to several chunks).
uint32_t Noise(uint32_t seed, int x, int y)
{
    uint32_t v = seed * 2654435761u ^ uint32_t(x) * 40503u ^ uint32_t(y) * 2246822519u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return v;
}

// Frame f of a scene whose changed region moves, grows and shrinks; some frames repeat the one
// before, and some have clear pixels.
std::vector<uint8_t> VaryingFrame(int width, int height, int f)
{
    const int step = f % 7 == 3 ? f - 1 : f; // frames 3, 10, 17 ... repeat their predecessor
    return MakePixels(width, height, [&](int x, int y) -> uint32_t {
        int sx = (step * 5) % (width - 8), sy = (step * 3) % (height - 8);
        int size = 4 + (step * 7) % 24;
        if (x >= sx && x < sx + size && y >= sy && y < sy + size) {
            return 0xFF000000u | (Noise(uint32_t(step), x, y) & 0xFFFFFFu);
        }
        if (step % 5 == 0 && y < 6) {
            return (step % 10 == 0 ? 0x40000000u : 0xFF000000u) |
                   (Noise(uint32_t(step) + 99, x, y) & 0xFFFFFFu);
        }
        if ((x + y) % 11 == 0) {
            return 0x00000000u;
        }
        return 0xFF000000u | uint32_t(x * 255 / width) << 16 | uint32_t(y * 255 / height) << 8 | 0x40;
    });
}

std::vector<uint8_t> Write(const std::string& path, const Movie& movie, int workers, bool alpha, bool gray)
{
    CApngWriter writer(workers);
    EXPECT_TRUE(writer.Create(movie.width, movie.height, 2, alpha, gray, U16(path)));
    uint32_t delay = 400;
    for (std::vector<uint8_t> frame : movie.frames) {
        writer.AddFrame(frame.data(), int64_t(frame.size()), delay, 10000);
        delay += 100;
    }
    writer.Finish();
    return ReadAll(path);
}

TEST(ApngWriterWorkersTest, FilesAreTheBytesOfTheSingleThreadWriter)
{
    std::vector<Movie> movies;
    {
        Movie m{"varying regions and repeats", 160, 120, {}};
        for (int f = 0; f < 23; ++f) {
            // Frames 1 to 3 of every six are one picture of noise: its whole canvas takes much
            // longer to compress than the 1 x 1 regions of its repeats, which finish first.
            const uint32_t seed = uint32_t(f - f % 6);
            m.frames.push_back(f % 6 >= 1 && f % 6 <= 3
                                   ? MakePixels(160, 120, [seed](int x, int y) { return Noise(seed, x, y); })
                                   : VaryingFrame(160, 120, f));
        }
        // A last frame of noise over the whole canvas: its data takes several chunks.
        m.frames.push_back(MakePixels(160, 120, [](int x, int y) { return Noise(7, x, y) | 0xFF000000u; }));
        movies.push_back(std::move(m));
    }
    movies.push_back({"one frame", 40, 30, {VaryingFrame(40, 30, 4)}});
    movies.push_back({"two equal frames", 40, 30, {VaryingFrame(40, 30, 2), VaryingFrame(40, 30, 2)}});
    struct Format
    {
        bool alpha, gray;
    };
    const Format formats[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const std::string folder = ScratchFolder();
    for (const Movie& movie : movies) {
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(movie.name) + (format.alpha ? " alpha" : "") +
                         (format.gray ? " gray" : ""));
            const auto expected = Write(folder + "/inline.png", movie, 0, format.alpha, format.gray);
            ASSERT_GT(expected.size(), 60u);
            for (int workers : {1, 3}) {
                EXPECT_EQ(Write(folder + "/workers.png", movie, workers, format.alpha, format.gray), expected)
                    << workers << " workers";
            }
        }
    }
    EXPECT_EQ(RunTool({"pngcheck", folder + "/workers.png"}), 0);
}

// A file size limit makes the first write of the file writer's buffer fail, which happens only
// after some 30 MB of frames: the failure surfaces out of a later AddFrame, and neither the
// file's former contents nor a scratch file are lost or left.
TEST(ApngWriterWorkersTest, WriteFailingMidwayIsThrownAndLeavesTheFormerFile)
{
    constexpr int kW = 640, kH = 360;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 50; ++f) {
        frames.push_back(MakePixels(kW, kH, [f](int x, int y) { return Noise(uint32_t(f), x, y); }));
    }
    for (int workers : {0, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const std::string folder = ScratchFolder();
        const std::string path = folder + "/movie.png";
        const std::vector<uint8_t> former = {1, 2, 3};
        WriteAll(path, former);

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 1 << 20;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        int thrownAt = -1;
        {
            CApngWriter writer(workers);
            EXPECT_TRUE(writer.Create(kW, kH, 0, true, false, U16(path)));
            for (int f = 0; f < int(frames.size()) && thrownAt < 0; ++f) {
                std::vector<uint8_t> frame = frames[size_t(f)];
                try {
                    writer.AddFrame(frame.data(), int64_t(frame.size()), 400, 10000);
                } catch (int) {
                    thrownAt = f;
                }
            }
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_GT(thrownAt, 20);
        EXPECT_EQ(ReadAll(path), former);
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
            ++entries;
        }
        EXPECT_EQ(entries, 1);
    }
}

} // namespace
