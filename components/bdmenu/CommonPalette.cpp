/*
 * Reduces a set of pictures to one shared palette and can write them back as BMP files. The
 * visible pixels of all pictures go into one list of records, each with a pointer to its own index
 * byte; boxes over that list are split in place until 255 exist or none has any spread left. The
 * mean of a box becomes a palette entry, and its number is written through the pointers into the
 * index pictures. RunPaletteCreator wraps this for files: it loads the pictures, calls
 * BuildCommonPalette and saves each result. The build polls a shared stop flag between steps and
 * gives up its result when the flag is raised.
 */
#include "components/bdmenu/CommonPalette.h"

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/MenuPictureCoding.h"

#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace BluRayMenu {

namespace {

// One opaque pixel: its bytes (blue, green, red, alpha with the alpha quantised) and where its
// palette index goes. The pointer is a full 64-bit pointer.
struct ColourRecord
{
    uint8_t bgra[4];
    // Points into the pixels of an IndexImage, which therefore must not be resized while records
    // exist. Moving the unique_ptr that owns the image leaves these bytes in place.
    uint8_t* index;
};

// A contiguous run of records, from start up to start + count. The range is the widest spread
// among the four bytes and channel the byte position that has it; range 0 marks a box that cannot
// be split.
struct Box
{
    size_t start = 0;
    size_t count = 0;
    int range = 0;
    int channel = 0;
};

bool Stopped()
{
    return BuildStopFlag().load() != 0;
}

// Has to be called again whenever a box gets other records, because Quantize picks the next box to
// split by the stored range.
void Measure(const ColourRecord* records, Box& box)
{
    box.range = 0;
    box.channel = 0;
    // A box of one record has no spread, so it keeps range 0 and is not chosen for splitting.
    if (box.count < 2) {
        return;
    }
    uint8_t low[4] = {255, 255, 255, 255};
    uint8_t high[4] = {0, 0, 0, 0};
    for (size_t i = box.start; i < box.start + box.count; ++i) {
        for (int c = 0; c < 4; ++c) {
            low[c] = std::min(low[c], records[i].bgra[c]);
            high[c] = std::max(high[c], records[i].bgra[c]);
        }
    }
    int d[4];
    for (int c = 0; c < 4; ++c) {
        d[c] = high[c] - low[c];
    }
    box.range = std::max({d[0], d[1], d[2], d[3]});
    // Ties go to the lower byte position.
    if (d[3] > d[0] && d[3] > d[1] && d[3] > d[2]) {
        box.channel = 3;
    } else if (d[2] > d[0] && d[2] > d[1]) {
        box.channel = 2;
    } else if (d[1] > d[0]) {
        box.channel = 1;
    } else {
        box.channel = 0;
    }
}

// Splits the box by the median of its channel: the lower part stays, the upper becomes upper.
void Split(ColourRecord* records, Box& box, Box& upper)
{
    // The box must have a range above 0: only then do two different values exist in the channel
    // and both parts get at least one record.
    const int c = box.channel;
    size_t histogram[256] = {};
    for (size_t i = box.start; i < box.start + box.count; ++i) {
        ++histogram[records[i].bgra[c]];
    }
    const size_t half = box.count / 2;
    size_t sum = 0;
    int bins = 0;
    do {
        sum += histogram[bins];
        ++bins;
    } while (sum < half && bins < 256);
    // The loop stopped on value bins - 1, which normally is the highest value of the lower part.
    // If all records were counted by then, that value is the maximum and the upper part would be
    // empty, so the threshold drops by one. For 10, 20, 20, 20 the half is 2, the loop ends with
    // bins 21 and sum 4, and threshold 19 leaves 10 below and the three 20s above.
    const int threshold = sum == box.count ? bins - 2 : bins - 1;
    size_t end = box.start + box.count;
    size_t i = box.start;
    while (i < end) {
        if (records[i].bgra[c] > threshold) {
            --end;
            // The record swapped in from the end has not been tested yet, so i stays where it is.
            // The index pointer travels with its colour, so the order of the records does not
            // matter.
            std::swap(records[i], records[end]);
        } else {
            ++i;
        }
    }
    upper.start = end;
    upper.count = box.start + box.count - end;
    box.count = end - box.start;
}

uint32_t MeanColour(const ColourRecord* records, const Box& box)
{
    const ColourRecord& first = records[box.start];
    uint8_t out[4];
    // With no spread all records of the box are equal, so the first one is the exact mean.
    if (box.range == 0) {
        std::memcpy(out, first.bgra, 4);
    } else {
        uint64_t sums[4] = {};
        for (size_t i = box.start; i < box.start + box.count; ++i) {
            for (int c = 0; c < 4; ++c) {
                sums[c] += records[i].bgra[c];
            }
        }
        for (int c = 0; c < 4; ++c) {
            // Adding 0.5 before the cut rounds to the nearest value: the mean of 10 and 11 gives
            // 11.
            out[c] =
                static_cast<uint8_t>(static_cast<double>(sums[c]) / static_cast<double>(box.count) + 0.5);
        }
    }
    return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
           static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
}

bool Quantize(const std::vector<Gdiplus::Bitmap*>& bitmaps, CommonPalette& result)
{
    result.entries.fill(0);
    result.images.clear();
    size_t total = 0;
    for (Gdiplus::Bitmap* bitmap : bitmaps) {
        if (!bitmap) {
            // The empty slot keeps images[k] matched to bitmaps[k].
            result.images.emplace_back();
            continue;
        }
        auto image = std::make_unique<IndexImage>();
        image->width = static_cast<int>(bitmap->GetWidth());
        image->height = static_cast<int>(bitmap->GetHeight());
        // Pixels start at index 0, the transparent entry; those that get no record below simply
        // keep it.
        image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), 0);
        total += image->pixels.size();
        result.images.push_back(std::move(image));
    }
    // One allocation for the records of every pixel.
    std::vector<ColourRecord> records;
    // The total counts transparent pixels too, so it is an upper bound and the push_back calls
    // below do not reallocate.
    records.reserve(total);
    for (size_t k = 0; k < bitmaps.size(); ++k) {
        IndexImage* image = result.images[k].get();
        if (!image) {
            continue;
        }
        Gdiplus::Rect all(0, 0, image->width, image->height);
        Gdiplus::BitmapData data{};
        if (image->width == 0 || image->height == 0 ||
            bitmaps[k]->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
                Gdiplus::Ok) {
            // An image that cannot be read is dropped.
            result.images[k].reset();
            continue;
        }
        for (int y = 0; y < image->height; ++y) {
            // The stride is signed in GDI+ and negative for bottom-up data, so the row offset is
            // computed in a signed type.
            const uint8_t* row =
                static_cast<const uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
            uint8_t* indexes =
                image->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width);
            for (int x = 0; x < image->width; ++x) {
                const uint8_t* pixel = row + 4 * x;
                // Pixels with alpha 4 or less stay at index 0. Other alphas are reduced to 16
                // levels, for example 0x05 to 0x0F and 0x83 to 0x8F, while 0xFF stays fully
                // opaque.
                if (pixel[3] > 4) {
                    records.push_back(
                        {{pixel[0], pixel[1], pixel[2], static_cast<uint8_t>((pixel[3] & 0xF0) | 0x0F)},
                         indexes + x});
                }
            }
        }
        // Unlocked before the stop check, so an early return leaves no bitmap locked.
        bitmaps[k]->UnlockBits(&data);
        if (Stopped()) {
            return false;
        }
    }
    // Nothing visible in any picture is still a success: the palette stays all zero and the
    // indices all 0.
    if (records.empty()) {
        return true;
    }
    std::vector<Box> boxes;
    boxes.reserve(255);
    boxes.push_back({0, records.size(), 0, 0});
    Measure(records.data(), boxes[0]);
    // At the start of each round there are j boxes, so 254 splits give at most 255, which fit the
    // byte indices 1 to 255 beside the transparent 0.
    for (int j = 1; j <= 254; ++j) {
        int chosen = -1;
        for (int b = 0; b < j; ++b) {
            // The strict comparison lets the earliest box win among equal ranges.
            if (boxes[static_cast<size_t>(b)].range > 0 &&
                (chosen < 0 ||
                 boxes[static_cast<size_t>(b)].range > boxes[static_cast<size_t>(chosen)].range)) {
                chosen = b;
            }
        }
        if (chosen < 0) {
            break;
        }
        Box upper;
        Split(records.data(), boxes[static_cast<size_t>(chosen)], upper);
        Measure(records.data(), boxes[static_cast<size_t>(chosen)]);
        Measure(records.data(), upper);
        boxes.push_back(upper);
        if (Stopped()) {
            return false;
        }
    }
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& box = boxes[k];
        // Box k becomes entry k + 1, because entry 0 is reserved for transparent pixels.
        result.entries[k + 1] = MeanColour(records.data(), box);
        for (size_t i = box.start; i < box.start + box.count; ++i) {
            *records[i].index = static_cast<uint8_t>(k + 1);
        }
        if (Stopped()) {
            return false;
        }
    }
    return true;
}

// Expands the indices through the palette to 32-bit pixels, with the lowest byte of an entry going
// to blue, and saves them as a BMP. False means that no picture was completed.
bool SavePalettePicture(const IndexImage& image, const std::array<uint32_t, 256>& palette,
                        const std::u16string& path)
{
    Gdiplus::Bitmap picture(image.width, image.height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, image.width, image.height);
    Gdiplus::BitmapData data{};
    if (picture.LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        const uint8_t* indexes =
            image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t colour = palette[indexes[x]];
            row[4 * x] = static_cast<uint8_t>(colour);
            row[4 * x + 1] = static_cast<uint8_t>(colour >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(colour >> 16);
            row[4 * x + 3] = static_cast<uint8_t>(colour >> 24);
        }
    }
    picture.UnlockBits(&data);
    CLSID bmp;
    try {
        bmp = ImageEncoderClsid(u"image/bmp");
    } catch (int) {
        return false;
    }
    // Written whole or not at all, so a build never reads half a picture.
    Platform::AtomicFile file;
    if (!file.Open(Platform::Utf16ToUtf8(path))) {
        return false;
    }
    const std::u16string scratch = Platform::Utf8ToUtf16(file.ScratchPath());
    if (picture.Save(reinterpret_cast<const WCHAR*>(scratch.c_str()), &bmp) != Gdiplus::Ok) {
        file.Abandon();
        return false;
    }
    return file.Commit() != FALSE;
}

} // namespace

bool BuildCommonPalette(const std::vector<Gdiplus::Bitmap*>& bitmaps, CommonPalette& result)
{
    try {
        if (Quantize(bitmaps, result)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    // Reached both on a stop and when memory runs out, since the handler above falls through; the
    // caller then gets an empty result and not a partly filled one.
    result.images.clear();
    result.entries.fill(0);
    return false;
}

std::u16string PaletteFileName(const std::u16string& input)
{
    // Only a "." inside the file name part counts: a dot-less name in a dotted folder keeps its
    // whole name, so the output lands beside the input and never in the parent folder.
    const size_t slash = input.find_last_of(u"/\\");
    // For C:\a.b\menu the last dot is at 4 and the name starts at 7, so the whole input is kept
    // and ___.bmp added; menu.png becomes menu___.bmp.
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = input.rfind(u'.');
    const std::u16string stem =
        dot != std::u16string::npos && dot >= nameStart ? input.substr(0, dot) : input;
    return stem + u"___.bmp";
}

// GDI+ has to be started before this runs. Files without a name or that do not load are skipped,
// and the palette is built from the rest.
void RunPaletteCreator(const std::u16string& xml)
{
    XmlUtils::CXmlNode root;
    XmlUtils::CXmlNodes files;
    if (!root.FromXmlString(xml) || !root.GetNodes(u"File", files)) {
        return;
    }
    std::vector<std::u16string> names;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> bitmaps;
    const int count = files.GetCount();
    for (int i = 0; i < count; ++i) {
        XmlUtils::CXmlNode file;
        if (!files.GetAt(i, file)) {
            continue;
        }
        const std::u16string name = file.GetAttribute(u"name", u"");
        if (name.empty()) {
            continue;
        }
        std::unique_ptr<Gdiplus::Bitmap> bitmap(
            Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(name.c_str())));
        if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) {
            continue;
        }
        // The name and its bitmap are added together, so names[i], inputs[i] and palette.images[i]
        // all belong to the same file.
        names.push_back(name);
        bitmaps.push_back(std::move(bitmap));
    }
    std::vector<Gdiplus::Bitmap*> inputs;
    for (const auto& bitmap : bitmaps) {
        inputs.push_back(bitmap.get());
    }
    CommonPalette palette;
    if (!BuildCommonPalette(inputs, palette)) {
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // A picture that loaded but whose pixels could not be locked has a null image here.
        if (palette.images[i]) {
            SavePalettePicture(*palette.images[i], palette.entries, PaletteFileName(names[i]));
        }
    }
}

} // namespace BluRayMenu
