#pragma once

// Where the parameter-set arrays of an HEVC configuration record lie, found the way the
// decoders find them: by the reserved FF FF field of the video parameter set unit.

#include <cstddef>
#include <cstdint>
#include <optional>

// The offset of the video parameter set array's number-of-units field (the marker's position
// minus 8); none without a marker or when the marker lies too near the start. A lone FF makes
// the scan skip the byte after it.
inline std::optional<size_t> FindHevcArraysStart(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i + 1 < count; ++i) {
        if (bytes[i] == 0xFF) {
            if (bytes[i + 1] == 0xFF) {
                return i >= 8 ? std::optional<size_t>(i - 8) : std::nullopt;
            }
            ++i;
        }
    }
    return std::nullopt;
}
