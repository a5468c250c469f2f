#pragma once

// The nine-part image builder: a skin picture area is cut by its four corner points into corners,
// edges and centre; corners keep their size, edges and centre are stretched (or tiled) to the
// target size. Skinned controls build their faces with it.
//
// The corner points are those of the skin-data entries, relative to the area's top-left corner:
//   LTPoint  the bottom-right end of the top-left corner
//   RTPoint  the bottom-left end of the top-right corner
//   LBPoint  the top-right end of the bottom-left corner
//   RBPoint  the top-left end of the bottom-right corner

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win/Export.h"

#include <QImage>

enum class TspNinePartFill
{
    Stretch,
    Tile
};

// An image of Width x Height built from the area of Source. Corner points outside the area are
// clamped into it; an empty area or target gives a null image. When the target is smaller than
// the corners, the corners are shrunk evenly.
PLATFORM_API QImage spBuildNinePartImage(const QImage& Source, const TRect& Area, const TPoint& LTPoint,
                                         const TPoint& RTPoint, const TPoint& LBPoint, const TPoint& RBPoint,
                                         int Width, int Height,
                                         TspNinePartFill Fill = TspNinePartFill::Stretch);

// Draws the built image onto a canvas at Dest, blending by its alpha.
PLATFORM_API void spDrawNinePart(TCanvas* Canvas, const TRect& Dest, const QImage& Source, const TRect& Area,
                                 const TPoint& LTPoint, const TPoint& RTPoint, const TPoint& LBPoint,
                                 const TPoint& RBPoint, TspNinePartFill Fill = TspNinePartFill::Stretch);
