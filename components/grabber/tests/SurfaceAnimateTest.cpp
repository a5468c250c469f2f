// The click-animation surface on a private Xvfb: a blue disc growing in a loop in the middle
// of a 120 x 80 window on white, shown fully grown by Refresh; windows it cannot draw on left as
// they are; and a surface destroyed while a tick waits for the window's thread.

#include "components/grabber/Snapwell.h"
#include "components/grabber/TSurfaceAnimate.h"
#include "components/grabber/tests/GrabberFixtures.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinMultimedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace GrabberTest;
using Com::ComPtr;

namespace {

constexpr const char* kChild = "ORBELLE_GRABBER_SURFACE_CHILD";

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("SurfaceAnimateXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 120, 190);
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild(kChild)) {                                                                                  \
        GTEST_SKIP() << "runs only as the child of SurfaceAnimateXvfbTest";                                  \
    }

constexpr TColor kGrey = 0x808080;
const Rgb kGreyRgb{128, 128, 128}, kWhite{255, 255, 255};

bool Bluish(const Rgb& c)
{
    return c.b > 160 && c.r < 100 && c.g < 100;
}

ComPtr<ISurfaceAnimate> NewSurface(TForm& form, LONG id, LONG kind)
{
    ComPtr<ISurfaceAnimate> surface;
    EXPECT_HRESULT(S_OK, CoCreateInstance(CLSID_SurfaceAnimate, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_ISurfaceAnimate, surface.PutVoid()));
    surface->SetOptions(id, kind, 0x0000FF, -1.0, 0, 0);
    surface->put_Select(id);
    surface->put_WidowHandle(static_cast<LONGLONG>(reinterpret_cast<uintptr_t>(form.Handle())));
    return surface;
}

// What the screen shows of a window's client area: the disc's horizontal and vertical extents
// through the middle (0 when there is none) and whether the ground is white.
struct Look
{
    int left = 0, right = -1, top = 0, bottom = -1;
    bool whiteGround = false;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Look LookAt(IQivUncompressedVideoFrame* frame, int w, int h)
{
    Look look;
    look.whiteGround = FramePixel(frame, 1, 1) == kWhite && FramePixel(frame, w - 2, h - 2) == kWhite;
    for (int x = 0; x < w; ++x) {
        if (Bluish(FramePixel(frame, x, h / 2))) {
            look.left = look.right < 0 ? x : look.left;
            look.right = x;
        }
    }
    for (int y = 0; y < h; ++y) {
        if (Bluish(FramePixel(frame, w / 2, y))) {
            look.top = look.bottom < 0 ? y : look.top;
            look.bottom = y;
        }
    }
    return look;
}

} // namespace

// SetOptions(516, 3, 0x0000FF, ...) and Select 516 in a 120 x 80 window: a blue disc centred at
// (60, 40) growing from nothing to 60 pixels every 350 ms on white.
TEST(SurfaceAnimateXvfbChild, BlueDiscGrowsInTheWindow)
{
    SKIP_UNLESS_CHILD();
    constexpr int kX = 200, kY = 150, kW = 120, kH = 80;
    auto form = PlainForm(kX, kY, kW, kH, kGrey);
    ComPtr<ISurfaceAnimate> surface = NewSurface(*form, 516, 3);
    EXPECT_HRESULT(S_FALSE, surface->Play());

    std::vector<int> widths;
    bool keptSmall = false, keptLarge = false, wrapped = false;
    int largest = 0;
    const bool done = TestSupport::PumpUntil(
        [&] {
            auto frame = GrabScreen(kX, kY, kW, kH);
            const Look look = LookAt(frame.Get(), kW, kH);
            if (!look.whiteGround) {
                return false; // not drawn yet
            }
            const int width = look.right >= 0 ? look.Width() : 0;
            if (width > 0) {
                // Centred on (60, 40), round, at most 60 across.
                EXPECT_NEAR((look.left + look.right) / 2.0, 59.5, 1.5);
                EXPECT_NEAR((look.top + look.bottom) / 2.0, 39.5, 1.5);
                EXPECT_NEAR(look.Width(), look.Height(), 2);
                EXPECT_LE(width, 61);
            }
            if (!widths.empty() && width + 20 < widths.back() && largest > 40) {
                wrapped = true; // grown and started again
            }
            largest = std::max(largest, width);
            widths.push_back(width);
            if (width > 0 && width < 25 && !keptSmall) {
                KeepFrame(frame.Get(), "surface-disc-small");
                keptSmall = true;
            }
            if (width > 50 && !keptLarge) {
                KeepFrame(frame.Get(), "surface-disc-large");
                keptLarge = true;
            }
            return keptSmall && keptLarge && wrapped && widths.size() > 20;
        },
        60000);
    EXPECT_TRUE(done) << "widths seen: " << widths.size() << ", largest " << largest;
    EXPECT_GT(largest, 45);

    // Stopped, Refresh shows the animation fully grown: 60 across.
    EXPECT_HRESULT(S_FALSE, surface->Stop());
    EXPECT_HRESULT(S_OK, surface->Refresh());
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            auto frame = GrabScreen(kX, kY, kW, kH);
            const Look look = LookAt(frame.Get(), kW, kH);
            return look.whiteGround && look.right >= 0 && std::abs(look.Width() - 60) <= 1;
        },
        30000));
    KeepFrame(GrabScreen(kX, kY, kW, kH).Get(), "surface-disc-refresh");
    surface = nullptr;
}

TEST(SurfaceAnimateXvfbTest, BlueDiscGrowsInTheWindow)
{
    EXPECT_EQ(RunChild("BlueDiscGrowsInTheWindow"), 0);
}

// A window of 2 x 100 pixels, a minimised window, a destroyed window and a selection of kind 0
// are left as they are, while a surface on a window it can draw on shows ticks arriving.
TEST(SurfaceAnimateXvfbChild, WindowsItCannotDrawOnAreLeftUntouched)
{
    SKIP_UNLESS_CHILD();
    auto good = PlainForm(20, 20, 120, 80, kGrey);
    auto narrow = PlainForm(300, 20, 2, 100, kGrey);
    auto kindZero = PlainForm(400, 20, 120, 80, kGrey);
    auto minimised = PlainForm(600, 20, 120, 80, kGrey);
    minimised->SetWindowState(wsMinimized);
    auto gone = PlainForm(800, 20, 120, 80, kGrey);

    ComPtr<ISurfaceAnimate> control = NewSurface(*good, 513, 1);
    ComPtr<ISurfaceAnimate> surfaces[] = {NewSurface(*narrow, 516, 3), NewSurface(*kindZero, 514, 3),
                                          NewSurface(*minimised, 516, 3), NewSurface(*gone, 516, 3)};
    surfaces[1]->put_Select(513); // an entry of kind 0
    gone.reset();
    for (auto& s : surfaces) {
        EXPECT_HRESULT(S_FALSE, s->Play());
        EXPECT_HRESULT(S_OK, s->Refresh());
    }
    EXPECT_HRESULT(S_FALSE, control->Play());
    // Ticks arrive: the control's rings show and, 350 ms later, start again.
    bool grown = false, again = false;
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            auto frame = GrabScreen(20, 20, 120, 80);
            int blue = 0;
            for (int x = 0; x < 60; ++x) {
                blue += Bluish(FramePixel(frame.Get(), x, 40));
            }
            if (FramePixel(frame.Get(), 1, 1) == kWhite && blue > 0) {
                const bool outer = Bluish(FramePixel(frame.Get(), 30, 40)) ||
                                   Bluish(FramePixel(frame.Get(), 31, 40)) ||
                                   Bluish(FramePixel(frame.Get(), 32, 40));
                again = again || (grown && !outer && blue > 0);
                grown = grown || outer;
            }
            return grown && again;
        },
        60000));
    auto narrowNow = GrabScreen(300, 20, 2, 100);
    auto kindZeroNow = GrabScreen(400, 20, 120, 80);
    for (int y = 0; y < 100; y += 9) {
        EXPECT_EQ(FramePixel(narrowNow.Get(), 0, y), kGreyRgb) << y;
        EXPECT_EQ(FramePixel(narrowNow.Get(), 1, y), kGreyRgb) << y;
    }
    for (auto [x, y] : {std::pair{1, 1}, {60, 40}, {118, 78}}) {
        EXPECT_EQ(FramePixel(kindZeroNow.Get(), x, y), kGreyRgb) << x << ", " << y;
    }
    // Shown again, the minimised window has nothing of the surface.
    for (auto& s : surfaces) {
        s->Stop();
    }
    minimised->SetWindowState(wsNormal);
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return FramePixel(GrabScreen(600, 20, 120, 80).Get(), 60, 40) == kGreyRgb; }, 30000));
    auto restored = GrabScreen(600, 20, 120, 80);
    EXPECT_EQ(FramePixel(restored.Get(), 1, 1), kGreyRgb);
    KeepFrame(GrabScreen(0, 0, 1024, 140).Get(), "surface-untouched-windows");
}

TEST(SurfaceAnimateXvfbTest, WindowsItCannotDrawOnAreLeftUntouched)
{
    EXPECT_EQ(RunChild("WindowsItCannotDrawOnAreLeftUntouched"), 0);
}

// A surface released while a tick waits for the window's thread lets the tick finish first: the
// release returns and nothing is drawn afterwards. The user-interface thread is held past a tick
// so that one is waiting when the surface goes.
TEST(SurfaceAnimateXvfbChild, DestroyedWhileATickWaits)
{
    SKIP_UNLESS_CHILD();
    auto form = PlainForm(200, 150, 120, 80, kGrey);
    for (int round = 0; round < 5; ++round) {
        ComPtr<ISurfaceAnimate> surface = NewSurface(*form, 516, 3);
        EXPECT_HRESULT(S_FALSE, surface->Play());
        const DWORD start = timeGetTime();
        while (timeGetTime() - start < 2 * TSurfaceAnimate::kTickMs + 20) {
            // held: the timer's next tick waits for this thread
        }
        surface = nullptr;
    }
    // A surface played twice runs one timer, which Stop ends.
    auto* direct = new TSurfaceAnimate;
    direct->Play();
    direct->Play();
    EXPECT_TRUE(direct->Playing());
    direct->Stop();
    EXPECT_FALSE(direct->Playing());
    direct->Release();
    // Nothing drew after the last release: once the window has painted itself it stays grey.
    form->Repaint();
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] { return FramePixel(GrabScreen(200, 150, 120, 80).Get(), 60, 40) == kGreyRgb; }, 30000));
}

TEST(SurfaceAnimateXvfbTest, DestroyedWhileATickWaits)
{
    EXPECT_EQ(RunChild("DestroyedWhileATickWaits"), 0);
}
