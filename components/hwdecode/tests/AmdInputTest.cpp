/*
 * Checks the steps that shape compressed input for the AMD decoder, using small hand-made byte
 * strings whose offsets can be worked out on paper. AMFByteArray is tested first because the HEVC
 * record and the VP9 stream header are both delivered in one. The AVC tests pass a picture through
 * the converter by reference, and the converter may replace it, clear it or leave it alone. Held
 * and BufferOf work as a pair there: one stamps the picture with a time, the other demands that
 * time back when it reads the bytes.
 */
#include "components/hwdecode/AMFByteArray.h"
#include "components/hwdecode/AvcSampleConverter.h"
#include "components/hwdecode/HevcExtraDataBuilder.h"
#include "components/hwdecode/Vp9StreamHeader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Capacity moves in steps of 1024, and a size that fills a step exactly takes one more: 10 gives
// 1024, 2048 gives 3072. Growing keeps the old bytes, and shrinking to 4 clears byte 4, which held
// 0xAA.
TEST(AmdInputTest, ByteArrayGrowsInStepsAndKeepsTheTailZero)
{
    AMFByteArray array;
    array.SetSize(10);
    EXPECT_EQ(array.GetCapacity(), 1024);
    std::fill(array.GetData(), array.GetData() + 10, 0xAA);
    array.SetSize(4);
    EXPECT_EQ(array.GetData()[4], 0);
    EXPECT_EQ(array.GetData()[3], 0xAA);
    array.SetSize(2048);
    EXPECT_EQ(array.GetCapacity(), 3072);
    EXPECT_EQ(array.GetData()[3], 0xAA);
    EXPECT_EQ(array.GetData()[2047], 0);
}

// The input record carries VPS, SPS and PPS, but the built one lists two arrays, SPS (0x21, type
// 33) and PPS (0x22, type 34).
TEST(AmdInputTest, HevcRecordHoldsSequenceAndPictureSets)
{
    Bytes vps = {0x40, 0x01, 0x0C, 0x01, 0xFF, 0xFF, 0x01, 0x60};
    Bytes sps(24, 0x11);
    sps[0] = 0x42;
    sps[1] = 0x01;
    Bytes pps(7, 0x22);
    pps[0] = 0x44;
    pps[1] = 0x01;
    Bytes hvcC(23, 0);
    hvcC[0] = 1;
    hvcC[22] = 3;
    int type = 32;
    for (const Bytes* unit : {&vps, &sps, &pps}) {
        hvcC.push_back(uint8_t(type++));
        // Array layout after the type byte: a two-byte unit count, here 1, and a two-byte unit
        // length.
        hvcC.insert(hvcC.end(), {0, 1, 0, uint8_t(unit->size())});
        hvcC.insert(hvcC.end(), unit->begin(), unit->end());
    }
    HevcExtraDataBuilder builder(hvcC.data(), hvcC.size());
    Bytes slice = {0, 0, 0, 3, 0x26, 0x01, 0xAF};
    // Picture type 1 puts the parameter sets in front of the slice, which is how the builder gets
    // to see them; type 2, used further down, leaves them out.
    Bytes converted = builder.Bitstream().ToStartCodes(slice.data(), slice.size(), 1);
    builder.Feed(converted.data(), converted.size());
    const AMFByteArray& record = builder.Record();
    // 23 header bytes, then 5 + 24 for the SPS array and 5 + 7 for the PPS array.
    ASSERT_EQ(record.GetSize(), 64);
    const uint8_t* r = record.GetData();
    EXPECT_EQ(r[21], 0xFF);
    EXPECT_EQ(r[22], 2);
    EXPECT_EQ(r[23], 0x21);
    EXPECT_EQ(Bytes(r + 24, r + 28), (Bytes{0, 1, 0, 0x18}));
    EXPECT_EQ(Bytes(r + 28, r + 52), sps);
    EXPECT_EQ(Bytes(r + 52, r + 57), (Bytes{0x22, 0, 1, 0, 7}));
    EXPECT_EQ(Bytes(r + 57, r + 64), pps);

    // A picture without parameter sets keeps the record as it was.
    HevcExtraDataBuilder empty(hvcC.data(), hvcC.size());
    Bytes plain = empty.Bitstream().ToStartCodes(slice.data(), slice.size(), 2);
    empty.Feed(plain.data(), plain.size());
    EXPECT_EQ(empty.Record().GetSize(), 0);
}

Com::ComPtr<IUnknown> Held(const Bytes& bytes, LONG frameType)
{
    auto frame = MakePacket(bytes, frameType);
    frame->put_TimeStamp(120.0);
    frame->put_Duration(40.0);
    return Com::ComPtr<IUnknown>(static_cast<IUnknown*>(frame.Get()));
}

// Copies the bytes out while the local reference still holds the frame, so the result stays valid
// after the picture is released.
Bytes BufferOf(IUnknown* picture)
{
    Com::ComPtr<IQivCompressedVideoFrame> frame;
    EXPECT_EQ(picture->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid()), S_OK);
    BYTE* buffer = nullptr;
    LONG size = 0;
    frame->get_Buffer(&buffer);
    frame->get_DataSize(&size);
    double time = 0;
    frame->get_TimeStamp(&time);
    EXPECT_EQ(time, 120.0);
    return Bytes(buffer, buffer + size);
}

TEST(AmdInputTest, AvcKeyPictureGetsParameterSetsAndStartCodes)
{
    Bytes sps(25, 0x67);
    Bytes pps(4, 0x68);
    Bytes config = {1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0, 25};
    config.insert(config.end(), sps.begin(), sps.end());
    config.insert(config.end(), {1, 0, 4});
    config.insert(config.end(), pps.begin(), pps.end());
    AvcSampleConverter converter(config.data(), config.size());
    ASSERT_TRUE(converter.Parsed());
    Bytes slice(1000, 0x65);
    Bytes picture = {0, 0, 0x03, 0xE8};
    picture.insert(picture.end(), slice.begin(), slice.end());
    Com::ComPtr<IUnknown> held = Held(picture, 1);
    converter.ConvertPicture(held);
    ASSERT_TRUE(held);
    Bytes out = BufferOf(held.Get());
    // Three four-byte start codes plus 25, 4 and 1000 bytes make 1041; the PPS start code
    // therefore begins at 29 and the slice's at 37.
    ASSERT_EQ(out.size(), 1041u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0, 0, 0, 1, 0x67}));
    EXPECT_EQ(Bytes(out.begin() + 29, out.begin() + 34), (Bytes{0, 0, 0, 1, 0x68}));
    EXPECT_EQ(Bytes(out.begin() + 37, out.begin() + 42), (Bytes{0, 0, 0, 1, 0x65}));
}

TEST(AmdInputTest, AvcLengthSizeIsCorrectedOnceAndDelimitersDropped)
{
    Bytes config = {1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0, 2, 0x67, 1, 1, 0, 2, 0x68, 2};
    AvcSampleConverter converter(config.data(), config.size());
    // Two-byte lengths while the record says four: an access unit delimiter, then a slice.
    Bytes picture = {0, 2, 0x09, 0xF0, 0, 3, 0x41, 0x9A, 0x02};
    Com::ComPtr<IUnknown> held = Held(picture, 2);
    converter.ConvertPicture(held);
    ASSERT_TRUE(held);
    EXPECT_EQ(BufferOf(held.Get()), (Bytes{0, 0, 0, 1, 0x41, 0x9A, 0x02}));
    EXPECT_EQ(converter.NalLengthSize(), 2);
    EXPECT_FALSE(converter.DetectLength());
    // From now on a picture that does not walk with 2 bytes is dropped.
    Bytes wrong = {0, 0, 0, 40, 0x41};
    Com::ComPtr<IUnknown> dropped = Held(wrong, 2);
    converter.ConvertPicture(dropped);
    EXPECT_FALSE(dropped);
}

TEST(AmdInputTest, DamagedAvcRecordLeavesPicturesUnchanged)
{
    // 0xE3 announces three sequence sets and the first claims 60 bytes, but only one follows.
    Bytes config = {1, 0x64, 0, 0x1F, 0xFF, 0xE3, 0, 60, 0x67};
    AvcSampleConverter converter(config.data(), config.size());
    EXPECT_FALSE(converter.Parsed());
    Bytes picture = {0, 0, 0, 1, 0x65};
    Com::ComPtr<IUnknown> held = Held(picture, 1);
    // Kept only to compare identity: the same object must come back, not a copy with equal bytes.
    IUnknown* before = held.Get();
    converter.ConvertPicture(held);
    EXPECT_EQ(held.Get(), before);
}

TEST(AmdInputTest, Vp9StreamHeaderFromFormat)
{
    auto format = MakeFormat(60, 0, 1280, 720, {}, false);
    format->put_FrameRate(29.97);
    AMFByteArray header;
    BuildVp9StreamHeader(format.Get(), header);
    ASSERT_EQ(header.GetSize(), 32);
    EXPECT_EQ(header.GetCapacity(), 1024);
    const uint8_t* h = header.GetData();
    // The header is in IVF form with little-endian fields: 0x0500 is 1280 and 0x02D0 is 720. The
    // rate 29.97 is cut to 29 (0x1D), not rounded, and is followed by 1000 (0x03E8).
    EXPECT_EQ(Bytes(h, h + 12), (Bytes{'D', 'K', 'I', 'F', 0, 0, 32, 0, 'V', 'P', '9', '0'}));
    EXPECT_EQ(Bytes(h + 12, h + 24), (Bytes{0x00, 0x05, 0xD0, 0x02, 0x1D, 0, 0, 0, 0xE8, 0x03, 0, 0}));
    EXPECT_EQ(Bytes(h + 24, h + 32), Bytes(8, 0));
}

} // namespace
