#include "components/imagereaders/WebPFile.h"

#include "components/imagereaders/WebPChunks.h"

#include <utility>

namespace webp_parser {

namespace {

void TakeLossy(BitStream& chunk, WebPFile& record)
{
    VP8Chunk vp8;
    vp8.ParseChunk(chunk);
    record.width = vp8.width;
    record.height = vp8.height;
    record.payload = std::move(vp8.data);
    record.fourCC = vp8.identifier;
}

} // namespace

void ParseWebPFile(BitStream& file, WebPFile& record)
{
    record = WebPFile();
    RIFFChunk riff;
    riff.ParseChunk(file);

    BitStream first = file.extract();
    Chunk header;
    header.ParseChunk(first);
    first.setPosition(0);
    record.fourCC = header.identifier;

    if (header.identifier == ChunkId("VP8 ")) {
        TakeLossy(first, record);
    } else if (header.identifier == ChunkId("VP8L")) {
        VP8LChunk vp8l;
        vp8l.ParseChunk(first);
        record.hasAlpha = vp8l.alphaIsUsed;
        record.width = vp8l.width;
        record.height = vp8l.height;
        record.fourCC = vp8l.identifier;
    } else if (header.identifier == ChunkId("VP8X")) {
        VP8XChunk vp8x;
        vp8x.ParseChunk(first);
        record.hasAlpha = (vp8x.flags & 0x10) != 0;
        record.isAnimated = (vp8x.flags & 0x02) != 0;
        record.width = vp8x.canvasWidth;
        record.height = vp8x.canvasHeight;
        record.fourCC = vp8x.identifier;
        while (file.bytesLeft() > 0) {
            BitStream chunk = file.extract();
            Chunk next;
            next.ParseChunk(chunk);
            chunk.setPosition(0);
            if (next.identifier == ChunkId("VP8L")) {
                VP8LChunk vp8l;
                vp8l.ParseChunk(chunk);
                record.width = vp8l.width;
                record.height = vp8l.height;
                record.payload.clear();
                record.fourCC = vp8l.identifier;
            } else if (next.identifier == ChunkId("VP8 ")) {
                TakeLossy(chunk, record);
            } else if (next.identifier == ChunkId("ANIM") && next.size >= 6) {
                // Background colour (4 bytes), then the loop count.
                chunk.setPosition(12);
                record.loopCount = chunk.read16BitsLE();
            } else if (next.identifier == ChunkId("ANMF") && next.size >= 16) {
                // Frame x, y, width - 1, height - 1 (3 bytes each), then the duration.
                chunk.setPosition(20);
                record.frameDurations.push_back(chunk.read24BitsLE());
            }
            if (((uint64_t{8} + next.size) & 1) != 0 && file.bytesLeft() > 0) {
                file.setPosition(file.position() + 1);
            }
        }
    }
}

} // namespace webp_parser
