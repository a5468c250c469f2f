#pragma once

// A growing byte string that the stream structures serialise themselves into, most significant
// byte first; the packetiser then spreads it over source packets.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSink
{
public:
    void Put8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void Put16(uint32_t value)
    {
        Put8(value >> 8);
        Put8(value);
    }
    void Put24(uint32_t value)
    {
        Put8(value >> 16);
        Put16(value);
    }
    void Put32(uint32_t value)
    {
        Put16(value >> 16);
        Put16(value);
    }
    void Fill(uint8_t value, size_t count) { bytes_.insert(bytes_.end(), count, value); }
    void Patch16(size_t offset, uint32_t value)
    {
        bytes_[offset] = static_cast<uint8_t>(value >> 8);
        bytes_[offset + 1] = static_cast<uint8_t>(value);
    }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
