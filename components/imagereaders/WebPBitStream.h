#pragma once

// A byte reader over WebP data that owns its bytes. Every read that would pass the end throws
// std::out_of_range; read8BitsArray and extract throw std::runtime_error with their own texts.

#include <cstdint>
#include <vector>

namespace webp_parser {

class BitStream
{
public:
    BitStream() = default;
    explicit BitStream(std::vector<uint8_t> bytes);

    uint8_t read8Bits();
    uint16_t read16BitsBE();
    uint32_t read32BitsBE();
    uint16_t read16BitsLE();
    uint32_t read24BitsLE();
    uint32_t read32BitsLE();
    void read8BitsArray(std::vector<uint8_t>& bytes, uint64_t count);
    // The next whole chunk (8 header bytes and its payload) as a stream of its own.
    BitStream extract();
    uint64_t bytesLeft() const;
    uint64_t position() const { return position_; }
    void setPosition(uint64_t position) { position_ = position; }

private:
    uint8_t byteAt(uint64_t index) const;

    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
};

} // namespace webp_parser
