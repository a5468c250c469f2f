#pragma once

// The RIFF chunks of a WebP file that the reader understands. A chunk identifier is four ASCII
// characters held with the first character in the most significant byte, compared as a number
// (case matters). ParseChunk reads from a stream positioned at the chunk's first byte and throws
// on damage.

#include "components/imagereaders/WebPBitStream.h"

#include <cstdint>
#include <vector>

namespace webp_parser {

constexpr uint32_t ChunkId(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

class Chunk
{
public:
    virtual void ParseChunk(BitStream& stream);
    virtual ~Chunk() = default;

    uint32_t identifier = 0;
    uint32_t size = 0; // of the payload

protected:
    void ParseChunkHeader(BitStream& stream);
};

class RIFFChunk : public Chunk
{
public:
    void ParseChunk(BitStream& stream) override;

    uint32_t formType = 0;
};

class VP8Chunk : public Chunk
{
public:
    void ParseChunk(BitStream& stream) override;

    uint16_t width = 0; // all 16 bits of the frame header, scale bits included
    uint16_t height = 0;
    std::vector<uint8_t> data; // the whole payload: the VP8 bitstream
};

class VP8LChunk : public Chunk
{
public:
    void ParseChunk(BitStream& stream) override;

    uint32_t width = 0;
    uint32_t height = 0;
    bool alphaIsUsed = false;
    std::vector<uint8_t> data; // stays empty
};

class VP8XChunk : public Chunk
{
public:
    void ParseChunk(BitStream& stream) override;

    uint32_t canvasWidth = 0;
    uint32_t canvasHeight = 0;
    uint32_t flags = 0;        // bit 4 alpha, bit 1 animation
    std::vector<uint8_t> data; // stays empty
};

} // namespace webp_parser
