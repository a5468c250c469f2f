#pragma once

#include "platform/swf/FSColor.h"

namespace transform {

// A line style of a DefineShape3: width in twips and an RGBA colour.
class FSSolidLine
{
public:
    FSSolidLine(int width, const FSColor& color) : width(width), color(color) {}
    void Encode(FSCoder& coder) const
    {
        coder.WriteWord(width);
        color.EncodeRGBA(coder);
    }

    int width;
    FSColor color;
};

} // namespace transform
