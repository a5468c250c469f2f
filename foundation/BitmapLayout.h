#pragma once

// The layout of the 32-bit BGRA pictures the foundation hands between frames and bitmaps: their
// buffer size and the header of the bottom-up device-independent bitmap that describes them.

#include "platform/win/gdi/WinGdi.h"

#include <cstdint>
#include <limits>

namespace BitmapLayout {

// width x 4 x height when both are positive and the count fits a LONG; 0 otherwise.
inline LONG Bgra32Size(long width, long height)
{
    if (width < 1 || height < 1) {
        return 0;
    }
    const int64_t size = static_cast<int64_t>(width) * 4 * static_cast<int64_t>(height);
    return size <= std::numeric_limits<LONG>::max() ? static_cast<LONG>(size) : 0;
}

// The 40-byte header of a 32-bit, uncompressed, bottom-up device-independent bitmap.
inline BITMAPINFO BottomUpHeader(long width, long height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(Bgra32Size(width, height));
    return info;
}

} // namespace BitmapLayout
