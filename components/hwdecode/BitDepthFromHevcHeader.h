#pragma once

// Reads the luma and chroma bit depths from the sequence parameter set of an HEVC configuration
// record (hvcC). Reads nothing outside the given bytes; configuration bytes it cannot read give
// a luma depth of 0 (unknown).

#include <cstddef>
#include <cstdint>

class BitDepthFromHevcHeader
{
public:
    BitDepthFromHevcHeader(const uint8_t* bytes, size_t count);

    int LumaBitDepth() const { return lumaBitDepth_; }
    int ChromaBitDepth() const { return chromaBitDepth_; }
    // The sequence parameter set read through to the bit depths, and they agree (or the
    // chroma format counts as 0).
    bool Succeeded() const { return succeeded_; }

private:
    bool ReadSequenceParameterSet(const uint8_t* rbsp, size_t count);

    int lumaBitDepth_ = 0;
    int chromaBitDepth_ = 0;
    bool succeeded_ = false;
};
