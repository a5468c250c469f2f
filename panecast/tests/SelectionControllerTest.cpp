// The screen selection controller without a display: the area's geometry on the desktop, the
// modes and their events, the hints beside the area, the edit visuals and the marker, the key that
// ends a pick, and the rectangle handed to the grabber.

#include "panecast/SelectionController.h"
#include "panecast/SelectionMarkers.h"
#include "panecast/SelectionOverlays.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Selection
{
    std::unique_ptr<TForm> owner = std::make_unique<TForm>(nullptr);
    std::unique_ptr<TJEXScreenSelection> s = std::make_unique<TJEXScreenSelection>(owner.get());
    std::vector<std::string> events;
    TRect desk = Screen->DesktopRect();

    Selection()
    {
        s->OnModeChanging = [this](TObject*, TJEXSelectionMode m) {
            events.push_back("changing " + std::to_string(s->Mode()) + "->" + std::to_string(m));
        };
        s->OnModeChange = [this](TObject*) { events.push_back("mode " + std::to_string(s->Mode())); };
        s->OnRectChange = [this](TObject*) { events.push_back("rect"); };
    }
    ~Selection()
    {
        s->OnModeChanging = nullptr;
        s->OnModeChange = nullptr;
        s->OnRectChange = nullptr;
        s.reset();
        owner.reset();
    }
    TRect At(int left, int top, int right, int bottom) const
    {
        return TRect(desk.left + left, desk.top + top, desk.left + right, desk.top + bottom);
    }
};

} // namespace

TEST(SelectionControllerTest, StartsWithACentredAreaAndNoMode)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    EXPECT_EQ(s.Mode(), smNone);
    EXPECT_EQ(s.HaloMode(), hmHidden);
    EXPECT_EQ(s.PickCursor, crCross);
    EXPECT_EQ(s.MinSize().cx, 36);
    EXPECT_EQ(s.HoveredWindow(), nullptr);
    const int left = (Screen->Width() - 640) / 2, top = (Screen->Height() - 480) / 2;
    EXPECT_EQ(s.BoundsRect(), TRect(left, top, left + 640, top + 480));
    EXPECT_EQ(s.GetCenter(), TPoint(left + 320, top + 240));
    EXPECT_EQ(s.WidthHint()->HintText(), UnicodeString(u"640 px"));
    EXPECT_EQ(s.HeightHint()->HintText(), UnicodeString(u"480 px"));
    EXPECT_EQ(s.PositionHint()->HintText(), IntToStr(left) + u"\n" + IntToStr(top));
    EXPECT_EQ(s.HeightHint()->Angle(), -90);
    // Nothing shows without a mode.
    EXPECT_FALSE(s.Shadowing()->Visible());
    EXPECT_FALSE(s.RectWindow()->Visible());
    EXPECT_FALSE(s.PositionHint()->Visible());
    // The lines wait at the desktop's corner, one pixel thick.
    EXPECT_EQ(s.VerticalLine()->BoundsRect(),
              TRect(sel.desk.left, sel.desk.top, sel.desk.left + 1, sel.desk.bottom));
    EXPECT_EQ(s.HorizontalLine()->BoundsRect(),
              TRect(sel.desk.left, sel.desk.top, sel.desk.right, sel.desk.top + 1));
}

// In area mode a rectangle is cut to the desktop and widened to 36 pixels, the deficit split with
// the odd pixel on the right (bottom), and pushed back onto the desktop at its edges.
TEST(SelectionControllerTest, AreasAreWidenedAndKeptOnTheDesktop)
{
    (void)Application;
    Selection sel;
    sel.s->SetMode(smArea);
    const int W = sel.desk.Width(), H = sel.desk.Height();
    struct Case
    {
        const char* what;
        TRect in, out;
    };
    const Case cases[] = {
        {"30 wide: 3 and 3", sel.At(100, 100, 130, 200), sel.At(97, 100, 133, 200)},
        {"31 wide: 2 and 3", sel.At(100, 100, 131, 200), sel.At(98, 100, 134, 200)},
        {"30 high: 3 and 3", sel.At(100, 100, 200, 130), sel.At(100, 97, 200, 133)},
        {"10 wide at the right edge", sel.At(W - 10, 100, W + 20, 200), sel.At(W - 36, 100, W, 200)},
        {"narrow past the left edge", sel.At(-20, 100, 10, 200), sel.At(0, 100, 36, 200)},
        {"low past the bottom", sel.At(100, H - 5, 200, H + 40), sel.At(100, H - 36, 200, H)},
        {"larger than the desktop", sel.At(-50, -50, W + 50, H + 50), sel.At(0, 0, W, H)},
        {"36 stays", sel.At(10, 10, 46, 46), sel.At(10, 10, 46, 46)},
    };
    for (const Case& c : cases) {
        sel.s->SetBoundsRect(c.in);
        EXPECT_EQ(sel.s->BoundsRect(), c.out) << c.what;
        EXPECT_EQ(sel.s->RectWindow()->GetScreenRect(), c.out) << c.what;
        EXPECT_EQ(sel.s->WidthHint()->HintText(), IntToStr(c.out.Width()) + u" px") << c.what;
    }
}

// A mode change announces the new mode before it takes it, then the change; the same mode or the
// same rectangle announce nothing, and during a pick the rectangle cannot be set.
TEST(SelectionControllerTest, ModesAndRectanglesAnnounceOnlyChanges)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    s.SetMode(smArea);
    EXPECT_EQ(sel.events, (std::vector<std::string>{"changing 0->1", "rect", "mode 1"}));
    EXPECT_TRUE(s.Shadowing()->Visible());
    EXPECT_TRUE(s.RectWindow()->Visible());
    EXPECT_TRUE(s.WidthHint()->Visible());
    sel.events.clear();
    s.SetMode(smArea);
    s.SetBoundsRect(s.BoundsRect());
    EXPECT_TRUE(sel.events.empty());
    s.SetBoundsRect(sel.At(10, 20, 310, 220));
    EXPECT_EQ(sel.events, (std::vector<std::string>{"rect"}));

    // A pick hides the area and keeps it for a key that ends the pick.
    sel.events.clear();
    s.SetMode(smWindow);
    EXPECT_EQ(sel.events.front(), "changing 1->2");
    EXPECT_EQ(sel.events.back(), "mode 2");
    EXPECT_FALSE(s.RectWindow()->Visible());
    EXPECT_TRUE(s.VerticalLine()->Visible());
    EXPECT_EQ(Screen->Cursor(), crCross);
    const TRect during = s.BoundsRect();
    s.SetBoundsRect(sel.At(0, 0, 100, 100));
    EXPECT_EQ(s.BoundsRect(), during);

    s.SetMode(smNone);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(s.Shadowing()->Visible());
    EXPECT_FALSE(s.VerticalLine()->Visible());
    EXPECT_FALSE(s.Frame()->Visible());
    EXPECT_FALSE(s.PositionHint()->Visible());
    // Without a mode the rectangle is kept as given, unwidened.
    s.SetBoundsRect(sel.At(5, 5, 15, 15));
    EXPECT_EQ(s.BoundsRect(), sel.At(5, 5, 15, 15));
}

// A key during a pick brings back the area shown before it; a pick started without an area
// brings back the last saved one, at first the empty rectangle made a 36-pixel area at the corner.
TEST(SelectionControllerTest, AKeyDuringAPickRestoresTheArea)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    const UINT key = HookMessages().Keyboard;
    ASSERT_NE(key, 0u);

    s.SetMode(smWindow);
    sel.owner->Perform(key, 'Q', 0);
    EXPECT_EQ(s.Mode(), smArea);
    EXPECT_EQ(s.BoundsRect(), sel.At(0, 0, 36, 36));

    s.SetBoundsRect(sel.At(100, 120, 400, 320));
    s.SetMode(smWindow);
    s.SetBoundsRect(sel.At(0, 0, 50, 50));
    sel.owner->Perform(key, VK_ESCAPE, 0);
    EXPECT_EQ(s.Mode(), smArea);
    EXPECT_EQ(s.BoundsRect(), sel.At(100, 120, 400, 320));
    EXPECT_TRUE(s.RectWindow()->Visible());

    s.SetMode(smNone);
    s.SetMode(smWindow);
    sel.owner->Perform(key, 'A', 0);
    EXPECT_EQ(s.BoundsRect(), sel.At(100, 120, 400, 320));
    // Outside a pick a key changes nothing.
    s.SetBoundsRect(sel.At(10, 10, 100, 100));
    sel.owner->Perform(key, 'A', 0);
    EXPECT_EQ(s.BoundsRect(), sel.At(10, 10, 100, 100));
}

// The hints sit inside a large area (position at the corner, width at the top's middle, height at
// the left side's middle); around a 40-pixel area they move out: the width hint above, the height
// hint to the left, the position hint outside the top-left corner.
TEST(SelectionControllerTest, HintsMoveOutOfASmallArea)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    s.SetMode(smArea);
    const TRect big = sel.At(100, 100, 500, 400);
    s.SetBoundsRect(big);
    const TRect p = s.GetPositionHintRect(), w = s.GetWidthHintRect(), h = s.GetHeightHintRect();
    EXPECT_EQ(p.TopLeft(), TPoint(big.left + 6, big.top + 6));
    EXPECT_EQ(w.TopLeft(), TPoint(big.left + (big.Width() - w.Width()) / 2, big.top + 6));
    EXPECT_EQ(h.TopLeft(), TPoint(big.left + 6, big.top + (big.Height() - h.Height()) / 2));

    const TRect small = sel.At(300, 300, 340, 340);
    s.SetBoundsRect(small);
    const TRect p2 = s.GetPositionHintRect(), w2 = s.GetWidthHintRect(), h2 = s.GetHeightHintRect();
    EXPECT_EQ(w2.bottom, small.top + 6 - 7) << testing::PrintToString(w2);
    EXPECT_EQ(w2.left, small.left + (small.Width() - w2.Width()) / 2);
    EXPECT_EQ(h2.right, small.left + 6 - 7) << testing::PrintToString(h2);
    EXPECT_GE(h2.top, small.top);
    EXPECT_EQ(p2.right, small.left + 6 - 7) << testing::PrintToString(p2);
    EXPECT_EQ(p2.bottom, small.top + 6 - 7);
}

// Hiding the edit visuals hides the rectangle window and the hints and keeps the area; showing
// them works only in area mode. The marker follows the halo mode and flashing stops lime.
TEST(SelectionControllerTest, EditVisualsAndTheMarker)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    s.SetMode(smArea);
    const TRect area = sel.At(200, 150, 600, 450);
    s.SetBoundsRect(area);
    s.SetEditVisible(false);
    EXPECT_FALSE(s.EditVisible());
    EXPECT_FALSE(s.RectWindow()->Visible());
    EXPECT_FALSE(s.WidthHint()->Visible());
    EXPECT_EQ(s.BoundsRect(), area);
    s.SetEditVisible(true);
    EXPECT_TRUE(s.RectWindow()->Visible());
    EXPECT_TRUE(s.HeightHint()->Visible());

    s.SetHaloMode(hmFlash);
    TFormQIVPCHalo& halo = *s.Halo();
    EXPECT_TRUE(halo.Visible());
    EXPECT_TRUE(halo.Flashing());
    TRect around = area;
    around.Offset(-halo.Left(), -halo.Top());
    EXPECT_EQ(halo.AreaRect(), around);
    halo.CtmrFlashTimer(nullptr);
    EXPECT_EQ(halo.Color(), clWhite);
    s.SetHaloMode(hmSteady);
    EXPECT_FALSE(halo.Flashing());
    EXPECT_EQ(halo.Color(), clLime);
    s.SetHaloMode(hmPulse);
    EXPECT_TRUE(halo.Pulsing());
    s.SetHaloMode(hmHidden);
    EXPECT_FALSE(halo.Visible());
    EXPECT_FALSE(halo.Pulsing());

    // Without a mode the edit visuals stay hidden.
    s.SetEditVisible(false);
    s.SetMode(smNone);
    s.SetEditVisible(false);
    s.SetEditVisible(true);
    EXPECT_FALSE(s.RectWindow()->Visible());
}

// The grabber's rectangle: the selection scaled by the display factor and only then made even,
// widened where the desktop has room and narrowed where it has not, and kept on the desktop.
TEST(SelectionControllerTest, GrabberRectIsEvenAfterScaling)
{
    struct Case
    {
        const char* what;
        TRect selection;
        double scale;
        TRect desktop, expected;
    };
    const TRect d(0, 0, 1024, 768);
    const Case cases[] = {
        {"101 x 75 records 102 x 76", TRect(10, 10, 111, 85), 1.0, d, TRect(10, 10, 112, 86)},
        {"even stays", TRect(10, 10, 110, 84), 1.0, d, TRect(10, 10, 110, 84)},
        {"an odd-width desktop one less", TRect(0, 0, 1023, 767), 1.0, TRect(0, 0, 1023, 767),
         TRect(0, 0, 1022, 766)},
        {"widened at the edge, shifted back", TRect(901, 701, 1024, 768), 1.0, d, TRect(900, 700, 1024, 768)},
        // 300 high scaled is 375: made even, not odd as an area evened before the scaling.
        {"scaled by 1.25", TRect(100, 100, 500, 400), 1.25, d, TRect(125, 125, 625, 501)},
        {"scaled by 1.5", TRect(100, 50, 300, 250), 1.5, d, TRect(150, 75, 450, 375)},
        // An area made even before the scaling would reach the grabber 127 pixels wide.
        {"even after 1.25", TRect(100, 100, 202, 176), 1.25, d, TRect(125, 125, 253, 221)},
        {"odd height after 1.5", TRect(10, 11, 110, 21), 1.5, d, TRect(15, 16, 165, 32)},
    };
    for (const Case& c : cases) {
        const TRect r = GrabberRect(c.selection, c.scale, c.desktop);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_EQ(r.Width() % 2, 0) << c.what;
        EXPECT_EQ(r.Height() % 2, 0) << c.what;
    }
}

// The hook library's pointer positions (signed 16-bit x and y) are kept on the desktop during a
// pick: left of it at its left edge, right of it one pixel inside its right edge; the crosshair
// lines go there. Outside a pick they are ignored.
TEST(SelectionControllerTest, PickPointsAreKeptOnTheDesktop)
{
    (void)Application;
    Selection sel;
    TJEXScreenSelection& s = *sel.s;
    const UINT mouse = HookMessages().Mouse;
    auto at = [](int x, int y) {
        return static_cast<LPARAM>(
            static_cast<uint16_t>(static_cast<int16_t>(x)) |
            (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(y))) << 16));
    };
    const TRect d = sel.desk;
    s.SetMode(smWindow);
    struct Case
    {
        int x, y, lineX, lineY;
    };
    const Case cases[] = {{d.left - 5, d.top + 10, d.left, d.top + 10},
                          {d.right + 40, d.bottom + 3, d.right - 1, d.bottom - 1},
                          {d.left + 100, d.top - 200, d.left + 100, d.top}};
    for (const Case& c : cases) {
        sel.owner->Perform(mouse, WM_MOUSEMOVE, at(c.x, c.y));
        EXPECT_EQ(s.VerticalLine()->Left(), c.lineX) << c.x << "," << c.y;
        EXPECT_EQ(s.HorizontalLine()->Top(), c.lineY) << c.x << "," << c.y;
    }
    s.SetMode(smArea);
    sel.owner->Perform(mouse, WM_MOUSEMOVE, at(d.left + 300, d.top + 300));
    EXPECT_EQ(s.VerticalLine()->Left(), d.left + 100);
}
