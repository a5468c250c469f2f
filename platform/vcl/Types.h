/*
 * Adds constructors, equality and rectangle arithmetic to the plain Windows structures, with no
 * data members of its own. Edges stay as given: nothing here sorts or clamps them, so a TRect may
 * be inverted, with a negative Width or Height, and IsEmpty then reports true. The free functions
 * at the end build the same types from coordinates.
 */
#pragma once

// The class library's geometry types: TPoint, TSize and TRect extend the Windows structures, so a
// TRect passes wherever a RECT is asked for. A TRect's Right and Bottom lie outside it.

#include "platform/win/WinTypes.h"

struct TPoint : POINT
{
    TPoint() : POINT{0, 0} {}
    TPoint(int X, int Y) : POINT{X, Y} {}
    TPoint(const POINT& p) : POINT(p) {}
    friend bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
};

struct TSize : SIZE
{
    TSize() : SIZE{0, 0} {}
    TSize(int cx, int cy) : SIZE{cx, cy} {}
    TSize(const SIZE& s) : SIZE(s) {}
    int Width() const { return cx; }
    int Height() const { return cy; }
    friend bool operator==(const TSize& a, const TSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

struct TRect : RECT
{
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int Left, int Top, int Right, int Bottom) : RECT{Left, Top, Right, Bottom} {}
    TRect(const TPoint& TopLeft, const TPoint& BottomRight)
        : RECT{TopLeft.x, TopLeft.y, BottomRight.x, BottomRight.y}
    {
    }
    TRect(const RECT& r) : RECT(r) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TPoint TopLeft() const { return TPoint(left, top); }
    TPoint BottomRight() const { return TPoint(right, bottom); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Half-open on both axes: the rectangle 0, 0, 10, 10 contains 9, 9 but not 10, 10.
    bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // The width grows by twice dx. Negative values shrink and may invert: a width of 4 with dx -3
    // becomes -2.
    void Inflate(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

inline TPoint Point(int X, int Y)
{
    return TPoint(X, Y);
}
inline TRect Rect(int Left, int Top, int Right, int Bottom)
{
    return TRect(Left, Top, Right, Bottom);
}
// Takes a size where Rect takes edges: Bounds(10, 20, 30, 40) has right 40 and bottom 60.
inline TRect Bounds(int Left, int Top, int Width, int Height)
{
    return TRect(Left, Top, Left + Width, Top + Height);
}
