// Reading an index and a playlist back from their bytes: what the structure writer wrote reads
// as it was meant, and every cut or inconsistent length is refused instead of read past.

#include "suite/QivBdSealer/BdmvReader.h"
#include "suite/QivBdSealer/BdmvStructure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QivBdSealer;

namespace {

ClipScan TwoSecondClip()
{
    ClipScan clip;
    clip.sourcePackets = 100;
    clip.pmtPid = 0x100;
    clip.pcrPid = 0x1011;
    clip.streams = {{0x1011, 0x02}, {0x1100, 0x81}};
    clip.hasPts = true;
    clip.firstPts = 90000;    // 1 s
    clip.lastPts = 90000 * 3; // 3 s
    return clip;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

} // namespace

TEST(BdmvReaderTest, ReadsWhatTheStructureWriterWrote)
{
    int titles = -1;
    ASSERT_TRUE(ReadIndexTitleCount(IndexBytes(), titles));
    EXPECT_EQ(titles, 1);
    const ClipScan clip = TwoSecondClip();
    double ms = 0;
    ASSERT_TRUE(ReadPlaylistDuration(PlaylistBytes("01001", clip, {}), ms));
    // From the first time stamp to the end of the last frame (25 per second when the stream tells
    // none).
    EXPECT_DOUBLE_EQ(ms, 2040.0);
    // A chapter past the clip's end does not lengthen it: the playlist ends with its movie.
    ASSERT_TRUE(ReadPlaylistDuration(PlaylistBytes("01001", clip, {5000.0}), ms));
    EXPECT_DOUBLE_EQ(ms, 2040.0);
    ClipScan thirty = clip;
    thirty.frameTicks = 3003; // 29.97 frames per second
    ASSERT_TRUE(ReadPlaylistDuration(PlaylistBytes("01001", thirty, {}), ms));
    EXPECT_NEAR(ms, 2000.0 + 1001.0 / 30.0, 1.0 / 45.0) << "to a tick of 45 kHz";
}

TEST(BdmvReaderTest, DamagedBytesAreRefused)
{
    const std::vector<uint8_t> index = IndexBytes();
    const std::vector<uint8_t> playlist = PlaylistBytes("01001", TwoSecondClip(), {});
    const size_t list = Get32(playlist, 8);
    const size_t firstItem = list + 10;
    struct Case
    {
        const char* what;
        bool isIndex;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"an empty index", true, [](auto& b) { b.clear(); }},
        {"another file type", true, [](auto& b) { b[0] = 'X'; }},
        {"an unknown version", true, [](auto& b) { b[5] = '9'; }},
        {"the index's start past the end", true,
         [](auto& b) { Put32(b, 8, static_cast<uint32_t>(b.size())); }},
        {"an index cut inside its titles", true, [](auto& b) { b.resize(b.size() - 4); }},
        {"more titles than the index holds", true,
         [](auto& b) {
             const size_t at = Get32(b, 8) + 4 + 24;
             b[at] = 0xFF;
         }},
        {"a playlist of another type", false, [](auto& b) { b[1] = 'X'; }},
        {"the play list's start past the end", false, [](auto& b) { Put32(b, 8, 0xFFFFFFF0u); }},
        {"a play list longer than the file", false, [=](auto& b) { Put32(b, list, 0x7FFFFFFFu); }},
        {"more play items than the list holds", false, [=](auto& b) { b[list + 7] = 200; }},
        {"a play item longer than the list", false,
         [=](auto& b) {
             b[firstItem] = 0xFF;
             b[firstItem + 1] = 0xFF;
         }},
        {"a play item ending before it starts", false,
         [=](auto& b) { Put32(b, firstItem + 2 + 16, Get32(b, firstItem + 2 + 12) - 1); }},
        {"a playlist cut short", false, [](auto& b) { b.resize(b.size() / 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.isIndex ? index : playlist;
        c.damage(bytes);
        int titles = -1;
        double ms = -1;
        const bool read = c.isIndex ? ReadIndexTitleCount(bytes, titles) : ReadPlaylistDuration(bytes, ms);
        EXPECT_FALSE(read) << c.what;
    }
}
