// The selection's overlay windows on a private Xvfb: the rectangle window's handles and their
// sizes, what a user's drags with the mouse do to the area (a corner past the opposite one, the
// left handle past the desktop's edge, a move against the edge), the cursors over the handles,
// the change events, and the shapes of the dimming layer and a crosshair line.

#include "panecast/SelectionOverlays.h"
#include "panecast/tests/PointerDriver.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kChild = "ORBELLE_SELECTION_OVERLAYS_CHILD";

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!std::getenv(kChild)) {                                                                              \
        GTEST_SKIP() << "runs only as the child of SelectionOverlaysXvfbTest";                               \
    }

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("SelectionOverlaysXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 120, 150);
}

using ScreenRecTests::DragArgs;
using ScreenRecTests::Drive;
using ScreenRecTests::N;

std::string Text(const TRect& r)
{
    return testing::PrintToString(r);
}

struct RectWindow
{
    TFormQIVPCRect form{nullptr};
    int changes = 0;

    int releases = 0;

    explicit RectWindow(const TRect& area)
    {
        form.OnChange = [this](TObject*) { ++changes; };
        form.Surface->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++releases; };
        form.SetSelection(true, false, area);
    }
    bool Shown() { return TestSupport::Exposed(form.Widget()); }
    // A whole drag: what it should bring about, seen once the button is up again.
    bool Drag(int x, int y, int toX, int toY, const std::function<bool()>& done)
    {
        const int before = releases;
        return TestSupport::PressReaches(form.Widget(), x, y) &&
               Drive(DragArgs(x, y, toX, toY), [&] { return releases > before && done(); });
    }
};

} // namespace

TEST(SelectionOverlaysXvfbTest, HandlesAndChanges)
{
    EXPECT_EQ(RunChild("HandlesAndChanges"), 0);
}

TEST(SelectionOverlaysXvfbTest, DragsWithTheMouse)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(RunChild("DragsWithTheMouse"), 0);
}

TEST(SelectionOverlaysXvfbTest, DimmingLayerAndLineShapes)
{
    EXPECT_EQ(RunChild("DimmingLayerAndLineShapes"), 0);
}

// The handle layout from the images' sizes, which handles show at which sizes, and which
// calls announce a change.
TEST(SelectionOverlaysXvfbChild, HandlesAndChanges)
{
    SKIP_UNLESS_CHILD();
    RectWindow window(TRect(100, 100, 300, 200));
    TFormQIVPCRect& f = window.form;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Shown(); }));
    EXPECT_EQ(f.MinSize(), 36);
    EXPECT_EQ(f.BoundsRect(), Screen->DesktopRect());
    EXPECT_EQ(f.GetScreenRect(), TRect(100, 100, 300, 200));
    struct Layout
    {
        int handle;
        TRect rect;
    } layout[] = {
        {TFormQIVPCRect::hMove, TRect(187, 137, 213, 163)},
        {TFormQIVPCRect::hTopLeft, TRect(100, 100, 112, 112)},
        {TFormQIVPCRect::hBottomLeft, TRect(100, 188, 112, 200)},
        {TFormQIVPCRect::hTopRight, TRect(288, 100, 300, 112)},
        {TFormQIVPCRect::hBottomRight, TRect(288, 188, 300, 200)},
        {TFormQIVPCRect::hLeft, TRect(100, 142, 104, 158)},
        {TFormQIVPCRect::hRight, TRect(296, 142, 300, 158)},
        {TFormQIVPCRect::hTop, TRect(192, 100, 208, 104)},
        {TFormQIVPCRect::hBottom, TRect(192, 196, 208, 200)},
    };
    for (const Layout& l : layout) {
        EXPECT_EQ(f.HandleRect(l.handle), l.rect) << l.handle;
    }
    EXPECT_EQ(f.GetMoveHandleRect(), TRect(187, 137, 213, 163));

    struct Shown
    {
        TRect area;
        bool move, sidesLR, sidesTB;
    } sizes[] = {
        {TRect(10, 10, 46, 46), true, false, false}, // 36 x 36
        {TRect(10, 10, 60, 49), true, false, true},  // 39 high
        {TRect(10, 10, 45, 60), false, true, false}, // 35 wide
        {TRect(10, 10, 50, 50), true, true, true},   // 40 x 40
    };
    for (const Shown& s : sizes) {
        f.SetSelection(true, false, s.area);
        EXPECT_EQ(f.MoveHandleShown(), s.move) << Text(s.area);
        EXPECT_EQ(f.SideHandlesLRShown(), s.sidesLR) << Text(s.area);
        EXPECT_EQ(f.SideHandlesTBShown(), s.sidesTB) << Text(s.area);
    }

    // The same rectangle again announces nothing; a new one or a visibility change does.
    window.changes = 0;
    f.SetSelection(true, false, TRect(10, 10, 50, 50));
    EXPECT_EQ(window.changes, 0);
    f.SetSelection(true, false, TRect(20, 10, 60, 50));
    EXPECT_EQ(window.changes, 1);
    // A zero-width rectangle clears the selection.
    f.SetSelection(true, false, TRect(30, 30, 30, 90));
    EXPECT_EQ(f.GetScreenRect(), TRect());
    EXPECT_EQ(window.changes, 2);
    // Hiding: the call's change and the hide's own.
    f.SetSelection(false, false, TRect());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(window.changes, 4);

    // The fitted layout covers exactly the area and back.
    f.SetSelection(true, true, TRect(300, 200, 500, 320));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.Visible(); }));
    EXPECT_TRUE(f.Fitted());
    EXPECT_EQ(f.BoundsRect(), TRect(300, 200, 500, 320));
    EXPECT_EQ(f.Selection(), TRect(0, 0, 200, 120));
    EXPECT_EQ(f.GetScreenRect(), TRect(300, 200, 500, 320));
    f.SetSelection(true, true, TRect(310, 210, 500, 330));
    EXPECT_EQ(f.BoundsRect(), TRect(310, 210, 500, 330));
    f.SetSelection(true, false, TRect(310, 210, 500, 330));
    EXPECT_FALSE(f.Fitted());
    EXPECT_EQ(f.BoundsRect(), Screen->DesktopRect());
    EXPECT_EQ(f.GetScreenRect(), TRect(310, 210, 500, 330));
}

TEST(SelectionOverlaysXvfbChild, DragsWithTheMouse)
{
    SKIP_UNLESS_CHILD();
    RectWindow window(TRect(200, 200, 400, 350));
    TFormQIVPCRect& f = window.form;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Shown(); }));

    // The bottom-right corner dragged past the top-left one stops at 36 pixels; the left and
    // top edges stay. (Presses land on drawn pixels: those of the colour key let the mouse
    // through to the window beneath.)
    ASSERT_TRUE(window.Drag(398, 348, 120, 110, [&] {
        return f.GetScreenRect() == TRect(200, 200, 236, 236);
    })) << Text(f.GetScreenRect());
    // The top-left corner dragged past the bottom-right: the right and bottom edges stay.
    f.SetSelection(true, false, TRect(200, 200, 400, 350));
    ASSERT_TRUE(window.Drag(202, 202, 600, 500, [&] {
        return f.GetScreenRect() == TRect(364, 314, 400, 350);
    })) << Text(f.GetScreenRect());
    // The left handle carried to the screen's edge and past it stops at the desktop's edge.
    f.SetSelection(true, false, TRect(200, 200, 400, 350));
    const TRect left = f.HandleRect(TFormQIVPCRect::hLeft);
    ASSERT_TRUE(window.Drag(left.left + 1, left.top + 8, 0, left.top + 8, [&] {
        return f.GetScreenRect() == TRect(0, 200, 400, 350);
    })) << Text(f.GetScreenRect());

    // A move against the top-left edge: the confined pointer stops it there; the clip is the
    // whole screen again afterwards.
    f.SetSelection(true, false, TRect(200, 200, 400, 350));
    const TRect move = f.GetMoveHandleRect();
    ASSERT_TRUE(window.Drag(move.left + 13, move.top + 13, 5, 5, [&] {
        return f.GetScreenRect() == TRect(0, 0, 200, 150);
    })) << Text(f.GetScreenRect());
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(TRect(clip), TRect(0, 0, 1024, 768));

    // Cursors over the drawn handles: west-east over a side, north-east/south-west over the
    // bottom-left corner, the four arrows over the move handle. (The window's shape follows its
    // painting, so the pointer is moved again until the handle is under it.)
    f.SetSelection(true, false, TRect(300, 300, 500, 400));
    const TRect right = f.HandleRect(TFormQIVPCRect::hRight);
    const TRect corner = f.HandleRect(TFormQIVPCRect::hBottomLeft);
    const TRect centre = f.GetMoveHandleRect();
    struct Hover
    {
        int x, y;
        TCursor cursor;
    } hovers[] = {{right.left + 1, right.top + 8, crSizeWE},
                  {corner.left + 2, corner.bottom - 2, crSizeNESW},
                  {centre.left + 12, centre.top + 13, crSizeAll},
                  {right.left + 1, right.top + 4, crSizeWE}};
    for (const Hover& h : hovers) {
        bool seen = false;
        for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
            seen = Drive(
                {"mousemove", N(h.x + attempt % 2), N(h.y)}, [&] { return f.Surface->Cursor() == h.cursor; },
                1000);
        }
        EXPECT_TRUE(seen) << h.x << "," << h.y;
    }

    const std::string shot = (TestSupport::ScratchFolder::TempRoot() / "selection.png").string();
    if (TestSupport::RunTool({"import", "-window", "root", shot}).Succeeded()) {
        TestSupport::KeepArtifact(shot, "selection-rectangle-window.png");
    }
}

// The dimming layer leaves the area out of its shape; a line leaves out one pixel.
TEST(SelectionOverlaysXvfbChild, DimmingLayerAndLineShapes)
{
    SKIP_UNLESS_CHILD();
    TFormQIVPCShadowing shade(nullptr);
    EXPECT_EQ(shade.BoundsRect(), Screen->DesktopRect());
    EXPECT_NE(GetWindowLongW(shade.Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_FALSE(shade.Enabled());
    ShowWindow(shade.Handle(), SW_SHOWNA);
    shade.SetHole(true, TRect(100, 50, 300, 200));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(shade.Handle(), region), ERROR);
    for (auto [x, y, inside] : {std::tuple{99, 120, true},
                                {100, 120, false},
                                {299, 199, false},
                                {300, 120, true},
                                {150, 49, true},
                                {150, 200, true},
                                {1000, 700, true}}) {
        EXPECT_EQ(PtInRegion(region, x, y) != FALSE, inside) << x << "," << y;
    }
    shade.ClearHole(true);
    EXPECT_EQ(GetWindowRgn(shade.Handle(), region), ERROR);

    TFormQIVPCLine line(nullptr);
    line.SetBounds(0, 300, 1024, 1);
    ShowWindow(line.Handle(), SW_SHOWNA);
    line.PunchHole(TPoint(400, 300));
    ASSERT_NE(GetWindowRgn(line.Handle(), region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 400, 0));
    EXPECT_TRUE(PtInRegion(region, 399, 0));
    EXPECT_TRUE(PtInRegion(region, 401, 0));
    line.ClearHole();
    EXPECT_EQ(GetWindowRgn(line.Handle(), region), ERROR);
    DeleteObject(region);
}

TEST(SelectionOverlaysXvfbTest, AMovedAreaIsDrawnWhereItNowIs)
{
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("convert");
    EXPECT_EQ(RunChild("AMovedAreaIsDrawnWhereItNowIs"), 0);
}

// The colour key's pixels are cut out of the window as it is drawn now: the area moved shows its
// blue border at its new place and the desktop at the old one.
TEST(SelectionOverlaysXvfbChild, AMovedAreaIsDrawnWhereItNowIs)
{
    SKIP_UNLESS_CHILD();
    TFormQIVPCRect f(nullptr);
    f.SetSelection(true, false, TRect(200, 200, 400, 350));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(f.Widget()); }));
    f.SetSelection(true, false, TRect(300, 300, 500, 400));
    const std::string shot = (TestSupport::ScratchFolder::TempRoot() / "moved.png").string();
    auto pixel = [&](int x, int y) {
        if (!TestSupport::RunTool({"import", "-window", "root", shot}).Succeeded()) {
            return std::string();
        }
        return TestSupport::RunTool(
                   {"convert", shot, "-crop", "1x1+" + N(x) + "+" + N(y), "-format", "%[hex:p]", "info:-"})
            .out;
    };
    // The new corner (300, 300) blue, the old one (200, 200) the black desktop.
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] { return pixel(300, 300) == "0000FF" && pixel(200, 200) == "000000"; }, 15000))
        << pixel(300, 300) << " " << pixel(200, 200);
    TestSupport::KeepArtifact(shot, "selection-moved.png");
}
