#pragma once

// The H.264 side of turning container-form video into the start-code form the NVIDIA parser
// takes: the AVC configuration record, length-prefixed pictures, and the parameter sets kept for
// re-sending after a reset. Multi-byte numbers are big-endian; start codes are 00 00 00 01.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CodedStreamPreparation
{
public:
    // Hands one packet to the parser; true when it was taken.
    using ParsePacket = std::function<bool(const uint8_t* data, size_t size)>;

    // Reads an avcC record (inside a larger box after the letters "avcC", or bare) into the
    // parameter sets and the NAL length size. False for a record that is not version 1, whose
    // lengths overrun the bytes, or that holds no set; false too when sets are already stored.
    bool ReadAvcConfiguration(const uint8_t* bytes, size_t count);
    // Feeds a picture of length-prefixed units unit by unit (start code, then the unit), leaving
    // out access unit delimiters. The length size is confirmed on the first packet that parses,
    // trying 4, 3, 2, 1 when the stored one does not fit. True when every unit was taken.
    bool FeedLengthPrefixed(const uint8_t* packet, size_t size, const ParsePacket& parse);
    // While no parameter sets are stored: keeps the sequence and picture parameter sets of a
    // start-code packet, once both kinds are found in one packet.
    void CaptureParameterSets(const uint8_t* packet, size_t size);

    const std::vector<uint8_t>& ParameterSets() const { return parameterSets_; }
    int NalLengthSize() const { return nalLengthSize_; }
    bool NalLengthConfirmed() const { return nalLengthConfirmed_; }
    // Back to the state before any configuration.
    void Clear();

private:
    static bool Parses(const uint8_t* packet, size_t size, int lengthSize);

    int nalLengthSize_ = 0;
    bool nalLengthConfirmed_ = false;
    std::vector<uint8_t> parameterSets_;
};
