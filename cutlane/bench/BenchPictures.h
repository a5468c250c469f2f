#pragma once
// The pictures the project benchmarks give their clips: of the editor's thumbnail size (a 16:9
// clip 60 pixels high), their pixels varying as a video frame's do (a gradient with fine noise),
// so each compresses as such a picture does and no two are alike.

#include "platform/vcl/Graphics.h"

#include <cstdint>

namespace CutlaneBench {

constexpr int kPictureWidth = 107;
constexpr int kPictureHeight = 60;

// Paints the picture of that index onto a 32-bit bitmap of kPictureWidth x kPictureHeight.
inline void PaintPicture(TBitmap& bitmap, int index)
{
    bitmap.SetPixelFormat(pf32bit);
    TCanvas* canvas = bitmap.Canvas();
    uint32_t noise = 2463534242u + static_cast<uint32_t>(index);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = static_cast<int>(noise % 24);
            canvas->SetPixels(x, y,
                              static_cast<TColor>(RGB((x * 2 + index + grain) % 256, (y * 4 + grain) % 256,
                                                      (200 - x + y + grain) % 256)));
        }
    }
}

} // namespace CutlaneBench
