// Screen frames: DIB sections turned into pictures (32 bits unchanged, 16-bit five-five-five
// pixels widened, sizes checked before any copy), and, on a private Xvfb, a window of known
// colours grabbed exactly, a region at an odd offset, the kept bitmap of a recording and the
// cursor drawn where xdotool put it.

#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/tests/GrabberFixtures.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinTray.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace GrabberTest;
using Com::ComPtr;

namespace {

ComPtr<IQivUncompressedVideoFrame> FrameOf(HBITMAP dib)
{
    ComPtr<IUnknown> unknown;
    EXPECT_TRUE(Grabber::MakeFrameFromBitmap(dib, unknown.Put()));
    ComPtr<IQivUncompressedVideoFrame> frame;
    if (unknown) {
        unknown->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid());
    }
    return frame;
}

uint32_t Pixel32(IQivUncompressedVideoFrame* frame, int index)
{
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    uint32_t v = 0;
    std::memcpy(&v, buffer + index * 4, 4);
    return v;
}

} // namespace

TEST(ScreenFrameConversionTest, ThirtyTwoBitPictureHoldsTheDibSectionsBytes)
{
    void* bits = nullptr;
    HBITMAP dib = MakeDib(5, 3, 32, &bits);
    ASSERT_NE(dib, nullptr);
    for (int i = 0; i < 15 * 4; ++i) {
        static_cast<BYTE*>(bits)[i] = static_cast<BYTE>(i * 7 + 1);
    }
    auto frame = FrameOf(dib);
    ASSERT_TRUE(frame);
    LONG width = 0, height = 0, colorSpace = 0, size = 0, aspectX = -1, aspectY = -1;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_ColorSpace(&colorSpace);
    frame->get_BufferSize(&size);
    frame->get_AspectRatioX(&aspectX);
    frame->get_AspectRatioY(&aspectY);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(colorSpace, static_cast<LONG>(0x80000040u));
    EXPECT_EQ(aspectX, 0);
    EXPECT_EQ(aspectY, 0);
    ASSERT_EQ(size, 60);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    EXPECT_EQ(std::memcmp(buffer, bits, 60), 0);

    // Filling an existing picture copies the same bytes.
    auto other = MakeFrame(5, 3, QivColorSpaceBGRA | QivColorSpaceBottomUp, 0);
    ASSERT_TRUE(Grabber::BitmapToFrame(5, 3, dib, other.Get()));
    other->get_Buffer(&buffer);
    EXPECT_EQ(std::memcmp(buffer, bits, 60), 0);
    DeleteObject(dib);
}

// Five-five-five pixels become opaque 32-bit pixels with each channel shifted up by three; an odd
// width (rows padded to four bytes) converts row by row without skew.
TEST(ScreenFrameConversionTest, FiveFiveFivePixelsWidenedRowByRow)
{
    struct Case
    {
        uint16_t pixel;
        uint32_t bgra;
    };
    const Case cases[] = {
        {0x7FFF, 0xFFF8F8F8u}, {0x0000, 0xFF000000u}, {0x7C00, 0xFFF80000u}, {0x03E0, 0xFF00F800u},
        {0x001F, 0xFF0000F8u}, {0x4210, 0xFF808080u}, {0x8001, 0xFF000008u}, // the unused top bit is dropped
    };
    constexpr int kWidth = 7, kRows = 2;
    void* bits = nullptr;
    HBITMAP dib = MakeDib(kWidth, kRows, 16, &bits);
    ASSERT_NE(dib, nullptr);
    const int stride = 16; // 7 pixels of 2 bytes, padded to 4
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint16_t p = cases[(x + y) % 7].pixel;
            std::memcpy(static_cast<BYTE*>(bits) + y * stride + x * 2, &p, 2);
        }
    }
    auto made = FrameOf(dib);
    auto filled = MakeFrame(kWidth, kRows, QivColorSpaceBGRA | QivColorSpaceBottomUp, 0);
    ASSERT_TRUE(made);
    ASSERT_TRUE(Grabber::BitmapToFrame(kWidth, kRows, dib, filled.Get()));
    for (auto* frame : {made.Get(), filled.Get()}) {
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                EXPECT_EQ(Pixel32(frame, y * kWidth + x), cases[(x + y) % 7].bgra) << x << ", " << y;
            }
        }
    }
    DeleteObject(dib);
}

// Nothing is copied into a picture whose buffer or rows do not fit, nor from a bitmap smaller
// than the size asked for, nor from a depth the conversion does not know.
TEST(ScreenFrameConversionTest, SizesCheckedBeforeAnyCopy)
{
    void* bits = nullptr;
    HBITMAP dib = MakeDib(8, 8, 32, &bits);
    std::memset(bits, 0x5A, 8 * 8 * 4);
    const LONG bottomUp = QivColorSpaceBGRA | QivColorSpaceBottomUp;

    auto small = MakeFrame(4, 4, bottomUp, 0x01020304u);
    EXPECT_FALSE(Grabber::BitmapToFrame(8, 8, dib, small.Get()));
    EXPECT_EQ(Pixel32(small.Get(), 15), 0x01020304u);

    auto narrow = MakeFrame(8, 8, bottomUp, 0x01020304u);
    narrow->put_Stride(0, 16);
    EXPECT_FALSE(Grabber::BitmapToFrame(8, 8, dib, narrow.Get()));

    auto big = MakeFrame(16, 16, bottomUp, 0x01020304u);
    EXPECT_FALSE(Grabber::BitmapToFrame(16, 16, dib, big.Get()));
    EXPECT_EQ(Pixel32(big.Get(), 0), 0x01020304u);
    EXPECT_FALSE(Grabber::BitmapToFrame(8, 8, nullptr, big.Get()));
    EXPECT_FALSE(Grabber::BitmapToFrame(8, 8, dib, nullptr));

    void* bits24 = nullptr;
    HBITMAP dib24 = MakeDib(8, 8, 24, &bits24);
    ComPtr<IUnknown> none;
    EXPECT_FALSE(Grabber::MakeFrameFromBitmap(dib24, none.Put()));
    EXPECT_FALSE(none);
    auto fits = MakeFrame(8, 8, bottomUp, 0);
    EXPECT_FALSE(Grabber::BitmapToFrame(8, 8, dib24, fits.Get()));
    DeleteObject(dib24);
    DeleteObject(dib);
}

// ---- On a private X display -----------------------------------------------------------------------

namespace {

constexpr const char* kChild = "ORBELLE_GRABBER_FRAME_CHILD";

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("ScreenFrameXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 120, 150);
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild(kChild)) {                                                                                  \
        GTEST_SKIP() << "runs only as the child of ScreenFrameXvfbTest";                                     \
    }

constexpr int kLeft = 101, kTop = 77;

} // namespace

TEST(ScreenFrameXvfbChild, WindowGrabbedExactly)
{
    SKIP_UNLESS_CHILD();
    ASSERT_TRUE(MoveMouse(900, 700)); // the cursor away from the window
    QuartersWindow window(kLeft, kTop);
    const int w = QuartersWindow::kWidth, h = QuartersWindow::kHeight;

    // The whole window and a border of the root's black, by a kept rectangle grab.
    Grabber::CFrameGrabber grabber(Grabber::GrabMemory::Kept);
    grabber.SetRect(kLeft - 2, kTop - 2, kLeft + w + 2, kTop + h + 2);
    HBITMAP dib = grabber.GrabRect(nullptr);
    ASSERT_NE(dib, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObject(dib, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_GT(section.dsBmih.biHeight, 0); // bottom-up
    auto frame = FrameOf(dib);
    ASSERT_TRUE(frame);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    EXPECT_EQ(std::memcmp(buffer, section.dsBm.bmBits, static_cast<size_t>(w + 4) * (h + 4) * 4), 0);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            wrong += FramePixel(frame.Get(), x + 2, y + 2) != QuartersWindow::Expected(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(FramePixel(frame.Get(), 0, 0), (Rgb{0, 0, 0}));
    // The first row in memory is the bottom row of the area: the root's black under the
    // window's bottom-left quarter, then that quarter's white.
    EXPECT_EQ(buffer[(static_cast<size_t>(w) + 4) * 4 * 2 + 2 * 4 + 2], 255);
    EXPECT_EQ(buffer[2 * 4 + 2], 0);
    KeepFrame(frame.Get(), "grabber-window-32bit");
    DeleteObject(dib);

    // A second grab of another size keeps the first grab's bitmap and size.
    grabber.SetRect(kLeft, kTop, kLeft + 10, kTop + 10);
    dib = grabber.GrabRect(nullptr);
    BITMAP bm{};
    GetObject(dib, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, w + 4);
    EXPECT_EQ(bm.bmHeight, h + 4);
    DeleteObject(dib);
    grabber.DropMemory();
    dib = grabber.GrabRect(nullptr);
    GetObject(dib, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 10);
    DeleteObject(dib);

    // A region at an odd offset across the quarters' meeting point.
    const int rx = kLeft + w / 2 - 13, ry = kTop + h / 2 - 7, rw = 27, rh = 15;
    Grabber::CScreenShotGrabber shot(false);
    shot.SetRect(rx, ry, rx + rw, ry + rh);
    dib = shot.GrabRect();
    auto region = FrameOf(dib);
    ASSERT_TRUE(region);
    wrong = 0;
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            wrong +=
                FramePixel(region.Get(), x, y) != QuartersWindow::Expected(rx - kLeft + x, ry - kTop + y);
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteObject(dib);

    // The same region read into a 16-bit five-five-five DIB section, as a 16-bit desktop gives
    // it, converts to each colour's top five bits a channel, opaque.
    void* bits16 = nullptr;
    HBITMAP dib16 = MakeDib(rw, rh, 16, &bits16);
    HDC screenDc = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenDc);
    HGDIOBJ old = SelectObject(memory, dib16);
    ASSERT_TRUE(BitBlt(memory, 0, 0, rw, rh, screenDc, rx, ry, SRCCOPY | CAPTUREBLT));
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screenDc);
    auto wide = MakeFrame(rw, rh, QivColorSpaceBGRA | QivColorSpaceBottomUp, 0);
    ASSERT_TRUE(Grabber::BitmapToFrame(rw, rh, dib16, wide.Get()));
    BYTE* widened = nullptr;
    wide->get_Buffer(&widened);
    wrong = 0;
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            const Rgb c = QuartersWindow::Expected(rx - kLeft + x, ry - kTop + y);
            const Rgb five{c.r & 0xF8, c.g & 0xF8, c.b & 0xF8};
            wrong += FramePixel(wide.Get(), x, y) != five ||
                     widened[(static_cast<size_t>(rh - 1 - y) * rw + x) * 4 + 3] != 255;
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteObject(dib16);

    // The desktop grab is the whole screen.
    dib = shot.GrabScreen();
    GetObject(dib, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 1024);
    EXPECT_EQ(bm.bmHeight, 768);
    auto screen = FrameOf(dib);
    EXPECT_EQ(FramePixel(screen.Get(), kLeft + 3, kTop + 3), QuartersWindow::kQuarters[0]);
    DeleteObject(dib);
}

TEST(ScreenFrameXvfbTest, WindowGrabbedExactly)
{
    EXPECT_EQ(RunChild("WindowGrabbedExactly"), 0);
}

// A grab straight into a picture holds the bytes a grab into a bitmap converted into a picture
// holds, on the first grab and on the later ones a kept bitmap reads in place; a picture of
// another size than the rectangle gets the part a bitmap would give it.
TEST(ScreenFrameXvfbChild, GrabbedIntoAPictureAsIntoABitmap)
{
    SKIP_UNLESS_CHILD();
    ASSERT_TRUE(MoveMouse(900, 700));
    QuartersWindow window(kLeft, kTop);
    const int w = QuartersWindow::kWidth + 5, h = QuartersWindow::kHeight + 3;
    const LONG space = QivColorSpaceBGRA | QivColorSpaceBottomUp;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    for (const auto memory : {Grabber::GrabMemory::Kept, Grabber::GrabMemory::PerCall}) {
        Grabber::CFrameGrabber viaBitmap(memory), direct(memory);
        viaBitmap.SetRect(kLeft - 3, kTop - 1, kLeft - 3 + w, kTop - 1 + h);
        direct.SetRect(kLeft - 3, kTop - 1, kLeft - 3 + w, kTop - 1 + h);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            HBITMAP dib = viaBitmap.GrabRect(nullptr);
            ASSERT_NE(dib, nullptr);
            auto expected = MakeFrame(w, h, space, 0x11223344u);
            ASSERT_TRUE(Grabber::BitmapToFrame(w, h, dib, expected.Get()));
            auto picture = MakeFrame(w, h, space, 0x11223344u);
            ASSERT_TRUE(direct.GrabRectInto(nullptr, picture.Get()));
            BYTE* want = nullptr;
            BYTE* got = nullptr;
            expected->get_Buffer(&want);
            picture->get_Buffer(&got);
            EXPECT_EQ(std::memcmp(got, want, bytes), 0);
            EXPECT_EQ(FramePixel(picture.Get(), 3, 1), QuartersWindow::kQuarters[0]);

            // A smaller picture: the part BitmapToFrame copies from the grab.
            auto small = MakeFrame(w - 4, h - 2, space, 0);
            auto smallExpected = MakeFrame(w - 4, h - 2, space, 0);
            ASSERT_TRUE(Grabber::BitmapToFrame(w - 4, h - 2, dib, smallExpected.Get()));
            ASSERT_TRUE(direct.GrabRectInto(nullptr, small.Get()));
            small->get_Buffer(&got);
            smallExpected->get_Buffer(&want);
            EXPECT_EQ(std::memcmp(got, want, static_cast<size_t>(w - 4) * (h - 2) * 4), 0);
            DeleteObject(dib);
        }
    }
    // No picture: nothing grabbed.
    Grabber::CFrameGrabber grabber(Grabber::GrabMemory::Kept);
    grabber.SetRect(0, 0, 8, 8);
    EXPECT_FALSE(grabber.GrabRectInto(nullptr, nullptr));
}

TEST(ScreenFrameXvfbTest, GrabbedIntoAPictureAsIntoABitmap)
{
    EXPECT_EQ(RunChild("GrabbedIntoAPictureAsIntoABitmap"), 0);
}

// The cursor is drawn at the place xdotool moved it to, less its hot spot, and only when asked.
TEST(ScreenFrameXvfbChild, CursorDrawnWhereTheMouseIs)
{
    SKIP_UNLESS_CHILD();
    QuartersWindow window(kLeft, kTop);
    const int px = kLeft + 47, py = kTop + 33;
    ASSERT_TRUE(MoveMouse(px, py));
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return GetCursorInfo(&info) && info.ptScreenPos.x == px && info.ptScreenPos.y == py; }, 30000));
    ICONINFO icon{};
    ASSERT_TRUE(GetIconInfo(info.hCursor, &icon));
    BITMAP shape{};
    GetObject(icon.hbmColor, sizeof(shape), &shape);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);

    Grabber::CScreenShotGrabber with(true), without(false);
    for (auto* g : {&with, &without}) {
        g->SetRect(kLeft, kTop, kLeft + QuartersWindow::kWidth, kTop + QuartersWindow::kHeight);
    }
    HBITMAP a = with.GrabRect(), b = without.GrabRect();
    auto cursor = FrameOf(a), plain = FrameOf(b);
    ASSERT_TRUE(cursor && plain);
    KeepFrame(cursor.Get(), "grabber-cursor");
    // Every changed pixel lies inside the cursor's picture placed at its hot spot; some changed.
    const int x0 = px - kLeft - static_cast<int>(icon.xHotspot),
              y0 = py - kTop - static_cast<int>(icon.yHotspot);
    int changed = 0, outside = 0;
    for (int y = 0; y < QuartersWindow::kHeight; ++y) {
        for (int x = 0; x < QuartersWindow::kWidth; ++x) {
            if (FramePixel(cursor.Get(), x, y) != FramePixel(plain.Get(), x, y)) {
                ++changed;
                outside += x < x0 || y < y0 || x >= x0 + shape.bmWidth || y >= y0 + shape.bmHeight;
            }
        }
    }
    EXPECT_GT(changed, 10);
    EXPECT_EQ(outside, 0);
    for (int y = 0; y < QuartersWindow::kHeight; ++y) {
        for (int x = 0; x < QuartersWindow::kWidth; ++x) {
            ASSERT_EQ(FramePixel(plain.Get(), x, y), QuartersWindow::Expected(x, y)) << x << ", " << y;
        }
    }
    DeleteObject(a);
    DeleteObject(b);
}

TEST(ScreenFrameXvfbTest, CursorDrawnWhereTheMouseIs)
{
    EXPECT_EQ(RunChild("CursorDrawnWhereTheMouseIs"), 0);
}

// The cursor a frame's overlays read has the size and hot spot of the shape showing, as
// GetIconInfo reads them from the cursor's handle: one shape, another with another hot spot, then
// the first again.
TEST(ScreenFrameXvfbChild, CursorReadWithTheSizeAndHotSpotOfItsShape)
{
    SKIP_UNLESS_CHILD();
    QuartersWindow window(kLeft, kTop);
    ASSERT_TRUE(MoveMouse(kLeft + 50, kTop + 40));
    auto showing = [] {
        CURSORINFO info{};
        info.cbSize = sizeof(info);
        return GetCursorInfo(&info) ? info.hCursor : nullptr;
    };
    HCURSOR before = nullptr;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return (before = showing()) != nullptr; }, 30000));
    std::vector<POINT> hotSpots;
    for (TCursor shape : {crCross, crIBeam, crCross}) {
        SCOPED_TRACE(shape);
        window.Form().SetCursor(shape);
        HCURSOR handle = nullptr;
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                handle = showing();
                return handle && handle != before;
            },
            30000));
        before = handle;
        const Grabber::CursorShot cursor = Grabber::TakeCursor();
        ASSERT_EQ(cursor.handle, handle);
        ICONINFO icon{};
        BITMAP bm{};
        ASSERT_TRUE(GetIconInfo(handle, &icon));
        ASSERT_EQ(GetObject(icon.hbmColor, sizeof bm, &bm), int(sizeof bm));
        DeleteObject(icon.hbmColor);
        DeleteObject(icon.hbmMask);
        EXPECT_TRUE(cursor.drawn);
        EXPECT_EQ(cursor.hotSpot.x, LONG(icon.xHotspot));
        EXPECT_EQ(cursor.hotSpot.y, LONG(icon.yHotspot));
        EXPECT_EQ(cursor.size.cx, bm.bmWidth);
        EXPECT_EQ(cursor.size.cy, std::abs(bm.bmHeight));
        EXPECT_EQ(cursor.at.x, kLeft + 50);
        EXPECT_EQ(cursor.at.y, kTop + 40);
        hotSpots.push_back(cursor.hotSpot);
    }
    // The two shapes differ where a kept reading of the first would show.
    EXPECT_TRUE(hotSpots[0].x != hotSpots[1].x || hotSpots[0].y != hotSpots[1].y);
}

TEST(ScreenFrameXvfbTest, CursorReadWithTheSizeAndHotSpotOfItsShape)
{
    EXPECT_EQ(RunChild("CursorReadWithTheSizeAndHotSpotOfItsShape"), 0);
}
