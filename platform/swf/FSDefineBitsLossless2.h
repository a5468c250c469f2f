#pragma once

#include "platform/swf/FSMovieObject.h"
#include "platform/win/Export.h"

#include <vector>

namespace transform {

// DefineBitsLossless2 (36): a 32-bit picture with alpha (BitmapFormat 5), pixels as
// premultiplied alpha, red, green, blue, rows top first, compressed with zlib.
class PLATFORM_API FSDefineBitsLossless2 : public FSMovieObject
{
public:
    // `argb` holds width x height pixels of four bytes each (alpha, red, green, blue).
    FSDefineBitsLossless2(int identifier, int width, int height, const std::vector<uint8_t>& argb);
    const char* name() const override { return "FSDefineBitsLossless2"; }
    void EncodeBody(FSCoder& coder) const override;
    bool longForm() const override { return true; }

    int identifier;
    int width;
    int height;
    std::vector<uint8_t> compressed;
};

} // namespace transform
