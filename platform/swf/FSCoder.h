#pragma once

// The byte and bit writer of the SWF kit. SWF stores multi-byte numbers little-endian and
// packs the fields of records (bounds, matrices, shape records) as bit fields, highest bit
// first; a byte-level write or AlignToByte() starts the next whole byte.

#include "platform/win/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace transform {

class PLATFORM_API FSCoder
{
public:
    void WriteBits(uint32_t value, int bits);
    void WriteSignedBits(int32_t value, int bits);
    void AlignToByte();
    void WriteByte(int value);
    void WriteWord(int value); // 16 bits
    void WriteDWord(uint32_t value);
    void WriteBytes(const uint8_t* data, size_t count);
    void WriteBytes(const std::vector<uint8_t>& data) { WriteBytes(data.data(), data.size()); }
    // A null-terminated UTF-8 string.
    void WriteString(const std::string& text);
    // Overwrites 16 bits at an earlier byte position.
    void PatchWord(size_t position, int value);

    // Bytes written so far; a partly filled byte counts as written.
    size_t Position() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take();

    // The bit counts a field needs: unsigned (at least 0 bits) and signed two's complement (at
    // least 1 bit for a non-zero value).
    static int UnsignedBits(uint32_t value);
    static int SignedBits(int32_t value);

private:
    std::vector<uint8_t> bytes_;
    int bitOffset_ = 0; // bits used of the last byte; 0 when aligned
};

} // namespace transform
