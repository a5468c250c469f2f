/*
 * Rewrites length-prefixed HEVC units with start codes. The constructor builds the parameter-set
 * block once, and ToStartCodes() puts it before packets of frame type 1.
 */
#include "components/hwdecode/ParserBitstream.h"

#include "components/hwdecode/HevcConfigurationLayout.h"

namespace {
const uint8_t kStartCode[4] = {0, 0, 0, 1};
}

ParserBitstream::ParserBitstream(const uint8_t* bytes, size_t count)
{
    if (!bytes) {
        return;
    }
    std::optional<size_t> start = FindHevcArraysStart(bytes, count);
    if (!start) {
        return;
    }
    configuration_.assign(bytes + *start, bytes + count);
    const size_t n = configuration_.size();
    size_t array = 0; // the current array's number-of-units field
    for (int i = 0; i < 3; ++i) {
        if (array + 3 >= n) {
            break;
        }
        size_t length = configuration_[array + 3];
        size_t unit = array + 4;
        if (unit > n || n - unit < length) {
            break;
        }
        parameterSetBlock_.insert(parameterSetBlock_.end(), kStartCode, kStartCode + 4);
        parameterSetBlock_.insert(parameterSetBlock_.end(), configuration_.begin() + unit,
                                  configuration_.begin() + unit + length);
        // Skips the count (2 bytes), the length (2), the unit and the next array's type byte (1):
        // from 0, a 24-byte unit leads to 29.
        array += length + 5;
    }
}

std::vector<uint8_t> ParserBitstream::ToStartCodes(const uint8_t* packet, size_t size, long frameType) const
{
    std::vector<uint8_t> out;
    out.reserve(size + (frameType == 1 ? parameterSetBlock_.size() : 0));
    if (frameType == 1) {
        out = parameterSetBlock_;
    }
    size_t p = 0;
    while (packet && size - p >= 4) {
        size_t length = (size_t{packet[p]} << 24) | (size_t{packet[p + 1]} << 16) |
                        (size_t{packet[p + 2]} << 8) | packet[p + 3];
        // Comparing with what is left avoids an overflowing sum and keeps p within size, so size -
        // p cannot wrap. The bytes 00 00 00 02 40 01 become 00 00 00 01 40 01.
        if (length > size - p - 4) {
            break;
        }
        out.insert(out.end(), kStartCode, kStartCode + 4);
        out.insert(out.end(), packet + p + 4, packet + p + 4 + length);
        p += 4 + length;
    }
    return out;
}
