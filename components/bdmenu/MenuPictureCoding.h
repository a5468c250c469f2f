#pragma once

// The palette and run-length form of menu pictures in the finalizer XML: one common palette of
// Y, Cr, Cb and transparency values, and each 8-bit indexed picture as one run list per row.
// Every index 0 to 255 of the palette is written and searched, so pixels of colour 255 keep
// their colour.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace BluRayMenu {

constexpr int PaletteSize = 256;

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

// One ARGB value (blue in bits 0-7, alpha in bits 24-31) as video levels, truncated toward zero.
YCrCbT ConvertColour(uint32_t argb);

// `Palette` with one `PaletteEntry` per index, used or not.
std::u16string PaletteXml(const uint32_t (&palette)[PaletteSize]);

// The runs (index, length) of a row of ARGB values; a run of two is given as two runs of one.
// False (no runs) for an empty row.
bool RowRuns(const uint32_t* row, int width, const uint32_t (&palette)[PaletteSize],
             std::vector<std::pair<int, int>>& runs);

// The `RleCodedLine` elements of every row of the picture, top row first; empty without a
// picture.
std::u16string PictureRunsXml(const IndexedPicture* picture, const uint32_t (&palette)[PaletteSize]);

// The w x h rectangle at (x, y); false when it does not lie inside the picture.
bool CutRectangle(const IndexedPicture& picture, int x, int y, int w, int h, IndexedPicture& result);

} // namespace BluRayMenu
