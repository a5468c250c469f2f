/*
 * Converts the 18-byte sound header between little-endian bytes and a struct field by field, so
 * neither struct padding nor the machine's byte order matters.
 */
#include "suite/QivFrameKit3/WaveFormatHeader.h"

namespace Qiv {

namespace {

// At most 4 bytes, since a shift of 32 or more is undefined. The bytes 44 AC give 0x44 | 0xAC << 8
// = 44100.
uint32_t Le(const BYTE* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

void PutLe(BYTE* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        p[i] = static_cast<BYTE>(v >> (8 * i));
    }
}

} // namespace

bool WaveFormatHeader::Read(const BYTE* bytes, LONG size, WaveFormatHeader& header)
{
    if (!bytes || size < kSize) {
        return false;
    }
    header.formatTag = static_cast<uint16_t>(Le(bytes, 2));
    header.channels = static_cast<uint16_t>(Le(bytes + 2, 2));
    header.samplesPerSecond = Le(bytes + 4, 4);
    header.averageBytesPerSecond = Le(bytes + 8, 4);
    header.blockAlign = static_cast<uint16_t>(Le(bytes + 12, 2));
    header.bitsPerSample = static_cast<uint16_t>(Le(bytes + 14, 2));
    header.extraSize = static_cast<uint16_t>(Le(bytes + 16, 2));
    return true;
}

// Checks no size: the caller provides room for kSize bytes.
void WaveFormatHeader::Write(BYTE* bytes) const
{
    PutLe(bytes, formatTag, 2);
    PutLe(bytes + 2, channels, 2);
    PutLe(bytes + 4, samplesPerSecond, 4);
    PutLe(bytes + 8, averageBytesPerSecond, 4);
    PutLe(bytes + 12, blockAlign, 2);
    PutLe(bytes + 14, bitsPerSample, 2);
    PutLe(bytes + 16, extraSize, 2);
}

// Leaves out the average byte rate and extraSize, so blocks that differ only there count as the
// same format.
bool WaveFormatHeader::SameFormat(const WaveFormatHeader& o) const
{
    return formatTag == o.formatTag && channels == o.channels && samplesPerSecond == o.samplesPerSecond &&
           blockAlign == o.blockAlign && bitsPerSample == o.bitsPerSample;
}

} // namespace Qiv
