// The disk chart and its legend swatch drawn to pixels: the pie's rectangle inside a 65 by 65
// chart, the slices' angles for given byte counts, the picture over the pie, the repaints that
// SetDiskSpace asks for, and the swatch's colour and picture.

#include "capstow/Skinchart.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using TestSupport::PumpUntil;

constexpr Gdiplus::ARGB kRed = 0xFFFF0000;
constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;

// The chart with its painting reachable, counting the repaints it asks for.
class ProbeChart : public TSkinChartDiskSpace
{
public:
    using TSkinChartDiskSpace::TSkinChartDiskSpace;
    void Invalidate() override
    {
        ++invalidations;
        TSkinChartDiskSpace::Invalidate();
    }
    // What the chart paints on a window of its size.
    std::unique_ptr<TBitmap> Render()
    {
        auto picture = std::make_unique<TBitmap>();
        picture->SetPixelFormat(pf32bit);
        picture->SetSize(Width(), Height());
        picture->Canvas()->Brush()->SetColor(clBlack);
        picture->Canvas()->FillRect(TRect(0, 0, Width(), Height()));
        PaintWindow(picture->Canvas()->Handle());
        return picture;
    }
    int invalidations = 0;
};

class ProbeSwatch : public TBackgroundPanel
{
public:
    using TBackgroundPanel::TBackgroundPanel;
    void Paint() override
    {
        TBackgroundPanel::Paint();
        ++paints;
    }
    int paints = 0;
};

class SkinchartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 200, 200);
        chart_ = new ProbeChart(form_.get());
        chart_->SetParent(form_.get());
        chart_->SetBounds(0, 0, 65, 65);
        chart_->FirstColor = kRed;
        chart_->SecondColor = kBlue;
    }

    // The colour at the angle (degrees, clockwise from the positive x axis) and distance from
    // the pie's centre.
    static TColor At(TBitmap& picture, double degrees, double radius)
    {
        const double a = degrees * std::numbers::pi / 180.0;
        return picture.Canvas()->Pixels(int(std::lround(32 + radius * std::cos(a))),
                                        int(std::lround(32 + radius * std::sin(a))));
    }

    std::unique_ptr<TForm> form_;
    ProbeChart* chart_ = nullptr;
};

TEST_F(SkinchartTest, APieOf65PixelsSitsThreePixelsInside)
{
    EXPECT_EQ(chart_->ChartRect.X, 0);
    EXPECT_EQ(chart_->ChartRect.Y, 0);
    EXPECT_EQ(chart_->ChartRect.Width, 64);
    EXPECT_EQ(chart_->ChartRect.Height, 64);
    chart_->SetDiskSpace(100, 100);
    std::unique_ptr<TBitmap> picture = chart_->Render();
    TCanvas* c = picture->Canvas();
    // The pie (3, 3, 58, 58): its centre at 32, its radius 29.
    EXPECT_EQ(c->Pixels(32, 59), clRed);
    EXPECT_EQ(c->Pixels(5, 32), clRed);
    const TColor ground = c->Pixels(1, 1);
    EXPECT_NE(ground, clRed);
    for (const auto [x, y] : {std::pair{32, 62}, {62, 32}, {32, 1}, {1, 32}}) {
        EXPECT_EQ(c->Pixels(x, y), ground) << x << "," << y << " lies outside the pie";
    }
}

TEST_F(SkinchartTest, TheFreeSliceSpansItsShareFrom45Degrees)
{
    const struct
    {
        const char* name;
        bool setValues;
        int64_t total, free;
        float sweep;
        // Angles that lie in the free slice and in the used one.
        std::vector<double> freeAngles, usedAngles;
    } cases[] = {
        {"a quarter free", true, 100000000000, 25000000000, 90, {50, 90, 130}, {40, 140, 180, 270, 0}},
        {"nothing free", true, 100000000000, 0, 0, {}, {50, 90, 130, 270}},
        {"all free", true, 100000000000, 100000000000, 360, {0, 90, 180, 270}, {}},
        {"never given", false, 0, 0, 45, {50, 67.5, 85}, {40, 95, 180, 270}},
        // Outside what a drive reports: the free slice alone.
        {"more free than total", true, 100, 200, 360, {0, 180}, {}},
        {"no total", true, 0, 5, 360, {0, 180}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_ = std::make_unique<TForm>(nullptr);
        chart_ = new ProbeChart(form_.get());
        chart_->SetParent(form_.get());
        chart_->SetBounds(0, 0, 65, 65);
        chart_->FirstColor = kRed;
        chart_->SecondColor = kBlue;
        if (c.setValues) {
            chart_->SetDiskSpace(c.total, c.free);
        }
        EXPECT_EQ(chart_->StartAngle, 45.0f);
        EXPECT_FLOAT_EQ(chart_->SweepAngle, c.sweep);
        std::unique_ptr<TBitmap> picture = chart_->Render();
        for (double angle : c.freeAngles) {
            EXPECT_EQ(At(*picture, angle, 25), clRed) << angle << " degrees";
        }
        for (double angle : c.usedAngles) {
            EXPECT_EQ(At(*picture, angle, 25), clBlue) << angle << " degrees";
        }
    }
}

TEST_F(SkinchartTest, OnlyChangedValuesRepaint)
{
    chart_->invalidations = 0;
    chart_->SetDiskSpace(100000000000, 0);
    EXPECT_EQ(chart_->invalidations, 1);
    chart_->SetDiskSpace(100000000000, 0);
    EXPECT_EQ(chart_->invalidations, 1) << "the same two values";
    chart_->SetDiskSpace(100000000000, 1000000);
    chart_->SetDiskSpace(99000000000, 1000000);
    EXPECT_EQ(chart_->invalidations, 3);
    EXPECT_EQ(chart_->Total, 99000000000);
    EXPECT_EQ(chart_->Free, 1000000);
}

TEST_F(SkinchartTest, ThePictureIsACopyDrawnOverThePie)
{
    auto green = std::make_unique<Gdiplus::Bitmap>(8, 8, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(green.get());
        Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF00FF00)};
        g.FillRectangle(&brush, 0, 0, 8, 8);
    }
    chart_->SetImage(green.get());
    green.reset();
    std::unique_ptr<TBitmap> picture = chart_->Render();
    EXPECT_EQ(picture->Canvas()->Pixels(32, 52), clLime);
    EXPECT_EQ(picture->Canvas()->Pixels(2, 2), clLime) << "stretched over the whole chart";
    chart_->SetImage(nullptr);
    EXPECT_EQ(chart_->Image(), nullptr);
}

TEST_F(SkinchartTest, TheSwatchShowsItsColourWithThePictureOverIt)
{
    auto* swatch = new ProbeSwatch(form_.get());
    EXPECT_EQ(swatch->BackgroundColor, 0xFFFFFFFFu) << "opaque white";
    swatch->SetParent(form_.get());
    swatch->SetBounds(100, 100, 17, 17);
    ASSERT_NE(swatch->Buffer(), nullptr);
    EXPECT_EQ(swatch->Buffer()->GetWidth(), 17u);
    form_->Show();
    const auto painted = [&] {
        const int before = swatch->paints;
        swatch->Repaint();
        return PumpUntil([&] { return swatch->paints > before; }, 30000);
    };
    const auto pixel = [&](int x, int y) {
        Gdiplus::Color color;
        swatch->Buffer()->GetPixel(x, y, &color);
        return color.GetValue();
    };
    ASSERT_TRUE(painted());
    EXPECT_EQ(pixel(8, 8), 0xFFFFFFFFu);
    swatch->BackgroundColor = 0xFFEC6E30;
    ASSERT_TRUE(painted());
    EXPECT_EQ(pixel(0, 0), 0xFFEC6E30u);
    EXPECT_EQ(pixel(16, 16), 0xFFEC6E30u);

    // A frame picture: its transparent middle shows the colour.
    auto frame = std::make_unique<Gdiplus::Bitmap>(17, 17, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(frame.get());
        Gdiplus::SolidBrush black{Gdiplus::Color(0xFF000000)};
        g.FillRectangle(&black, 0, 0, 17, 2);
    }
    swatch->SetImage(frame.get());
    frame.reset();
    ASSERT_TRUE(painted());
    EXPECT_EQ(pixel(8, 0), 0xFF000000u);
    EXPECT_EQ(pixel(8, 8), 0xFFEC6E30u);
}

} // namespace
