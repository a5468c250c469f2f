/*
 * Decodes DVD information files already loaded into memory, whose numbers are stored high byte
 * first. Reader's number methods do no checking, so the code asks Has or Text about a range before
 * reading it. Both entry points test the signature first and give false at the first value that
 * does not fit. A title's time is found by following two offsets, from header to table and from
 * table to chain.
 */
#include "suite/QivDiscMenus3/DvdIfoReader.h"

#include <cstring>

namespace QivDiscMenus3 {

namespace {

constexpr size_t kSector = 2048;

class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    // Subtracts instead of adding, since at + count could wrap around. With 100 bytes, at 98 and
    // count 4 compare 4 with 2 and give false.
    bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
    uint8_t U8(size_t at) const { return bytes_[at]; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>((bytes_[at] << 8) | bytes_[at + 1]); }
    uint32_t U32(size_t at) const
    {
        return (static_cast<uint32_t>(bytes_[at]) << 24) | (static_cast<uint32_t>(bytes_[at + 1]) << 16) |
               (static_cast<uint32_t>(bytes_[at + 2]) << 8) | bytes_[at + 3];
    }
    bool Text(size_t at, const char* text) const
    {
        const size_t n = std::strlen(text);
        return Has(at, n) && std::memcmp(bytes_.data() + at, text, n) == 0;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// A binary-coded decimal byte; false when either digit is above 9.
bool FromBcd(uint8_t value, int& out)
{
    // Each half of the byte is one decimal digit: 0x59 gives 59, while 0x5A is refused.
    const int high = value >> 4;
    const int low = value & 0x0F;
    if (high > 9 || low > 9) {
        return false;
    }
    out = high * 10 + low;
    return true;
}

} // namespace

bool ReadVmgTitlesetCount(const std::vector<uint8_t>& bytes, int& titlesets)
{
    const Reader r(bytes);
    if (!r.Text(0, "DVDVIDEO-VMG") || !r.Has(0x3E, 2)) {
        return false;
    }
    const uint16_t count = r.U16(0x3E);
    if (count > 99) {
        return false;
    }
    titlesets = count;
    return true;
}

bool ReadVtsTitleTime(const std::vector<uint8_t>& bytes, TitlesetTime& time)
{
    const Reader r(bytes);
    if (!r.Text(0, "DVDVIDEO-VTS") || !r.Has(0xCC, 4)) {
        return false;
    }
    // The program chain table: its count, then 8-byte entries whose second word is the chain's
    // offset from the table's start; the chain's playback time is at its offset 4.
    const uint64_t table = static_cast<uint64_t>(r.U32(0xCC)) * kSector;
    // The 16 bytes cover the table's 8-byte head and its first entry, which the reads at offsets 0
    // and 12 need.
    if (table == 0 || table > bytes.size() || !r.Has(static_cast<size_t>(table), 16)) {
        return false;
    }
    const auto at = static_cast<size_t>(table);
    if (r.U16(at) == 0) {
        return false;
    }
    const uint64_t chain = table + r.U32(at + 12);
    if (chain > bytes.size() || !r.Has(static_cast<size_t>(chain) + 4, 4)) {
        return false;
    }
    const auto t = static_cast<size_t>(chain) + 4;
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    const uint8_t frameByte = r.U8(t + 3);
    if (!FromBcd(r.U8(t), hours) || !FromBcd(r.U8(t + 1), minutes) || !FromBcd(r.U8(t + 2), seconds) ||
        !FromBcd(frameByte & 0x3F, frames) || minutes > 59 || seconds > 59) {
        return false;
    }
    int nominal = 0;
    // The top two bits choose the rate; the lower six held the frame number.
    switch (frameByte >> 6) {
    case 1:
        nominal = 25;
        time.frameRate = 25.0;
        break;
    case 3:
        nominal = 30;
        time.frameRate = 30000.0 / 1001.0;
        break;
    default:
        return false;
    }
    if (frames >= nominal) {
        return false;
    }
    // At 25 frames, 1:02:03 and 10 frames give 3723 * 25 + 10 = 93085.
    time.frames = (static_cast<long>(hours) * 3600 + minutes * 60 + seconds) * nominal + frames;
    return true;
}

} // namespace QivDiscMenus3
