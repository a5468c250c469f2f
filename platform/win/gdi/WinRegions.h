#pragma once

// Regions made from rounded rectangles and from runs of rectangles (a shape read from a
// picture's pixels, as window shapes are built), and reading a region's rectangles back.

#include "platform/win/WinTypes.h"

#define RDH_RECTANGLES 1

struct RGNDATAHEADER
{
    DWORD dwSize; // sizeof(RGNDATAHEADER)
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount; // rectangles in Buffer
    DWORD nRgnSize;
    RECT rcBound;
};
// The header followed by nCount RECTs.
struct RGNDATA
{
    RGNDATAHEADER rdh;
    char Buffer[1];
};
struct XFORM
{
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

// A rectangle (right and bottom edges outside) with corners cut to ellipses of w x h.
PLATFORM_API HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
// The union of the rectangles of lpRgnData (nCount bytes long), moved and scaled by lpx when
// given (rotation and shearing are refused). Null with ERROR_INVALID_PARAMETER for a damaged
// header or too short data.
PLATFORM_API HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// The bytes the region's data needs; with lpRgnData (nCount bytes) also fills it in.
PLATFORM_API DWORD GetRegionData(HRGN hrgn, DWORD nCount, RGNDATA* lpRgnData);
