// The gradient selector under the real mouse on a private X display: a click on the bottom-left
// handle, the gradient and the orange handle on the screen, a resize, and the colour squares shown
// only while the pointer is over the gradient.

#include "widgets/controls/Jexgradientselector.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kOrange = 0x179AFE, kCyan = 0xFFFF00;

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

bool Near(COLORREF a, TColor b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

// The pixel of the form's present picture at a point of the selector. A window DC given back is
// shown over the window until the window paints itself, so the form paints at once afterwards
// and later pictures show the controls as they are then.
COLORREF Pixel(TForm& form, TControl& selector, int x, int y)
{
    HDC dc = GetDC(form.Handle());
    const COLORREF c = GetPixel(dc, selector.Left() + x, selector.Top() + y);
    ReleaseDC(form.Handle(), dc);
    form.Repaint();
    return c;
}

// The form's picture as a bitmap file in the artefact folder.
void Keep(TForm& form, const std::string& name)
{
    TBitmap shot;
    shot.SetSize(form.ClientWidth(), form.ClientHeight());
    HDC dc = GetDC(form.Handle());
    BitBlt(shot.Canvas()->Handle(), 0, 0, shot.Width(), shot.Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(form.Handle(), dc);
    form.Repaint();
    shot.SaveToFile(UnicodeString((TestSupport::ArtifactFolder() + "/" + name + ".bmp").c_str()));
}

std::vector<std::string> MoveTo(TControl& c, int x, int y)
{
    const TPoint p = c.ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

} // namespace

TEST(ChildProcess, GradientSelectorMouse)
{
    if (!std::getenv("ORBELLE_GRADIENT_CHILD")) {
        GTEST_SKIP() << "runs only as the child of GradientSelectorXvfb.HandlesGradientAndSquares";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 360, 260);
    auto* selector = new TJEXGradientSelector(form.get());
    selector->SetParent(form.get());
    selector->SetBounds(30, 30, 200, 160);
    selector->SetStartColor(kRed);
    selector->SetEndColor(kBlue);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));

    // A click into the bottom-left handle.
    const auto h = selector->HandlePoints(5);
    const int hx = (h[0].x + h[1].x + h[2].x) / 3, hy = (h[0].y + h[1].y + h[2].y) / 3;
    ASSERT_TRUE(Drive(MoveTo(*selector, hx, hy), [] { return true; }));
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return selector->GradientType() == 5; }));

    // From the start colour at the bottom left to the end colour at the top right.
    auto looksRight = [&](int w, int hgt) {
        return Near(Pixel(*form, *selector, 12, hgt - 12), kRed, 24) &&
               Near(Pixel(*form, *selector, w - 12, 12), kBlue, 24) &&
               Near(Pixel(*form, *selector, w / 2, hgt / 2), 0x800080, 40) && [&] {
                   const auto p = selector->HandlePoints(5);
                   return Near(Pixel(*form, *selector, (p[0].x + p[1].x + p[2].x) / 3,
                                     (p[0].y + p[1].y + p[2].y) / 3),
                               kOrange, 0);
               }();
    };
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return looksRight(200, 160); }, 30000));
    const auto top = selector->HandlePoints(0);
    EXPECT_EQ(
        Pixel(*form, *selector, (top[0].x + top[1].x + top[2].x) / 3, (top[0].y + top[1].y + top[2].y) / 3),
        0xFFFFFFu);
    Keep(*form, "gradientselector-bottom-left");

    // Resized, the gradient follows.
    selector->SetBounds(30, 30, 300, 120);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return looksRight(300, 120); }, 30000))
        << std::hex << Pixel(*form, *selector, 12, 108) << " " << Pixel(*form, *selector, 288, 12) << " "
        << Pixel(*form, *selector, 150, 60) << " " << std::dec << selector->Width() << "x"
        << selector->Height();
    EXPECT_EQ(selector->StartPoint(), TPoint(0, 120));
    EXPECT_EQ(selector->EndPoint(), TPoint(300, 0));
    Keep(*form, "gradientselector-resized");

    // The squares only while the pointer is over the gradient: the start square's frame is the
    // inverse of red.
    const TRect start = selector->SquareRect(5);
    auto frameShown = [&] { return Pixel(*form, *selector, start.left, start.top) == kCyan; };
    EXPECT_FALSE(frameShown());
    ASSERT_TRUE(Drive(MoveTo(*selector, 150, 60), [&] { return selector->Hot() && frameShown(); }));
    const TRect end = selector->SquareRect(1);
    EXPECT_EQ(Pixel(*form, *selector, (end.left + end.right) / 2, (end.top + end.bottom) / 2), kBlue);
    Keep(*form, "gradientselector-hovered");
    // Out of the control: the squares go.
    ASSERT_TRUE(Drive(MoveTo(*selector, -20, -20), [&] { return !selector->Hot() && !frameShown(); }));
}

TEST(GradientSelectorXvfb, HandlesGradientAndSquares)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.GradientSelectorMouse", {"ORBELLE_GRADIENT_CHILD=1"},
                                          "800x600x24", 120, 240),
              0);
}
