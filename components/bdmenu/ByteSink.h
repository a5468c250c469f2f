#pragma once

// A growing byte string that the stream structures serialise themselves into, most significant
// byte first; the packetiser then spreads it over source packets.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSink
{
public:
    void Put8(uint32_t value) { m_bytes.push_back(static_cast<uint8_t>(value)); }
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
    void Fill(uint8_t value, size_t count) { m_bytes.insert(m_bytes.end(), count, value); }
    void Patch16(size_t offset, uint32_t value)
    {
        m_bytes[offset] = static_cast<uint8_t>(value >> 8);
        m_bytes[offset + 1] = static_cast<uint8_t>(value);
    }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
