#pragma once

// Private to the platform: a GDI region's shape and the picture selected into a DC, for the
// window calls that shape windows and show layered pictures.

#include "platform/win/gdi/WinGdi.h"

#include <QImage>
#include <QRegion>

namespace Gdi {

// Copies the region's shape; false for a handle that names no region.
PLATFORM_API bool RegionOf(HRGN region, QRegion& shape);
// Replaces the region's shape; false for a handle that names no region.
PLATFORM_API bool SetRegion(HRGN region, const QRegion& shape);
// A copy of the bitmap selected into the DC (null image for a DC without one).
PLATFORM_API QImage SelectedImage(HDC dc);
// A copy of the bitmap's pixels (null image for a handle that names no bitmap).
PLATFORM_API QImage BitmapImage(HBITMAP bitmap);

} // namespace Gdi
