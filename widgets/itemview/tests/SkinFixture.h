#pragma once

// A small skin made at test time: three pictures drawn with ImageMagick (the item picture, its
// mask and a second picture for an entry without RGBA support), each checked with pngcheck, and
// two "mubskindata" entries written by the test.
//
// Picture 0 (64 x 32): "Item.Solid" is (0,0,30,30) with the client (5,5,25,25): dark red border,
// green 5 x 5 corners, blue client with a white centre pixel. "Item.Selected.Disabled.Solid" is
// (32,0,62,30) with the same cut: yellow border, magenta corners, cyan client. The mask is white
// (opaque) but for the clients, which are grey (alpha 128). The button and icon rectangles reuse
// the two items.

#include "platform/skin/TspSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <string>

constexpr TColor kItemBorder = 0x0000C0;  // BGR of dark red
constexpr TColor kItemCorner = 0x00A000;  // green
constexpr TColor kItemClient = 0xC00000;  // blue
constexpr TColor kStateBorder = 0x00C0C0; // yellow
constexpr TColor kStateClient = 0xC0C000; // cyan
constexpr TColor kBackground = 0x806040;  // what targets are filled with first

struct SkinFixture
{
    // Empty skin on failure, with the test failed.
    static std::unique_ptr<TspSkinData> Make(const TestSupport::ScratchFolder& folder);
};

// A 24-bit bitmap filled with the background colour.
std::unique_ptr<TBitmap> MakeTarget(int width, int height);

// The pixel as TColor (BGR in the low bytes), straight from the bitmap.
TColor PixelAt(TBitmap* bitmap, int x, int y);

// Every channel within tolerance: the premultiplied copy of a picture is (channel x 255) >> 8,
// one below the picture for an opaque pixel.
bool Near(TColor a, TColor b, int tolerance = 2);
