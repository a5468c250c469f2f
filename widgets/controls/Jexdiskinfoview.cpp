#include "widgets/controls/Jexdiskinfoview.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Messages.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr TColor kUsedColor = 0x008000; // green
constexpr TColor kFreeColor = 0x0000FF; // red

} // namespace

TJEXDiskInfoView::TJEXDiskInfoView(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXDiskInfoView")
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    TControlStyle style = ControlStyle();
    style << csClickEvents << csDoubleClicks;
    SetControlStyle(style);
}

TJEXDiskInfoView::~TJEXDiskInfoView()
{
    image_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TJEXDiskInfoView::SetValue(double v)
{
    if (v == value_) {
        return;
    }
    if (std::isnan(v) || v < 0) {
        v = 0;
    } else if (v > 100) {
        v = 100;
    }
    value_ = v;
    RebuildImage();
    Invalidate();
}

void TJEXDiskInfoView::SetSkinData(TspSkinData* Value)
{
    TspSkinCustomControl::SetSkinData(Value);
    RebuildImage();
    Invalidate();
}

void TJEXDiskInfoView::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    RebuildImage();
    Invalidate();
}

void TJEXDiskInfoView::Resize()
{
    TspSkinCustomControl::Resize();
    RebuildImage();
    Invalidate();
}

void TJEXDiskInfoView::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TspSkinCustomControl::WndProc(Message);
}

void TJEXDiskInfoView::CreateControlDefaultImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlDefaultImage(B);
    DrawImage(B);
}

void TJEXDiskInfoView::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    DrawImage(B);
}

void TJEXDiskInfoView::DrawImage(TBitmap* B)
{
    if (!image_) {
        RebuildImage();
    }
    B->Canvas()->Draw(0, 0, image_.get());
}

void TJEXDiskInfoView::RebuildImage()
{
    const TJEXDiskInfoViewSkinData* entry = SkinEntry<TJEXDiskInfoViewSkinData>();
    TBitmap* picture = entry && SkinData() ? SkinData()->Picture(entry->PictureIndex) : nullptr;
    image_ = std::make_unique<TBitmap>();

    if (!entry || !picture) {
        image_->SetSize(Width(), Height());
        TCanvas* c = image_->Canvas();
        // Multiplied before dividing, on the whole percent.
        const int split = Width() * static_cast<int>(std::trunc(value_)) / 100;
        c->Brush()->SetColor(kUsedColor);
        c->Rectangle(0, 0, split, Height());
        c->Brush()->SetColor(kFreeColor);
        c->Rectangle(split, 0, Width(), Height());
        return;
    }

    const TRect& freeRect = entry->FreeRect;
    const TRect& usedRect = entry->UsedRect;
    const int w = freeRect.Width();
    const int h = freeRect.Height();
    image_->SetSize(w, h);
    if (w <= 0 || h <= 0) {
        return;
    }

    // The "used" picture, then a mask with the used sector opaque.
    TBitmap used;
    used.SetSize(w, h);
    used.Canvas()->CopyRect(TRect(0, 0, w, h), picture->Canvas(),
                            TRect(usedRect.left, usedRect.top, usedRect.left + w, usedRect.top + h));
    std::unique_ptr<Gdiplus::Bitmap> usedImage(Gdiplus::Bitmap::FromHBITMAP(used.Handle(), nullptr));

    Gdiplus::Bitmap mask(w, h, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&mask);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        g.FillPie(&white, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h), 180.0f,
                  static_cast<Gdiplus::REAL>(value_ * 3.6));
    }

    // Colour from the used picture, alpha from the mask.
    Gdiplus::Bitmap composed(w, h, Gdiplus::PixelFormat32bppARGB);
    const Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData out{}, colour{}, alpha{};
    if (composed.LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &out) ==
        Gdiplus::Ok) {
        const bool haveColour =
            usedImage && usedImage->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB,
                                             &colour) == Gdiplus::Ok;
        const bool haveAlpha = mask.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB,
                                             &alpha) == Gdiplus::Ok;
        for (int y = 0; y < h; ++y) {
            auto* o = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.Scan0) + y * out.Stride);
            const auto* c = haveColour ? reinterpret_cast<const uint32_t*>(
                                             static_cast<uint8_t*>(colour.Scan0) + y * colour.Stride)
                                       : nullptr;
            const auto* a =
                haveAlpha
                    ? reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(alpha.Scan0) + y * alpha.Stride)
                    : nullptr;
            for (int x = 0; x < w; ++x) {
                const uint32_t rgb = c ? (c[x] & 0x00FFFFFFu) : 0;
                const uint32_t al = a ? (a[x] & 0xFF000000u) : 0;
                o[x] = al | rgb;
            }
        }
        composed.UnlockBits(&out);
        if (haveColour) {
            usedImage->UnlockBits(&colour);
        }
        if (haveAlpha) {
            mask.UnlockBits(&alpha);
        }
    }

    // The "free" picture with the used sector over it.
    image_->Canvas()->CopyRect(TRect(0, 0, w, h), picture->Canvas(),
                               TRect(freeRect.left, freeRect.top, freeRect.left + w, freeRect.top + h));
    Gdiplus::Graphics g(image_->Canvas()->Handle());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.DrawImage(&composed, 0, 0);
}
