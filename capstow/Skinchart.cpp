#include "capstow/Skinchart.h"

#include <algorithm>

namespace {

std::unique_ptr<Gdiplus::Bitmap> CloneBitmap(Gdiplus::Bitmap* bitmap)
{
    if (!bitmap) {
        return nullptr;
    }
    const Gdiplus::Rect bounds(0, 0, INT(bitmap->GetWidth()), INT(bitmap->GetHeight()));
    return std::unique_ptr<Gdiplus::Bitmap>(bitmap->Clone(bounds, bitmap->GetPixelFormat()));
}

} // namespace

TSkinChart::TSkinChart(TComponent* AOwner) : TspSkinPanel(AOwner)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

TSkinChart::~TSkinChart()
{
    image_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TSkinChart::SetImage(Gdiplus::Bitmap* Bitmap)
{
    image_ = CloneBitmap(Bitmap);
}

void TSkinChart::Resize()
{
    TspSkinPanel::Resize();
    ChartRect = Gdiplus::RectF(0, 0, float(ClientWidth() - 1), float(ClientHeight() - 1));
}

void TSkinChart::Paint()
{
    PaintWindow(Canvas()->Handle());
}

void TSkinChart::PaintWindow(HDC DC)
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (width <= 0 || height <= 0) {
        return;
    }
    Gdiplus::Bitmap picture(width, height, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&picture);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        HDC panelDC = graphics.GetHDC();
        TspSkinPanel::PaintWindow(panelDC);
        graphics.ReleaseHDC(panelDC);
        const Gdiplus::RectF pie(ChartRect.X + 3, ChartRect.Y + 3, ChartRect.Width - 6, ChartRect.Height - 6);
        // Before the first resize the rectangle is empty: only the panel shows.
        if (pie.Width > 0 && pie.Height > 0) {
            Gdiplus::SolidBrush first{Gdiplus::Color(FirstColor)};
            Gdiplus::SolidBrush second{Gdiplus::Color(SecondColor)};
            if (SweepAngle > 0) {
                graphics.FillPie(&first, pie.X, pie.Y, pie.Width, pie.Height, StartAngle, SweepAngle);
            }
            if (SweepAngle < 360) {
                graphics.FillPie(&second, pie.X, pie.Y, pie.Width, pie.Height, StartAngle + SweepAngle,
                                 360 - SweepAngle);
            }
        }
        if (image_) {
            graphics.DrawImage(image_.get(), ChartRect);
        }
    }
    Gdiplus::Graphics screen(DC);
    screen.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    screen.DrawImage(&picture, 0, 0);
}

TSkinChartDiskSpace::TSkinChartDiskSpace(TComponent* AOwner) : TSkinChart(AOwner) {}

void TSkinChartDiskSpace::SetDiskSpace(int64_t NewTotal, int64_t NewFree)
{
    if (NewTotal == Total && NewFree == Free) {
        return;
    }
    Total = NewTotal;
    Free = NewFree;
    if (Free <= 0) {
        SweepAngle = 0;
    } else if (Total <= 0 || Free >= Total) {
        // No size to compare with, or more free than the drive holds: all of it is free.
        SweepAngle = 360;
    } else {
        SweepAngle = float(double(360 * Free) / double(Total));
    }
    Invalidate();
}

TBackgroundPanel::TBackgroundPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

TBackgroundPanel::~TBackgroundPanel()
{
    image_.reset();
    buffer_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TBackgroundPanel::SetImage(Gdiplus::Bitmap* Bitmap)
{
    image_ = CloneBitmap(Bitmap);
}

void TBackgroundPanel::Resize()
{
    TCustomControl::Resize();
    buffer_.reset();
    if (ClientWidth() > 0 && ClientHeight() > 0) {
        buffer_ =
            std::make_unique<Gdiplus::Bitmap>(ClientWidth(), ClientHeight(), Gdiplus::PixelFormat32bppARGB);
    }
}

void TBackgroundPanel::Paint()
{
    if (!buffer_) {
        return;
    }
    const INT width = ClientWidth();
    const INT height = ClientHeight();
    {
        Gdiplus::Graphics graphics(buffer_.get());
        Gdiplus::SolidBrush ground{Gdiplus::Color(BackgroundColor)};
        graphics.FillRectangle(&ground, 0, 0, width, height);
        if (image_) {
            graphics.DrawImage(image_.get(), 0, 0, width, height);
        }
    }
    Gdiplus::Graphics screen(Canvas()->Handle());
    screen.DrawImage(buffer_.get(), 0, 0, width, height);
}
