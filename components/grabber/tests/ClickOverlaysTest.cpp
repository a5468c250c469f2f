// The click overlays: the animator's options and shapes, the marks' progress over 350 ms, the
// mouse hook's choice of messages, the highlight picture's checks, and, on a private Xvfb, red
// rings growing in the frames of a rectangle after a real left click and a highlight picture
// centred on the cursor.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"
#include "components/grabber/MouseHook.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/tests/GrabberFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/WinInputHooks.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace GrabberTest;
using Com::ComPtr;

namespace {

// A white 32-bit picture with a memory DC drawing on it.
class Canvas32
{
public:
    Canvas32(int width, int height) : width_(width), height_(height)
    {
        dib_ = MakeDib(width, height, 32, &bits_);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, dib_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas32()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(dib_);
    }
    HDC Dc() const { return dc_; }
    Rgb At(int x, int y) const
    {
        const BYTE* p =
            static_cast<const BYTE*>(bits_) + (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
        return Rgb{p[2], p[1], p[0]};
    }
    int Count(bool (*test)(const Rgb&)) const
    {
        int n = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                n += test(At(x, y));
            }
        }
        return n;
    }

private:
    int width_, height_;
    void* bits_ = nullptr;
    HBITMAP dib_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

bool White(const Rgb& c)
{
    return c == Rgb{255, 255, 255};
}
bool Bluish(const Rgb& c)
{
    return c.b > 160 && c.r < 90 && c.g < 90;
}
bool NotWhite(const Rgb& c)
{
    return !White(c);
}

} // namespace

TEST(ClickAnimatorTest, OptionsKeepWhatMinusOneLeavesAndIgnoreOtherIds)
{
    ClickAnimator animator;
    EXPECT_FALSE(animator.Draws(0)); // entries start as zeros: nothing is drawn
    animator.SetOptions(513, 1, 0xFF0000, -1.0, 3, 4);
    ClickAnimator::Entry e = animator.EntryAt(0);
    EXPECT_EQ(e.color, 0xFFFF0000u); // made opaque
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.hotX, 3);
    EXPECT_EQ(e.hotY, 4);
    animator.SetOptions(513, -1, -1, 12.0, 0, 0);
    e = animator.EntryAt(0);
    EXPECT_EQ(e.color, 0xFFFF0000u);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.hotX, 0); // the hot spot is always set
    animator.SetOptions(521, 2, 0x123456, -1.0, 0, 0);
    EXPECT_EQ(animator.EntryAt(8).color, 0xFF123456u);
    for (int id : {512, 522, 0, -1}) {
        animator.SetOptions(id, 3, 0x00FF00, -1.0, 1, 1);
    }
    for (int i = 1; i < ClickAnimator::kEntryCount; ++i) {
        EXPECT_EQ(animator.EntryAt(i).kind, i == 8 ? 2 : 0) << i;
    }
    animator.SetOptions(514, 7, 0x00FF00, -1.0, 0, 0);
    EXPECT_FALSE(animator.Draws(1)); // a kind other than 1, 2 or 3 draws nothing
}

// Each kind at progress 0.5 and size 80 around (50, 50): rings of diameters 40, 30 and 22.5,
// a cross of bars 20 thick, a disc of diameter 40; the hot spot moves the shape back.
TEST(ClickAnimatorTest, KindsDrawRingsCrossAndCircle)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    ClickAnimator animator;
    animator.SetOptions(513, 1, 0x0000FF, -1.0, 0, 0);
    animator.SetOptions(514, 2, 0x0000FF, -1.0, 0, 0);
    animator.SetOptions(515, 3, 0x0000FF, -1.0, 10, 0);
    {
        Canvas32 c(100, 100);
        animator.Draw(0, c.Dc(), 0.5f, 50, 50, 80);
        for (float radius : {20.0f, 15.0f, 11.25f}) {
            const int x = static_cast<int>(std::lround(50 - radius));
            EXPECT_TRUE(Bluish(c.At(x, 50)) || Bluish(c.At(x - 1, 50))) << radius;
            EXPECT_TRUE(Bluish(c.At(50, x)) || Bluish(c.At(50, x - 1))) << radius;
        }
        EXPECT_TRUE(White(c.At(50, 50)));
        EXPECT_FALSE(Bluish(c.At(50 - 18, 50))); // between the outer rings
        EXPECT_TRUE(White(c.At(50 - 24, 50)));
    }
    {
        Canvas32 c(100, 100);
        animator.Draw(1, c.Dc(), 0.5f, 50, 50, 80);
        EXPECT_TRUE(Bluish(c.At(50, 11))); // the vertical bar's full length
        EXPECT_TRUE(Bluish(c.At(89, 50))); // the horizontal one
        EXPECT_TRUE(Bluish(c.At(41, 20))); // 20 wide
        EXPECT_TRUE(White(c.At(38, 20)));
        EXPECT_TRUE(White(c.At(50, 8)));
        EXPECT_TRUE(White(c.At(20, 20)));
    }
    {
        Canvas32 c(100, 100);
        animator.Draw(2, c.Dc(), 0.5f, 50, 50, 80);
        EXPECT_TRUE(Bluish(c.At(40, 50))); // centred at (40, 50): the hot spot is 10 to the right
        EXPECT_TRUE(Bluish(c.At(22, 50)));
        EXPECT_TRUE(White(c.At(18, 50)));
        EXPECT_TRUE(White(c.At(62, 50)));
    }
    {
        Canvas32 c(100, 100);
        animator.Draw(5, c.Dc(), 1.0f, 50, 50, 80);
        EXPECT_EQ(c.Count(&NotWhite), 0);
    }
}

// A mark at a whole pixel is laid over the picture from a kept drawing of its look: each kind and
// one kind in two colours, at several progresses, twice at two places, gives the pixels of the mark drawn
// straight on the picture, up to a rounding of the edges' blending; a mark between pixels is drawn straight.
TEST(ClickAnimatorTest, KeptLooksLayTheMarkAsDrawnStraight)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    ClickAnimator animator;
    animator.SetOptions(513, 1, 0x1020F0, -1.0, 3, -2);
    animator.SetOptions(514, 2, 0xE03010, -1.0, -4, 1);
    animator.SetOptions(515, 3, 0x20C040, -1.0, 2, 5);
    animator.SetOptions(516, 1, 0x30D0D0, -1.0, 0, 0); // the first one's kind in another colour
    // Quarters of four colours under the marks, so that their blending shows.
    auto paint = [](Canvas32& c) {
        const COLORREF colours[4] = {RGB(250, 240, 10), RGB(20, 30, 200), RGB(120, 200, 90), RGB(60, 10, 70)};
        for (int q = 0; q < 4; ++q) {
            RECT r{(q % 2) * 80, (q / 2) * 80, (q % 2) * 80 + 80, (q / 2) * 80 + 80};
            HBRUSH brush = CreateSolidBrush(colours[q]);
            FillRect(c.Dc(), &r, brush);
            DeleteObject(brush);
        }
    };
    for (int index = 0; index < 4; ++index) {
        const ClickAnimator::Entry entry = animator.EntryAt(index);
        for (float progress : {0.0f, 0.13f, 0.5f, 1.0f}) {
            for (POINT at : {POINT{80, 80}, POINT{71, 93}, POINT{80, 80}}) {
                SCOPED_TRACE(testing::Message() << "kind " << entry.kind << " progress " << progress << " at "
                                                << at.x << ", " << at.y);
                Canvas32 kept(160, 160), straight(160, 160);
                paint(kept);
                paint(straight);
                animator.Draw(entry, kept.Dc(), progress, float(at.x), float(at.y), 70);
                {
                    Gdiplus::Graphics graphics(straight.Dc());
                    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
                    animator.Draw(index, graphics, progress, float(at.x), float(at.y), 70);
                }
                // Pixels the mark changed in each, and the widest gap between the two.
                int markedKept = 0, markedStraight = 0, worst = 0;
                Canvas32 under(160, 160);
                paint(under);
                for (int y = 0; y < 160; ++y) {
                    for (int x = 0; x < 160; ++x) {
                        const Rgb a = kept.At(x, y), b = straight.At(x, y), u = under.At(x, y);
                        markedKept += !(a == u);
                        markedStraight += !(b == u);
                        worst =
                            std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                    }
                }
                EXPECT_LE(worst, 3);
                EXPECT_NEAR(markedKept, markedStraight, markedStraight / 20 + 2);
                EXPECT_EQ(markedStraight > 0, progress > 0);
            }
        }
        // Between pixels: drawn straight, the same pixels.
        Canvas32 kept(160, 160), straight(160, 160);
        paint(kept);
        paint(straight);
        animator.Draw(entry, kept.Dc(), 0.5f, 80.5f, 79.25f, 70);
        {
            Gdiplus::Graphics graphics(straight.Dc());
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            animator.Draw(index, graphics, 0.5f, 80.5f, 79.25f, 70);
        }
        int changed = 0;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 160; ++x) {
                changed += !(kept.At(x, y) == straight.At(x, y));
            }
        }
        EXPECT_EQ(changed, 0) << "kind " << entry.kind;
    }
}

// A mark grows from nothing over 350 ms of video time, one frame interval a picture, and goes
// out when its time is used up; the buffer's marks are aged by their owner only.
TEST(ClickMarksTest, ProgressOverThreeHundredFiftyMilliseconds)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    ClickAnimator animator;
    animator.SetOptions(513, 3, 0xFF0000, -1.0, 0, 0);
    ClickMarks marks;
    marks.Arm(512, 10, 10); // not a click message
    marks.Arm(522, 10, 10);
    for (int i = 0; i < ClickAnimator::kEntryCount; ++i) {
        EXPECT_FALSE(marks.MarkAt(i).active);
    }
    marks.Arm(513, 160, 140);
    ClickMark m = marks.MarkAt(0);
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.remaining, 350.0);
    std::vector<int> discs;
    for (int frame = 0; frame < 9; ++frame) {
        Canvas32 c(120, 120);
        marks.Draw(animator, c.Dc(), 100, 100, 50.0); // the picture starts at (100, 100)
        discs.push_back(c.Count(&Reddish));
        if (frame == 6) {
            EXPECT_TRUE(Reddish(c.At(60, 40)));
        }
    }
    // Progress 0, 1/7 ... 6/7 of a 70 pixel disc: areas grow; then the mark is out.
    EXPECT_EQ(discs[0], 0);
    for (int i = 1; i < 7; ++i) {
        EXPECT_GT(discs[i], discs[i - 1]) << i;
        const double d = 70.0 * i / 7;
        EXPECT_NEAR(discs[i], 3.14159 * d * d / 4, d * 3 + 4) << i;
    }
    EXPECT_EQ(discs[7], 0);
    EXPECT_FALSE(marks.MarkAt(0).active);

    // Drawing without ageing leaves the time; Age takes it.
    marks.Arm(513, 0, 0);
    Canvas32 c(10, 10);
    marks.Draw(animator, c.Dc(), 0, 0, 0);
    EXPECT_EQ(marks.MarkAt(0).remaining, 350.0);
    marks.Age(349.0);
    EXPECT_TRUE(marks.MarkAt(0).active);
    marks.Age(1.0);
    EXPECT_FALSE(marks.MarkAt(0).active);
}

namespace {

struct Recorder : MouseEventReceiver
{
    struct Seen
    {
        UINT message;
        int32_t x, y;
    };
    std::vector<Seen> seen;
    void OnMouseEvent(UINT message, int32_t x, int32_t y) override { seen.push_back({message, x, y}); }
};

} // namespace

// The hook reports 513 to 521 to the registered receiver; moves, the wheel and negative codes
// are not reported, and a receiver that went is not called.
TEST(MouseHookTest, ReportsClickMessagesToTheReceiver)
{
    Recorder first, second;
    SetMouseHookReceiver(&first);
    MSLLHOOKSTRUCT info{};
    info.pt = POINT{500, 300};
    for (WPARAM message : {512u, 513u, 514u, 517u, 521u, 522u, 0x020Eu}) {
        MouseHookProc(HC_ACTION, message, reinterpret_cast<LPARAM>(&info));
    }
    MouseHookProc(-1, 513, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(first.seen.size(), 4u);
    EXPECT_EQ(first.seen[0].message, 513u);
    EXPECT_EQ(first.seen[3].message, 521u);
    EXPECT_EQ(first.seen[0].x, 500);
    EXPECT_EQ(first.seen[0].y, 300);
    // The newest receiver takes the clicks; clearing an older one leaves it.
    SetMouseHookReceiver(&second);
    ClearMouseHookReceiver(&first);
    MouseHookProc(HC_ACTION, 516, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(second.seen.size(), 1u);
    ClearMouseHookReceiver(&second);
    MouseHookProc(HC_ACTION, 516, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(first.seen.size(), 4u);
}

// A highlight picture is made only from a 32-bit picture whose buffer and rows fit its size;
// a bottom-up one is turned top row first; its hot spot is its centre.
TEST(HighlightPictureTest, MadeOnlyFromPicturesThatFit)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    auto topDown = MakeFrame(5, 4, QivColorSpaceBGRA, 0xFF00FF00u);
    BYTE* buffer = nullptr;
    topDown->get_Buffer(&buffer);
    buffer[2] = 0xFF; // the first pixel in memory yellow
    auto picture = Grabber::MakeHighlightPicture(topDown.Get());
    ASSERT_TRUE(picture);
    Gdiplus::Color c;
    picture->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFFFF00u);
    auto bottomUp = MakeFrame(5, 4, QivColorSpaceBGRA | QivColorSpaceBottomUp, 0xFF00FF00u);
    bottomUp->get_Buffer(&buffer);
    buffer[2] = 0xFF;
    picture = Grabber::MakeHighlightPicture(bottomUp.Get());
    ASSERT_TRUE(picture);
    picture->GetPixel(0, 3, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFFFF00u);
    picture->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF00FF00u);

    ClickAnimator animator;
    ClickMarks marks;
    Grabber::CPictureOverlays overlays(animator, marks);
    overlays.SetHighlightPicture(
        Grabber::MakeHighlightPicture(MakeFrame(41, 40, QivColorSpaceBGRA, 0).Get()));
    ASSERT_TRUE(overlays.HighlightPicture());
    EXPECT_EQ(overlays.HighlightHotSpot().x, 20); // halves truncated
    EXPECT_EQ(overlays.HighlightHotSpot().y, 20);
    overlays.SetHighlightHotSpot(3, 5);
    EXPECT_EQ(overlays.HighlightHotSpot().y, 5);

    // Refused: another colour space, a short buffer, rows of another stride, no picture.
    auto yuv = MakeFrame(4, 4, QivColorSpaceYUV420, 0);
    EXPECT_FALSE(Grabber::MakeHighlightPicture(yuv.Get()));
    auto shortBuffer = MakeFrame(40, 40, QivColorSpaceBGRA, 0);
    shortBuffer->AllocateBuffer(40 * 4 * 10);
    EXPECT_FALSE(Grabber::MakeHighlightPicture(shortBuffer.Get()));
    auto wide = MakeFrame(8, 8, QivColorSpaceBGRA, 0);
    wide->put_Stride(0, 8 * 4 + 4);
    EXPECT_FALSE(Grabber::MakeHighlightPicture(wide.Get()));
    EXPECT_FALSE(Grabber::MakeHighlightPicture(nullptr));
}

// Marks are drawn only with the cursor flag and MouseEventsHighLight on, though clicks arm them
// either way; the engine's drawing ages them by its frame interval.
TEST(PictureOverlaysTest, MarksDrawnOnlyWhenAsked)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    ClickAnimator animator;
    animator.SetOptions(513, 3, 0xFF0000, -1.0, 0, 0);
    ClickMarks marks;
    Grabber::CPictureOverlays overlays(animator, marks);
    overlays.markAgeing = 100.0;
    marks.Arm(513, 30, 30);
    marks.Age(175.0); // half grown
    struct Case
    {
        bool cursor, events;
        bool drawn;
    };
    for (const Case& k : {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        overlays.grabCursor = k.cursor;
        overlays.mouseEventsHighLight = k.events;
        Canvas32 c(60, 60);
        overlays.Draw(c.Dc(), 0, 0);
        EXPECT_EQ(c.Count(&Reddish) > 0, k.drawn) << k.cursor << k.events;
    }
    EXPECT_EQ(marks.MarkAt(0).remaining, 75.0);
}

// ---- On a private X display -----------------------------------------------------------------------

namespace {

constexpr const char* kChild = "ORBELLE_GRABBER_CLICK_CHILD";

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("ClickOverlaysXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 120, 170);
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild(kChild)) {                                                                                  \
        GTEST_SKIP() << "runs only as the child of ClickOverlaysXvfbTest";                                   \
    }

// The engine's part in a click: its marks armed by the hook while it records.
struct Engine : MouseEventReceiver
{
    ClickAnimator animator;
    ClickMarks marks;
    Grabber::CPictureOverlays overlays{animator, marks};
    void OnMouseEvent(UINT message, int32_t x, int32_t y) override { marks.Arm(message, x, y); }
};

// The widest red run's half width to the left of (cx, cy) and above it: the outer ring's radius.
int OuterRadius(IQivUncompressedVideoFrame* frame, int cx, int cy)
{
    for (int r = 45; r > 0; --r) {
        if (Reddish(FramePixel(frame, cx - r, cy)) && Reddish(FramePixel(frame, cx, cy - r))) {
            return r;
        }
    }
    return 0;
}

} // namespace

// SetOptions(513, 1, 0xFF0000, -1.0, 0, 0) and a left click at (500, 300) in a rectangle from
// (100, 100): red rings centred on (400, 200) grow to nearly 70 pixels over 350 ms of frames.
TEST(ClickOverlaysXvfbChild, LeftClickRingsGrowInFrames)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    Engine engine;
    engine.animator.SetOptions(513, 1, 0xFF0000, -1.0, 0, 0);
    engine.overlays.mouseEventsHighLight = true;
    constexpr double kInterval = 10.0; // ms of video a frame
    engine.overlays.markAgeing = kInterval;
    SetMouseHookReceiver(&engine);
    ASSERT_TRUE(InstallMouseHook());
    ASSERT_TRUE(MoveMouse(500, 300));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return engine.marks.MarkAt(1).active != 0; }, 30000));
    ClickMark left = engine.marks.MarkAt(0);
    EXPECT_EQ(left.active, 1);
    EXPECT_EQ(left.x, 500);
    EXPECT_EQ(left.y, 300);
    ClearMouseHookReceiver(&engine);
    RemoveMouseHook();
    engine.marks.Arm(513, 500, 300); // the frames start from the click

    Grabber::CFrameGrabber grabber(Grabber::GrabMemory::Kept);
    grabber.SetRect(100, 100, 740, 500);
    struct Expect
    {
        int frame;
        int radius; // of the outer ring; 0: no red at all
    };
    // The click at (500, 300) is at (400, 200) of the rectangle's pictures.
    const Expect expects[] = {{0, 0}, {5, 5}, {10, 10}, {20, 20}, {34, 34}, {35, 0}};
    size_t next = 0;
    for (int frame = 0; frame <= 35; ++frame) {
        HBITMAP dib = grabber.GrabRect(&engine.overlays);
        ASSERT_NE(dib, nullptr);
        if (next < std::size(expects) && expects[next].frame == frame) {
            ComPtr<IUnknown> unknown;
            ASSERT_TRUE(Grabber::MakeFrameFromBitmap(dib, unknown.Put()));
            ComPtr<IQivUncompressedVideoFrame> picture;
            unknown->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid());
            const int want = expects[next].radius;
            if (want == 0) {
                int red = 0;
                for (int y = 150; y < 250; ++y) {
                    for (int x = 350; x < 450; ++x) {
                        red += Reddish(FramePixel(picture.Get(), x, y));
                    }
                }
                EXPECT_EQ(red, 0) << "frame " << frame;
            } else {
                // The outer ring at 70 x frame x 10 / 350 across, its centre (400, 200) clear.
                EXPECT_NEAR(OuterRadius(picture.Get(), 400, 200), want, 1) << "frame " << frame;
                EXPECT_NEAR(OuterRadius(picture.Get(), 400, 200), want, 1);
                EXPECT_TRUE(Reddish(FramePixel(picture.Get(), 400 + want, 200)) ||
                            Reddish(FramePixel(picture.Get(), 400 + want - 1, 200)) ||
                            Reddish(FramePixel(picture.Get(), 400 + want + 1, 200)))
                    << "frame " << frame;
                EXPECT_FALSE(Reddish(FramePixel(picture.Get(), 400 - want / 4, 200 - want / 4)));
                if (frame == 34) {
                    KeepFrame(picture.Get(), "grabber-click-rings");
                }
            }
            ++next;
        }
        DeleteObject(dib);
    }
    EXPECT_EQ(next, std::size(expects));
    EXPECT_FALSE(engine.marks.MarkAt(0).active);
    // The button's release (514) armed its mark too, but its entry is of kind 0: nothing drawn.
    engine.marks.Arm(514, 500, 300);
    engine.marks.Age(175.0);
    HBITMAP dib = grabber.GrabRect(&engine.overlays);
    int red = 0;
    for (int y = 150; y < 250; ++y) {
        for (int x = 350; x < 450; ++x) {
            red += Reddish(DibPixel(dib, x, y));
        }
    }
    EXPECT_EQ(red, 0);
    EXPECT_TRUE(engine.marks.MarkAt(1).active);
    DeleteObject(dib);
}

TEST(ClickOverlaysXvfbTest, LeftClickRingsGrowInFrames)
{
    EXPECT_EQ(RunChild("LeftClickRingsGrowInFrames"), 0);
}

// A highlight picture of 40 x 40 with the default hot spot is drawn with its centre on the
// cursor, under the cursor itself.
TEST(ClickOverlaysXvfbChild, HighlightPictureCentredOnTheCursor)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    Engine engine;
    engine.overlays.mouseHighLight = true;
    engine.overlays.SetHighlightPicture(
        Grabber::MakeHighlightPicture(MakeFrame(40, 40, QivColorSpaceBGRA, 0xFF00FF00u).Get()));
    ASSERT_TRUE(engine.overlays.HighlightPicture());
    ASSERT_TRUE(MoveMouse(300, 250));
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return GetCursorInfo(&info) && info.ptScreenPos.x == 300 && info.ptScreenPos.y == 250; },
        30000))
        << info.ptScreenPos.x << ", " << info.ptScreenPos.y << " error " << GetLastError();
    Grabber::CFrameGrabber grabber(Grabber::GrabMemory::PerCall);
    grabber.SetRect(200, 200, 400, 400);
    HBITMAP dib = grabber.GrabRect(&engine.overlays);
    ComPtr<IUnknown> unknown;
    ASSERT_TRUE(Grabber::MakeFrameFromBitmap(dib, unknown.Put()));
    DeleteObject(dib);
    ComPtr<IQivUncompressedVideoFrame> picture;
    unknown->QueryInterface(IID_IQivUncompressedVideoFrame, picture.PutVoid());
    KeepFrame(picture.Get(), "grabber-highlight");
    // (300, 250) in the picture is (100, 50): the square covers 80..119 and 30..69.
    const Rgb green{0, 255, 0}, black{0, 0, 0};
    EXPECT_EQ(FramePixel(picture.Get(), 80, 30), green);
    EXPECT_EQ(FramePixel(picture.Get(), 80, 69), green);
    EXPECT_EQ(FramePixel(picture.Get(), 119, 69), green);
    EXPECT_EQ(FramePixel(picture.Get(), 79, 30), black);
    EXPECT_EQ(FramePixel(picture.Get(), 80, 29), black);
    EXPECT_EQ(FramePixel(picture.Get(), 120, 69), black);
    EXPECT_EQ(FramePixel(picture.Get(), 119, 70), black);
    // The cursor lies over the picture.
    EXPECT_NE(FramePixel(picture.Get(), 101, 52), green);
    // Without a picture nothing but the cursor is drawn.
    engine.overlays.SetHighlightPicture(nullptr);
    dib = grabber.GrabRect(&engine.overlays);
    EXPECT_EQ(DibPixel(dib, 80, 30), black);
    DeleteObject(dib);
}

TEST(ClickOverlaysXvfbTest, HighlightPictureCentredOnTheCursor)
{
    EXPECT_EQ(RunChild("HighlightPictureCentredOnTheCursor"), 0);
}

// A grab into a picture draws the overlays on the kept bitmap only around what they cover: every
// case gives the bytes of a whole grab into a bitmap with the same overlays, when a mark reaches
// past the rectangle's edge, when parts overlap and are joined, when they lie far apart, with
// the highlight picture and for every kind of mark.
TEST(ClickOverlaysXvfbChild, OverlaysDrawnIntoAPictureAsIntoABitmap)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    constexpr int kLeft = 150, kTop = 120, kWidth = 420, kHeight = 300;
    QuartersWindow window(kLeft + 100, kTop + 90); // a picture under the marks that is not one colour
    struct Mark
    {
        UINT message;
        int kind, hotX, hotY;
        int x, y; // on the screen
    };
    struct Case
    {
        const char* name;
        std::vector<Mark> marks;
        POINT cursor;
        bool highlight;
    };
    const Case cases[] = {
        {"rings past the left and top edges",
         {{513, 1, 5, -3, kLeft + 10, kTop + 4}},
         {kLeft + 300, kTop + 200},
         false},
        {"cross past the bottom right corner",
         {{516, 2, 0, 0, kLeft + kWidth - 12, kTop + kHeight - 9}},
         {kLeft + 60, kTop + 50},
         false},
        {"circle under the cursor, joined",
         {{519, 3, -4, 6, kLeft + 200, kTop + 150}},
         {kLeft + 215, kTop + 160},
         false},
        {"three kinds far apart with the highlight",
         {{513, 1, 0, 0, kLeft + 40, kTop + 260},
          {516, 2, 0, 0, kLeft + 380, kTop + 30},
          {519, 3, 0, 0, kLeft + 260, kTop + 120}},
         {kLeft + 120, kTop + 100},
         true},
        {"highlight past the right edge", {}, {kLeft + kWidth - 5, kTop + 140}, true},
    };
    const LONG space = QivColorSpaceBGRA | QivColorSpaceBottomUp;
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.overlays.mouseEventsHighLight = true;
        engine.overlays.markAgeing = 0; // both grabs see the marks as they are
        for (const Mark& m : c.marks) {
            engine.animator.SetOptions(static_cast<int32_t>(m.message), m.kind, 0x3060C0, -1.0, m.hotX,
                                       m.hotY);
            engine.marks.Arm(m.message, m.x, m.y);
        }
        engine.marks.Age(349.0); // progress 349/350: at their largest
        engine.overlays.mouseHighLight = c.highlight;
        engine.overlays.SetHighlightPicture(
            Grabber::MakeHighlightPicture(MakeFrame(33, 27, QivColorSpaceBGRA, 0x8000C000u).Get()));
        ASSERT_TRUE(MoveMouse(c.cursor.x, c.cursor.y));
        for (const auto memory : {Grabber::GrabMemory::Kept, Grabber::GrabMemory::PerCall}) {
            Grabber::CFrameGrabber viaBitmap(memory), direct(memory);
            viaBitmap.SetRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight);
            direct.SetRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight);
            // Twice: the second grab into the picture meets the kept bitmap the first one drew on.
            for (int round = 0; round < 2; ++round) {
                HBITMAP dib = viaBitmap.GrabRect(&engine.overlays);
                ASSERT_NE(dib, nullptr);
                auto expected = MakeFrame(kWidth, kHeight, space, 0x11223344u);
                ASSERT_TRUE(Grabber::BitmapToFrame(kWidth, kHeight, dib, expected.Get()));
                DeleteObject(dib);
                auto picture = MakeFrame(kWidth, kHeight, space, 0x11223344u);
                ASSERT_TRUE(direct.GrabRectInto(&engine.overlays, picture.Get()));
                BYTE* want = nullptr;
                BYTE* got = nullptr;
                expected->get_Buffer(&want);
                picture->get_Buffer(&got);
                size_t differing = 0;
                for (size_t i = 0; i < bytes; i += 4) {
                    differing += std::memcmp(got + i, want + i, 4) != 0;
                }
                EXPECT_EQ(differing, 0u) << "round " << round;
                if (differing) {
                    KeepFrame(picture.Get(), "grabber-overlays-into-picture");
                    KeepFrame(expected.Get(), "grabber-overlays-into-bitmap");
                }
            }
        }
    }
}

TEST(ClickOverlaysXvfbTest, OverlaysDrawnIntoAPictureAsIntoABitmap)
{
    EXPECT_EQ(RunChild("OverlaysDrawnIntoAPictureAsIntoABitmap"), 0);
}
