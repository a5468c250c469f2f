#include "components/imagereaders/WebPBitStream.h"

#include <stdexcept>
#include <utility>

namespace webp_parser {

BitStream::BitStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

uint8_t BitStream::byteAt(uint64_t index) const
{
    if (index >= bytes_.size()) {
        throw std::out_of_range("invalid vector subscript");
    }
    return bytes_[index];
}

uint64_t BitStream::bytesLeft() const
{
    return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
}

uint8_t BitStream::read8Bits()
{
    uint8_t v = byteAt(position_);
    ++position_;
    return v;
}

uint16_t BitStream::read16BitsBE()
{
    uint16_t v = static_cast<uint16_t>(byteAt(position_) << 8 | byteAt(position_ + 1));
    position_ += 2;
    return v;
}

uint32_t BitStream::read32BitsBE()
{
    uint32_t v = uint32_t{byteAt(position_)} << 24 | uint32_t{byteAt(position_ + 1)} << 16 |
                 uint32_t{byteAt(position_ + 2)} << 8 | byteAt(position_ + 3);
    position_ += 4;
    return v;
}

uint16_t BitStream::read16BitsLE()
{
    uint16_t v = static_cast<uint16_t>(byteAt(position_) | byteAt(position_ + 1) << 8);
    position_ += 2;
    return v;
}

uint32_t BitStream::read24BitsLE()
{
    uint32_t v = uint32_t{byteAt(position_)} | uint32_t{byteAt(position_ + 1)} << 8 |
                 uint32_t{byteAt(position_ + 2)} << 16;
    position_ += 3;
    return v;
}

uint32_t BitStream::read32BitsLE()
{
    uint32_t v = uint32_t{byteAt(position_)} | uint32_t{byteAt(position_ + 1)} << 8 |
                 uint32_t{byteAt(position_ + 2)} << 16 | uint32_t{byteAt(position_ + 3)} << 24;
    position_ += 4;
    return v;
}

void BitStream::read8BitsArray(std::vector<uint8_t>& bytes, uint64_t count)
{
    if (count > bytesLeft()) {
        throw std::runtime_error("BitStream::read8BitsArray trying to read outside of storage");
    }
    auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(position_);
    bytes.insert(bytes.end(), first, first + static_cast<std::ptrdiff_t>(count));
    position_ += count;
}

BitStream BitStream::extract()
{
    uint64_t start = position_;
    read32BitsBE();
    uint64_t size = read32BitsLE();
    position_ = start;
    uint64_t whole = 8 + size;
    if (whole > bytesLeft()) {
        throw std::runtime_error("BitStream::extract trying to read 0 size chunk");
    }
    auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(start);
    BitStream chunk(std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(whole)));
    position_ += whole;
    return chunk;
}

} // namespace webp_parser
