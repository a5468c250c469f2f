#pragma once

// Big-endian fields, bit fields, strings and nested boxes out of an in-memory byte storage.
// Every read is checked against the storage: a fixed-width or bit read past its end throws
// std::out_of_range, a box or byte run that does not fit throws std::runtime_error; a string read
// stops at the end.

#include <cstdint>
#include <string>
#include <vector>

class StreamReader
{
public:
    StreamReader() = default;
    explicit StreamReader(std::vector<uint8_t> storage);

    // Zero when the position lies at or past the end.
    uint64_t bytesLeft() const;
    uint64_t position() const { return position_; }
    // Any position; reads from beyond the end fail. The bit offset returns to 0.
    void setPosition(uint64_t position);

    uint8_t read8Bits();
    uint16_t read16Bits();
    uint32_t read24Bits();
    uint32_t read32Bits();
    uint64_t read64Bits();
    // The next `count` (0 to 120) bits, most significant first; the low 32 bits of the value.
    uint32_t readBits(unsigned count);
    // Appends the next `count` bytes.
    void read8BitsArray(std::vector<uint8_t>& bytes, uint64_t count);
    // The bytes up to the next zero byte (consumed, not stored) or the end of the storage.
    void readNullTerminatedString(std::string& text);
    // The next box, whole, as a reader of its own; its type goes to `type`.
    StreamReader readSubAtom(uint32_t& type);

    const std::vector<uint8_t>& storage() const { return storage_; }

private:
    uint64_t readBytes(unsigned count);

    std::vector<uint8_t> storage_;
    uint64_t position_ = 0;
    unsigned bitOffset_ = 0;
};
