// The screen selection on a private Xvfb with real input from xdotool: a window picked under the
// mouse (through the crosshair line under the pointer), a control inside it, the click that makes
// it the area, the area following the window as it moves and letting go when it is gone; the area's
// frame dragged with the mouse; screenshots of the selection and of the recording-area marker.

#include "panecast/SelectionController.h"
#include "panecast/SelectionMarkers.h"
#include "panecast/SelectionOverlays.h"
#include "panecast/tests/PointerDriver.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using ScreenRecTests::DragArgs;
using ScreenRecTests::Drive;
using ScreenRecTests::N;

constexpr const char* kChild = "ORBELLE_SELECTION_CONTROLLER_CHILD";

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!std::getenv(kChild)) {                                                                              \
        GTEST_SKIP() << "runs only as the child of SelectionControllerXvfbTest";                             \
    }

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("SelectionControllerXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 150, 180);
}

TRect WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The whole screen kept as an artefact for people to look at.
struct Controller
{
    std::unique_ptr<TForm> owner = std::make_unique<TForm>(nullptr);
    std::unique_ptr<TJEXScreenSelection> s = std::make_unique<TJEXScreenSelection>(owner.get());
    ~Controller()
    {
        s.reset();
        owner.reset();
    }
};

} // namespace

TEST(SelectionControllerXvfbTest, PicksAndFollowsAWindow)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(RunChild("PicksAndFollowsAWindow"), 0);
}

TEST(SelectionControllerXvfbTest, FollowingEndsAsTheAreaAllows)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(RunChild("FollowingEndsAsTheAreaAllows"), 0);
}

TEST(SelectionControllerXvfbTest, AreaDraggedWithTheMouse)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(RunChild("AreaDraggedWithTheMouse"), 0);
}

// The window under the pointer is outlined (red, a control inside it orange) although the
// vertical crosshair line is the window right at the pointer; the click makes it the area, which
// follows the window when it moves and is kept when the window goes.
TEST(SelectionControllerXvfbChild, PicksAndFollowsAWindow)
{
    SKIP_UNLESS_CHILD();
    Controller c;
    TJEXScreenSelection& s = *c.s;
    auto target = std::make_unique<TForm>(nullptr);
    target->SetBorderStyle(bsNone);
    target->SetColor(clTeal);
    target->SetBounds(300, 200, 240, 160);
    auto* panel = new TPanel(target.get());
    panel->SetParent(target.get());
    panel->SetBounds(20, 20, 80, 50);
    target->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(target->Widget()); }));

    s.SetMode(smArea);
    s.SetBoundsRect(TRect(80, 60, 280, 210));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(s.RectWindow()->Widget()); }));
    TestSupport::KeepScreenshot("selection-area.png");

    s.SetMode(smWindow);
    EXPECT_FALSE(s.RectWindow()->Visible());
    const TRect targetRect = WindowRect(target->Handle());
    ASSERT_TRUE(Drive({"mousemove", "450", "300"}, [&] { return s.HoveredWindow() == target->Handle(); }))
        << testing::PrintToString(s.BoundsRect());
    EXPECT_EQ(s.BoundsRect(), targetRect);
    EXPECT_EQ(s.VerticalLine()->Left(), 450);
    EXPECT_EQ(s.HorizontalLine()->Top(), 300);
    EXPECT_TRUE(s.Frame()->Visible());
    EXPECT_EQ(s.Frame()->Color(), clRed);

    ASSERT_TRUE(Drive({"mousemove", "340", "240"}, [&] { return s.HoveredWindow() == panel->Handle(); }));
    EXPECT_EQ(s.BoundsRect(), TRect(320, 220, 400, 270));
    EXPECT_EQ(s.Frame()->Color(), static_cast<TColor>(0x00C0FF));
    ASSERT_TRUE(Drive({"mousemove", "500", "330"}, [&] { return s.HoveredWindow() == target->Handle(); }));
    TestSupport::KeepScreenshot("selection-window-pick.png");

    // The click: the window's rectangle is the area, drawn fitted to it, and followed.
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return s.Mode() == smArea; }));
    EXPECT_EQ(s.BoundsRect(), targetRect);
    EXPECT_EQ(s.HoveredWindow(), target->Handle());
    EXPECT_TRUE(s.RectWindow()->Fitted());
    EXPECT_FALSE(s.VerticalLine()->Visible());
    target->SetBounds(420, 330, 240, 160);
    const TRect moved(420, 330, 660, 490);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return s.BoundsRect() == moved; }, 10000))
        << testing::PrintToString(s.BoundsRect());
    EXPECT_EQ(s.RectWindow()->GetScreenRect(), moved);

    // The marker around the followed area while "recording".
    s.SetEditVisible(false);
    s.SetHaloMode(hmFlash);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(s.Halo()->Widget()); }));
    TestSupport::KeepScreenshot("selection-marker.png");
    s.SetHaloMode(hmHidden);

    // Hidden, the window's news change nothing; other system commands than closing neither.
    const UINT news = HookMessages().Window;
    target->Hide();
    c.owner->Perform(news, WM_MOVE, 0);
    c.owner->Perform(news, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(s.HoveredWindow(), target->Handle());
    target->Show();
    c.owner->Perform(news, WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_EQ(s.HoveredWindow(), target->Handle());

    // Gone, the area stays where the window was and nothing is followed.
    target.reset();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return s.HoveredWindow() == nullptr; }, 10000));
    EXPECT_EQ(s.BoundsRect(), moved);
}

// A followed window is let go when it is closed from its system menu, or when it changes its size
// while the area may not be resized (or moves while it may not be moved); the area stays.
TEST(SelectionControllerXvfbChild, FollowingEndsAsTheAreaAllows)
{
    SKIP_UNLESS_CHILD();
    Controller c;
    TJEXScreenSelection& s = *c.s;
    auto target = std::make_unique<TForm>(nullptr);
    target->SetBorderStyle(bsNone);
    target->SetBounds(200, 200, 300, 200);
    target->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(target->Widget()); }));
    const TRect at(200, 200, 500, 400);
    const UINT news = HookMessages().Window;
    int rectChanges = 0;
    s.OnRectChange = [&](TObject*) { ++rectChanges; };
    auto pick = [&] {
        s.SetMode(smWindow);
        return Drive({"mousemove", "350", "300"}, [&] { return s.HoveredWindow() == target->Handle(); }) &&
               Drive({"click", "1"}, [&] { return s.Mode() == smArea; });
    };

    ASSERT_TRUE(pick());
    rectChanges = 0;
    c.owner->Perform(news, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(s.HoveredWindow(), nullptr);
    EXPECT_EQ(rectChanges, 1);
    EXPECT_EQ(s.BoundsRect(), at);

    struct Case
    {
        const char* what;
        bool resizable, movable;
        TRect next;
    };
    const Case cases[] = {{"resized, not resizable", false, true, TRect(200, 200, 520, 400)},
                          {"moved, not movable", true, false, TRect(210, 200, 510, 400)}};
    for (const Case& k : cases) {
        target->SetBounds(at.left, at.top, at.Width(), at.Height());
        s.SetBoundsRect(TRect(0, 0, 100, 100));
        ASSERT_TRUE(pick()) << k.what;
        s.SetResizable(k.resizable);
        s.SetMovable(k.movable);
        target->SetBounds(k.next.left, k.next.top, k.next.Width(), k.next.Height());
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return s.HoveredWindow() == nullptr; }, 10000)) << k.what;
        EXPECT_EQ(s.BoundsRect(), at) << k.what;
        s.SetResizable(true);
        s.SetMovable(true);
    }
}

// The area's frame dragged with the mouse: the controller takes the rectangle the user makes, the
// corner stopping at 36 pixels and the left side at the desktop's edge.
TEST(SelectionControllerXvfbChild, AreaDraggedWithTheMouse)
{
    SKIP_UNLESS_CHILD();
    Controller c;
    TJEXScreenSelection& s = *c.s;
    int changes = 0;
    s.OnRectChange = [&](TObject*) { ++changes; };
    s.SetMode(smArea);
    s.SetBoundsRect(TRect(200, 200, 400, 350));
    TFormQIVPCRect& frame = *s.RectWindow();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(frame.Widget()); }));

    const TRect corner = frame.HandleRect(TFormQIVPCRect::hBottomRight);
    changes = 0;
    // On the corner's drawn bracket: the colour key around it lets the mouse through.
    const int x = frame.Left() + corner.right - 2, y = frame.Top() + corner.bottom - 2;
    ASSERT_TRUE(TestSupport::PressReaches(frame.Widget(), x, y));
    EXPECT_TRUE(Drive(DragArgs(x, y, 100, 100), [&] { return s.BoundsRect() == TRect(200, 200, 236, 236); }))
        << testing::PrintToString(s.BoundsRect());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(s.WidthHint()->HintText(), UnicodeString(u"36 px"));
    // The drag's release may still be on its way: the next area is set once it has arrived.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !frame.Dragging(); }, 10000));

    s.SetBoundsRect(TRect(200, 200, 400, 350));
    const TRect left = frame.HandleRect(TFormQIVPCRect::hLeft);
    const int lx = frame.Left() + left.left + 1, ly = frame.Top() + left.top + 8;
    ASSERT_TRUE(TestSupport::PressReaches(frame.Widget(), lx, ly));
    EXPECT_TRUE(Drive(DragArgs(lx, ly, 0, ly), [&] { return s.BoundsRect() == TRect(0, 200, 400, 350); }))
        << testing::PrintToString(s.BoundsRect());
    EXPECT_EQ(s.PositionHint()->HintText(), UnicodeString(u"0\n200"));
}
