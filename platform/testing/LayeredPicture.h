#pragma once

// The picture a layered window was last given by UpdateLayeredWindow, for tests that check
// what such a window shows without reading the screen.

#include "platform/vcl/WinUser.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

struct LayeredPixels
{
    int width = 0;
    int height = 0;
    // Premultiplied 0xAARRGGBB, row by row from the top; empty when the window has no picture.
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int AlphaAt(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
};

LayeredPixels ReadLayeredPicture(HWND window);

} // namespace TestSupport
