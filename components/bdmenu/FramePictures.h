#pragma once

// Copies between GDI+ pictures and the media frames of the media frame component: always row by
// row after comparing both sizes and strides, so that neither buffer is read or written past
// its end. COM is initialised by the caller.

#include "platform/com/ComPtr.h"

struct IQivUncompressedVideoFrame;

namespace Gdiplus {
class Bitmap;
}

namespace BluRayMenu {

// The picture into plane 0 of a 32-bit frame of the same size; false when the sizes differ or
// the frame's buffer cannot hold its rows.
bool CopyBitmapToFrame(Gdiplus::Bitmap& bitmap, IQivUncompressedVideoFrame* frame);
// A new frame holding the picture: its width and height, aspect fields 0, 32-bit BGRA (colour
// space 64), default strides and a buffer of its own. Null when it cannot be made.
Com::ComPtr<IUnknown> PictureToFrame(Gdiplus::Bitmap& bitmap);

} // namespace BluRayMenu
