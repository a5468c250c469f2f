/*
 * Paints a two-colour gradient on a control. The setters store a value and invalidate, so the
 * drawing happens in Paint, which takes the line from GradientStart and GradientEnd and the
 * colours from the fields or the skin. Each instance starts GDI+ in its constructor and holds the
 * token until its destructor.
 */
#include "widgets/controls/Jexgradientpanel.h"

#include "platform/gdiplus/GdiPlus.h"

namespace {

Gdiplus::Color ColorOf(TColor c, BYTE alpha)
{
    // TColor keeps red in the lowest byte, so 255 becomes red 255, green 0, blue 0; the top byte
    // is dropped.
    const uint32_t rgb = static_cast<uint32_t>(c);
    return Gdiplus::Color(alpha, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

TJEXGradientPanel::TJEXGradientPanel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

TJEXGradientPanel::~TJEXGradientPanel()
{
    if (skinData_) {
        skinData_->RemoveFreeNotification(this);
    }
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

// The end points follow the size the control has when it paints.
TPoint TJEXGradientPanel::GradientStart() const
{
    return vertical_ ? TPoint(0, Height()) : TPoint(0, 0);
}

TPoint TJEXGradientPanel::GradientEnd() const
{
    // Ending one pixel above the top keeps row 0 short of the point where the brush starts
    // repeating: with Height 9, row 0 lies 9/10 along the line.
    return vertical_ ? TPoint(0, -1) : TPoint(Width(), 0);
}

void TJEXGradientPanel::SetVertical(bool Value)
{
    vertical_ = Value;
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
    // Leave the old skin before joining the new one, so that only the current skin notifies this
    // control; null just detaches.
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
    // Forgetting a skin that is being destroyed keeps Paint and the destructor from using a
    // dangling pointer.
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
    // The skin colours overwrite the fields, so StartColor and EndColor return them after such a
    // paint. At design time the set colours stay.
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
    const TPoint start = GradientStart(), end = GradientEnd();
    Gdiplus::LinearGradientBrush brush(Gdiplus::Point(start.x, start.y), Gdiplus::Point(end.x, end.y),
                                       ColorOf(startColor_, 255), ColorOf(endColor_, transporent_ ? 0 : 255));
    if (g.GetLastStatus() != Gdiplus::Ok || brush.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    g.FillRectangle(&brush, 0, 0, W, H);
    screen.DrawImage(&image, 0, 0, 0, 0, W, H, Gdiplus::UnitPixel);
}
