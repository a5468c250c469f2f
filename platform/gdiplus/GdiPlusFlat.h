#pragma once

// The flat GDI+ functions the system's code calls directly; GpBitmap and GpImage are the
// objects of the classes (Bitmap, Image).

#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace Gdiplus {

using GpImage = Image;
using GpBitmap = Bitmap;

PLATFORM_API GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                                BYTE* scan0, GpBitmap** bitmap);
PLATFORM_API GpStatus GdipImageRotateFlip(GpImage* image, RotateFlipType rfType);
PLATFORM_API GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                                          const EncoderParameters* encoderParams);
PLATFORM_API GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
PLATFORM_API GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
PLATFORM_API GpStatus GdipDisposeImage(GpImage* image);

} // namespace Gdiplus
