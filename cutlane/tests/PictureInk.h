#pragma once

// The pixels of a control's picture as a screen shows them: drawn over a key colour that no
// picture of the program uses, so what differs from it is the picture's ink.

#include "platform/vcl/Graphics.h"

#include <vector>

namespace PictureInk {

constexpr TColor kKey = TColor(0xFF00FF);

inline std::vector<TColor> Pixels(TPicture* picture)
{
    std::vector<TColor> pixels;
    if (!picture || !picture->Graphic() || picture->Width() <= 0 || picture->Height() <= 0) {
        return pixels;
    }
    TBitmap canvas(picture->Width(), picture->Height());
    canvas.Canvas()->Brush()->SetColor(kKey);
    canvas.Canvas()->FillRect(TRect(0, 0, picture->Width(), picture->Height()));
    canvas.Canvas()->Draw(0, 0, picture->Graphic());
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            pixels.push_back(canvas.Canvas()->Pixels(x, y) & 0xFFFFFF);
        }
    }
    return pixels;
}

inline int Inked(const std::vector<TColor>& pixels)
{
    int inked = 0;
    for (TColor c : pixels) {
        inked += c != kKey;
    }
    return inked;
}

} // namespace PictureInk
