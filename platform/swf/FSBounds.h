#pragma once

// A rectangle in twips (SWF RECT): the fields' bit count is that of the widest value.

#include "platform/swf/FSCoder.h"

#include <algorithm>

namespace transform {

class FSBounds
{
public:
    FSBounds() = default;
    FSBounds(int minX, int minY, int maxX, int maxY) : minX(minX), minY(minY), maxX(maxX), maxY(maxY) {}

    void Encode(FSCoder& coder) const
    {
        int bits = std::max({FSCoder::SignedBits(minX), FSCoder::SignedBits(minY), FSCoder::SignedBits(maxX),
                             FSCoder::SignedBits(maxY)});
        coder.AlignToByte();
        coder.WriteBits(static_cast<uint32_t>(bits), 5);
        coder.WriteSignedBits(minX, bits);
        coder.WriteSignedBits(maxX, bits);
        coder.WriteSignedBits(minY, bits);
        coder.WriteSignedBits(maxY, bits);
        coder.AlignToByte();
    }

    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

} // namespace transform
