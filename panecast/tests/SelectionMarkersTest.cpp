// The pick outline's ring as it grows and shrinks, the recording-area marker's brackets, flashing
// and pulsing, and the measurement hints' sizes from their texts.

#include "panecast/SelectionMarkers.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The window's shape holds the client point.
bool InShape(TForm& form, int x, int y)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool inside = GetWindowRgn(form.Handle(), region) != ERROR && PtInRegion(region, x, y);
    DeleteObject(region);
    return inside;
}

TSize TextSize(const UnicodeString& text)
{
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    bitmap.Canvas()->Font()->SetName(u"Tahoma");
    bitmap.Canvas()->Font()->SetHeight(-9);
    TRect r(0, 0, 0, 0);
    bitmap.Canvas()->TextRect(r, text, TTextFormat() << tfCalcRect << tfNoPrefix);
    return TSize(r.Width(), r.Height());
}

} // namespace

// The ring runs 2 to 6 pixels and back, its opacity 35 a step from 100; an 11-pixel window is a
// ring at 5 and filled at 6.
TEST(SelectionMarkersTest, PickOutlineRingGrowsAndShrinks)
{
    (void)Application;
    TFormQIVPCFrame frame(nullptr);
    const TRect d = Screen->DesktopRect();
    frame.SetFrame(true, TRect(d.left + 100, d.top + 50, d.left + 111, d.top + 150));
    EXPECT_TRUE(frame.Visible());
    EXPECT_TRUE(frame.CtmrAnimate->Enabled());
    EXPECT_EQ(frame.CtmrAnimate->Interval(), 75u);
    EXPECT_EQ(frame.FrameRect(), TRect(100, 50, 111, 150));

    struct Step
    {
        int thickness, opacity;
        bool middleShown; // the middle column of the 11-pixel window
    };
    const std::vector<Step> steps = {{2, 100, false}, {3, 135, false}, {4, 170, false}, {5, 205, false},
                                     {6, 240, true},  {5, 205, false}, {4, 170, false}, {3, 135, false},
                                     {2, 100, false}, {3, 135, false}};
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            frame.CtmrAnimateTimer(nullptr);
        }
        const Step& s = steps[i];
        EXPECT_EQ(frame.Thickness(), s.thickness) << "tick " << i;
        EXPECT_EQ(frame.AlphaBlendValue(), s.opacity) << "tick " << i;
        EXPECT_EQ(InShape(frame, 105, 100), s.middleShown) << "tick " << i;
        // The ring lies inside the window's rectangle.
        EXPECT_TRUE(InShape(frame, 100, 100));
        EXPECT_TRUE(InShape(frame, 110, 100));
        EXPECT_FALSE(InShape(frame, 99, 100));
        EXPECT_FALSE(InShape(frame, 111, 100));
        EXPECT_EQ(InShape(frame, 104, 100), s.thickness >= 5) << "tick " << i;
    }

    // Hidden, the animation stops; shown again, it starts from the thinnest ring.
    frame.SetFrame(false, TRect());
    EXPECT_FALSE(frame.Visible());
    EXPECT_FALSE(frame.CtmrAnimate->Enabled());
    frame.SetFrame(true, TRect(d.left + 100, d.top + 50, d.left + 111, d.top + 150));
    EXPECT_EQ(frame.Thickness(), 2);
    EXPECT_TRUE(frame.CtmrAnimate->Enabled());
}

// Up to 100 pixels a side the marker is a closed ring 8 pixels outside the area; above, four
// brackets whose arms run 50 pixels from each corner.
TEST(SelectionMarkersTest, MarkerIsARingOrFourBrackets)
{
    (void)Application;
    struct Case
    {
        int size;
        bool topMiddle, leftMiddle;
    };
    for (const Case& c : {Case{100, true, true}, Case{101, false, false}}) {
        TFormQIVPCHalo halo(nullptr);
        const TRect d = Screen->DesktopRect();
        halo.SetHalo(true, TRect(d.left + 200, d.top + 100, d.left + 200 + c.size, d.top + 100 + c.size));
        EXPECT_TRUE(halo.Visible());
        EXPECT_EQ(halo.AlphaBlendValue(), 200);
        const int mid = c.size / 2;
        EXPECT_EQ(InShape(halo, 200 + mid, 95), c.topMiddle) << c.size;
        EXPECT_EQ(InShape(halo, 200 + mid, 100 + c.size + 4), c.topMiddle) << c.size;
        EXPECT_EQ(InShape(halo, 195, 100 + mid), c.leftMiddle) << c.size;
        // The corners' arms, just outside the area, and never the area itself.
        EXPECT_TRUE(InShape(halo, 192, 92)) << c.size;
        EXPECT_TRUE(InShape(halo, 200 + 49, 99)) << c.size;
        EXPECT_TRUE(InShape(halo, 200 + c.size + 7, 100 + c.size + 7)) << c.size;
        EXPECT_FALSE(InShape(halo, 191, 92)) << c.size;
        EXPECT_FALSE(InShape(halo, 200, 100)) << c.size;
        EXPECT_FALSE(InShape(halo, 200 + mid, 100 + mid)) << c.size;
    }
}

// Flashing is lime until the first tick, then white and lime; stopping leaves lime. Pulsing runs
// the opacity 250 down to 50 and back in steps of 40; stopping gives the base opacity back.
TEST(SelectionMarkersTest, MarkerFlashesAndPulses)
{
    (void)Application;
    TFormQIVPCHalo halo(nullptr);
    halo.SetHalo(true, TRect(10, 10, 300, 200));
    EXPECT_EQ(halo.CtmrFlash->Interval(), 1000u);
    EXPECT_EQ(halo.CtmrMorph->Interval(), 50u);

    halo.StartFlash();
    EXPECT_TRUE(halo.Flashing());
    EXPECT_EQ(halo.Color(), clLime);
    const TColor flashes[] = {clWhite, clLime, clWhite};
    for (TColor expected : flashes) {
        halo.CtmrFlashTimer(nullptr);
        EXPECT_EQ(halo.Color(), expected);
    }
    halo.StopFlash();
    EXPECT_FALSE(halo.Flashing());
    EXPECT_EQ(halo.Color(), clLime);

    halo.StartFlash();
    halo.StartPulse();
    EXPECT_FALSE(halo.Flashing());
    EXPECT_TRUE(halo.Pulsing());
    EXPECT_EQ(halo.AlphaBlendValue(), 250);
    std::vector<int> seen;
    for (int i = 0; i < 11; ++i) {
        halo.CtmrMorphTimer(nullptr);
        seen.push_back(halo.AlphaBlendValue());
    }
    EXPECT_EQ(seen, (std::vector<int>{210, 170, 130, 90, 50, 90, 130, 170, 210, 250, 210}));
    halo.StopPulse();
    EXPECT_EQ(halo.AlphaBlendValue(), 200);

    // Hidden, flashing and pulsing stop.
    halo.StartFlash();
    halo.SetHalo(false, TRect());
    EXPECT_FALSE(halo.Visible());
    EXPECT_FALSE(halo.Flashing());
    EXPECT_FALSE(halo.Pulsing());
}

// A hint's size is its text's with 4-pixel margins and 4 more for its arrow: the position hint
// holds two lines; the height hint's text is turned to run downward, so its width comes from the
// text's height.
TEST(SelectionMarkersTest, HintsAreSizedFromTheirText)
{
    (void)Application;
    TFormQIVPCHint position(nullptr);
    EXPECT_EQ(position.Kind(), 0);
    EXPECT_EQ(position.Angle(), 0);
    EXPECT_EQ(position.Font()->Name(), UnicodeString(u"Tahoma"));
    EXPECT_EQ(position.Font()->Height(), -9);
    EXPECT_EQ(position.Color(), clWhite);
    EXPECT_EQ(position.AlphaBlendValue(), 192);
    position.SetHintText(u"120\n340");
    const TSize two = TextSize(u"120\n340");
    const TSize one = TextSize(u"120");
    EXPECT_GT(two.cy, one.cy * 3 / 2);
    EXPECT_EQ(position.Width(), two.cx + 12);
    EXPECT_EQ(position.Height(), two.cy + 12);

    TFormQIVPCHint width(nullptr);
    width.SetKind(1);
    width.SetHintText(u"640 px");
    const TSize w = TextSize(u"640 px");
    EXPECT_EQ(width.Angle(), 0);
    EXPECT_EQ(width.Width(), w.cx + 8);
    EXPECT_EQ(width.Height(), w.cy + 12);

    TFormQIVPCHint height(nullptr);
    height.SetHintText(u"480 px");
    height.SetKind(-1);
    const TSize h = TextSize(u"480 px");
    EXPECT_EQ(height.Angle(), -90);
    EXPECT_EQ(height.Width(), h.cy + 8 + 4);
    EXPECT_EQ(height.Height(), h.cx + 8);
    // Another negative kind changes nothing; a positive one turns the text back.
    height.SetKind(-5);
    EXPECT_EQ(height.Kind(), -1);
    height.SetKind(2);
    EXPECT_EQ(height.Angle(), 0);
    EXPECT_EQ(height.Width(), h.cx + 8);
}
