#include "components/hwdecode/BitDepthProbes.h"

#include "components/hwdecode/BitReader.h"

int BitDepthFromVp9Header(const uint8_t* bytes, size_t count)
{
    if (!bytes) {
        return -1;
    }
    BitReader reader(bytes, count);
    if (reader.U(2) != 2) { // frame_marker
        return -1;
    }
    uint32_t low = reader.U(1);
    uint32_t high = reader.U(1);
    uint32_t profile = low + 2 * high;
    if (profile == 3 && reader.U(1) != 0) { // reserved_zero
        return -1;
    }
    uint32_t showExisting = reader.U(1);
    if (reader.Failed()) {
        return -1;
    }
    if (showExisting) {
        return 0;
    }
    uint32_t frameType = reader.U(1);
    reader.U(1); // show_frame
    reader.U(1); // error_resilient_mode
    if (reader.Failed()) {
        return -1;
    }
    if (frameType != 0) {
        return 8;
    }
    if (reader.U(24) != 0x498342 || reader.Failed()) {
        return -1;
    }
    if (profile < 2) {
        return 8;
    }
    uint32_t twelve = reader.U(1);
    if (reader.Failed()) {
        return -1;
    }
    return twelve ? 12 : 10;
}

int BitDepthFromAv1Config(const uint8_t* bytes, size_t count)
{
    if (!bytes || count < 11 || (bytes[8] & 0x80) == 0) {
        return -1;
    }
    int profile = bytes[9] >> 5;
    bool highBitDepth = (bytes[10] & 0x40) != 0;
    bool twelveBit = (bytes[10] & 0x20) != 0;
    if (profile == 2 && highBitDepth) {
        return twelveBit ? 12 : 10;
    }
    return highBitDepth ? 10 : 8;
}
