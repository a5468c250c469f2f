/*
 * Tests points and rectangles against each other and fits a picture size into a rectangle, working
 * in integer coordinates. The functions share no state and do not normalise their input, so an
 * inverted rectangle goes into the comparisons as it stands. The fitting works in floating point
 * and returns to integers through Trunc.
 */
#include "widgets/itemview/Mubutils.h"

#include <cmath>

namespace {

// Truncation towards zero; an empty rectangle or size makes the quotient infinite or undefined,
// which gives 0 rather than an undefined conversion.
int Trunc(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
}

} // namespace

bool MubPointInRect(const TRect& ARect, const TPoint& APoint)
{
    return ARect.left <= APoint.x && APoint.x <= ARect.right && ARect.top <= APoint.y &&
           APoint.y <= ARect.bottom;
}

bool MubPointInRectStrict(const TRect& ARect, const TPoint& APoint)
{
    return ARect.left <= APoint.x && APoint.x < ARect.right && ARect.top <= APoint.y &&
           APoint.y < ARect.bottom;
}

bool MubIsRectsIntersect(const TRect& a, const TRect& b)
{
    // With a spanning 0 to 10 and b spanning 10 to 20 the first branch gives 10 >= 10, true; with
    // the two swapped the second gives 10 < 10, false.
    const bool alongX = a.left < b.left ? a.right >= b.left : a.left < b.right;
    const bool alongY = a.top < b.top ? a.bottom >= b.top : a.top < b.bottom;
    return alongX && alongY;
}

bool MubIsRectInside(const TRect& a, const TRect& b)
{
    auto within = [](int v, int low, int high) { return low <= v && v <= high; };
    return within(a.left, b.left, b.right) && within(a.right, b.left, b.right) &&
           within(a.top, b.top, b.bottom) && within(a.bottom, b.top, b.bottom);
}

TRect MubIntersectRects(const TRect& a, const TRect& b)
{
    return TRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
}

TRect MubStratchRect(const TRect& ARect, const TSize& ASize, MubStratchType AType)
{
    const int W = ARect.Width();
    const int H = ARect.Height();
    const double kx = static_cast<double>(ASize.cx) / W;
    const double ky = static_cast<double>(ASize.cy) / H;
    int width = 0;
    int height = 0;
    switch (AType) {
    case stKeepSize:
        width = ASize.cx;
        height = ASize.cy;
        break;
    case stFitInside:
        // The larger ratio limits the fit. A 200 by 200 size in a 100 by 50 rectangle has kx 2 and
        // ky 4, so the result is 50 by 50; stFillOutside divides by kx instead and gives 100 by
        // 100.
        if (kx > ky) {
            width = W;
            height = Trunc(ASize.cy / kx);
        } else {
            width = Trunc(ASize.cx / ky);
            height = H;
        }
        break;
    case stFillOutside:
        if (kx >= ky) {
            width = Trunc(ASize.cx / ky);
            height = H;
        } else {
            width = W;
            height = Trunc(ASize.cy / kx);
        }
        break;
    }
    // A negative difference moves the edge outwards: height 100 in 50 starts 25 above the
    // rectangle.
    const int left = ARect.left + (W - width) / 2;
    const int top = ARect.top + (H - height) / 2;
    return TRect(left, top, left + width, top + height);
}
