#pragma once

// The picture record of the WebP reader and the parse that fills it from a file's bytes.

#include "components/imagereaders/WebPBitStream.h"

#include <cstdint>
#include <vector>

namespace webp_parser {

struct WebPFile
{
    uint32_t fourCC = 0; // the chunk that supplied the picture
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    bool isAnimated = false;
    std::vector<uint8_t> payload; // the VP8 bitstream; empty for other pictures
    // Of an animated file: each "ANMF" frame's duration in milliseconds, in order, and the
    // "ANIM" chunk's loop count (0: for ever).
    std::vector<uint32_t> frameDurations;
    uint32_t loopCount = 0;
};

// Walks the RIFF chunks of `file` into `record` (cleared first); throws on a damaged file.
void ParseWebPFile(BitStream& file, WebPFile& record);

} // namespace webp_parser
