/*
 * Checks the mapping from FourCC to codec id, including upper and lower case spellings and the
 * reversed "GEPJ". Codes without a mapping give 0, and "hvc1" is one of them although "hev1" gives
 * 50.
 */
#include "components/hwdecode/CodecFromFourCC.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CodecFromFourCCTest, MapsFourCCsToCodecIds)
{
    struct Case
    {
        const char* fourCC;
        LONG codec;
    } const cases[] = {
        {"avc1", 257}, {"AVC1", 257}, {"x264", 257}, {"hev1", 50},  {"HEVC", 50}, {"VP9 ", 60},
        {"vp9 ", 60},  {"MPG2", 21},  {"mpg1", 21},  {"WVC1", 277}, {"JPEG", 40}, {"GEPJ", 40},
        {"DIVX", 1},   {"MJP2", 320}, {"VP8 ", 0},   {"hvc1", 0},   {"AV01", 0},  {"\0\0\0\0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodecFromFourCC(static_cast<LONG>(FourCC(c.fourCC))), c.codec) << c.fourCC;
    }
}

} // namespace
