#include "components/imagereaders/WebPChunks.h"

#include <stdexcept>

namespace webp_parser {

void Chunk::ParseChunkHeader(BitStream& stream)
{
    if (stream.bytesLeft() < 8) {
        throw std::runtime_error("Chunk::ParseChunkHeader: invalid bitstream!");
    }
    identifier = stream.read32BitsBE();
    size = stream.read32BitsLE();
}

void Chunk::ParseChunk(BitStream& stream)
{
    ParseChunkHeader(stream);
}

void RIFFChunk::ParseChunk(BitStream& stream)
{
    ParseChunkHeader(stream);
    if (stream.bytesLeft() < 4) {
        throw std::runtime_error("IFFChunk::ParseChunk: invalid bitstream!");
    }
    formType = stream.read32BitsBE();
}

void VP8Chunk::ParseChunk(BitStream& stream)
{
    uint64_t start = stream.position();
    ParseChunkHeader(stream);
    if (stream.bytesLeft() < 10) {
        throw std::runtime_error("VP8Chunk::ParseChunk: invalid bitstream!");
    }
    stream.setPosition(stream.position() + 6); // frame tag and start code
    width = stream.read16BitsLE();
    height = stream.read16BitsLE();
    stream.setPosition(start + 8);
    data.clear();
    stream.read8BitsArray(data, size);
}

void VP8LChunk::ParseChunk(BitStream& stream)
{
    ParseChunkHeader(stream);
    if (stream.bytesLeft() < 5) {
        throw std::runtime_error("VP8LChunk::ParseChunk: invalid bitstream!");
    }
    if (stream.read8Bits() != 0x2F) {
        throw std::runtime_error("VP8LChunk::ParseChunk: invalid VP8L_MAGIC_BYTE!");
    }
    uint32_t bits = stream.read32BitsLE();
    width = (bits & 0x3FFF) + 1;
    height = ((bits >> 14) & 0x3FFF) + 1;
    alphaIsUsed = ((bits >> 28) & 1) != 0;
    if ((bits >> 29) != 0) {
        throw std::runtime_error("VP8LChunk::ParseChunk: invalid VP8L_VERSION!");
    }
}

void VP8XChunk::ParseChunk(BitStream& stream)
{
    ParseChunkHeader(stream);
    if (stream.bytesLeft() < 10) {
        throw std::runtime_error("VP8XChunk::ParseChunk: invalid bitstream!");
    }
    flags = stream.read32BitsLE();
    canvasWidth = stream.read24BitsLE() + 1;
    canvasHeight = stream.read24BitsLE() + 1;
}

} // namespace webp_parser
