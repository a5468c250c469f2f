#pragma once

// The 18-byte WAVEFORMATEX at the start of an audio data buffer (little-endian fields).

#include "platform/win/WinTypes.h"

namespace Qiv {

struct WaveFormatHeader
{
    static constexpr LONG kSize = 18;

    uint16_t formatTag = 1;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;

    // From the first 18 bytes; false when fewer are given.
    static bool Read(const BYTE* bytes, LONG size, WaveFormatHeader& header);
    void Write(BYTE* bytes) const;

    bool SameFormat(const WaveFormatHeader& other) const;
};

} // namespace Qiv
