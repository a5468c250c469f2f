/*
 * Looks a colour space code up in a fixed table with the bottom-up bit masked off, and works out
 * rows and row bytes per plane from the entry.
 */
#include "suite/QivFrameKit3/ColorSpaces.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

namespace Qiv {

namespace {

constexpr ColorSpaceInfo kColorSpaces[] = {
    {QivColorSpaceYUV420, 3, 1, true, false},
    {QivColorSpaceBGRA, 1, 4, false, true},
};

} // namespace

bool IsBottomUp(LONG code)
{
    return (code & QivColorSpaceBottomUp) != 0;
}

const ColorSpaceInfo* FindColorSpace(LONG code)
{
    LONG base = code & ~QivColorSpaceBottomUp;
    for (const ColorSpaceInfo& cs : kColorSpaces) {
        if (cs.code == base) {
            // Both orientations of BGRA yield the same entry, so a caller that needs the row order
            // must ask IsBottomUp as well.
            return IsBottomUp(code) && !cs.mayBeBottomUp ? nullptr : &cs;
        }
    }
    return nullptr;
}

LONG PlaneRows(const ColorSpaceInfo& cs, int plane, LONG height)
{
    return plane > 0 && cs.chroma420 ? (height + 1) / 2 : height;
}

LONG PlaneRowBytes(const ColorSpaceInfo& cs, int plane, LONG width)
{
    LONG pixels = plane > 0 && cs.chroma420 ? (width + 1) / 2 : width;
    return pixels * cs.bytesPerPixel;
}

LONG MinimumStride(const ColorSpaceInfo& cs, int plane, LONG width)
{
    if (plane > 0 && cs.chroma420) {
        LONG half = width / 2 * cs.bytesPerPixel;
        // Width 1 would truncate to 0, so one pixel is the floor; width 5 gives 2, where
        // PlaneRowBytes gives 3.
        return half > 0 ? half : cs.bytesPerPixel;
    }
    return PlaneRowBytes(cs, plane, width);
}

} // namespace Qiv
