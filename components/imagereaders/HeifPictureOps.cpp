/*
 * Works on decoded pictures held in COM frame objects: converts them to BGRA, joins tiles into one
 * picture and turns pictures in quarter steps. AssembleGrid and RotateFrame need BGRA with rows
 * packed at four bytes a pixel; BGRA is what ConvertDecodedFrame asks its transform for, so
 * conversion comes first. A new grid or turned picture is held by a ComPtr until it is complete,
 * so an early exit releases it and the caller receives finished pictures only.
 */
#include "components/imagereaders/HeifPictureOps.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace HeifPictureOps {

namespace {

using Com::ComPtr;

// AllocateBuffer takes its size as a LONG, so a larger total would not survive the cast.
constexpr int64_t kMaxPictureBytes = std::numeric_limits<LONG>::max();

HRESULT NewPicture(ComPtr<IQivUncompressedVideoFrame>& picture)
{
    HRESULT hr = CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IQivUncompressedVideoFrame, picture.PutVoid());
    // A success code with a null pointer becomes E_FAIL, so callers can use the picture after
    // testing the result alone.
    return FAILED(hr) ? hr : (picture ? S_OK : E_FAIL);
}

// A snapshot of a picture's properties. buffer is a plain pointer that holds no reference, so the
// picture has to outlive it.
struct PictureBytes
{
    LONG width = 0;
    LONG height = 0;
    LONG colorSpace = 0;
    LONG stride = 0;
    BYTE* buffer = nullptr;
    LONG bufferSize = 0;
};

HRESULT Describe(IQivUncompressedVideoFrame* picture, PictureBytes& p)
{
    if (FAILED(picture->get_Width(&p.width)) || FAILED(picture->get_Height(&p.height)) ||
        FAILED(picture->get_ColorSpace(&p.colorSpace)) || FAILED(picture->get_Buffer(&p.buffer)) ||
        FAILED(picture->get_BufferSize(&p.bufferSize))) {
        return E_FAIL;
    }
    // The stride is asked for with BGRA alone. Other formats keep 0, and the callers test the
    // colour space before the stride.
    if (p.colorSpace == QivColorSpaceBGRA && FAILED(picture->get_Stride(0, &p.stride))) {
        return E_FAIL;
    }
    return S_OK;
}

// Makes one quarter turn into a new picture. The source is only read, and out is assigned after
// the last step has succeeded.
HRESULT RotateQuarter(IQivUncompressedVideoFrame* picture, ComPtr<IQivUncompressedVideoFrame>& out)
{
    PictureBytes p;
    // RotatePixels90 works out positions from the width alone, so rows with padding or a negative
    // stride are refused here.
    if (FAILED(Describe(picture, p)) || p.colorSpace != QivColorSpaceBGRA || !p.buffer || p.bufferSize <= 0 ||
        p.width < 1 || p.height < 1 || p.stride != p.width * 4) {
        return E_FAIL;
    }
    int64_t bytes = int64_t{p.width} * p.height * 4;
    // The source must hold each pixel the rotation will read. Passing this test also means that
    // bytes fits a LONG for the cast below, since bufferSize is one.
    if (bytes > p.bufferSize) {
        return E_FAIL;
    }
    ComPtr<IQivUncompressedVideoFrame> turned;
    if (FAILED(NewPicture(turned)) || turned->AllocateBuffer(static_cast<LONG>(bytes)) != S_OK) {
        return E_FAIL;
    }
    BYTE* target = nullptr;
    LONG targetSize = 0;
    // The size is read back rather than assumed, as the rotation writes the full byte count to
    // target.
    if (FAILED(turned->get_Buffer(&target)) || !target || FAILED(turned->get_BufferSize(&targetSize)) ||
        targetSize < bytes) {
        return E_FAIL;
    }
    RotatePixels90(p.buffer, target, p.width, p.height);
    // Width and height change places: a 640 by 480 picture becomes 480 by 640. The aspect ratio is
    // set from the new dimensions and not carried over from the source.
    if (FAILED(turned->put_ColorSpace(QivColorSpaceBGRA)) || FAILED(turned->put_Width(p.height)) ||
        FAILED(turned->put_Height(p.width)) || FAILED(turned->put_AspectRatioX(p.height)) ||
        FAILED(turned->put_AspectRatioY(p.width)) || FAILED(turned->SetDefaultStrides())) {
        return E_FAIL;
    }
    out = std::move(turned);
    return S_OK;
}

} // namespace

// Describes the wanted output in a format object, with the picture's own size and aspect ratio but
// BGRA as colour space, and lets the transform produce the frame. Both objects are created anew
// for each call.
HRESULT ConvertDecodedFrame(IQivUncompressedVideoFrame* picture, IQivUncompressedVideoFrame** out)
{
    if (!picture || !out) {
        return E_FAIL;
    }
    *out = nullptr;
    ComPtr<IQivVideoFrameTransform> transform;
    ComPtr<IQivVideoFormat> format;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                IID_IQivVideoFrameTransform, transform.PutVoid())) ||
        !transform ||
        FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat,
                                format.PutVoid())) ||
        !format) {
        return E_FAIL;
    }
    LONG width = 0, height = 0, ax = 0, ay = 0;
    if (FAILED(picture->get_Width(&width)) || FAILED(picture->get_Height(&height)) ||
        FAILED(picture->get_AspectRatioX(&ax)) || FAILED(picture->get_AspectRatioY(&ay))) {
        return E_FAIL;
    }
    if (FAILED(format->SetDefaultProperties()) || FAILED(format->put_Width(width)) ||
        FAILED(format->put_Height(height)) || FAILED(format->put_AspectRatioX(ax)) ||
        FAILED(format->put_AspectRatioY(ay)) || FAILED(format->put_ColorSpace(QivColorSpaceBGRA))) {
        return E_FAIL;
    }
    if (FAILED(transform->SetVideoFormat(format.Get()))) {
        return E_FAIL;
    }
    ComPtr<IUnknown> converted;
    // Success codes other than S_OK count as failure here, and the returned pointer is tested as
    // well.
    if (transform->TransformFrame(picture, converted.Put()) != S_OK || !converted) {
        return E_FAIL;
    }
    // The transform returns a bare IUnknown. QueryInterface finds the frame interface and adds the
    // reference that the caller must release.
    return SUCCEEDED(
               converted->QueryInterface(IID_IQivUncompressedVideoFrame, reinterpret_cast<void**>(out))) &&
                   *out
               ? S_OK
               : E_FAIL;
}

// Lays the tiles out in list order, left to right and then top to bottom, with the first tile
// setting the size for the rest. Surplus tiles are ignored. strict decides whether a tile with too
// little data fails the call or leaves a gap.
HRESULT AssembleGrid(const std::vector<ComPtr<IQivUncompressedVideoFrame>>& tiles,
                     IQivUncompressedVideoFrame** out, LONG width, LONG height, bool strict)
{
    if (tiles.empty() || !out || width < 1 || height < 1) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    PictureBytes first;
    if (!tiles.front() || FAILED(Describe(tiles.front().Get(), first))) {
        return E_UNEXPECTED;
    }
    LONG tw = first.width, th = first.height;
    if (tw < 1 || th < 1) {
        return E_UNEXPECTED;
    }
    // Rounds up, so a partly covered edge still gets a tile: a width of 1000 with 512-pixel tiles
    // gives (1000 + 511) / 512 = 2 columns.
    int64_t columns = (int64_t{width} + tw - 1) / tw;
    int64_t rows = (int64_t{height} + th - 1) / th;
    // The counts are 16-bit, as the grid's own description stores them; a grid needing more
    // tiles than the list holds is refused before anything is allocated.
    if (columns > 0xFFFF || rows > 0xFFFF || columns * rows > static_cast<int64_t>(tiles.size())) {
        return E_UNEXPECTED;
    }
    int64_t lineBytes = int64_t{width} * 4;
    int64_t total = lineBytes * height;
    if (total > kMaxPictureBytes) {
        return E_OUTOFMEMORY;
    }
    // Every tile used must have the first tile's size and colour space, or the positions below
    // would be wrong and a smaller tile would be read past its end.
    std::vector<PictureBytes> used(static_cast<size_t>(columns * rows));
    for (size_t i = 0; i < used.size(); ++i) {
        if (!tiles[i] || FAILED(Describe(tiles[i].Get(), used[i])) || used[i].width != tw ||
            used[i].height != th || used[i].colorSpace != QivColorSpaceBGRA || used[i].stride != tw * 4) {
            return E_UNEXPECTED;
        }
    }
    ComPtr<IQivUncompressedVideoFrame> grid;
    if (FAILED(NewPicture(grid)) || FAILED(grid->put_Width(width)) || FAILED(grid->put_Height(height)) ||
        FAILED(grid->put_AspectRatioX(width)) || FAILED(grid->put_AspectRatioY(height)) ||
        FAILED(grid->put_ColorSpace(QivColorSpaceBGRA)) ||
        grid->AllocateBuffer(static_cast<LONG>(total)) != S_OK) {
        return E_FAIL;
    }
    BYTE* target = nullptr;
    LONG targetSize = 0;
    if (FAILED(grid->get_Buffer(&target)) || !target || FAILED(grid->get_BufferSize(&targetSize)) ||
        targetSize < total) {
        return E_FAIL;
    }
    // Without strict, lines that a tile lacks are not written below, and would otherwise show
    // whatever the buffer held.
    std::memset(target, 0, static_cast<size_t>(total));
    int64_t tileLine = int64_t{tw} * 4;
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t l = 0; l < th; ++l) {
            int64_t y = r * th + l;
            // The bottom row of tiles may reach past the picture: with a height of 700 and
            // 512-line tiles, the second row stops after 188 lines.
            if (y >= height) {
                break;
            }
            for (int64_t c = 0; c < columns; ++c) {
                const PictureBytes& tile = used[static_cast<size_t>(r * columns + c)];
                int64_t x = c * tw;
                // Trims the last column at the right edge. At width 1000 the second 512-pixel tile
                // gives min(2048, 4000 - 2048) = 1952 bytes, or 488 pixels; a full line would
                // spill into the next row.
                int64_t copy = std::min(tileLine, lineBytes - x * 4);
                int64_t offset = l * tileLine;
                // Tested line by line, so a tile with a short buffer still contributes the lines
                // it holds in full.
                if (!tile.buffer || offset + copy > tile.bufferSize) {
                    if (strict) {
                        return E_UNEXPECTED;
                    }
                    continue; // the tile lacks this line: it stays black in its place
                }
                std::memcpy(target + y * lineBytes + x * 4, tile.buffer + offset, static_cast<size_t>(copy));
            }
        }
    }
    if (FAILED(grid->SetDefaultStrides())) {
        return E_FAIL;
    }
    *out = grid.Detach();
    return S_OK;
}

HRESULT RotateFrame(IQivUncompressedVideoFrame* picture, IQivUncompressedVideoFrame** out, int angle)
{
    if (!picture || !out) {
        return E_POINTER;
    }
    *out = nullptr;
    // An angle of 0 is refused too, so a caller with nothing to turn has to skip the call.
    if (angle != 90 && angle != 180 && angle != 270) {
        return E_INVALIDARG;
    }
    ComPtr<IQivUncompressedVideoFrame> current(picture);
    // An angle of 270 takes three quarter turns, each into a new picture. Moving next into current
    // lets go of the picture from the turn before.
    for (int turn = 0; turn < angle / 90; ++turn) {
        ComPtr<IQivUncompressedVideoFrame> next;
        if (FAILED(RotateQuarter(current.Get(), next))) {
            return E_FAIL;
        }
        current = std::move(next);
    }
    *out = current.Detach();
    return S_OK;
}

// Turns the pixels a quarter clockwise: rows AB, CD, EF become ECA and FDB. Both buffers need
// width * height * 4 bytes without row padding, and they must not overlap, or the target would
// overwrite source pixels still to be read.
void RotatePixels90(const BYTE* source, BYTE* target, LONG width, LONG height)
{
    // Output row x holds `height` pixels: source column x from the bottom row up.
    for (LONG x = 0; x < width; ++x) {
        // Widening x before multiplying keeps the offset from overflowing a LONG in a large
        // picture.
        BYTE* row = target + int64_t{x} * height * 4;
        for (LONG k = 0; k < height; ++k) {
            std::memcpy(row + int64_t{k} * 4, source + (int64_t{height - 1 - k} * width + x) * 4, 4);
        }
    }
}

} // namespace HeifPictureOps
