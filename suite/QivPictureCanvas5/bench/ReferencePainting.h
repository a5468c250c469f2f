#pragma once

// The reference of the menu viewer's repaint benchmark: the same picture as the viewer's edit
// presentation shows (a page picture centred at zoom 1 on black, and the three safe-area overlays:
// shading outside each area with black at alpha 64, a dotted frame and a label), drawn with
// QPainter alone into one image. For benchmarks only; no Qt type crosses this header, so a
// benchmark of a layer that may not use Qt can call it.

#include <cstdint>

namespace ImageViewBench {

// picture: width x height BGRA pixels, top row first; target: viewWidth x viewHeight BGRA pixels.
// The overlays are laid over the menu rectangle (left, top, right, bottom) of the view.
void PaintReference(const uint8_t* picture, int width, int height, uint8_t* target, int viewWidth,
                    int viewHeight, int left, int top, int right, int bottom);

} // namespace ImageViewBench
