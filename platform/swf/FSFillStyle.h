#pragma once

// A fill style of a shape: solid (type 0) or a bitmap fill (type 0x40 repeating, 0x41 clipped)
// of a bitmap character drawn through a matrix.

#include "platform/swf/FSColor.h"
#include "platform/swf/FSCoordTransform.h"

namespace transform {

class FSFillStyle
{
public:
    static FSFillStyle Solid(const FSColor& color)
    {
        FSFillStyle style;
        style.color = color;
        return style;
    }
    static FSFillStyle Bitmap(int identifier, const FSCoordTransform& matrix, bool clipped)
    {
        FSFillStyle style;
        style.type = clipped ? 0x41 : 0x40;
        style.bitmapId = identifier;
        style.matrix = matrix;
        return style;
    }

    void Encode(FSCoder& coder) const
    {
        coder.WriteByte(type);
        if (type == 0) {
            color.EncodeRGBA(coder);
        } else {
            coder.WriteWord(bitmapId);
            matrix.Encode(coder);
        }
    }

    int type = 0;
    FSColor color;
    int bitmapId = 0;
    FSCoordTransform matrix;
};

} // namespace transform
