/*
 * Rewrites H.264 data as units behind start codes. ReadAvcConfiguration or CaptureParameterSets
 * fills parameterSets_, whichever succeeds first, and that content stays until Clear.
 * FeedLengthPrefixed settles the size of the length field by a dry run through Parses and only
 * then passes units to the caller's parser.
 */
#include "components/hwdecode/CodedStreamPreparation.h"

#include <cstring>

namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

// Callers check beforehand that size bytes are left. The bytes 01 02 give 258.
size_t ReadLength(const uint8_t* p, int size)
{
    size_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

void AppendUnit(std::vector<uint8_t>& out, const uint8_t* unit, size_t length)
{
    out.insert(out.end(), kStartCode, kStartCode + 4);
    out.insert(out.end(), unit, unit + length);
}

} // namespace

void CodedStreamPreparation::Clear()
{
    nalLengthSize_ = 0;
    nalLengthConfirmed_ = false;
    parameterSets_.clear();
}

bool CodedStreamPreparation::ReadAvcConfiguration(const uint8_t* bytes, size_t count)
{
    if (!parameterSets_.empty() || !bytes) {
        return false;
    }
    size_t start = 0;
    for (size_t i = 0; i + 5 <= count; ++i) {
        if (std::memcmp(bytes + i, "avcC", 4) == 0) {
            start = i + 4;
            break;
        }
    }
    if (!(start + 5 < count) || bytes[start] != 1) {
        return false;
    }
    // The low two bits hold the size minus one, so 0xFF gives 4. The value is stored before the
    // sets are checked and stays even when a later check returns false.
    nalLengthSize_ = (bytes[start + 4] & 3) + 1;
    nalLengthConfirmed_ = false;
    // Sets gather in a local block, so an overrun midway leaves parameterSets_ empty.
    std::vector<uint8_t> block;
    size_t p = start + 6;
    int spsCount = bytes[start + 5] & 0x1F;
    if (spsCount == 0) {
        return false;
    }
    for (int i = 0; i < spsCount; ++i) {
        // p never exceeds count here, so the unsigned subtraction cannot wrap.
        if (count - p < 2) {
            return false;
        }
        size_t length = ReadLength(bytes + p, 2);
        // The set and the picture-set count byte after it stay inside the array.
        if (count - p - 2 < length + (i + 1 == spsCount ? 1 : 0)) {
            return false;
        }
        if (length) {
            AppendUnit(block, bytes + p + 2, length);
        }
        p += 2 + length;
    }
    int ppsCount = bytes[p++];
    for (int i = 0; i < ppsCount; ++i) {
        if (count - p < 2) {
            return false;
        }
        size_t length = ReadLength(bytes + p, 2);
        if (count - p - 2 < length) {
            return false;
        }
        if (length) {
            AppendUnit(block, bytes + p + 2, length);
        }
        p += 2 + length;
    }
    if (block.empty()) {
        return false;
    }
    parameterSets_ = std::move(block);
    return true;
}

// Succeeds only when the last unit ends exactly at size. A zero length fails, and so does the size
// 0 that Clear leaves.
bool CodedStreamPreparation::Parses(const uint8_t* packet, size_t size, int lengthSize)
{
    if (lengthSize < 1 || lengthSize > 4) {
        return false;
    }
    size_t p = 0;
    while (p < size) {
        if (size - p < static_cast<size_t>(lengthSize)) {
            return false;
        }
        size_t length = ReadLength(packet + p, lengthSize);
        p += lengthSize;
        if (length == 0 || length > size - p) {
            return false;
        }
        p += length;
    }
    return true;
}

bool CodedStreamPreparation::FeedLengthPrefixed(const uint8_t* packet, size_t size, const ParsePacket& parse)
{
    if (!packet || size == 0) {
        return false;
    }
    if (Parses(packet, size, nalLengthSize_)) {
        nalLengthConfirmed_ = true;
    } else if (nalLengthConfirmed_) {
        // After confirmation a packet that does not fit is refused, not tried with other sizes.
        return false;
    } else {
        int found = 0;
        // For 00 00 00 02 65 88, size 4 reads length 2, which matches the two bytes left. Size 2
        // would read length 0 and fail.
        for (int n = 4; n >= 1 && !found; --n) {
            if (Parses(packet, size, n)) {
                found = n;
            }
        }
        if (!found) {
            return false;
        }
        nalLengthSize_ = found;
        nalLengthConfirmed_ = true;
    }
    size_t p = 0;
    while (p < size) {
        // Parses has accepted the packet with this size, so the lengths need no second check and
        // unit[0] exists.
        size_t length = ReadLength(packet + p, nalLengthSize_);
        p += nalLengthSize_;
        const uint8_t* unit = packet + p;
        p += length;
        if ((unit[0] & 0x1F) == 9) {
            continue; // access unit delimiter
        }
        // A refusal ends the packet at once; units handed over earlier are not taken back.
        if (!parse(kStartCode, 4) || !parse(unit, length)) {
            return false;
        }
    }
    return true;
}

void CodedStreamPreparation::CaptureParameterSets(const uint8_t* packet, size_t size)
{
    if (!parameterSets_.empty() || !packet) {
        return;
    }
    auto findStartCode = [&](size_t from) -> size_t {
        for (size_t i = from; i + 3 <= size; ++i) {
            // The three-byte pattern also matches the tail of a four-byte start code.
            if (packet[i] == 0 && packet[i + 1] == 0 && packet[i + 2] == 1) {
                return i;
            }
        }
        return size;
    };
    size_t code = findStartCode(0);
    std::vector<uint8_t> block;
    bool haveSps = false;
    bool havePps = false;
    while (code < size) {
        size_t unit = code + 3;
        size_t next = findStartCode(unit);
        if (unit < next) {
            int type = packet[unit] & 0x1F;
            if (type == 7 || type == 8) {
                AppendUnit(block, packet + unit, next - unit);
                (type == 7 ? haveSps : havePps) = true;
            }
        }
        code = next;
    }
    // A packet with one kind alone stores nothing, so a later packet can still supply both.
    if (haveSps && havePps) {
        parameterSets_ = std::move(block);
    }
}
