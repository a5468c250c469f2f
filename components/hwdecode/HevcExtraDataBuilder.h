#pragma once

// Builds the HEVC configuration record the AMD decoder is given: the stream's parameter sets
// (through ParserBitstream) go in front of a key picture in start-code form, and the sequence
// and picture parameter sets found before the picture's first slice are written as a minimal
// hvcC record with only those two arrays.

#include "components/hwdecode/AMFByteArray.h"
#include "components/hwdecode/ParserBitstream.h"

#include <vector>

class HevcExtraDataBuilder
{
public:
    HevcExtraDataBuilder(const uint8_t* hvcC, size_t count) : bitstream_(hvcC, count) {}

    const ParserBitstream& Bitstream() const { return bitstream_; }
    // Takes a picture in start-code form and rebuilds the record from its parameter sets.
    void Feed(const uint8_t* bytes, size_t count);
    // Empty until a picture carried both kinds of parameter sets.
    const AMFByteArray& Record() const { return record_; }

private:
    void Scan();

    ParserBitstream bitstream_;
    AMFByteArray sample_;
    AMFByteArray record_;
};
