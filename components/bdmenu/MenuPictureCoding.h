#pragma once

// The palette and run-length form of menu pictures in the finalizer XML: one common palette of
// Y, Cr, Cb and transparency values, and each 8-bit indexed picture as one run list per row.
// The palette builder delivers 256 ARGB values; only entries 0 to 254 are written and searched.
// Index 255 means "no pixel here" to the pop-up composition, which fills such pixels from the
// picture beneath.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComInterfaces.h"

namespace BluRayMenu {

// The palette as the palette builder delivers it (blue in bits 0-7, alpha in bits 24-31).
using MenuPalette = std::array<uint32_t, 256>;
// The entries written to the stream and searched for pixel values.
constexpr int PaletteEntryCount = 255;
// The index that marks a pixel to be taken from the picture beneath.
constexpr uint8_t NoPixelIndex = 255;

struct IndexedPicture
{
    int width = 0;
    int height = 0;
    // width x height palette indices, top row first.
    std::vector<uint8_t> pixels;
};

struct YCrCbT
{
    int32_t Y = 0;
    int32_t Cr = 0;
    int32_t Cb = 0;
    int32_t T = 0;
};

// One ARGB value as video levels, truncated toward zero.
YCrCbT ConvertColour(uint32_t argb);

// `Palette` with one `PaletteEntry` per index 0 to 254, used or not.
std::u16string PaletteXml(const MenuPalette& palette);

// The index a pixel value is coded with: the first of entries 0 to 254 that equals it. An opaque
// value found in none of them (the builder's 256th colour) takes the nearest of entries 1 to 254,
// so it never turns transparent; a transparent one takes index 0.
int PaletteIndexOf(uint32_t value, const MenuPalette& palette);

// The runs (index, length) of a row of ARGB values; a run of two is given as two runs of one.
// False (no runs) for an empty row.
bool RowRuns(const uint32_t* row, int width, const MenuPalette& palette,
             std::vector<std::pair<int, int>>& runs);

// The `RleCodedLine` elements of every row of the picture, top row first; empty without a
// picture.
std::u16string PictureRunsXml(const IndexedPicture* picture, const MenuPalette& palette);

// The w x h rectangle at (x, y); false when it does not lie inside the picture.
bool CutRectangle(const IndexedPicture& picture, int x, int y, int w, int h, IndexedPicture& result);

// The class identifier of the first installed image encoder whose MIME type is exactly mimeType.
// Throws the integer 0 when none is.
CLSID ImageEncoderClsid(const std::u16string& mimeType);

} // namespace BluRayMenu
