#pragma once

#include "platform/swf/FSMovieObject.h"

#include <vector>

namespace transform {

// DefineBitsJPEG3 (35): JPEG data and an optional zlib-compressed alpha plane (one byte per
// pixel); AlphaDataOffset is the JPEG data's length.
class FSDefineBitsJPEG3 : public FSMovieObject
{
public:
    FSDefineBitsJPEG3(int identifier, std::vector<uint8_t> image, std::vector<uint8_t> alpha)
        : FSMovieObject(35), identifier(identifier), image(std::move(image)), alpha(std::move(alpha))
    {
    }
    const char* name() const override { return "FSDefineBitsJPEG3"; }
    int length() const override { return 6 + static_cast<int>(image.size() + alpha.size()); }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteDWord(static_cast<uint32_t>(image.size()));
        coder.WriteBytes(image);
        coder.WriteBytes(alpha);
    }
    bool longForm() const override { return true; }

    int identifier;
    std::vector<uint8_t> image;
    std::vector<uint8_t> alpha;
};

} // namespace transform
