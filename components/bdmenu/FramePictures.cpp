/*
 * Turns a GDI+ bitmap into a media frame. PictureToFrame creates the frame object, sets its size
 * and colour space, has it allocate a buffer and then lets CopyBitmapToFrame fill plane 0.
 * CopyBitmapToFrame can also be given a frame set up by another caller, so it asks the frame for
 * its layout and checks it before a byte is copied.
 */
#include "components/bdmenu/FramePictures.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"

#include <algorithm>
#include <cstring>

namespace BluRayMenu {

bool CopyBitmapToFrame(Gdiplus::Bitmap& bitmap, IQivUncompressedVideoFrame* frame)
{
    if (!frame) {
        return false;
    }
    // The getters' results are not looked at. Each value starts at zero or null instead, so one
    // that a getter leaves untouched fails the checks below.
    LONG frameWidth = 0;
    LONG frameHeight = 0;
    LONG stride = 0;
    LONG bufferSize = 0;
    BYTE* buffer = nullptr;
    BYTE* plane = nullptr;
    frame->get_Width(&frameWidth);
    frame->get_Height(&frameHeight);
    frame->get_Stride(0, &stride);
    frame->get_Buffer(&buffer);
    frame->get_BufferSize(&bufferSize);
    frame->get_Plane(0, &plane);
    const int w = static_cast<int>(bitmap.GetWidth());
    const int h = static_cast<int>(bitmap.GetHeight());
    const size_t row = static_cast<size_t>(w) * 4u;
    if (frameWidth != w || frameHeight != h || w <= 0 || h <= 0 || !plane || !buffer || stride < 0 ||
        static_cast<size_t>(stride) < row || plane < buffer) {
        return false;
    }
    const size_t offset = static_cast<size_t>(plane - buffer);
    // The last row needs only its pixels, not a whole stride. A 4 by 3 picture with stride 20 and
    // the plane at offset 0 needs 20 * 2 + 16 = 56 bytes, so a 56-byte buffer passes.
    if (offset + static_cast<size_t>(stride) * static_cast<size_t>(h - 1) + row >
        static_cast<size_t>(std::max<LONG>(bufferSize, 0))) {
        return false;
    }
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData locked{};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return false;
    }
    // A negative locked stride, which means bottom-up rows, is refused here as well. The result is
    // kept in a flag rather than returned at once, because the bitmap must be unlocked on both
    // outcomes.
    const bool fits = locked.Scan0 && static_cast<int>(locked.Width) == w &&
                      static_cast<int>(locked.Height) == h && locked.Stride >= static_cast<INT>(row);
    if (fits) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(plane + static_cast<size_t>(y) * static_cast<size_t>(stride),
                        static_cast<const BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride,
                        row);
        }
    }
    bitmap.UnlockBits(&locked);
    return fits;
}

Com::ComPtr<IUnknown> PictureToFrame(Gdiplus::Bitmap& bitmap)
{
    const LONG width = static_cast<LONG>(bitmap.GetWidth());
    const LONG height = static_cast<LONG>(bitmap.GetHeight());
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (width <= 0 || height <= 0 ||
        FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivUncompressedVideoFrame), frame.PutVoid())) ||
        !frame) {
        return {};
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(frame->put_Height(height)) || FAILED(frame->put_Width(width)) ||
        FAILED(frame->put_AspectRatioX(0)) || FAILED(frame->put_AspectRatioY(0)) ||
        FAILED(frame->put_ColorSpace(QivColorSpaceBGRA)) || FAILED(frame->SetDefaultStrides()) ||
        FAILED(frame->AllocateBuffer(-1)) || FAILED(frame->get_Buffer(&buffer)) || !buffer ||
        FAILED(frame->get_BufferSize(&size)) || size <= 0) {
        return {};
    }
    // Only the pixels of each row are copied later, so the bytes between a row's end and the next
    // stride keep the zeros set here.
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!CopyBitmapToFrame(bitmap, frame.Get())) {
        return {};
    }
    Com::ComPtr<IUnknown> result;
    frame->QueryInterface(__uuidof(IUnknown), result.PutVoid());
    return result;
}

} // namespace BluRayMenu
