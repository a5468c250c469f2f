#pragma once

// Rectangle helpers of the item-view framework: point and rectangle tests with the framework's
// own edge rules, and the fitting of a picture size into a rectangle.

#include "platform/vcl/Types.h"

enum MubStratchType
{
    stKeepSize = 0,
    stFitInside = 1,
    stFillOutside = 2
};

// All four edges count.
bool MubPointInRect(const TRect& ARect, const TPoint& APoint);
// The left and top edges count, the right and bottom ones do not.
bool MubPointInRectStrict(const TRect& ARect, const TPoint& APoint);
// Touching edges count when a lies left of (above) b, and do not the other way round.
bool MubIsRectsIntersect(const TRect& a, const TRect& b);
// Every edge of a lies within b, bounds included.
bool MubIsRectInside(const TRect& a, const TRect& b);
// (max Left, max Top, min Right, min Bottom); not normalised, so disjoint rectangles give an
// inverted one.
TRect MubIntersectRects(const TRect& a, const TRect& b);
// A rectangle of the size (kept, fitted inside or filling the rectangle with the aspect kept),
// centred on the rectangle; a result larger than the rectangle overhangs it on both sides. An
// unknown type gives a 0 by 0 rectangle at the centre.
TRect MubStratchRect(const TRect& ARect, const TSize& ASize, MubStratchType AType);
