#pragma once

// The CRC-32 of MPEG-2 program tables: polynomial 0x04C11DB7, initial value all ones, most
// significant bit first, no final inversion.

#include <cstddef>
#include <cstdint>

inline uint32_t MpegCrc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}
