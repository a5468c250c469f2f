#include "components/bdmenu/CVisualDisplay.h"

#include "platform/win/gdi/WinGdi.h"

namespace BluRayMenu {

namespace {

constexpr Gdiplus::ARGB kOpaqueBlack = 0xFF000000;

} // namespace

CVisualDisplay::CVisualDisplay()
{
    refresh_ = 1;
    Resize(1280, 720);
    if (!picture_) {
        viewCorrection_ = 0;
    }
}

CVisualDisplay::~CVisualDisplay()
{
    FreeBackBuffer();
}

void CVisualDisplay::MakePicture()
{
    // Display commands name any size; menus are at most 1920 x 1080, and a picture beyond the
    // bound would only exhaust memory.
    if (menuWidth_ <= 0 || menuHeight_ <= 0 || menuWidth_ > kMaxPictureSide ||
        menuHeight_ > kMaxPictureSide) {
        return;
    }
    auto picture = std::make_unique<Gdiplus::Bitmap>(menuWidth_, menuHeight_, Gdiplus::PixelFormat32bppARGB);
    if (picture->GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    picture_ = std::move(picture);
}

void CVisualDisplay::Resize(int width, int height)
{
    std::lock_guard guard(lock_);
    menuWidth_ = width;
    menuHeight_ = height;
    surface_.reset();
    picture_.reset();
    MakePicture();
    if (picture_) {
        surface_ = std::make_unique<Gdiplus::Graphics>(picture_.get());
        surface_->Clear(kOpaqueBlack);
    }
}

Gdiplus::Graphics* CVisualDisplay::GetSurface()
{
    std::lock_guard guard(lock_);
    return surface_.get();
}

bool CVisualDisplay::IsStandardDefinition() const
{
    return menuWidth_ == 720 && (menuHeight_ == 576 || menuHeight_ == 480);
}

bool CVisualDisplay::IsWideStandardDefinition() const
{
    return IsStandardDefinition() && aspectX_ == 16 && aspectY_ == 9;
}

void CVisualDisplay::SetTarget(HDC dc, int left, int top, int right, int bottom, IBluRayMenuImp* menu)
{
    std::lock_guard guard(lock_);
    aspectX_ = menu ? menu->GetAspectX() : 0;
    aspectY_ = menu ? menu->GetAspectY() : 0;
    SetWindow(dc, left, top, right, bottom);
    if (surface_) {
        // Every draw of the page starts from black.
        surface_->Clear(kOpaqueBlack);
    }
}

void CVisualDisplay::SetWindow(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard guard(lock_);
    windowDC_ = dc;
    windowRect_ = {left, top, right - left, bottom - top};
    const int width = right - left;
    const int height = bottom - top;
    if (width != window_.width || height != window_.height || window_.x != 0 || window_.y != 0) {
        surface_.reset();
        window_ = {0, 0, width, height};
    }
    if (!picture_) {
        MakePicture();
    }
    if (picture_ && !surface_) {
        surface_ = std::make_unique<Gdiplus::Graphics>(picture_.get());
    }
    if (viewCorrection_) {
        ComputeTarget();
    }
    refresh_ = 1;
}

void CVisualDisplay::ComputeTarget()
{
    const int ww = window_.width;
    const int wh = window_.height;
    if (ww <= 0 || wh <= 0 || menuWidth_ <= 0 || menuHeight_ <= 0) {
        // A window of no size (minimised) shows nothing; its ratio is not defined.
        target_ = {0, 0, ww > 0 ? ww : 0, wh > 0 ? wh : 0};
        return;
    }
    const double f = static_cast<double>(ww) / wh;
    double o = static_cast<double>(menuWidth_) / menuHeight_;
    double m = static_cast<double>(menuHeight_) / menuWidth_;
    if (IsStandardDefinition()) {
        o = 4.0 / 3.0;
        m = 0.75;
        if (aspectX_ > 0 && aspectY_ > 0) {
            o = static_cast<double>(aspectX_) / aspectY_;
            m = static_cast<double>(aspectY_) / aspectX_;
        }
    }
    if (o < f) {
        target_.width = static_cast<int>(o * wh);
        target_.height = wh;
        target_.x = ww / 2 - static_cast<int>(o * wh / 2);
        target_.y = 0;
    } else if (f < o) {
        target_.width = ww;
        target_.height = static_cast<int>(m * ww);
        target_.x = 0;
        target_.y = wh / 2 - static_cast<int>(m * ww / 2);
    } else {
        target_ = {0, 0, ww, wh};
    }
}

CVisualDisplay::Area CVisualDisplay::GetDrawnRect() const
{
    std::lock_guard guard(lock_);
    if (!IsWideStandardDefinition()) {
        return target_;
    }
    const int th = target_.height;
    return {target_.x, target_.y + th / 2 - th * 2 / 3, target_.width, th * 4 / 3};
}

bool CVisualDisplay::WindowToMenu(int x, int y, int& menuX, int& menuY)
{
    std::lock_guard guard(lock_);
    menuX = x;
    menuY = y;
    if (!viewCorrection_ || menuWidth_ <= 0 || menuHeight_ <= 0) {
        return false;
    }
    if (IsStandardDefinition()) {
        // Read in the target rectangle: the buttons of a wide picture answer hit tests with the
        // picture's 4/3 stretch themselves, as it is drawn.
        if (target_.width <= 0 || target_.height <= 0) {
            return false;
        }
        menuX = static_cast<int>(static_cast<double>(x - target_.x) / target_.width * 720);
        menuY = static_cast<int>(static_cast<double>(y - target_.y) / target_.height * menuHeight_);
        return true;
    }
    const int dx = x - target_.x;
    const int dy = y - target_.y;
    if (target_.x != 0 && target_.y != 0) {
        return true;
    }
    if (window_.width <= 0 || window_.height <= 0) {
        return false;
    }
    const double scale = target_.x != 0 ? static_cast<double>(menuHeight_) / window_.height
                                        : static_cast<double>(menuWidth_) / window_.width;
    menuX = static_cast<int>(dx * scale);
    menuY = static_cast<int>(dy * scale);
    return true;
}

void CVisualDisplay::FreeBackBuffer()
{
    if (backDC_) {
        if (previousBitmap_) {
            SelectObject(backDC_, previousBitmap_);
        }
        DeleteDC(backDC_);
    }
    if (backBitmap_) {
        DeleteObject(backBitmap_);
    }
    backDC_ = nullptr;
    backBitmap_ = nullptr;
    previousBitmap_ = nullptr;
    backRect_ = {};
}

bool CVisualDisplay::PrepareBackBuffer()
{
    if (backDC_ && backRect_ == windowRect_) {
        return true;
    }
    FreeBackBuffer();
    backDC_ = CreateCompatibleDC(windowDC_);
    backBitmap_ =
        backDC_ ? CreateCompatibleBitmap(windowDC_, windowRect_.width, windowRect_.height) : nullptr;
    if (!backDC_ || !backBitmap_) {
        FreeBackBuffer();
        return false;
    }
    previousBitmap_ = SelectObject(backDC_, backBitmap_);
    backRect_ = windowRect_;
    return true;
}

Gdiplus::Status CVisualDisplay::Present(int requestedWidth, bool highSpeed)
{
    std::lock_guard guard(lock_);
    if (!windowDC_ || !picture_) {
        return Gdiplus::InvalidParameter;
    }
    const int ww = window_.width;
    const int wh = window_.height;
    if (ww <= 0 || wh <= 0) {
        // Nothing of the window is visible.
        return Gdiplus::Ok;
    }
    if (!PrepareBackBuffer()) {
        return Gdiplus::OutOfMemory;
    }
    Gdiplus::Status status = Gdiplus::Ok;
    {
        Gdiplus::Graphics graphics(backDC_);
        graphics.SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
        graphics.SetInterpolationMode(highSpeed ? Gdiplus::InterpolationModeNearestNeighbor
                                                : Gdiplus::InterpolationModeBilinear);
        Gdiplus::SolidBrush black(kOpaqueBlack);
        if (!viewCorrection_) {
            graphics.FillRectangle(&black, 0, 0, ww, wh);
            graphics.SetClip(Gdiplus::Rect(0, 0, ww, wh));
            status = graphics.DrawImage(picture_.get(), 0, 0);
        } else if (requestedWidth <= 0 || requestedWidth > target_.width) {
            const Area drawn = GetDrawnRect();
            status = graphics.DrawImage(picture_.get(),
                                        Gdiplus::Rect(drawn.x, drawn.y, drawn.width, drawn.height));
            if (target_.x == 0) {
                graphics.FillRectangle(&black, 0, 0, ww, target_.y);
                graphics.FillRectangle(&black, 0, target_.y + target_.height, ww,
                                       wh - target_.y - target_.height);
            } else if (target_.y == 0) {
                graphics.FillRectangle(&black, 0, 0, target_.x, wh);
                graphics.FillRectangle(&black, target_.x + target_.width, 0, ww - target_.x - target_.width,
                                       wh);
            }
        } else {
            // A 16:9 frame of the requested width, centred.
            const int fw = requestedWidth;
            const int fh = static_cast<int>(requestedWidth * 0.5625);
            const int fx = (ww - fw) / 2;
            const int fy = (wh - fh) / 2;
            graphics.FillRectangle(&black, 0, 0, ww, fy);
            graphics.FillRectangle(&black, 0, fy + fh, ww, wh - fy - fh);
            graphics.FillRectangle(&black, 0, fy, fx, fh);
            graphics.FillRectangle(&black, fx + fw, fy, ww - fx - fw, fh);
            status = graphics.DrawImage(picture_.get(), Gdiplus::Rect(fx, fy, fw, fh));
        }
    }
    BitBlt(windowDC_, windowRect_.x, windowRect_.y, windowRect_.width, windowRect_.height, backDC_, 0, 0,
           SRCCOPY);
    return status;
}

std::unique_ptr<Gdiplus::Bitmap> CVisualDisplay::BackBufferCopy() const
{
    std::lock_guard guard(lock_);
    if (!backBitmap_) {
        return nullptr;
    }
    auto copy = std::make_unique<Gdiplus::Bitmap>(backBitmap_, nullptr);
    if (copy->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    return copy;
}

} // namespace BluRayMenu
