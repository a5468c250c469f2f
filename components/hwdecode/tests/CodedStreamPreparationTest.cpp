/*
 * Tests how AVC and HEVC configuration records become parameter sets behind start codes, and how
 * length-prefixed packets are taken apart. AvcRecord and HevcRecord build well-formed records and
 * Prefixed builds packets; the tests then cut or alter those bytes to reach the failure paths.
 * CodedStreamPreparation keeps state between calls: a configuration read fills the sets once, and
 * the first packet that is fed successfully settles the length size. For that reason the loops
 * over several records create a new object each time.
 */
#include "components/hwdecode/CodedStreamPreparation.h"
#include "components/hwdecode/ParserBitstream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// An avcC record: version 1, length size `lengthSize`, the given sequence and picture sets.
Bytes AvcRecord(int lengthSize, const std::vector<Bytes>& sps, const std::vector<Bytes>& pps)
{
    // The low two bits of the fifth byte hold the length size minus one, so 4 gives 0xFF. The
    // sixth byte keeps the SPS count in its low five bits, which limits this helper to 31 sets.
    Bytes r = {1, 0x64, 0, 0x1F, uint8_t(0xFC | (lengthSize - 1)), uint8_t(0xE0 | sps.size())};
    for (const Bytes& s : sps) {
        r.push_back(uint8_t(s.size() >> 8));
        r.push_back(uint8_t(s.size()));
        r.insert(r.end(), s.begin(), s.end());
    }
    r.push_back(uint8_t(pps.size()));
    for (const Bytes& p : pps) {
        r.push_back(uint8_t(p.size() >> 8));
        r.push_back(uint8_t(p.size()));
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

// Puts a big-endian length of lengthSize bytes before each unit: 300 with size 4 becomes 0, 0, 1,
// 0x2C. A unit too long for the chosen size would have the high part of its length cut off.
Bytes Prefixed(int lengthSize, const std::vector<Bytes>& units)
{
    Bytes out;
    for (const Bytes& u : units) {
        for (int i = lengthSize - 1; i >= 0; --i) {
            out.push_back(uint8_t(u.size() >> (8 * i)));
        }
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

const Bytes kSps1 = {0x67, 0x64, 0x00, 0x1F};
const Bytes kSps2 = {0x67, 0x4D, 0x00};
const Bytes kPps = {0x68, 0xEE, 0x3C};

TEST(CodedStreamPreparationTest, ReadsAvcConfigurationBareOrInsideBox)
{
    // The third sequence set is empty and must leave no trace, not even a start code, in the
    // expected bytes.
    Bytes record = AvcRecord(4, {kSps1, kSps2, {}}, {kPps});
    Bytes expected = {0, 0,    0,    1,    0x67, 0x64, 0x00, 0x1F, 0,    0,    0,
                      1, 0x67, 0x4D, 0x00, 0,    0,    0,    1,    0x68, 0xEE, 0x3C};
    // The box header's size field is zero, so the reader has to find the record without relying on
    // it.
    Bytes box = {0, 0, 0, 0, 'a', 'v', 'c', 'C'};
    box.insert(box.end(), record.begin(), record.end());
    for (const Bytes& bytes : {record, box}) {
        CodedStreamPreparation preparation;
        ASSERT_TRUE(preparation.ReadAvcConfiguration(bytes.data(), bytes.size()));
        EXPECT_EQ(preparation.ParameterSets(), expected);
        EXPECT_EQ(preparation.NalLengthSize(), 4);
        // The record only states a length size; confirmation comes from feeding a packet that fits
        // it.
        EXPECT_FALSE(preparation.NalLengthConfirmed());
        // Already filled: a second read gives false and keeps the sets.
        EXPECT_FALSE(preparation.ReadAvcConfiguration(bytes.data(), bytes.size()));
    }
}

TEST(CodedStreamPreparationTest, RefusesDamagedAvcConfigurations)
{
    Bytes good = AvcRecord(4, {kSps1}, {kPps});
    Bytes version2 = good;
    version2[0] = 2;
    Bytes noSps = AvcRecord(4, {}, {kPps});
    std::vector<Bytes> damaged = {version2, noSps, {1, 2, 3}, {}};
    // Every cut of a good record overruns one of its lengths.
    for (size_t n = 0; n < good.size(); ++n) {
        damaged.emplace_back(good.begin(), good.begin() + n);
    }
    Bytes overlong = good;
    // Raises the length from 4 to 64 in a record of 18 bytes.
    overlong[7] = 0x40; // first SPS length far beyond the end
    damaged.push_back(overlong);
    for (const Bytes& bytes : damaged) {
        CodedStreamPreparation preparation;
        EXPECT_FALSE(preparation.ReadAvcConfiguration(bytes.data(), bytes.size())) << bytes.size();
        // A refusal must leave nothing half-read behind, even when the damage comes after a good
        // SPS.
        EXPECT_TRUE(preparation.ParameterSets().empty());
    }
}

TEST(CodedStreamPreparationTest, FeedsLengthPrefixedUnitsAndFindsTheLengthSize)
{
    CodedStreamPreparation preparation;
    Bytes record = AvcRecord(4, {kSps1}, {kPps});
    ASSERT_TRUE(preparation.ReadAvcConfiguration(record.data(), record.size()));
    const Bytes aud = {0x09, 0xF0};
    const Bytes slice = {0x65, 0x88, 0x84, 0x00, 0x33};
    std::string fed;
    // Stands in for the parser: it notes the size of each call and accepts whatever is not empty.
    auto parse = [&](const uint8_t* data, size_t size) {
        fed += "[" + std::to_string(size) + "]";
        return size > 0 && data;
    };
    // The stream carries 2-byte lengths while the record says 4.
    Bytes packet = Prefixed(2, {aud, slice});
    ASSERT_TRUE(preparation.FeedLengthPrefixed(packet.data(), packet.size(), parse));
    EXPECT_EQ(preparation.NalLengthSize(), 2);
    EXPECT_TRUE(preparation.NalLengthConfirmed());
    // The sizes are those of a four-byte start code, handed over on its own, and of the five-byte
    // slice.
    EXPECT_EQ(fed, "[4][5]"); // the delimiter left out
    // Once confirmed the size stays: a packet of 4-byte lengths that does not parse with 2 fails.
    Bytes other = Prefixed(4, {Bytes(300, 0x41)});
    EXPECT_FALSE(preparation.FeedLengthPrefixed(other.data(), other.size(), parse));
    EXPECT_FALSE(preparation.FeedLengthPrefixed(nullptr, 0, parse));
    Bytes truncated = Prefixed(2, {slice});
    // The prefix still says 5 while 4 bytes remain.
    truncated.pop_back();
    EXPECT_FALSE(preparation.FeedLengthPrefixed(truncated.data(), truncated.size(), parse));
}

TEST(CodedStreamPreparationTest, CapturesParameterSetsOnlyWhenBothKindsArrive)
{
    CodedStreamPreparation preparation;
    Bytes onlySps = {0, 0, 0, 1, 0x67, 1, 2};
    preparation.CaptureParameterSets(onlySps.data(), onlySps.size());
    EXPECT_TRUE(preparation.ParameterSets().empty());
    // The same object is used again, so the lone SPS before must not block this capture. The slice
    // (0x65) is left out, and the three-byte start codes come out as four bytes.
    Bytes both = {0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3, 0, 0, 1, 0x65, 9, 9};
    preparation.CaptureParameterSets(both.data(), both.size());
    // The zero that begins the four-byte start code stays with the unit before it.
    EXPECT_EQ(preparation.ParameterSets(), (Bytes{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 0, 1, 0x68, 3}));
}

// An hvcC record: the 23-byte header, then VPS, SPS and PPS arrays of one unit each.
Bytes HevcRecord(const Bytes& vps, const Bytes& sps, const Bytes& pps)
{
    // Low bits 11 in byte 21 mean four-byte lengths, and byte 22 announces the three arrays. The
    // type bytes become 0xA0, 0xA1 and 0xA2: types 32 to 34 with the top bit set.
    Bytes r(23, 0);
    r[0] = 1;
    r[21] = 0x0F;
    r[22] = 3;
    int type = 32;
    for (const Bytes* unit : {&vps, &sps, &pps}) {
        r.push_back(uint8_t(0x80 | type++));
        r.insert(r.end(), {0, 1, uint8_t(unit->size() >> 8), uint8_t(unit->size())});
        r.insert(r.end(), unit->begin(), unit->end());
    }
    return r;
}

const Bytes kVps = {0x40, 0x01, 0x0C, 0x01, 0xFF, 0xFF, 0x01, 0x60};
const Bytes kHevcSps = {0x42, 0x01, 0x01, 0x01, 0x60};
const Bytes kHevcPps = {0x44, 0x01, 0xC1};

// The last argument of ToStartCodes decides: 1 puts the block in front of the picture, 2 converts
// the same bytes without it.
TEST(CodedStreamPreparationTest, HevcParameterSetsGoInFrontOfKeyPicturesOnly)
{
    Bytes record = HevcRecord(kVps, kHevcSps, kHevcPps);
    ParserBitstream bitstream(record.data(), record.size());
    Bytes block = {0, 0, 0, 1};
    block.insert(block.end(), kVps.begin(), kVps.end());
    block.insert(block.end(), {0, 0, 0, 1});
    block.insert(block.end(), kHevcSps.begin(), kHevcSps.end());
    block.insert(block.end(), {0, 0, 0, 1});
    block.insert(block.end(), kHevcPps.begin(), kHevcPps.end());
    EXPECT_EQ(bitstream.ParameterSetBlock(), block);

    Bytes picture = Prefixed(4, {{0x26, 0x01, 0xAF}, {0x02, 0x01, 0xD0, 0x0A}});
    Bytes startCodes = {0, 0, 0, 1, 0x26, 0x01, 0xAF, 0, 0, 0, 1, 0x02, 0x01, 0xD0, 0x0A};
    EXPECT_EQ(bitstream.ToStartCodes(picture.data(), picture.size(), 2), startCodes);
    Bytes key = block;
    key.insert(key.end(), startCodes.begin(), startCodes.end());
    EXPECT_EQ(bitstream.ToStartCodes(picture.data(), picture.size(), 1), key);
    // A length running past the packet ends the conversion with the units before it.
    Bytes broken = picture;
    // Byte 10 is the low byte of the second unit's length, which goes from 4 to 127 with only four
    // bytes left.
    broken[10] = 0x7F;
    EXPECT_EQ(bitstream.ToStartCodes(broken.data(), broken.size(), 2), (Bytes{0, 0, 0, 1, 0x26, 0x01, 0xAF}));
}

TEST(CodedStreamPreparationTest, DamagedHevcRecordsStayInsideTheirBytes)
{
    Bytes record = HevcRecord(kVps, kHevcSps, kHevcPps);
    for (size_t n = 0; n <= record.size(); ++n) {
        ParserBitstream bitstream(record.data(), n);
        // The bound is the complete block: 8 + 5 + 3 bytes of units and three four-byte start
        // codes.
        EXPECT_LE(bitstream.ParameterSetBlock().size(), kVps.size() + kHevcSps.size() + kHevcPps.size() + 12);
    }
    Bytes noMarker = record;
    // Byte 27 is the low byte of the VPS length. It becomes 254 in a record of 54 bytes, so the
    // first unit already overruns and the block stays empty.
    noMarker[27] = 0xFE;
    EXPECT_TRUE(ParserBitstream(noMarker.data(), noMarker.size()).ParameterSetBlock().empty());
}

} // namespace
