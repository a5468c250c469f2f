#pragma once

// An SWF MATRIX: scale and rotation as 16.16 fixed point, translation in twips. The identity
// needs neither scale nor rotation terms.

#include "platform/swf/FSCoder.h"

#include <algorithm>
#include <cmath>

namespace transform {

class FSCoordTransform
{
public:
    FSCoordTransform() = default;
    FSCoordTransform(int translateX, int translateY) : translateX(translateX), translateY(translateY) {}

    void Encode(FSCoder& coder) const
    {
        coder.AlignToByte();
        int sx = Fixed(scaleX);
        int sy = Fixed(scaleY);
        bool hasScale = sx != 0x10000 || sy != 0x10000;
        coder.WriteBits(hasScale ? 1 : 0, 1);
        if (hasScale) {
            int bits = std::max(FSCoder::SignedBits(sx), FSCoder::SignedBits(sy));
            coder.WriteBits(static_cast<uint32_t>(bits), 5);
            coder.WriteSignedBits(sx, bits);
            coder.WriteSignedBits(sy, bits);
        }
        int r0 = Fixed(rotate0);
        int r1 = Fixed(rotate1);
        bool hasRotate = r0 != 0 || r1 != 0;
        coder.WriteBits(hasRotate ? 1 : 0, 1);
        if (hasRotate) {
            int bits = std::max(FSCoder::SignedBits(r0), FSCoder::SignedBits(r1));
            coder.WriteBits(static_cast<uint32_t>(bits), 5);
            coder.WriteSignedBits(r0, bits);
            coder.WriteSignedBits(r1, bits);
        }
        int bits = std::max(FSCoder::SignedBits(translateX), FSCoder::SignedBits(translateY));
        coder.WriteBits(static_cast<uint32_t>(bits), 5);
        coder.WriteSignedBits(translateX, bits);
        coder.WriteSignedBits(translateY, bits);
        coder.AlignToByte();
    }

    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotate0 = 0.0;
    double rotate1 = 0.0;
    int translateX = 0;
    int translateY = 0;

private:
    static int Fixed(double value) { return static_cast<int>(std::lround(value * 65536.0)); }
};

} // namespace transform
