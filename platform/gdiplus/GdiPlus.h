#pragma once

// GDI+ on Qt's painter and images: start-up, graphics, images and codecs, pens, brushes, fonts,
// string formats, paths, regions and matrices, in the namespace Gdiplus as the system's code
// names them.

#include "platform/gdiplus/GdiPlusBrush.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/gdiplus/GdiPlusFont.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusPath.h"
#include "platform/gdiplus/GdiPlusPen.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace Gdiplus {

// Counts start-ups; every token must be shut down once. Drawing works between them (and, on this
// platform, outside them too). Version 1 only; no debug callback is called.
PLATFORM_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                   GdiplusStartupOutput* output);
PLATFORM_API void GdiplusShutdown(ULONG_PTR token);

} // namespace Gdiplus
