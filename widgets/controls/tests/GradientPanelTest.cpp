// The gradient panel: the separator line black to navy pixel by pixel, the fade to transparent,
// the vertical direction, and the skin's colours replacing the panel's own.

#include "widgets/controls/Jexgradientpanel.h"

#include "platform/skin/TspSkinData.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Paints the panel onto a bitmap, as its parent's paint would onto the window.
class Panel : public TJEXGradientPanel
{
public:
    using TJEXGradientPanel::TJEXGradientPanel;
    // The caller owns the returned bitmap. Paint runs against the bitmap's handle, so the panel
    // needs neither a window nor a visible form. Its size is the panel's at the time of the call,
    // so SetBounds has to come first.
    std::unique_ptr<TBitmap> PaintImage()
    {
        auto image = std::make_unique<TBitmap>();
        image->SetPixelFormat(pf32bit);
        image->SetSize(Width(), Height());
        // Cleared to zero, alpha included, so a pixel that Paint leaves out reads as fully
        // transparent black and fails the alpha checks.
        for (int y = 0; y < Height(); ++y) {
            std::memset(image->ScanLine(y), 0, static_cast<size_t>(Width()) * 4);
        }
        Canvas()->SetHandle(image->Canvas()->Handle());
        Paint();
        // The handle belongs to the bitmap's canvas, so the panel gives it up before the bitmap
        // passes to a caller who may free it.
        Canvas()->SetHandle(nullptr);
        return image;
    }
};

struct Bgra
{
    int b, g, r, a;
};

// Works only on a 32-bit bitmap, whose pixels lie in memory as blue, green, red, alpha. The
// coordinates are not checked.
Bgra PixelAt(TBitmap* image, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(image->ScanLine(y)) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

class GradientPanelTest : public ::testing::Test
{
protected:
    GradientPanelTest()
    {
        // The form owns the panel and frees it, so the fixture has no delete.
        panel = new Panel(&form);
        panel->SetParent(&form);
    }
    TForm form{nullptr};
    Panel* panel;
};

} // namespace

TEST_F(GradientPanelTest, AOnePixelLineRunsFromBlackToNavy)
{
    // The defaults have to be read before the setters below change them.
    EXPECT_TRUE(panel->UseSkinColor());
    EXPECT_EQ(panel->StartColor(), clWindow);
    EXPECT_EQ(panel->EndColor(), TColor(255));
    panel->SetBounds(0, 0, 200, 1);
    panel->SetUseSkinColor(false);
    panel->SetStartColor(clBlack);
    panel->SetEndColor(clNavy);
    EXPECT_EQ(panel->GradientStart(), TPoint(0, 0));
    // The end lies one past the last pixel, 199, which is why the expected values below take pixel
    // centres over the full width.
    EXPECT_EQ(panel->GradientEnd(), TPoint(200, 0));
    auto image = panel->PaintImage();
    int previous = -1;
    for (int x = 0; x < 200; ++x) {
        const Bgra p = PixelAt(image.get(), x, 0);
        // Navy is (0, 0, 128): only blue grows, evenly along the line.
        const double expected = 128.0 * (x + 0.5) / 200.0;
        // At x = 100 the expected blue is 128 * 100.5 / 200 = 64.32, so 63 to 65 pass.
        EXPECT_NEAR(p.b, expected, 1.5) << x;
        EXPECT_EQ(p.g, 0) << x;
        EXPECT_EQ(p.r, 0) << x;
        EXPECT_EQ(p.a, 255) << x;
        EXPECT_GE(p.b, previous) << x;
        previous = p.b;
    }
    EXPECT_LE(PixelAt(image.get(), 0, 0).b, 1);
    EXPECT_GE(PixelAt(image.get(), 199, 0).b, 127);
}

TEST_F(GradientPanelTest, TransporentFadesToFullTransparency)
{
    panel->SetBounds(0, 0, 100, 4);
    panel->SetUseSkinColor(false);
    // TColor keeps red in the lowest byte. Both ends are the same red, so only alpha can vary
    // along the line.
    panel->SetStartColor(TColor(0x0000FF)); // red
    panel->SetEndColor(TColor(0x0000FF));
    panel->SetTransporent(true);
    auto image = panel->PaintImage();
    for (int y = 0; y < 4; ++y) {
        // The ideal alpha is 253.7 at the first pixel centre and 1.3 at the last, so neither end
        // is exactly 255 or 0.
        EXPECT_GE(PixelAt(image.get(), 0, y).a, 253) << y;
        EXPECT_LE(PixelAt(image.get(), 99, y).a, 2) << y;
    }
    int previous = 256;
    for (int x = 0; x < 100; ++x) {
        const Bgra p = PixelAt(image.get(), x, 2);
        EXPECT_NEAR(p.a, 255.0 * (1 - (x + 0.5) / 100.0), 1.5) << x;
        EXPECT_LE(p.a, previous);
        previous = p.a;
    }
    // Without it the end stays opaque.
    panel->SetTransporent(false);
    image = panel->PaintImage();
    EXPECT_EQ(PixelAt(image.get(), 99, 0).a, 255);
    EXPECT_EQ(PixelAt(image.get(), 99, 0).r, 255);
}

TEST_F(GradientPanelTest, VerticalRunsFromBottomToTop)
{
    panel->SetBounds(0, 0, 3, 64);
    panel->SetUseSkinColor(false);
    panel->SetStartColor(clBlack);
    panel->SetEndColor(clWhite);
    panel->SetVertical(true);
    EXPECT_EQ(panel->GradientStart(), TPoint(0, 64));
    EXPECT_EQ(panel->GradientEnd(), TPoint(0, -1));
    auto image = panel->PaintImage();
    EXPECT_LT(PixelAt(image.get(), 1, 63).g, 8);
    EXPECT_GT(PixelAt(image.get(), 1, 0).g, 245);
    for (int y = 1; y < 64; ++y) {
        // A larger y is nearer the black start at the bottom, so green may not rise on the way
        // down.
        EXPECT_LE(PixelAt(image.get(), 1, y).g, PixelAt(image.get(), 1, y - 1).g) << y;
        EXPECT_EQ(PixelAt(image.get(), 0, y).g, PixelAt(image.get(), 2, y).g) << y;
    }
}

TEST_F(GradientPanelTest, TheSkinsColoursReplaceThePanelsWithUseSkinColor)
{
    TspSkinData skin(&form);
    // Both skin colours are the same green, so the middle pixel is green whichever end takes which
    // colour.
    skin.SkinColors().cHighLight = TColor(0x00FF00);
    skin.SkinColors().cWindow = TColor(0x00FF00);
    panel->SetBounds(0, 0, 50, 1);
    panel->SetStartColor(clBlack);
    panel->SetEndColor(clBlack);
    panel->SetSkinData(&skin);
    auto image = panel->PaintImage();
    EXPECT_EQ(PixelAt(image.get(), 25, 0).g, 255);
    EXPECT_EQ(panel->StartColor(), TColor(0x00FF00));

    // Off: the panel's own colours; a freed skin is let go.
    panel->SetUseSkinColor(false);
    // Set again because StartColor has just read back the skin's green in place of the black given
    // earlier.
    panel->SetStartColor(clBlack);
    panel->SetEndColor(clBlack);
    image = panel->PaintImage();
    EXPECT_EQ(PixelAt(image.get(), 25, 0).g, 0);
    panel->SetUseSkinColor(true);
    {
        // Without an owner, the delete below is the only release. The panel must drop its pointer
        // then, or the next paint would read freed memory.
        auto* other = new TspSkinData(nullptr);
        panel->SetSkinData(other);
        delete other;
    }
    EXPECT_EQ(panel->SkinData(), nullptr);
    image = panel->PaintImage();
    EXPECT_EQ(PixelAt(image.get(), 25, 0).g, 0);
}
