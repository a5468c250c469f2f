#include "widgets/controls/Jexgradientpanel.h"

#include "platform/gdiplus/GdiPlus.h"

namespace {

Gdiplus::Color ColorOf(TColor c, BYTE alpha)
{
    const uint32_t rgb = static_cast<uint32_t>(c);
    return Gdiplus::Color(alpha, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

TJEXGradientPanel::TJEXGradientPanel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    UpdatePoints();
}

TJEXGradientPanel::~TJEXGradientPanel()
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TJEXGradientPanel::UpdatePoints()
{
    if (vertical_) {
        start_ = TPoint(0, Height());
        end_ = TPoint(0, -1);
    } else {
        start_ = TPoint(0, 0);
        end_ = TPoint(Width(), 0);
    }
}

void TJEXGradientPanel::SetVertical(bool Value)
{
    vertical_ = Value;
    UpdatePoints();
    Invalidate();
}

void TJEXGradientPanel::SetUseSkinColor(bool Value)
{
    useSkinColor_ = Value;
    Invalidate();
}

void TJEXGradientPanel::SetTransporent(bool Value)
{
    transporent_ = Value;
    Invalidate();
}

void TJEXGradientPanel::SetStartColor(TColor Value)
{
    startColor_ = Value;
    Invalidate();
}

void TJEXGradientPanel::SetEndColor(TColor Value)
{
    endColor_ = Value;
    Invalidate();
}

void TJEXGradientPanel::SetSkinData(TspSkinData* Value)
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    skinData_ = Value;
    if (skinData_) {
        skinData_->FreeNotification(this);
    }
    Invalidate();
}

void TJEXGradientPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == skinData_) {
        skinData_ = nullptr;
    }
}

void TJEXGradientPanel::Paint()
{
    const int W = Width(), H = Height();
    if (W <= 0 || H <= 0) {
        return;
    }
    // The end points follow the size the control has now.
    UpdatePoints();
    if (useSkinColor_ && skinData_ && !(ComponentState() & csDesigning)) {
        startColor_ = skinData_->SkinColors().cHighLight;
        endColor_ = skinData_->SkinColors().cWindow;
    }
    Gdiplus::Graphics screen(Canvas()->Handle());
    Gdiplus::Bitmap image(W, H, Gdiplus::PixelFormat32bppARGB);
    if (screen.GetLastStatus() != Gdiplus::Ok || image.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    Gdiplus::Graphics g(&image);
    Gdiplus::LinearGradientBrush brush(Gdiplus::Point(start_.x, start_.y), Gdiplus::Point(end_.x, end_.y),
                                       ColorOf(startColor_, 255), ColorOf(endColor_, transporent_ ? 0 : 255));
    if (g.GetLastStatus() != Gdiplus::Ok || brush.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    g.FillRectangle(&brush, 0, 0, W, H);
    screen.DrawImage(&image, 0, 0, 0, 0, W, H, Gdiplus::UnitPixel);
}
