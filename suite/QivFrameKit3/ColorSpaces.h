#pragma once

// The colour spaces pictures may have, and the plane geometry each one implies.

#include "platform/win/WinTypes.h"

namespace Qiv {

struct ColorSpaceInfo
{
    LONG code; // without the bottom-up bit
    int planes;
    int bytesPerPixel;  // of every plane
    bool chroma420;     // planes 1 and 2 have half the width and height, rounded up
    bool mayBeBottomUp; // packed layouts only
};

// Null for a code this component does not handle (the bottom-up bit only on packed layouts).
const ColorSpaceInfo* FindColorSpace(LONG code);
bool IsBottomUp(LONG code);

LONG PlaneRows(const ColorSpaceInfo& cs, int plane, LONG height);
// The bytes of one row of the plane's pixels, which is also its default stride.
LONG PlaneRowBytes(const ColorSpaceInfo& cs, int plane, LONG width);
// The smallest stride a reader accepts. Decoders write chroma rows of width / 2, truncated, so
// for odd widths a chroma stride may fall one byte short of the row.
LONG MinimumStride(const ColorSpaceInfo& cs, int plane, LONG width);

} // namespace Qiv
