#pragma once

// Drawing helpers of the skinned controls and the timeline: a skin element stretched to any size
// around its corners, dashed lines, aligned one-line text and a rectangle comparison.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

enum TJEXAlignStyle
{
    alsNone = 0,
    alsLeftTop = 1,
    alsCenterTop = 2,
    alsRightTop = 3,
    alsLeftCenter = 4,
    alsCenterCenter = 5,
    alsRightCenter = 6,
    alsLeftBottom = 7,
    alsCenterBottom = 8,
    alsRightBottom = 9
};

// Draws the element skinRect of the skin picture onto target at targetRect, resized: the four
// corners up to the corner points keep their size, the sides and the client area stretch. The
// client rectangle and the points are measured from the element's top-left corner. Nothing is
// drawn for an empty rectangle or when a point or the client rectangle lies outside the element.
void DrawSkinRect(TBitmap* skin, TBitmap* target, TRect targetRect, TRect skinRect, TRect clientRect,
                  TPoint leftTop, TPoint rightTop, TPoint leftBottom, TPoint rightBottom);
// The same with the client rectangle's corners as the corner points.
void DrawSkinRect(TBitmap* skin, TBitmap* target, TRect targetRect, TRect skinRect, TPoint clientTopLeft,
                  TPoint clientBottomRight);
// Whether the client rectangle and the four points lie inside an element of skinRect's size.
bool CheckCorrectSkinRectParam(RECT skinRect, RECT clientRect, TPoint leftTop, TPoint rightTop,
                               TPoint leftBottom, TPoint rightBottom);

// A dashed line in the canvas's brush colour: 1 pixel wide from top to bottom at x, dashes of
// dash pixels with gaps of the same length (a solid line when dash <= 0).
void DrawDotVertLineRect(TCanvas* canvas, int x, int top, int bottom, long dash);
// The same along y, 2 pixels high, from left to right.
void DrawDotHorizontLineRect(TCanvas* canvas, int y, int left, int right, long dash);

// One line of text in rect with the given font and alignment, on a clear brush; the canvas keeps
// the font and the clear brush afterwards.
void DrawAlignText(TCanvas* canvas, const UnicodeString& s, RECT rect, TFont* font, TJEXAlignStyle align);

// True when the four sides of both rectangles are equal.
bool CompareRect(RECT* a, RECT* b);
