// The screen DC's pixels: reading the screen through the X11 session (bit-block transfers from
// GetDC(nullptr) or the desktop window's DC), and CopyImage for bitmaps.

#include "platform/win/gdi/WinCopyImage.h"

#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"
#include "platform/win/gdi/GdiPixels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Gdi {

bool ReadScreen(const QRect& deviceRect, QImage& out)
{
    out = QImage(deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return Platform::X11::GrabScreen(deviceRect.x(), deviceRect.y(), deviceRect.width(), deviceRect.height(),
                                     out.bits(), static_cast<int>(out.bytesPerLine()));
}

namespace {

void ReleaseSharedImage(void* info)
{
    delete static_cast<std::shared_ptr<Platform::X11::SharedPixels>*>(info);
}

// The pixels of a top-down 32-bit bitmap in memory the X server can write screen reads into,
// from the bitmap's second screen read on (a bitmap read once, as a screenshot's, keeps its own
// memory); null when the bitmap keeps its own memory. The image is made the sole owner of its
// pixels first, as any write into it does, so copies of it taken earlier never change.
Platform::X11::SharedPixels* SharedScreenPixels(Bitmap* b)
{
    uchar* bits = b->Image().bits();
    if (!bits || b->dibSection || b->bottomUp) {
        return nullptr;
    }
    if (b->screenPixels && Platform::X11::SharedPixelsBits(b->screenPixels.get()) == bits) {
        return b->screenPixels.get();
    }
    if (++b->screenReads < 2) {
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(b->Image().sizeInBytes());
    std::shared_ptr<Platform::X11::SharedPixels> pixels(Platform::X11::NewSharedPixels(bytes),
                                                        Platform::X11::DeleteSharedPixels);
    if (!pixels) {
        return nullptr; // a remote display: the reads copy through the session's own segment
    }
    uchar* shared = Platform::X11::SharedPixelsBits(pixels.get());
    std::memcpy(shared, bits, bytes); // the rows the reads do not cover keep their pixels
    b->Image() = QImage(shared, b->Image().width(), b->Image().height(), b->Image().bytesPerLine(),
                        b->Image().format(), ReleaseSharedImage,
                        new std::shared_ptr<Platform::X11::SharedPixels>(pixels));
    b->screenPixels = std::move(pixels);
    return b->screenPixels.get();
}

} // namespace

bool CopyScreenInto(HDC__* dst, int x, int y, int width, int height, int xs, int ys, bool& done)
{
    done = false;
    Bitmap* b = dst->state.bitmap;
    if (!b || b->Image().isNull() || b->Image().format() != QImage::Format_ARGB32_Premultiplied ||
        dst->state.clip) {
        return true; // not for this path: the general one does it
    }
    const QPoint at = QPoint(x, y) + DeviceOffset(dst);
    const QRect target = QRect(at, QSize(width, height)).intersected(QRect(QPoint(0, 0), b->Image().size()));
    done = true;
    if (target.isEmpty()) {
        return true;
    }
    const int sx = xs + (target.left() - at.x());
    const int sy = ys + (target.top() - at.y());
    // Whole rows of a bitmap read again and again: the server writes them in place.
    if (target.left() == 0 && target.width() == b->Image().width()) {
        if (Platform::X11::SharedPixels* pixels = SharedScreenPixels(b)) {
            return Platform::X11::GrabScreenInto(
                pixels, static_cast<size_t>(target.top()) * b->Image().bytesPerLine(), sx, sy, target.width(),
                target.height());
        }
    }
    uchar* bits = b->Image().bits();
    const int stride = static_cast<int>(b->Image().bytesPerLine());
    if (!b->bottomUp) {
        return Platform::X11::GrabScreen(
            sx, sy, target.width(), target.height(),
            bits + static_cast<size_t>(target.top()) * stride + target.left() * 4, stride);
    }
    // Bottom-up rows: the picture's top row is the last stored row, so the rows are read into the
    // stored image backwards, with a negative stride.
    const int lastRow = b->Image().height() - 1 - target.top();
    return Platform::X11::GrabScreen(sx, sy, target.width(), target.height(),
                                     bits + static_cast<size_t>(lastRow) * stride + target.left() * 4,
                                     -stride);
}

} // namespace Gdi

namespace {

// Above this size a copy's rows go straight to memory: they no longer fit the caches, so ordinary
// stores would only add a read of every destination line before it is written.
constexpr size_t kStreamedCopyBytes = size_t(1) << 20;

// Copies n bytes with stores that bypass the caches; the caller fences once after its last row.
void StreamBytes(uchar* to, const uchar* from, size_t n)
{
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i) {
        to[i] = from[i];
    }
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    std::memcpy(to + i, from + i, n - i);
}

} // namespace

void Gdi::CopyRows(uchar* to, ptrdiff_t toStride, const uchar* from, ptrdiff_t fromStride, size_t bytes,
                   int rows)
{
    const bool streamed = bytes * static_cast<size_t>(std::max(rows, 0)) >= kStreamedCopyBytes;
    for (int y = 0; y < rows; ++y) {
        if (streamed) {
            StreamBytes(to + y * toStride, from + y * fromStride, bytes);
        } else {
            std::memcpy(to + y * toStride, from + y * fromStride, bytes);
        }
    }
    if (streamed) {
        _mm_sfence(); // the copy's stores are seen by every thread that reads the rows next
    }
}

namespace {

// A copy of the same size and pixel format copies the stored rows, turned over where one of the
// two bitmaps stores its rows bottom first: a screen recording copies every frame this way, and
// a bit-block transfer pixel by pixel would cost it tens of milliseconds a frame. False (nothing
// copied) when the two differ in anything but row order.
bool CopyRowsAsTheyAre(HBITMAP source, HBITMAP copy)
{
    auto* from = dynamic_cast<Gdi::Bitmap*>(static_cast<HGDIOBJ>(source));
    auto* to = dynamic_cast<Gdi::Bitmap*>(static_cast<HGDIOBJ>(copy));
    if (!from || !to || from->Image().isNull() || from->Image().size() != to->Image().size() ||
        from->Image().format() != to->Image().format() || from->bpp != to->bpp) {
        return false;
    }
    const int rows = from->Image().height();
    const size_t bytes =
        static_cast<size_t>(std::min(from->Image().bytesPerLine(), to->Image().bytesPerLine()));
    const uchar* in = from->Image().constBits();
    uchar* out = to->Image().bits();
    const qsizetype inStride = from->Image().bytesPerLine(), outStride = to->Image().bytesPerLine();
    const bool streamed = bytes * rows >= kStreamedCopyBytes;
    for (int y = 0; y < rows; ++y) {
        const int inRow = from->bottomUp ? rows - 1 - y : y;
        const int outRow = to->bottomUp ? rows - 1 - y : y;
        if (streamed) {
            StreamBytes(out + outRow * outStride, in + inRow * inStride, bytes);
        } else {
            std::memcpy(out + outRow * outStride, in + inRow * inStride, bytes);
        }
    }
    if (streamed) {
        _mm_sfence(); // the copy's stores are seen by every thread that gets the new bitmap
    }
    return true;
}

} // namespace

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_BITMAP || (flags & LR_MONOCHROME)) {
        SetLastError(type == IMAGE_BITMAP || type == IMAGE_ICON || type == IMAGE_CURSOR
                         ? ERROR_NOT_SUPPORTED
                         : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto source = reinterpret_cast<HBITMAP>(h);
    BITMAP bm{};
    if (GetObjectType(source) != OBJ_BITMAP || GetObjectW(source, sizeof(bm), &bm) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int width = cx > 0 ? cx : bm.bmWidth;
    const int height = cy > 0 ? cy : bm.bmHeight;
    const bool wantDib = (flags & LR_CREATEDIBSECTION) != 0;
    if ((flags & LR_COPYRETURNORG) && width == bm.bmWidth && height == bm.bmHeight &&
        (!wantDib || bm.bmBits != nullptr)) {
        return h;
    }
    HBITMAP copy = nullptr;
    if (wantDib) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount =
            static_cast<WORD>(bm.bmBitsPixel == 16 || bm.bmBitsPixel == 24 ? bm.bmBitsPixel : 32);
        bmi.bmiHeader.biCompression = BI_RGB;
        // A whole copy of 32-bit pixels writes every byte: its memory need not be cleared first.
        const bool whole = width == bm.bmWidth && height == bm.bmHeight && bmi.bmiHeader.biBitCount == 32;
        copy = Gdi::NewDibSection(&bmi, DIB_RGB_COLORS, nullptr, nullptr, 0, !whole);
    } else {
        copy = CreateBitmap(width, height, 1, bm.bmBitsPixel, nullptr);
    }
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (width == bm.bmWidth && height == bm.bmHeight && CopyRowsAsTheyAre(source, copy)) {
        if (flags & LR_COPYDELETEORG) {
            DeleteObject(source);
        }
        return reinterpret_cast<HANDLE>(copy);
    }
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, copy);
    const BOOL copied =
        width == bm.bmWidth && height == bm.bmHeight
            ? BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY)
            : StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    if (!copied) {
        DeleteObject(copy);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & LR_COPYDELETEORG) {
        DeleteObject(source);
    }
    return reinterpret_cast<HANDLE>(copy);
}
