#pragma once

// The conversions of the class library's pictures and colours into GDI+ that the graphic item
// panel, its items and the capture window's charts share. User-interface thread only.

#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <memory>

// A GDI+ bitmap with the picture of a class-library graphic, through the graphic's own file
// format; null without a graphic, or when the bytes cannot be copied or decoded.
std::unique_ptr<Gdiplus::Bitmap> TGraphicToBitmap(TGraphic* Graphic);
// The same for an image-list entry; null outside 0 to Count - 1. The skin pack's PNG lists give
// their PNG picture, so its alpha channel is kept.
std::unique_ptr<Gdiplus::Bitmap> TGraphicToBitmap(TCustomImageList* ImageList, int Index);

// The opaque ARGB of a class-library colour 0x00BBGGRR; its top byte is ignored, so clNone gives
// opaque white.
uint32_t TColorToColor(TColor Color);
