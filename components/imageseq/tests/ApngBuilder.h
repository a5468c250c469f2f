#pragma once

// Hand-assembled animated PNG files for the reader's tests: chunks laid out as a caller asks,
// image data compressed with zlib (every row filter type 0).

#include <cstdint>
#include <string>
#include <vector>

struct ApngBuilder
{
    struct Frame
    {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        uint16_t delayNum = 1, delayDen = 10;
        uint8_t dispose = 0, blend = 0;
        std::vector<uint8_t> samples; // height rows of packed samples, without filter bytes
    };

    uint32_t width = 8, height = 8;
    uint8_t depth = 8, colorType = 6;
    uint32_t plays = 0;
    std::vector<uint8_t> trns;         // tRNS data, when not empty
    std::vector<uint8_t> defaultImage; // an IDAT image before the first fcTL, when not empty
    std::vector<Frame> frames;

    std::vector<uint8_t> Build() const;

    static void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& samples, size_t rowBytes, uint32_t rows);
    size_t RowBytes(uint32_t regionWidth) const;
};
