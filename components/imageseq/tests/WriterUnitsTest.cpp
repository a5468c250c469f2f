// The buffered file writer and the delay fields of the animated formats.

#include "components/imageseq/CBufferedFileWriter.h"
#include "components/imageseq/FrameDelay.h"
#include "components/imageseq/tests/TestMedia.h"

#include <gtest/gtest.h>

using namespace TestMedia;

namespace {

// Follows a 16-byte buffer through partial writes, a seek back and a seek to the end. The inner
// block matters: the writer's destructor must have run before the file is read for the last time.
TEST(BufferedFileWriterTest, WritesPassThroughTheBufferAndSeeksOverwriteInPlace)
{
    std::string path = ScratchFolder() + "/out.bin";
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t(i);
    }
    {
        NFileWriter::CBufferedFileWriter writer(U16(path), 16);
        writer.Write(data.data(), 40); // more than the buffer: two full buffers reach the file
        EXPECT_EQ(ReadAll(path).size(), 32u);
        // Position and length count what was written, including the 8 bytes still in the buffer:
        // 40, although only 32 are in the file.
        int64_t position = 0;
        writer.GetPosition(&position);
        EXPECT_EQ(position, 40);
        int64_t length = 0;
        writer.GetLength(&length);
        EXPECT_EQ(length, 40);
        writer.Write(data.data() + 40, 60);
        const uint8_t patch[4] = {0xAA, 0xBB, 0xCC, 0xDD};
        // After the second write 8 + 60 = 68 bytes were pending, four full buffers and 4 left
        // over. Those 4 belong at offset 96 and must not be lost or end up at 41 when the position
        // moves.
        EXPECT_EQ(writer.SetPosition(41, NFileWriter::FILE_BEGIN_POS), 41u);
        writer.Write(patch, 4);
        writer.Flush();
        writer.SetPosition(0, NFileWriter::FILE_END_POS);
        writer.Write(data.data(), 3); // left buffered for the destructor
        // Zero and negative counts must write nothing; the file ends at 100 + 3 = 103 bytes.
        writer.Write(data.data(), 0);
        writer.Write(data.data(), -5);
    }
    std::vector<uint8_t> expected = data;
    expected[41] = 0xAA;
    expected[42] = 0xBB;
    expected[43] = 0xCC;
    expected[44] = 0xDD;
    expected.insert(expected.end(), {0, 1, 2});
    EXPECT_EQ(ReadAll(path), expected);
}

// The constructor reports a file it cannot create by throwing an int, so a caller that catches
// only std::exception would miss it.
TEST(BufferedFileWriterTest, FileInAMissingFolderThrows)
{
    EXPECT_THROW(NFileWriter::CBufferedFileWriter(U16(ScratchFolder() + "/no/such/file"), 16), int);
}

TEST(FrameDelayTest, LongDelaysKeepTheirLength)
{
    struct Case
    {
        uint64_t num, den;
        uint16_t num16, den16;
    };
    // Both APNG fields are 16 bits wide. A fraction that fits stays unreduced; 65536/10000 is
    // divided by 16 to 4096/625; 123457/10000 has no common divisor, so 12345.7 thousandths are
    // rounded to 12346. Anything longer than 65535 s is held at 65535/1.
    const Case cases[] = {
        {400, 10000, 400, 10000},         // 40 ms, as given
        {65535, 10000, 65535, 10000},     // the longest that fits as given
        {70000, 10000, 7, 1},             // 7 s
        {65536, 10000, 4096, 625},        // 6.5536 s, exactly
        {123457, 10000, 12346, 1000},     // 12.3457 s, to a thousandth
        {0xFFFFFFFFull, 10000, 65535, 1}, // beyond 65535 s
        {1000000000000ull, 1, 65535, 1},
        {0, 10000, 0, 10000},
    };
    for (const Case& c : cases) {
        uint16_t num = 0, den = 0;
        FrameDelay::ToApngFraction(c.num, c.den, &num, &den);
        EXPECT_EQ(num, c.num16) << c.num << "/" << c.den;
        EXPECT_EQ(den, c.den16) << c.num << "/" << c.den;
    }
    // GIF delays are whole hundredths of a second, num * 100 / den: 330/10000 is 3.3 and becomes
    // 3. 6553500/10000 is exactly 65535, and anything above stays at that 16-bit limit.
    EXPECT_EQ(FrameDelay::ToGifHundredths(400, 10000), 4);
    EXPECT_EQ(FrameDelay::ToGifHundredths(330, 10000), 3);
    EXPECT_EQ(FrameDelay::ToGifHundredths(70000, 10000), 700);
    EXPECT_EQ(FrameDelay::ToGifHundredths(0xFFFFFFFFull, 10000), 65535);
    EXPECT_EQ(FrameDelay::ToGifHundredths(6553500, 10000), 65535);
    EXPECT_EQ(FrameDelay::ToGifHundredths(6553600, 10000), 65535);
    EXPECT_EQ(FrameDelay::ToGifHundredths(7000000000ull, 10000), 65535);
}

} // namespace
