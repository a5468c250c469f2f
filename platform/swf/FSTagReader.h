#pragma once

// Reads a movie file back into its header values and its tags (type and body bytes), inflating
// a compressed ("CWS") movie first. Used to check what was written; a damaged or truncated file
// gives an FSException, never a read past its end.

#include "platform/swf/FSBounds.h"
#include "platform/win/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace transform {

class PLATFORM_API FSTagReader
{
public:
    struct Tag
    {
        int type = 0;
        bool longHeader = false;
        std::vector<uint8_t> body;
    };

    static FSTagReader FromData(const std::vector<uint8_t>& file);
    static FSTagReader FromFile(const std::string& path);

    std::string signature;
    int version = 0;
    uint32_t fileLength = 0; // as the header says
    size_t actualLength = 0; // of the (inflated) file
    FSBounds frameSize;
    int frameRateFixed = 0; // 8.8
    int frameCount = 0;
    std::vector<Tag> tags; // End included
};

} // namespace transform
