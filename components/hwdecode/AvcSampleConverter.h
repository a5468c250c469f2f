#pragma once

// Rewrites H.264 pictures of an MP4-style stream (NAL units behind big-endian length fields,
// parameter sets in the avcC record) into start-code form for the AMD decoder, with the sequence
// and picture parameter sets in front of every key picture. The NAL length size may be corrected
// once, on the first picture.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AvcSampleConverter
{
public:
    // Copies the configuration bytes and reads the record (after the letters "avcC", or from
    // the first byte). A record that is not version 1, or whose counts or lengths run past the
    // bytes, leaves the converter unparsed: pictures then pass unchanged.
    AvcSampleConverter(const uint8_t* bytes, size_t count);

    bool Parsed() const { return parsed_; }
    int NalLengthSize() const { return nalLengthSize_; }
    bool DetectLength() const { return detectLength_; }

    // Replaces the held coded picture by its start-code form. The held reference becomes null
    // when the picture cannot be split into NAL units (nothing is then submitted); it stays the
    // source picture when no new picture can be made.
    void ConvertPicture(Com::ComPtr<IUnknown>& picture);

private:
    struct Entry
    {
        const uint8_t* data;
        size_t length;
    };
    bool Walk(const uint8_t* data, size_t size, int lengthSize, std::vector<Entry>& entries) const;

    bool detectLength_ = true;
    int nalLengthSize_ = 4;
    std::vector<uint8_t> config_;
    bool parsed_ = false;
    std::vector<Entry> spsEntries_;
    std::vector<Entry> ppsEntries_;
};
