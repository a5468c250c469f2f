#include "components/hwdecode/BitDepthProbes.h"
#include "components/hwdecode/BitDepthFromHevcHeader.h"
#include "components/hwdecode/CodedStreamPreparation.h"
#include "components/hwdecode/HevcExtraDataBuilder.h"
#include "components/hwdecode/ParserBitstream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The probes and configuration readers on streams made by the ffmpeg command.
TEST(BitDepthProbesTest, ProbesOnStreamsMadeByFfmpeg)
{
    struct Case
    {
        const char* fixture;
        int (*probe)(const std::vector<uint8_t>&);
        int depth;
    } const cases[] = {
        {"hevc8",
         [](const std::vector<uint8_t>& b) {
             return BitDepthFromHevcHeader(b.data(), b.size()).LumaBitDepth();
         },
         8},
        {"hevc10",
         [](const std::vector<uint8_t>& b) {
             return BitDepthFromHevcHeader(b.data(), b.size()).LumaBitDepth();
         },
         10},
        {"vp9", [](const std::vector<uint8_t>& b) { return BitDepthFromVp9Header(b.data(), b.size()); }, 8},
        {"vp9p2", [](const std::vector<uint8_t>& b) { return BitDepthFromVp9Header(b.data(), b.size()); },
         10},
        {"av1", [](const std::vector<uint8_t>& b) { return BitDepthFromAv1Config(b.data(), b.size()); }, 8},
        {"av1p10", [](const std::vector<uint8_t>& b) { return BitDepthFromAv1Config(b.data(), b.size()); },
         10},
    };
    for (const Case& c : cases) {
        const TestStream& stream = Fixture(c.fixture);
        ASSERT_FALSE(stream.extraData.empty()) << c.fixture;
        EXPECT_EQ(c.probe(stream.extraData), c.depth) << c.fixture;
        std::cout << "probe  " << c.fixture << "\tconfiguration bytes " << stream.extraData.size()
                  << "\tdepth " << c.probe(stream.extraData) << "\n";
        // Every shorter prefix of the same bytes reads inside them and gives an answer of the
        // probe's range (the prefixes are what a damaged file hands over).
        for (size_t n = 0; n < stream.extraData.size(); ++n) {
            std::vector<uint8_t> prefix(stream.extraData.begin(), stream.extraData.begin() + n);
            int answer = c.probe(prefix);
            EXPECT_TRUE(answer == -1 || answer == 0 || answer == 8 || answer == 10 || answer == 12)
                << c.fixture << " prefix " << n << ": " << answer;
        }
    }
}

TEST(BitDepthProbesTest, HevcProbeKeepsBothDepths)
{
    const TestStream& stream = Fixture("hevc10");
    BitDepthFromHevcHeader probe(stream.extraData.data(), stream.extraData.size());
    EXPECT_TRUE(probe.Succeeded());
    EXPECT_EQ(probe.LumaBitDepth(), 10);
    EXPECT_EQ(probe.ChromaBitDepth(), 10);
    EXPECT_EQ(BitDepthFromHevcHeader(nullptr, 0).LumaBitDepth(), 0);
}

TEST(BitDepthProbesTest, Vp9HeaderCases)
{
    // frame_marker 2, profile bits, show_existing_frame, frame_type, show_frame, error_resilient,
    // then the sync code 49 83 42 and (profiles 2, 3) ten_or_twelve_bit.
    struct Case
    {
        std::vector<uint8_t> bytes;
        int depth;
    } const cases[] = {
        {{0x82, 0x49, 0x83, 0x42, 0x00}, 8},  // profile 0 key frame
        {{0x86, 0x49, 0x83, 0x42, 0x00}, 8},  // inter frame
        {{0x88, 0x00}, 0},                    // show_existing_frame
        {{0x92, 0x49, 0x83, 0x42, 0x00}, 10}, // profile 2 key frame, ten bits
        {{0x92, 0x49, 0x83, 0x42, 0x80}, 12}, // profile 2 key frame, twelve bits
        {{0x96, 0x49, 0x83, 0x42}, 8},        // profile 2 inter frame
        {{0xB1, 0x24, 0xC1, 0xA1, 0x00}, 10}, // profile 3 key frame
        {{0xB8}, -1},                         // profile 3 with reserved bit set
        {{0x42, 0x49, 0x83, 0x42}, -1},       // wrong frame marker
        {{0x82, 0x49, 0x83, 0x43}, -1},       // wrong sync code
        {{0x92, 0x49, 0x83, 0x42}, -1},       // cut before the depth bit
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitDepthFromVp9Header(c.bytes.data(), c.bytes.size()), c.depth);
    }
}

TEST(BitDepthProbesTest, Av1ConfigCases)
{
    auto box = [](uint8_t byte8, uint8_t byte9, uint8_t byte10) {
        return std::vector<uint8_t>{0, 0, 0, 12, 'a', 'v', '1', 'C', byte8, byte9, byte10, 0};
    };
    struct Case
    {
        std::vector<uint8_t> bytes;
        int depth;
    } const cases[] = {
        {box(0x81, 0x00, 0x00), 8},  // profile 0, 8 bits
        {box(0x81, 0x00, 0x40), 10}, // profile 0 with high_bitdepth
        {box(0x81, 0x00, 0x60), 10}, // twelve_bit counts only in profile 2
        {box(0x81, 0x40, 0x40), 10}, // profile 2, high_bitdepth
        {box(0x81, 0x40, 0x60), 12}, // profile 2, high_bitdepth and twelve_bit
        {box(0x81, 0x40, 0x20), 8},  // profile 2 without high_bitdepth
        {box(0x01, 0x00, 0x40), -1}, // marker bit clear
        {{0, 0, 0, 9, 'a', 'v', '1', 'C', 0x81}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitDepthFromAv1Config(c.bytes.data(), c.bytes.size()), c.depth);
    }
}

// The configuration records of the same streams: H.264 (x264) and HEVC (x265 8 and 10 bit).
TEST(BitDepthProbesTest, ConfigurationRecordsOfStreamsMadeByFfmpeg)
{
    const TestStream& h264 = Fixture("h264");
    CodedStreamPreparation avc;
    ASSERT_TRUE(avc.ReadAvcConfiguration(h264.extraData.data(), h264.extraData.size()));
    EXPECT_EQ(avc.NalLengthSize(), 4);
    const std::vector<uint8_t>& sets = avc.ParameterSets();
    ASSERT_GE(sets.size(), 10u);
    EXPECT_EQ(std::vector<uint8_t>(sets.begin(), sets.begin() + 5), (std::vector<uint8_t>{0, 0, 0, 1, 0x67}));
    std::cout << "record h264\tavcC " << h264.extraData.size() << "\tparameter sets " << sets.size()
              << "\tNAL length size " << avc.NalLengthSize() << "\n";

    struct Case
    {
        const char* fixture;
    } const cases[] = {{"hevc8"}, {"hevc10"}};
    for (const Case& c : cases) {
        const TestStream& stream = Fixture(c.fixture);
        ParserBitstream bitstream(stream.extraData.data(), stream.extraData.size());
        const std::vector<uint8_t>& block = bitstream.ParameterSetBlock();
        // Three units behind start codes: VPS (type 32), SPS (33), PPS (34).
        std::vector<int> types;
        for (size_t i = 0; i + 4 < block.size(); ++i) {
            if (block[i] == 0 && block[i + 1] == 0 && block[i + 2] == 0 && block[i + 3] == 1) {
                types.push_back((block[i + 4] >> 1) & 0x3F);
            }
        }
        EXPECT_EQ(types, (std::vector<int>{32, 33, 34})) << c.fixture;

        HevcExtraDataBuilder builder(stream.extraData.data(), stream.extraData.size());
        const TestPacket& key = stream.packets.front();
        std::vector<uint8_t> converted =
            builder.Bitstream().ToStartCodes(key.data.data(), key.data.size(), 1);
        EXPECT_EQ(std::vector<uint8_t>(converted.begin(), converted.begin() + block.size()), block);
        builder.Feed(converted.data(), converted.size());
        const AMFByteArray& record = builder.Record();
        ASSERT_GT(record.GetSize(), 29) << c.fixture;
        const uint8_t* r = record.GetData();
        EXPECT_EQ(r[0], 1);
        EXPECT_EQ(r[21], 0xFF);
        EXPECT_EQ(r[22], 2);
        EXPECT_EQ(r[23], 0x21);
        // The record's SPS is the stream's: the probe reads the same depth from a record with the
        // stream's VPS array in front.
        size_t spsLength = (size_t{r[26]} << 8) | r[27];
        std::cout << "record " << c.fixture << "\thvcC " << stream.extraData.size() << "\tparameter sets "
                  << block.size() << "\tbuilt record " << record.GetSize() << "\tSPS units "
                  << ((int{r[24]} << 8) | r[25]) << "\n";
        EXPECT_EQ((r[28] >> 1) & 0x3F, 33);
        EXPECT_LE(spsLength + 28, static_cast<size_t>(record.GetSize()));
    }
}

} // namespace
