/*
 * Turns a FourCC into a codec id by a linear search of a fixed table. CodecFromFourCC raises the
 * letters of its argument to upper case, and Pack lays out the table texts in the same byte order,
 * so the two compare as plain 32-bit numbers. Nothing is cached or changed between calls.
 */
#include "components/hwdecode/CodecFromFourCC.h"

#include <cstdint>
#include <initializer_list>

namespace {

struct CodecFourCCs
{
    LONG codec;
    std::initializer_list<const char*> fourCCs;
};

// Texts must be in upper case and four characters long, padded with spaces as in "VP9 ", because
// only the argument is folded. Should a text stand in two rows, the row listed first wins.
const CodecFourCCs kTable[] = {
    {1, {"RMP4", "DIV4", "DIV5", "DIV6", "XVID", "FVFW", "XVIX", "DIVX"}},
    {21, {"MPG1", "PIM1", "MPG2", "HDV9", "MMIF", "MPEG", "MPGI", "AEMI", "MMES", "EM2V", "MP2V"}},
    {24, {"IYUV"}},
    {40, {"AVR ", "DPS0", "DMB1", "SWC1", "AVI1", "MTX1", "DMB2", "AVI2", "MTX2", "MTX3", "MC24",
          "MTX4", "MTX5", "MTX6", "MTX7", "MTX8", "MTX9", "MJPA", "FRWA", "CFCC", "DPSC", "FRWD",
          "JFIF", "GPEG", "JPEG", "CJPG", "DJPG", "IJPG", "MJPG", "WJPG", "XJPG", "AVDJ", "TVMJ",
          "GEPJ", "ADVJ", "JPGL", "PIXL", "VIXL", "AVRN", "FLJP", "TVJP", "FRWT", "PGVV"}},
    {50, {"HEV1", "H265", "HEVC"}},
    {60, {"VP9 "}},
    {257, {"AVC1", "H264", "X264"}},
    {258, {"SVQ1"}},
    {259, {"SVQ3"}},
    {260, {"DVC ", "CDVC", "PDVC", "DVHD", "DVSD", "DSVD", "DVSL", "DVCP", "DVCS", "IPDV"}},
    {262,
     {"DX50", "3IV0", "BLZ0", "3IV1", "DP02", "M4S2", "3IV2", "FMP4", "MDVD", "NAVI", "MP4S", "MP4V",
      "3IVX"}},
    {263, {"MP41", "DIV1", "MPG4"}},
    {264, {"MP42", "DIV2"}},
    {265, {"COL0", "COL1", "MP43", "DIV3", "3IVD"}},
    {266, {"CVID"}},
    {267, {"IR21", "RT21"}},
    {268, {"IV30", "IV31", "IV32", "IV33", "IV34", "IV35", "IV36", "IV37", "IV38", "IV39"}},
    {269,
     {"VIV1", "VIV2", "D263", "H263", "I263", "L263", "M263", "U263", "X263", "H269", "VIVO", "ILVR",
      "VDOW"}},
    {270, {"S263"}},
    {272, {"MJPB"}},
    {274, {"LJPG", "PIMJ"}},
    {277, {"WVC1"}},
    {298, {"VP3 ", "VP30", "VP31"}},
    {299, {"VP5 ", "VP50"}},
    {300, {"FLV4", "VP6A", "VP6F"}},
    {301, {"VP6 ", "VP60", "VP61", "VP62"}},
    {303, {"WMV1"}},
    {304, {"WMV2"}},
    {305, {"WMV3"}},
    {309, {"RV10"}},
    {310, {"RV20"}},
    {311, {"RV30"}},
    {312, {"RV40"}},
    {313, {"SCRE"}},
    {315, {"FPS1"}},
    {320, {"MJP2"}},
};

uint32_t Pack(const char* text)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The step through uint8_t keeps a character above 0x7F from sign-extending into the
        // higher bytes. "H264" packs to 0x34363248.
        value |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    }
    return value;
}

} // namespace

LONG CodecFromFourCC(LONG fourCC)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (static_cast<uint32_t>(fourCC) >> (8 * i)) & 0xFF;
        // Only ASCII letters change: 'h' (0x68) becomes 'H' (0x48), while digits and spaces stay
        // as they are.
        if (c >= 'a' && c <= 'z') {
            c -= 'a' - 'A';
        }
        value |= c << (8 * i);
    }
    for (const CodecFourCCs& entry : kTable) {
        for (const char* text : entry.fourCCs) {
            if (Pack(text) == value) {
                return entry.codec;
            }
        }
    }
    return 0;
}
