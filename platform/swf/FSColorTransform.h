#pragma once

// An SWF CXFORMWITHALPHA: multiply terms (8.8 fixed point) and add terms for red, green, blue
// and alpha. Both term sets are always written; the neutral transform multiplies by 1 and adds 0.

#include "platform/swf/FSCoder.h"

#include <algorithm>
#include <cmath>

namespace transform {

class FSColorTransform
{
public:
    void Encode(FSCoder& coder) const
    {
        int terms[8];
        for (int i = 0; i < 4; ++i) {
            terms[i] = static_cast<int>(std::lround(multiply[i] * 256.0));
            terms[4 + i] = add[i];
        }
        int bits = 0;
        for (int term : terms) {
            bits = std::max(bits, FSCoder::SignedBits(term));
        }
        coder.AlignToByte();
        coder.WriteBits(1, 1); // HasAddTerms
        coder.WriteBits(1, 1); // HasMultTerms
        coder.WriteBits(static_cast<uint32_t>(bits), 4);
        for (int term : terms) {
            coder.WriteSignedBits(term, bits);
        }
        coder.AlignToByte();
    }

    double multiply[4] = {1.0, 1.0, 1.0, 1.0};
    int add[4] = {0, 0, 0, 0};
};

} // namespace transform
