#include "components/grabber/PictureOverlays.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinTray.h"
#include "platform/win/gdi/WinGdi.h"

#include <cstring>

namespace Grabber {

void DrawCursor(HDC hdc, int32_t left, int32_t top)
{
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetCursorInfo(&info) || !info.hCursor) {
        return;
    }
    ICONINFO icon{};
    if (!GetIconInfo(info.hCursor, &icon)) {
        return;
    }
    DrawIconEx(hdc, info.ptScreenPos.x - left - static_cast<int>(icon.xHotspot),
               info.ptScreenPos.y - top - static_cast<int>(icon.yHotspot), info.hCursor, 0, 0, 0, nullptr,
               DI_NORMAL | DI_DEFAULTSIZE);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
}

std::shared_ptr<Gdiplus::Bitmap> MakeHighlightPicture(IUnknown* picture)
{
    if (!picture) {
        return nullptr;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(picture->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid())) || !frame) {
        return nullptr;
    }
    LONG colorSpace = 0, width = 0, height = 0, bufferSize = 0, stride = 0;
    BYTE* buffer = nullptr;
    if (FAILED(frame->get_ColorSpace(&colorSpace)) ||
        (colorSpace != QivColorSpaceBGRA && colorSpace != (QivColorSpaceBGRA | QivColorSpaceBottomUp))) {
        return nullptr;
    }
    if (FAILED(frame->get_Width(&width)) || FAILED(frame->get_Height(&height)) ||
        FAILED(frame->get_Buffer(&buffer)) || FAILED(frame->get_BufferSize(&bufferSize)) ||
        FAILED(frame->get_Stride(0, &stride))) {
        return nullptr;
    }
    // The copy reads width x height x 4 bytes from the buffer: refuse a picture whose buffer is
    // shorter or whose rows are laid out otherwise.
    const int64_t bytes = int64_t(width) * height * 4;
    if (width <= 0 || height <= 0 || !buffer || bytes > bufferSize || stride != width * 4 ||
        bytes > INT32_MAX) {
        return nullptr;
    }
    auto bitmap = std::make_shared<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    const auto* from = buffer;
    auto* to = static_cast<BYTE*>(data.Scan0);
    for (LONG y = 0; y < height; ++y) {
        std::memcpy(to + static_cast<ptrdiff_t>(y) * data.Stride, from + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    }
    if (bitmap->UnlockBits(&data) != Gdiplus::Ok) {
        return nullptr;
    }
    if ((colorSpace & QivColorSpaceBottomUp) &&
        Gdiplus::GdipImageRotateFlip(bitmap.get(), Gdiplus::RotateNoneFlipY) != Gdiplus::Ok) {
        return nullptr;
    }
    return bitmap;
}

void CPictureOverlays::SetHighlightPicture(std::shared_ptr<Gdiplus::Bitmap> picture)
{
    highlight_ = std::move(picture);
    hotSpot_ = POINT{0, 0};
    if (highlight_) {
        hotSpot_ = POINT{static_cast<LONG>(highlight_->GetWidth() / 2),
                         static_cast<LONG>(highlight_->GetHeight() / 2)};
    }
}

void CPictureOverlays::SetHighlightHotSpot(int32_t x, int32_t y)
{
    hotSpot_ = POINT{x, y};
}

void CPictureOverlays::Draw(HDC hdc, int32_t left, int32_t top) const
{
    if (!grabCursor) {
        return;
    }
    if (mouseEventsHighLight) {
        marks_.Draw(animator_, hdc, left, top, markAgeing);
    }
    if (mouseHighLight && highlight_) {
        CURSORINFO info{};
        info.cbSize = sizeof(info);
        if (GetCursorInfo(&info) && info.hCursor) {
            Gdiplus::Graphics graphics(hdc);
            graphics.DrawImage(highlight_.get(), static_cast<INT>(info.ptScreenPos.x - hotSpot_.x - left),
                               static_cast<INT>(info.ptScreenPos.y - hotSpot_.y - top),
                               static_cast<INT>(highlight_->GetWidth()),
                               static_cast<INT>(highlight_->GetHeight()));
        }
    }
    DrawCursor(hdc, left, top);
}

} // namespace Grabber
