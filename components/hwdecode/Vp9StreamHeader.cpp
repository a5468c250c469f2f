/*
 * Writes the stream's size and frame rate into a fixed 32-byte header, low byte first; without a
 * format they stay 0.
 */
#include "components/hwdecode/Vp9StreamHeader.h"

#include <cstring>

namespace {
// Keeps the low 16 bits only: 1280 (0x0500) is stored as 00 05.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
} // namespace

void BuildVp9StreamHeader(IQivVideoFormat* format, AMFByteArray& header)
{
    LONG width = 0;
    LONG height = 0;
    double frameRate = 0;
    if (format) {
        format->get_Width(&width);
        format->get_Height(&height);
        format->get_FrameRate(&frameRate);
    }
    header.SetSize(32);
    uint8_t* p = header.GetData();
    // Clears the bytes that are not written below, 4 to 5 and 24 to 31.
    std::memset(p, 0, 32);
    std::memcpy(p, "DKIF", 4);
    Put16(p + 6, 32);
    std::memcpy(p + 8, "VP90", 4);
    Put16(p + 12, static_cast<uint32_t>(width));
    Put16(p + 14, static_cast<uint32_t>(height));
    // The rate's fraction is cut off; rates outside an unsigned 32-bit number give 0.
    Put32(p + 16, frameRate >= 0 && frameRate < 4294967296.0 ? static_cast<uint32_t>(frameRate) : 0u);
    Put32(p + 20, 1000);
}
