#include "components/grabber/ScreenFrameCapture.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinCopyImage.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Grabber {

namespace {

// A 16-bit five-five-five pixel as an opaque 32-bit one, each channel shifted up by three.
inline uint32_t Expand555(uint16_t p)
{
    const uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    return 0xFF000000u | (r << 19) | (g << 11) | (b << 3);
}

// Copies width x height pixels of a bottom-up DIB section into a plane of width x 4 bytes a row,
// both bottom row first. The caller has checked both sizes.
bool CopyPixels(const BITMAP& bm, LONG width, LONG height, BYTE* plane)
{
    if (bm.bmBitsPixel == 32) {
        const auto* from = static_cast<const BYTE*>(bm.bmBits);
        const size_t row = static_cast<size_t>(width) * 4;
        if (bm.bmWidthBytes == width * 4) {
            std::memcpy(plane, from, row * height);
        } else {
            for (LONG y = 0; y < height; ++y) {
                std::memcpy(plane + row * y, from + static_cast<size_t>(bm.bmWidthBytes) * y, row);
            }
        }
        return true;
    }
    if (bm.bmBitsPixel == 16) {
        for (LONG y = 0; y < height; ++y) {
            const auto* from = static_cast<const BYTE*>(bm.bmBits) + static_cast<size_t>(bm.bmWidthBytes) * y;
            auto* to = plane + static_cast<size_t>(width) * 4 * y;
            for (LONG x = 0; x < width; ++x) {
                uint16_t p = 0;
                std::memcpy(&p, from + x * 2, 2);
                const uint32_t v = Expand555(p);
                std::memcpy(to + x * 4, &v, 4);
            }
        }
        return true;
    }
    return false;
}

// The bitmap's description when it is a DIB section whose bits cover width x height pixels at
// a depth the conversion knows.
bool DescribeSource(HBITMAP bitmap, LONG width, LONG height, BITMAP& bm)
{
    if (!bitmap || GetObject(bitmap, sizeof(bm), &bm) != static_cast<int>(sizeof(bm)) || !bm.bmBits) {
        return false;
    }
    if (bm.bmBitsPixel != 32 && bm.bmBitsPixel != 16) {
        return false;
    }
    const int64_t rowBytes = int64_t(width) * (bm.bmBitsPixel / 8);
    return width > 0 && height > 0 && width <= bm.bmWidth && height <= std::abs(bm.bmHeight) &&
           rowBytes <= bm.bmWidthBytes;
}

// The picture's first plane when it holds at least width x height 32-bit pixels in rows of
// width x 4 bytes.
BYTE* PlaneFor(IQivUncompressedVideoFrame* picture, LONG width, LONG height)
{
    LONG bufferSize = 0, stride = 0;
    BYTE* plane = nullptr;
    if (!picture || FAILED(picture->get_BufferSize(&bufferSize)) || bufferSize <= 0 ||
        FAILED(picture->get_Plane(0, &plane)) || !plane || FAILED(picture->get_Stride(0, &stride))) {
        return nullptr;
    }
    if (stride != width * 4 || int64_t(width) * height * 4 > bufferSize) {
        return nullptr;
    }
    return plane;
}

} // namespace

CFrameGrabber::CFrameGrabber(GrabMemory memory) : memory_(memory) {}

CFrameGrabber::~CFrameGrabber()
{
    DropMemory();
}

void CFrameGrabber::SetRect(LONG left, LONG top, LONG right, LONG bottom)
{
    rect_ = RECT{left, top, right, bottom};
}

void CFrameGrabber::DropMemory()
{
    if (pictureDC_) {
        DeleteDC(pictureDC_);
        pictureDC_ = nullptr;
    }
    if (memoryDC_) {
        DeleteDC(memoryDC_);
        memoryDC_ = nullptr;
    }
    if (memoryBitmap_) {
        DeleteObject(memoryBitmap_);
        memoryBitmap_ = nullptr;
    }
}

template <typename DrawFn> bool CFrameGrabber::Draw(LONG left, LONG top, LONG width, LONG height, DrawFn draw)
{
    HWND window = GetDesktopWindow();
    HDC hdc = GetDC(window);
    if (!hdc) {
        return false;
    }
    if (!memoryDC_) {
        memoryDC_ = CreateCompatibleDC(hdc);
    }
    if (memoryDC_ && !memoryBitmap_) {
        memoryBitmap_ = CreateCompatibleBitmap(hdc, width, height);
    }
    if (!memoryDC_ || !memoryBitmap_) {
        ReleaseDC(window, hdc);
        if (memory_ == GrabMemory::PerCall) {
            DropMemory();
        }
        return false;
    }
    HGDIOBJ previous = SelectObject(memoryDC_, memoryBitmap_);
    // A screen that cannot be read (no X11 session) gives no picture rather than a black one.
    const bool read = BitBlt(memoryDC_, 0, 0, width, height, hdc, left, top, SRCCOPY | CAPTUREBLT) != FALSE;
    if (read) {
        draw(memoryDC_);
    }
    SelectObject(memoryDC_, previous);
    ReleaseDC(window, hdc);
    if (!read && memory_ == GrabMemory::PerCall) {
        DropMemory();
    }
    return read;
}

template <typename DrawFn>
HBITMAP CFrameGrabber::Grab(LONG left, LONG top, LONG width, LONG height, DrawFn draw)
{
    if (!Draw(left, top, width, height, draw)) {
        return nullptr;
    }
    auto copy = reinterpret_cast<HBITMAP>(
        CopyImage(reinterpret_cast<HANDLE>(memoryBitmap_), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (memory_ == GrabMemory::PerCall) {
        DropMemory();
    }
    return copy;
}

bool CFrameGrabber::GrabRectInto(const CPictureOverlays* overlays, IQivUncompressedVideoFrame* picture)
{
    const LONG left = rect_.left, top = rect_.top;
    const LONG width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
    LONG pictureWidth = 0, pictureHeight = 0;
    if (!picture || FAILED(picture->get_Width(&pictureWidth)) ||
        FAILED(picture->get_Height(&pictureHeight))) {
        return false;
    }
    BITMAP kept{};
    // A picture of another size than the rectangle, or a kept bitmap of another size, goes the
    // way of a separate bitmap, which copies the part the picture holds.
    const bool sameSize =
        pictureWidth == width && pictureHeight == height &&
        (!memoryBitmap_ || (GetObject(memoryBitmap_, sizeof kept, &kept) == int(sizeof kept) &&
                            kept.bmWidth == width && std::abs(kept.bmHeight) == height));
    BYTE* plane = sameSize ? PlaneFor(picture, width, height) : nullptr;
    if (!plane) {
        HBITMAP bitmap = GrabRect(overlays);
        const bool copied = bitmap && BitmapToFrame(pictureWidth, pictureHeight, bitmap, picture);
        if (bitmap) {
            DeleteObject(bitmap);
        }
        return copied;
    }
    const bool copied = ReadInto(plane, left, top, width, height, overlays);
    if (memory_ == GrabMemory::PerCall) {
        DropMemory();
    }
    return copied;
}

bool CFrameGrabber::ReadInto(BYTE* plane, LONG left, LONG top, LONG width, LONG height,
                             const CPictureOverlays* overlays)
{
    // The screen is read straight into the picture's rows, bottom row first as it keeps them,
    // through a DIB section over its buffer.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP target = CreateDIBSectionOver(&info, plane);
    HWND window = GetDesktopWindow();
    HDC hdc = GetDC(window);
    if (!pictureDC_ && hdc) {
        pictureDC_ = CreateCompatibleDC(hdc);
    }
    // The kept bitmap the overlays are drawn on, made before the picture is written.
    const bool drawing = overlays && overlays->grabCursor;
    if (drawing && hdc && !memoryDC_) {
        memoryDC_ = CreateCompatibleDC(hdc);
    }
    if (drawing && memoryDC_ && !memoryBitmap_) {
        memoryBitmap_ = CreateCompatibleBitmap(hdc, width, height);
    }
    if (!target || !hdc || !pictureDC_ || (drawing && !memoryBitmap_)) {
        if (hdc) {
            ReleaseDC(window, hdc);
        }
        DeleteObject(target);
        return false;
    }
    HGDIOBJ previous = SelectObject(pictureDC_, target);
    if (drawing) {
        // The cursor's questions go out ahead of the screen read's: their answers come in while
        // the server writes the rows, so the overlays' reading of the cursor waits for nothing.
        AskCursorInfoAhead();
    }
    // A screen that cannot be read (no X11 session) gives no picture rather than a black one.
    bool read = BitBlt(pictureDC_, 0, 0, width, height, hdc, left, top, SRCCOPY | CAPTUREBLT) != FALSE;
    if (read && drawing) {
        // The overlays are drawn on the kept bitmap as a whole grab draws them, with the part of
        // the picture they cover copied in first and back after: the same pixels, without a copy
        // of the whole picture.
        const OverlayShot shot = overlays->Take();
        std::vector<RECT> parts = CPictureOverlays::Parts(shot, left, top);
        for (RECT& part : parts) {
            part = RECT{std::max(part.left, LONG(0)), std::max(part.top, LONG(0)),
                        std::min(part.right, width), std::min(part.bottom, height)};
        }
        std::erase_if(parts, [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; });
        if (!parts.empty()) {
            HGDIOBJ kept = SelectObject(memoryDC_, memoryBitmap_);
            auto copy = [&](HDC to, HDC from) {
                bool copied = true;
                for (const RECT& r : parts) {
                    copied = BitBlt(to, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left,
                                    r.top, SRCCOPY) &&
                             copied;
                }
                return copied;
            };
            read = copy(memoryDC_, pictureDC_);
            if (read) {
                overlays->Draw(shot, memoryDC_, left, top);
                read = copy(pictureDC_, memoryDC_);
            }
            SelectObject(memoryDC_, kept);
        }
    }
    SelectObject(pictureDC_, previous);
    ReleaseDC(window, hdc);
    DeleteObject(target);
    return read;
}

HBITMAP CFrameGrabber::GrabRect(const CPictureOverlays* overlays)
{
    const LONG left = rect_.left, top = rect_.top;
    return Grab(left, top, rect_.right - rect_.left, rect_.bottom - rect_.top, [&](HDC dc) {
        if (overlays) {
            overlays->Draw(dc, left, top);
        }
    });
}

HBITMAP CFrameGrabber::GrabDesktop(bool cursor)
{
    RECT client{};
    if (!GetClientRect(GetDesktopWindow(), &client)) {
        return nullptr;
    }
    return Grab(0, 0, std::abs(client.right - client.left), std::abs(client.bottom - client.top),
                [&](HDC dc) {
                    if (cursor) {
                        DrawCursor(dc, 0, 0);
                    }
                });
}

HBITMAP CFrameGrabber::GrabRectWithCursor(bool cursor)
{
    const LONG left = rect_.left, top = rect_.top;
    return Grab(left, top, rect_.right - rect_.left, rect_.bottom - rect_.top, [&](HDC dc) {
        if (cursor) {
            DrawCursor(dc, left, top);
        }
    });
}

bool BitmapToFrame(LONG width, LONG height, HBITMAP bitmap, IQivUncompressedVideoFrame* picture)
{
    BITMAP bm{};
    if (!DescribeSource(bitmap, width, height, bm)) {
        return false;
    }
    BYTE* plane = PlaneFor(picture, width, height);
    return plane && CopyPixels(bm, width, height, plane);
}

bool MakeFrameFromBitmap(HBITMAP bitmap, IUnknown** out)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    BITMAP bm{};
    if (!bitmap || GetObject(bitmap, sizeof(bm), &bm) != static_cast<int>(sizeof(bm))) {
        return false;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivUncompressedVideoFrame, picture.PutVoid())) ||
        !picture) {
        return false;
    }
    const LONG width = bm.bmWidth, height = std::abs(bm.bmHeight);
    picture->put_Height(height);
    picture->put_Width(width);
    picture->put_AspectRatioX(0);
    picture->put_AspectRatioY(0);
    if (bm.bmBitsPixel != 32 && bm.bmBitsPixel != 16) {
        return false;
    }
    if (FAILED(picture->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp)) ||
        FAILED(picture->SetDefaultStrides()) || FAILED(picture->AllocateBuffer(-1))) {
        return false;
    }
    BITMAP source{};
    BYTE* plane = PlaneFor(picture.Get(), width, height);
    if (!plane || !DescribeSource(bitmap, width, height, source) ||
        !CopyPixels(source, width, height, plane)) {
        return false;
    }
    return SUCCEEDED(picture->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)));
}

} // namespace Grabber
