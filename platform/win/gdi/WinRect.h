#pragma once

// The rectangle helpers of Windows. A RECT covers left..right-1 and top..bottom-1; a rectangle
// whose right is not above its left (or bottom above top) is empty.

#include "platform/win/WinTypes.h"

PLATFORM_API BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
PLATFORM_API BOOL SetRectEmpty(LPRECT lprc);
PLATFORM_API BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
PLATFORM_API BOOL IsRectEmpty(const RECT* lprc);
PLATFORM_API BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
PLATFORM_API BOOL OffsetRect(LPRECT lprc, int dx, int dy);
PLATFORM_API BOOL InflateRect(LPRECT lprc, int dx, int dy);
PLATFORM_API BOOL PtInRect(const RECT* lprc, POINT pt);
// Empty result (all zero) and FALSE when the rectangles do not overlap.
PLATFORM_API BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
PLATFORM_API BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
PLATFORM_API BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
