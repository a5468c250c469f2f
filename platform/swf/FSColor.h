#pragma once

// A colour; RGB or RGBA on the file as the record asks.

#include "platform/swf/FSCoder.h"

namespace transform {

class FSColor
{
public:
    FSColor() = default;
    FSColor(int red, int green, int blue, int alpha = 255) : red(red), green(green), blue(blue), alpha(alpha)
    {
    }

    void EncodeRGB(FSCoder& coder) const
    {
        coder.WriteByte(red);
        coder.WriteByte(green);
        coder.WriteByte(blue);
    }
    void EncodeRGBA(FSCoder& coder) const
    {
        EncodeRGB(coder);
        coder.WriteByte(alpha);
    }

    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

} // namespace transform
