#pragma once

// Pictures and look-ups shared by the tests of the catalogue.

#include "cutlane/transitions/VideoComposeCollection.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"

#include <cstdint>
#include <memory>

// A w x h PNG picture of one colour (a class-library colour value).
std::unique_ptr<TPngImage> SolidPng(int width, int height, TColor color);
// The pixel at (x, y) of a 32-bit bitmap as 0x00RRGGBB.
uint32_t PixelRgb(TBitmap* bitmap, int x, int y);
// The transition item of the catalogue with that id; none when absent.
VideoComposeItem* FindTransition(BaseEffectCollection& collection, int32_t id);
