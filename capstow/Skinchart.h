#pragma once

// The disk-space display of the capture page: a two-slice pie over the skinned panel's
// background (free space in the first colour, used space in the second) with an optional picture
// over it, and a plain colour swatch with an optional picture that serves as the pie's legend.
// Both compose their picture in an off-screen bitmap with GDI+ and copy it to the screen in one
// step. Every control starts GDI+ when it is made and shuts it down when it goes.
// User-interface thread only.

#include "platform/gdiplus/GdiPlus.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <memory>

class TSkinChart : public TspSkinPanel
{
public:
    explicit TSkinChart(TComponent* AOwner);
    ~TSkinChart() override;

    // Keeps its own copy of the whole bitmap (none for null); the caller keeps its bitmap.
    void SetImage(Gdiplus::Bitmap* Bitmap);
    Gdiplus::Bitmap* Image() const { return image_.get(); }

    // (0, 0, client width - 1, client height - 1) since the last resize.
    Gdiplus::RectF ChartRect;
    // Degrees, clockwise from the positive x axis: the first slice runs from StartAngle over
    // SweepAngle, the second over the rest of the circle.
    float StartAngle = 45.0f;
    float SweepAngle = 45.0f;
    // Written by the owner, who then repaints.
    Gdiplus::ARGB FirstColor = 0x9900FF00;
    Gdiplus::ARGB SecondColor = 0x990000FF;

protected:
    // The skinned panel into a bitmap of the client size, the two slices and the picture over
    // it, then the bitmap onto the DC.
    void PaintWindow(HDC DC) override;
    void Paint() override;
    void Resize() override;

private:
    ULONG_PTR gdiplusToken_ = 0;
    std::unique_ptr<Gdiplus::Bitmap> image_;
};

// The pie of a drive: free space against the total.
class TSkinChartDiskSpace : public TSkinChart
{
public:
    explicit TSkinChartDiskSpace(TComponent* AOwner);

    // The free slice's extent from the byte counts; nothing happens when both equal the last
    // values. A Total of 0 with free bytes, or more free than total, shows the free slice alone.
    void SetDiskSpace(int64_t Total, int64_t Free);

    // The byte counts last given, -1 before the first.
    int64_t Total = -1;
    int64_t Free = -1;
};

class TBackgroundPanel : public TCustomControl
{
public:
    explicit TBackgroundPanel(TComponent* AOwner);
    ~TBackgroundPanel() override;

    // Keeps its own copy of the whole bitmap (none for null); the caller keeps its bitmap.
    void SetImage(Gdiplus::Bitmap* Bitmap);
    Gdiplus::Bitmap* Image() const { return image_.get(); }
    // The off-screen picture of the client size; none before the first resize.
    Gdiplus::Bitmap* Buffer() const { return buffer_.get(); }

    // Written by the owner, who then repaints.
    Gdiplus::ARGB BackgroundColor = 0xFFFFFFFF;

protected:
    void Paint() override;
    void Resize() override;

private:
    ULONG_PTR gdiplusToken_ = 0;
    std::unique_ptr<Gdiplus::Bitmap> buffer_;
    std::unique_ptr<Gdiplus::Bitmap> image_;
};
