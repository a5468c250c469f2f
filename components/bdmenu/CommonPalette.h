#pragma once

// The common palette of a menu page: median cut over all opaque pixels of a set of pictures,
// giving one palette of at most 255 colours (entry 0 is transparent black) and one index
// picture per input. The option "PaletteCreator" rewrites picture files with that palette.

#include "components/bdmenu/MenuPictureCoding.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace BluRayMenu {

// One byte per pixel, rows top first; byte k means palette entry k.
using IndexImage = IndexedPicture;

struct CommonPalette
{
    // Entries as 32-bit values in memory order blue, green, red, alpha (0xAARRGGBB).
    std::array<uint32_t, 256> entries{};
    // One per input, in order; null for a picture that could not be read.
    std::vector<std::unique_ptr<IndexImage>> images;
};

// False when the build's stop flag was raised meanwhile (nothing is kept then) or memory ran out.
bool BuildCommonPalette(const std::vector<Gdiplus::Bitmap*>& bitmaps, CommonPalette& result);

// The file a palette picture of input is written to: the name cut before the last "." of its
// file name part, with "___.bmp" appended.
std::u16string PaletteFileName(const std::u16string& input);

// The option "PaletteCreator": the XML names the pictures (`File` children with `name`); each
// readable one is written with the common palette beside itself. Nothing is reported.
void RunPaletteCreator(const std::u16string& xml);

} // namespace BluRayMenu
