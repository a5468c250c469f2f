#pragma once

// Copies the skinned controls make of pictures: parts of a skin picture without the pixels of a
// transparent colour, and the part of a parent's picture behind a control (the background of a
// transparent or alpha-blended control).

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win/Export.h"

#include <QImage>

// Source's area From drawn into Dest at To (stretched when the sizes differ, pixel by pixel),
// leaving out every pixel of TransparentColor (its red, green and blue; alpha is not compared).
// Parts of From outside Source are left out as well.
PLATFORM_API void spCopyTransparent(QImage& Dest, const TRect& To, const QImage& Source, const TRect& From,
                                    TColor TransparentColor);
// The same onto a canvas.
PLATFORM_API void CopyTransparent(TCanvas* Dest, const TRect& DestRect, TBitmap* Source,
                                  const TRect& SourceRect, TColor TransparentColor);

// The rectangle of Control's parent that lies behind ARect of the control (control coordinates).
PLATFORM_API TRect spParentImageRect(const TControl* Control, const TRect& ARect);
// The parent's picture behind ARect of the control, ARect's size: the parent's colour, then what
// the parent paints there itself (its own children, the control and its siblings, left out). A
// parent that is itself transparent paints its own parent's picture first, so nested controls
// see through all of them. Without a parent the picture is the system's button-face colour.
PLATFORM_API QImage spParentImage(const TControl* Control, const TRect& ARect);
// The class library's form: B becomes ARect's size and receives that picture.
PLATFORM_API void GetParentImageRect(TControl* AControl, const TRect& ARect, TBitmap* B);
