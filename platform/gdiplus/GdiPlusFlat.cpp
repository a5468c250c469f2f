/*
 * Wraps image creation, rotation, saving, disposal and encoder queries as free functions that
 * return a status, so callers work with images through bare pointers. A bitmap handed out by
 * GdipCreateBitmapFromScan0 belongs to the caller until GdipDisposeImage deletes it.
 */
#include "platform/gdiplus/GdiPlusFlat.h"

namespace Gdiplus {

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap)
{
    if (!bitmap) {
        return InvalidParameter;
    }
    *bitmap = nullptr;
    auto* b = new Bitmap(width, height, stride, format, scan0);
    // The constructor reports failure through its status, so a failed object is deleted here and
    // the caller's pointer stays null.
    Status s = b->GetLastStatus();
    if (s != Ok) {
        delete b;
        return s;
    }
    *bitmap = b;
    return Ok;
}

GpStatus GdipImageRotateFlip(GpImage* image, RotateFlipType rfType)
{
    return image ? image->RotateFlip(rfType) : InvalidParameter;
}

GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams)
{
    return image ? image->Save(filename, clsidEncoder, encoderParams) : InvalidParameter;
}

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    return GetImageEncodersSize(numEncoders, size);
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    return GetImageEncoders(numEncoders, size, encoders);
}

GpStatus GdipDisposeImage(GpImage* image)
{
    if (!image) {
        return InvalidParameter;
    }
    delete image;
    return Ok;
}

} // namespace Gdiplus
