/*
 * Extracts sequence and picture parameter sets from a start-code picture and packs them into an
 * hvcC record. Feed copies the picture into sample_, and Scan collects the sets in two lists
 * before it touches record_. A picture that lacks either kind therefore leaves the previous record
 * in place.
 */
#include "components/hwdecode/HevcExtraDataBuilder.h"

#include <cstring>
#include <limits>

void HevcExtraDataBuilder::Feed(const uint8_t* bytes, size_t count)
{
    if (!bytes || count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return;
    }
    sample_.SetSize(static_cast<int32_t>(count));
    if (count) {
        std::memcpy(sample_.GetData(), bytes, count);
    }
    Scan();
}

void HevcExtraDataBuilder::Scan()
{
    const uint8_t* data = sample_.GetData();
    const size_t size = static_cast<size_t>(sample_.GetSize());
    std::vector<uint8_t> sps;
    std::vector<uint8_t> pps;
    int spsCount = 0;
    int ppsCount = 0;
    // A start code is two or more zeros and a 1; a unit ends at the next start code's first zero.
    size_t i = 0;
    auto nextUnit = [&](size_t from) -> size_t {
        for (size_t p = from; p + 2 < size; ++p) {
            if (data[p] == 0 && data[p + 1] == 0) {
                size_t q = p + 2;
                while (q < size && data[q] == 0) {
                    ++q;
                }
                if (q < size && data[q] == 1) {
                    return q + 1;
                }
                // Jumps to the end of a run of zeros that no 1 follows.
                p = q - 1;
            }
        }
        return size;
    };
    auto unitEnd = [&](size_t from) -> size_t {
        for (size_t p = from; p + 2 < size; ++p) {
            if (data[p] == 0 && data[p + 1] == 0) {
                size_t q = p + 2;
                while (q < size && data[q] == 0) {
                    ++q;
                }
                // Zeros without a following 1 belong to the unit, so the search goes on.
                if (q < size && data[q] == 1) {
                    return p;
                }
            }
        }
        return size;
    };
    i = nextUnit(0);
    while (i < size) {
        size_t end = unitEnd(i);
        // The type sits in bits 1 to 6 of the first byte: 0x42 gives 33 (sequence set), 0x44 gives
        // 34 (picture set).
        int type = (data[i] >> 1) & 0x3F;
        size_t length = end - i;
        if (type == 33 || type == 34) {
            std::vector<uint8_t>& list = type == 33 ? sps : pps;
            list.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
            list.push_back(static_cast<uint8_t>(length & 0xFF));
            // A unit longer than the 16-bit length field is cut to what the field says.
            list.insert(list.end(), data + i, data + i + (length & 0xFFFF));
            ++(type == 33 ? spsCount : ppsCount);
        } else if (type <= 9 || (type >= 16 && type <= 21)) {
            break; // the first coded slice
        }
        i = nextUnit(end);
    }
    if (sps.empty() || pps.empty() || spsCount > 31 || sps.size() < 5 || ppsCount > 0xFFFF) {
        return;
    }
    // 26 bytes precede the sequence sets and 3 more head the picture array. Units of 40 and 8
    // bytes, each with a 2-byte length, give 42 + 10 + 29 = 81.
    const size_t total = sps.size() + pps.size() + 29;
    record_.SetSize(static_cast<int32_t>(total));
    uint8_t* out = record_.GetData();
    std::memset(out, 0, total);
    out[0] = 1;
    // The low two bits of this byte are the NAL length size minus one, so it announces four-byte
    // lengths.
    out[21] = 0xFF;
    out[22] = 2;
    out[23] = 0x21;
    out[24] = static_cast<uint8_t>(spsCount >> 8);
    out[25] = static_cast<uint8_t>(spsCount);
    std::memcpy(out + 26, sps.data(), sps.size());
    uint8_t* p = out + 26 + sps.size();
    p[0] = 0x22;
    p[1] = static_cast<uint8_t>(ppsCount >> 8);
    p[2] = static_cast<uint8_t>(ppsCount);
    std::memcpy(p + 3, pps.data(), pps.size());
}
