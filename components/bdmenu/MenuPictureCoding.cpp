/*
 * Codes indexed menu pictures and their common ARGB palette as XML text, and also cuts rectangles
 * out of such pictures and looks up image encoders. For a picture, each pixel's index is turned
 * into its colour, RowRuns maps the colours back to indices through PaletteIndexOf and joins
 * neighbours into runs, and the rows are appended from top to bottom. PaletteXml writes the same
 * range of entries that PaletteIndexOf searches, so the runs and the written palette agree only
 * when both are made from the same MenuPalette. Nothing is kept between calls.
 */
#include "components/bdmenu/MenuPictureCoding.h"

#include "platform/gdiplus/GdiPlus.h"

#include <string>
#include <vector>

namespace BluRayMenu {

namespace {

// The name goes in unescaped, so it must be a plain tag name; the value is written in decimal.
void Element(std::string& xml, const char* name, int64_t value)
{
    xml += '<';
    xml += name;
    xml += '>';
    xml += std::to_string(value);
    xml += "</";
    xml += name;
    xml += '>';
}

// Each char becomes one UTF-16 unit without decoding, which holds only for ASCII; the XML built
// here is tags and digits.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Squared distance of two ARGB values over their four bytes.
int64_t Distance(uint32_t a, uint32_t b)
{
    int64_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t d =
            static_cast<int64_t>((a >> shift) & 0xFF) - static_cast<int64_t>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

void AppendRowXml(std::string& xml, const std::vector<std::pair<int, int>>& runs)
{
    xml += "<RleCodedLine><Pixels>";
    for (const auto& [index, length] : runs) {
        xml += "<Pixel>";
        Element(xml, "pixel_code", index);
        Element(xml, "length", length);
        xml += "</Pixel>";
    }
    xml += "</Pixels></RleCodedLine>";
}

} // namespace

// Example: opaque red 0xFFFF0000 gives Y 81 (65.535 + 16), Cr 239, Cb 90 and T 255. T is the alpha
// byte unchanged.
YCrCbT ConvertColour(uint32_t argb)
{
    const double r = (argb >> 16) & 0xFF;
    const double g = (argb >> 8) & 0xFF;
    const double b = argb & 0xFF;
    YCrCbT result;
    result.Y = static_cast<int32_t>(0.257 * r + 0.504 * g + 0.098 * b + 16);
    result.Cr = static_cast<int32_t>(0.439 * r - 0.368 * g - 0.071 * b + 128);
    result.Cb = static_cast<int32_t>(-0.148 * r - 0.291 * g + 0.439 * b + 128);
    result.T = static_cast<int32_t>(argb >> 24);
    return result;
}

std::u16string PaletteXml(const MenuPalette& palette)
{
    std::string xml = "<Palette>";
    for (int i = 0; i < PaletteEntryCount; ++i) {
        const YCrCbT colour = ConvertColour(palette[i]);
        xml += "<PaletteEntry>";
        Element(xml, "palette_entry_id", i);
        Element(xml, "Y_value", colour.Y);
        Element(xml, "Cr_value", colour.Cr);
        Element(xml, "Cb_value", colour.Cb);
        Element(xml, "T_value", colour.T);
        xml += "</PaletteEntry>";
    }
    xml += "</Palette>";
    return Widen(xml);
}

int PaletteIndexOf(uint32_t value, const MenuPalette& palette)
{
    // The exact search runs first and stops at the lowest index, so duplicate palette entries are
    // all coded as one.
    for (int i = 0; i < PaletteEntryCount; ++i) {
        if (palette[static_cast<size_t>(i)] == value) {
            return i;
        }
    }
    // Only alpha 0 counts as transparent here, whatever the colour bytes; alpha 1 already goes on
    // to the nearest search.
    if ((value >> 24) == 0) {
        return 0;
    }
    int nearest = 1;
    int64_t best = Distance(value, palette[1]);
    for (int i = 2; i < PaletteEntryCount; ++i) {
        const int64_t d = Distance(value, palette[static_cast<size_t>(i)]);
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

bool RowRuns(const uint32_t* row, int width, const MenuPalette& palette,
             std::vector<std::pair<int, int>>& runs)
{
    runs.clear();
    if (!row || width <= 0) {
        return false;
    }
    // A value that is not among the written entries is coded as the entry it maps to.
    auto map = [&](uint32_t value, uint32_t& mapped) {
        const int index = PaletteIndexOf(value, palette);
        mapped = palette[static_cast<size_t>(index)];
        return index;
    };
    std::vector<std::pair<int, int>> found;
    uint32_t runValue = 0;
    int runIndex = map(row[0], runValue);
    int length = 1;
    for (int x = 1; x < width; ++x) {
        uint32_t value = 0;
        const int index = map(row[x], value);
        // Different indices with the same colour stay in one run, which is coded with the index of
        // its first pixel.
        if (value != runValue && index != runIndex) {
            found.emplace_back(runIndex, length);
            runValue = value;
            runIndex = index;
            length = 1;
        } else {
            ++length;
        }
    }
    // The last run is still open when the loop ends; for a row of one pixel it is the only one.
    found.emplace_back(runIndex, length);
    for (const auto& [index, runLength] : found) {
        // Example: indices 4 4 7 7 7 become (4,1) (4,1) (7,3), so the lengths still add up to the
        // width.
        if (runLength == 2) {
            runs.emplace_back(index, 1);
            runs.emplace_back(index, 1);
        } else {
            runs.emplace_back(index, runLength);
        }
    }
    return true;
}

std::u16string PictureRunsXml(const IndexedPicture* picture, const MenuPalette& palette)
{
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->pixels.size() < static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
        return {};
    }
    std::string xml;
    std::vector<uint32_t> row(static_cast<size_t>(picture->width));
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            // Going through the colour means that an index of 255, which has no written entry,
            // comes out as one from 0 to 254.
            row[static_cast<size_t>(x)] =
                palette[picture->pixels[static_cast<size_t>(y) * static_cast<size_t>(picture->width) +
                                        static_cast<size_t>(x)]];
        }
        if (RowRuns(row.data(), picture->width, palette, runs)) {
            AppendRowXml(xml, runs);
        }
    }
    return Widen(xml);
}

bool CutRectangle(const IndexedPicture& picture, int x, int y, int w, int h, IndexedPicture& result)
{
    // The whole rectangle must fit, as nothing is clipped; on failure the result is left
    // untouched.
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.empty() || x < 0 || y < 0 || w <= 0 ||
        h <= 0 || x + w > picture.width || y + h > picture.height) {
        return false;
    }
    // The result must be a different object from the picture, because its size and pixels change
    // before the picture is read.
    result.width = w;
    result.height = h;
    result.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            result.pixels[static_cast<size_t>(row) * w + column] =
                picture.pixels[static_cast<size_t>(y + row) * picture.width + (x + column)];
        }
    }
    return true;
}

CLSID ImageEncoderClsid(const std::u16string& mimeType)
{
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) == Gdiplus::Ok && size > 0) {
        // The buffer takes size bytes rather than count structures, since the strings that the
        // entries point to lie behind them in the same block. The names must therefore be compared
        // while the buffer lives; the identifier is returned by value.
        std::vector<BYTE> buffer(size);
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        if (Gdiplus::GetImageEncoders(count, size, encoders) == Gdiplus::Ok) {
            for (UINT i = 0; i < count; ++i) {
                if (encoders[i].MimeType && std::u16string_view(encoders[i].MimeType) == mimeType) {
                    return encoders[i].Clsid;
                }
            }
        }
    }
    throw 0;
}

} // namespace BluRayMenu
