#pragma once

// Turns HEVC in container form into start-code form: the parameter sets of an hvcC record as one
// block, and coded pictures whose units carry 4-byte lengths. Only the first unit of each of the
// first three arrays (video, sequence, picture parameter sets) is taken, up to 255 bytes each;
// a record without the FF FF marker, or whose arrays run past its end, gives the units read so
// far (possibly none).

#include <cstddef>
#include <cstdint>
#include <vector>

class ParserBitstream
{
public:
    ParserBitstream(const uint8_t* bytes, size_t count);

    const std::vector<uint8_t>& ParameterSetBlock() const { return parameterSetBlock_; }

    // The packet in start-code form, after the parameter-set block when frameType is 1. A unit
    // whose length runs past the packet ends the conversion there (the units before it stay).
    std::vector<uint8_t> ToStartCodes(const uint8_t* packet, size_t size, long frameType) const;

private:
    std::vector<uint8_t> configuration_;
    std::vector<uint8_t> parameterSetBlock_;
};
