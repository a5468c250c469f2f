// The desktop as the screen recorder meets it, on a private Xvfb: the screen's pixels read back
// through the screen DC into DIB sections, the cursor's picture and position after outside input,
// the desktop-wide mouse hook, hot keys and synthetic input. Each case runs its windowed part as
// a child on its own display.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinX11Session.h"
#include "platform/win/gdi/WinCopyImage.h"
#include "platform/win/gdi/WinGdi.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsChild()
{
    return std::getenv("ORBELLE_VCL_DESKTOP_CHILD") != nullptr;
}

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("DesktopXvfbChild." + test, {"ORBELLE_VCL_DESKTOP_CHILD=1"},
                                       "1024x768x24", 120, 140);
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild()) {                                                                                        \
        GTEST_SKIP() << "runs only as the child of DesktopXvfbTest";                                         \
    }

bool Xdotool(const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args), 30) == 0;
}

// A frameless window at a known place, its four quarters in known colours.
constexpr int kLeft = 101, kTop = 77, kWidth = 160, kHeight = 120;
const QColor kQuarters[4] = {QColor(200, 100, 50), QColor(8, 16, 248), QColor(255, 255, 255),
                             QColor(24, 0, 136)};

class Quarters : public QWidget
{
public:
    Quarters()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(kLeft, kTop, kWidth, kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, kWidth / 2, kHeight / 2, kQuarters[0]);
        p.fillRect(kWidth / 2, 0, kWidth / 2, kHeight / 2, kQuarters[1]);
        p.fillRect(0, kHeight / 2, kWidth / 2, kHeight / 2, kQuarters[2]);
        p.fillRect(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, kQuarters[3]);
    }
};

// The colour the window shows at a point of its own (x, y).
QColor Expected(int x, int y)
{
    return kQuarters[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
}

HBITMAP Dib(int width, int height, int bpp, void** bits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height; // bottom-up, as grabbers make them
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Copies the screen's rectangle into a new bottom-up DIB section of bpp bits.
HBITMAP Grab(HDC screen, int x, int y, int width, int height, int bpp, void** bits)
{
    HBITMAP dib = Dib(width, height, bpp, bits);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, dib);
    EXPECT_TRUE(BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT));
    SelectObject(memory, old);
    DeleteDC(memory);
    return dib;
}

// The blue, green, red bytes of a 32-bit bottom-up DIB's picture point.
QColor At32(const void* bits, int width, int height, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(bits) + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return QColor(p[2], p[1], p[0]);
}

uint16_t At16(const void* bits, int width, int height, int x, int y)
{
    const int stride = ((width * 16 + 31) / 32) * 4;
    const auto* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(height - 1 - y) * stride;
    uint16_t value = 0;
    std::memcpy(&value, row + x * 2, 2);
    return value;
}

// Keeps a bottom-up DIB section's picture as a PNG for people to look at.
void KeepPicture(const void* bits, int width, int height, int bpp, const std::string& name)
{
    const int stride = ((width * bpp + 31) / 32) * 4;
    const QImage stored(static_cast<const uchar*>(bits), width, height, stride,
                        bpp == 16 ? QImage::Format_RGB555 : QImage::Format_RGB32);
    const std::string file = TestSupport::ArtifactFolder() + "/" + name + ".part.png";
    ASSERT_TRUE(stored.mirrored(false, true).save(QString::fromStdString(file)));
    TestSupport::KeepArtifact(file, name + ".png");
}

uint16_t Pack555(const QColor& c)
{
    return static_cast<uint16_t>(((c.red() >> 3) << 10) | ((c.green() >> 3) << 5) | (c.blue() >> 3));
}

// Shows the window and waits until the screen shows it.
std::unique_ptr<Quarters> ShowQuarters()
{
    (void)Application;
    auto window = std::make_unique<Quarters>();
    window->show();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(window.get()); }));
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(TestSupport::PumpUntil([&] {
        void* bits = nullptr;
        HBITMAP dib = Grab(screen, kLeft + kWidth - 1, kTop + kHeight - 1, 1, 1, 32, &bits);
        const bool shown = At32(bits, 1, 1, 0, 0) == kQuarters[3];
        DeleteObject(dib);
        return shown;
    }));
    ReleaseDC(nullptr, screen);
    return window;
}

} // namespace

TEST(DesktopXvfbChild, ScreenPixelsIntoDibSections)
{
    SKIP_UNLESS_CHILD();
    auto window = ShowQuarters();
    HDC screen = GetWindowDC(GetDesktopWindow());
    ASSERT_NE(screen, nullptr);

    // The whole window at 32 bits, exactly; the screen's pixels around it are the root's black.
    void* bits = nullptr;
    HBITMAP dib = Grab(screen, kLeft - 2, kTop - 2, kWidth + 4, kHeight + 4, 32, &bits);
    ASSERT_NE(bits, nullptr);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            wrong += At32(bits, kWidth + 4, kHeight + 4, x + 2, y + 2) != Expected(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    KeepPicture(bits, kWidth + 4, kHeight + 4, 32, "desktop-window-32bit");
    EXPECT_EQ(At32(bits, kWidth + 4, kHeight + 4, 0, 0), QColor(0, 0, 0));
    // The fourth byte of every grabbed pixel is 255.
    EXPECT_EQ(static_cast<const uint8_t*>(bits)[3], 255);

    // CopyImage makes an independent bottom-up DIB section of the same depth and bytes.
    HANDLE copy = CopyImage(reinterpret_cast<HANDLE>(dib), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(copy, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(copy), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, kWidth + 4);
    EXPECT_EQ(bm.bmHeight, kHeight + 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    ASSERT_NE(bm.bmBits, nullptr);
    EXPECT_NE(bm.bmBits, bits);
    EXPECT_EQ(std::memcmp(bm.bmBits, bits, static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight), 0);
    DeleteObject(reinterpret_cast<HGDIOBJ>(copy));
    DeleteObject(dib);

    // A region at an odd offset across the quarters' meeting point, at 32 and at 16 bits (5-5-5).
    const int rx = kLeft + kWidth / 2 - 13, ry = kTop + kHeight / 2 - 7, rw = 27, rh = 15;
    dib = Grab(screen, rx, ry, rw, rh, 32, &bits);
    void* bits16 = nullptr;
    HBITMAP dib16 = Grab(screen, rx, ry, rw, rh, 16, &bits16);
    int wrong32 = 0, wrong16 = 0;
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            const QColor want = Expected(rx - kLeft + x, ry - kTop + y);
            wrong32 += At32(bits, rw, rh, x, y) != want;
            wrong16 += At16(bits16, rw, rh, x, y) != Pack555(want);
        }
    }
    EXPECT_EQ(wrong32, 0);
    EXPECT_EQ(wrong16, 0);
    KeepPicture(bits16, rw, rh, 16, "desktop-region-16bit");
    EXPECT_EQ(At16(bits16, rw, rh, 0, 0), 0x6586); // 200, 100, 50 -> 25, 12, 6
    BITMAP bm16{};
    HANDLE copy16 = CopyImage(reinterpret_cast<HANDLE>(dib16), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(copy16), sizeof(bm16), &bm16),
              static_cast<int>(sizeof(bm16)));
    EXPECT_EQ(bm16.bmBitsPixel, 16);
    EXPECT_EQ(At16(bm16.bmBits, rw, rh, rw - 1, rh - 1), Pack555(kQuarters[3]));
    DeleteObject(reinterpret_cast<HGDIOBJ>(copy16));
    DeleteObject(dib16);
    DeleteObject(dib);

    // A rectangle reaching past the screen's edge: the part outside is black.
    dib = Grab(screen, 1020, 760, 8, 16, 32, &bits);
    EXPECT_EQ(At32(bits, 8, 16, 7, 15), QColor(0, 0, 0));
    DeleteObject(dib);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
}

TEST(DesktopXvfbTest, ScreenPixelsIntoDibSections)
{
    EXPECT_EQ(RunChild("ScreenPixelsIntoDibSections"), 0);
}

namespace {

// The picture of a bitmap as 32-bit pixels, top row first.
std::vector<uint32_t> PixelsOf(HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, height, pixels.data(), &bmi, DIB_RGB_COLORS), height);
    return pixels;
}

// The screen's rectangle read once into a new compatible bitmap, as a screenshot reads it.
std::vector<uint32_t> ReadOnce(HDC screen, int x, int y, int width, int height)
{
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_TRUE(BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT));
    SelectObject(memory, old);
    std::vector<uint32_t> pixels = PixelsOf(memory, bitmap, width, height);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

} // namespace

// A bitmap read again and again (a recording's kept bitmap) takes the server's pixels in place
// from its second read on; each read must give the bytes a single read into a new bitmap gives.
TEST(DesktopXvfbChild, KeptBitmapReadsEqualSingleReads)
{
    SKIP_UNLESS_CHILD();
    auto window = ShowQuarters();
    HDC screen = GetDC(nullptr);
    constexpr int width = kWidth + 40, height = kHeight + 30;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP kept = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, kept);

    // Whole reads at several places, the last one reaching past the screen's corner.
    const POINT places[] = {{kLeft - 20, kTop - 10},
                            {kLeft - 20, kTop - 10},
                            {kLeft + 3, kTop - 7},
                            {0, 0},
                            {1024 - width / 2, 768 - height / 3}};
    for (const POINT& at : places) {
        SCOPED_TRACE(testing::Message() << "read at " << at.x << ", " << at.y);
        ASSERT_TRUE(BitBlt(memory, 0, 0, width, height, screen, at.x, at.y, SRCCOPY | CAPTUREBLT));
        const std::vector<uint32_t> mine = PixelsOf(memory, kept, width, height);
        EXPECT_EQ(mine, ReadOnce(screen, at.x, at.y, width, height));
    }
    BitBlt(memory, 0, 0, width, height, screen, kLeft - 20, kTop - 10, SRCCOPY | CAPTUREBLT);
    const std::vector<uint32_t> before = PixelsOf(memory, kept, width, height);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            wrong += before[static_cast<size_t>(y + 10) * width + x + 20] != Expected(x, y).rgb();
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(before[0], 0xFF000000u); // the root's black, opaque

    // A band of whole rows: the rows above and below keep the earlier read's pixels.
    ASSERT_TRUE(BitBlt(memory, 0, 40, width, 25, screen, kLeft + 50, kTop + 50, SRCCOPY | CAPTUREBLT));
    const std::vector<uint32_t> banded = PixelsOf(memory, kept, width, height);
    const std::vector<uint32_t> band = ReadOnce(screen, kLeft + 50, kTop + 50, width, 25);
    EXPECT_TRUE(std::equal(banded.begin(), banded.begin() + 40 * width, before.begin()));
    EXPECT_TRUE(std::equal(band.begin(), band.end(), banded.begin() + 40 * width));
    EXPECT_TRUE(std::equal(banded.begin() + 65 * width, banded.end(), before.begin() + 65 * width));

    // A copy taken from the bitmap stays as it was while the bitmap is read anew.
    HANDLE copy = CopyImage(reinterpret_cast<HANDLE>(kept), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(copy, nullptr);
    const std::vector<uint32_t> copied = PixelsOf(memory, reinterpret_cast<HBITMAP>(copy), width, height);
    ASSERT_TRUE(BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT));
    EXPECT_EQ(PixelsOf(memory, reinterpret_cast<HBITMAP>(copy), width, height), copied);
    EXPECT_EQ(copied, banded);
    DeleteObject(reinterpret_cast<HGDIOBJ>(copy));

    SelectObject(memory, old);
    DeleteObject(kept);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(DesktopXvfbTest, KeptBitmapReadsEqualSingleReads)
{
    EXPECT_EQ(RunChild("KeptBitmapReadsEqualSingleReads"), 0);
}

// Shared pixels take the same bytes as GrabScreen, at an offset into the memory, and off the screen.
TEST(DesktopXvfbChild, SharedPixelsReadEqualsGrabScreen)
{
    SKIP_UNLESS_CHILD();
    auto window = ShowQuarters();
    constexpr size_t offset = 4 * 37;
    constexpr size_t size = offset + 1024 * 768 * 4 + 4;
    Platform::X11::SharedPixels* pixels = Platform::X11::NewSharedPixels(size);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Platform::X11::SharedPixelsSize(pixels), size);
    const RECT rects[] = {{0, 0, 1024, 768},
                          {kLeft - 7, kTop - 3, kLeft + 201, kTop + 133},
                          {kLeft + 5, kTop + 5, kLeft + 6, kTop + 6},
                          {1000, 700, 1100, 800},
                          {-10, -4, 30, 20}};
    for (const RECT& r : rects) {
        SCOPED_TRACE(testing::Message()
                     << "rectangle " << r.left << ", " << r.top << " - " << r.right << ", " << r.bottom);
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::vector<uint8_t> plain(static_cast<size_t>(w) * h * 4);
        ASSERT_TRUE(Platform::X11::GrabScreen(r.left, r.top, w, h, plain.data(), w * 4));
        uint8_t* bits = Platform::X11::SharedPixelsBits(pixels);
        std::memset(bits, 0x5A, Platform::X11::SharedPixelsSize(pixels));
        ASSERT_TRUE(Platform::X11::GrabScreenInto(pixels, offset, r.left, r.top, w, h));
        EXPECT_EQ(std::memcmp(bits + offset, plain.data(), plain.size()), 0);
        EXPECT_EQ(bits[offset - 1], 0x5A); // nothing before the offset is written
        EXPECT_EQ(bits[offset + plain.size()], 0x5A);
    }
    // A rectangle larger than the memory is refused.
    EXPECT_FALSE(Platform::X11::GrabScreenInto(pixels, offset + 8, 0, 0, 1024, 768));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    Platform::X11::DeleteSharedPixels(pixels);
}

TEST(DesktopXvfbTest, SharedPixelsReadEqualsGrabScreen)
{
    EXPECT_EQ(RunChild("SharedPixelsReadEqualsGrabScreen"), 0);
}

namespace {

// A window over the whole 1024 x 768 screen whose every pixel differs from every other: red is
// the column's low byte, green the row's, blue the high bits of both, so a row or band read into
// the wrong place, or a pixel of a row's end left out, shows.
uint32_t PatternAt(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
           static_cast<uint32_t>((x >> 8) << 4 | (y >> 8));
}

class Pattern : public QWidget
{
public:
    Pattern() : picture_(1024, 768, QImage::Format_RGB32)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(0, 0, 1024, 768);
        for (int y = 0; y < 768; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(picture_.scanLine(y));
            for (int x = 0; x < 1024; ++x) {
                row[x] = PatternAt(x, y);
            }
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

// Shows the pattern and waits until the screen's corners read as the pattern's.
bool Shown(Pattern& window)
{
    window.show();
    return TestSupport::PumpUntil([&] { return TestSupport::Exposed(&window); }) &&
           TestSupport::PumpUntil([&] {
               uint32_t corners[2] = {};
               return Platform::X11::GrabScreen(0, 0, 1, 1, reinterpret_cast<uint8_t*>(&corners[0]), 4) &&
                      Platform::X11::GrabScreen(1023, 767, 1, 1, reinterpret_cast<uint8_t*>(&corners[1]),
                                                4) &&
                      corners[0] == PatternAt(0, 0) && corners[1] == PatternAt(1023, 767);
           });
}

} // namespace

// Whole-screen and odd rectangles, read bottom-up into a DIB section, top-down into memory and
// into shared pixels, give the screen's pixels exactly, opaque, and black off the screen.
TEST(DesktopXvfbChild, ScreenReadsGiveEveryPixelInPlace)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    Pattern window;
    ASSERT_TRUE(Shown(window));
    HDC screen = GetWindowDC(GetDesktopWindow());
    HDC memory = CreateCompatibleDC(screen);
    Platform::X11::SharedPixels* shared = Platform::X11::NewSharedPixels(1024 * 768 * 4);
    ASSERT_NE(shared, nullptr);
    struct Case
    {
        RECT rect;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, "the whole screen, in several bands"},
        {{3, 5, 1016, 766}, "an odd width and height, rows not aligned in memory"},
        {{7, 0, 12, 768}, "a narrow column of full height"},
        {{0, 300, 1024, 301}, "one row"},
        {{1000, 700, 1100, 800}, "reaching past the screen's corner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int x = c.rect.left, y = c.rect.top, w = c.rect.right - x, h = c.rect.bottom - y;
        auto expected = [&](int col, int row) {
            const int sx = x + col, sy = y + row;
            return sx < 1024 && sy < 768 ? PatternAt(sx, sy) : 0xFF000000u;
        };
        void* bits = nullptr;
        HBITMAP dib = Dib(w, h, 32, &bits);
        ASSERT_NE(dib, nullptr);
        HGDIOBJ old = SelectObject(memory, dib);
        ASSERT_TRUE(BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT));
        SelectObject(memory, old);
        std::vector<uint32_t> topDown(static_cast<size_t>(w) * h);
        ASSERT_TRUE(Platform::X11::GrabScreen(x, y, w, h, reinterpret_cast<uint8_t*>(topDown.data()), w * 4));
        const bool inShared = x + w <= 1024 && y + h <= 768; // shared pixels are for on-screen rows
        if (inShared) {
            ASSERT_TRUE(Platform::X11::GrabScreenInto(shared, 0, x, y, w, h));
        }
        const auto* sharedBits = reinterpret_cast<const uint32_t*>(Platform::X11::SharedPixelsBits(shared));
        const auto* dibBits = static_cast<const uint32_t*>(bits);
        int wrongDib = 0, wrongTopDown = 0, wrongShared = 0;
        std::string first;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const uint32_t want = expected(col, row);
                const size_t down = static_cast<size_t>(row) * w + col;
                const size_t up = static_cast<size_t>(h - 1 - row) * w + col;
                const bool dibWrong = dibBits[up] != want;
                wrongDib += dibWrong;
                wrongTopDown += topDown[down] != want;
                wrongShared += inShared && sharedBits[down] != want;
                if (dibWrong && first.empty()) {
                    first = "first wrong in the DIB section at " + std::to_string(col) + ", " +
                            std::to_string(row);
                }
            }
        }
        EXPECT_EQ(wrongDib, 0) << first;
        EXPECT_EQ(wrongTopDown, 0);
        EXPECT_EQ(wrongShared, 0);
        DeleteObject(dib);
    }
    Platform::X11::DeleteSharedPixels(shared);
    DeleteDC(memory);
    ReleaseDC(GetDesktopWindow(), screen);
}

TEST(DesktopXvfbTest, ScreenReadsGiveEveryPixelInPlace)
{
    EXPECT_EQ(RunChild("ScreenReadsGiveEveryPixelInPlace"), 0);
}

namespace {

// Whether the page at address is mapped from a System V shared-memory segment, as /proc tells.
bool InSharedSegment(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (std::string line; std::getline(maps, line);) {
        uintptr_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2 && start <= at && at < end) {
            return line.find("/SYSV") != std::string::npos;
        }
    }
    return false;
}

} // namespace

// Rows read into pixel memory again and again, stored downwards and upwards, at an offset, give
// the screen's pixels on every read: the first (copied), the second (the memory's pages swapped
// for shared ones) and the later ones (the server's bands turned where they lie). The memory's
// other bytes come through the swap unchanged, and a large bottom-up DIB section read into
// through BitBlt takes the same path.
TEST(DesktopXvfbChild, PixelMemoryReadsGiveEveryPixelEveryTime)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    Pattern window;
    ASSERT_TRUE(Shown(window));
    struct Case
    {
        RECT rect;
        bool upwards;
        size_t offsetPixels; // where the rectangle's rows begin in the memory
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, true, 0, "the whole screen stored upwards, several bands"},
        {{0, 0, 1024, 768}, false, 0, "the whole screen stored downwards"},
        {{3, 5, 1016, 738}, true, 1013 * 3 + 1, "an odd width and height upwards, at an odd offset"},
        {{11, 400, 18, 401}, true, 5, "one row upwards"},
        {{1, 2, 1024, 705}, false, 1023 * 4, "reaching the right edge downwards, after four rows"},
        {{1000, 700, 1100, 800}, true, 0, "reaching past the screen's corner: the copying path"},
    };
    constexpr uint8_t kUntouched = 0x5A;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int x = c.rect.left, y = c.rect.top, w = c.rect.right - x, h = c.rect.bottom - y;
        const size_t before = c.offsetPixels * 4, rows = static_cast<size_t>(w) * h * 4;
        const size_t bytes = before + rows + 4096 + 123;
        auto* memory = static_cast<uint8_t*>(Platform::X11::NewPixelMemory(bytes));
        ASSERT_NE(memory, nullptr);
        std::memset(memory, kUntouched, bytes);
        const int stride = c.upwards ? -w * 4 : w * 4;
        uint8_t* top = memory + before + (c.upwards ? static_cast<size_t>(h - 1) * w * 4 : 0);
        for (int read = 1; read <= 3; ++read) {
            SCOPED_TRACE(testing::Message() << "read " << read);
            ASSERT_TRUE(Platform::X11::GrabScreen(x, y, w, h, top, stride));
            int wrong = 0;
            std::string first;
            for (int row = 0; row < h; ++row) {
                const auto* line =
                    reinterpret_cast<const uint32_t*>(top + static_cast<ptrdiff_t>(row) * stride);
                for (int col = 0; col < w; ++col) {
                    const int sx = x + col, sy = y + row;
                    const uint32_t want = sx < 1024 && sy < 768 ? PatternAt(sx, sy) : 0xFF000000u;
                    if (line[col] != want && first.empty()) {
                        first = "first wrong at " + std::to_string(col) + ", " + std::to_string(row);
                    }
                    wrong += line[col] != want;
                }
            }
            EXPECT_EQ(wrong, 0) << first;
            const auto untouched = [&](uint8_t b) { return b == kUntouched; };
            EXPECT_TRUE(std::all_of(memory, memory + before, untouched));
            EXPECT_TRUE(std::all_of(memory + before + rows, memory + bytes, untouched));
        }
        // The server wrote the later reads in place, unless part of the rectangle is off the screen.
        EXPECT_EQ(InSharedSegment(memory), x + w <= 1024 && y + h <= 768);
        Platform::X11::DeletePixelMemory(memory);
    }

    // A 1024 x 1100 bottom-up DIB section (over 4 MiB) with the screen read into rows 100 to 867
    // three times: each read gives the screen, and the rows above and below stay black.
    HDC screen = GetWindowDC(GetDesktopWindow());
    HDC dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = Dib(1024, 1100, 32, &bits);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    for (int read = 1; read <= 3; ++read) {
        SCOPED_TRACE(testing::Message() << "DIB section read " << read);
        ASSERT_TRUE(BitBlt(dc, 0, 100, 1024, 768, screen, 0, 0, SRCCOPY | CAPTUREBLT));
        const auto* pixels = static_cast<const uint32_t*>(bits);
        int wrong = 0;
        for (int row = 0; row < 1100; ++row) {
            const uint32_t* line = pixels + static_cast<size_t>(1099 - row) * 1024;
            for (int col = 0; col < 1024; ++col) {
                wrong += line[col] != (row >= 100 && row < 868 ? PatternAt(col, row - 100) : 0u);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(InSharedSegment(bits));
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(GetDesktopWindow(), screen);
}

TEST(DesktopXvfbTest, PixelMemoryReadsGiveEveryPixelEveryTime)
{
    EXPECT_EQ(RunChild("PixelMemoryReadsGiveEveryPixelEveryTime"), 0);
}

TEST(DesktopXvfbChild, CursorPictureAndPositionAfterOutsideInput)
{
    SKIP_UNLESS_CHILD();
    auto window = ShowQuarters();
    // A cursor of our own over the window: a red 12 x 10 block with its hot spot at (3, 4).
    QPixmap shape(12, 10);
    shape.fill(QColor(255, 0, 0));
    window->setCursor(QCursor(shape, 3, 4));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(kLeft + 40), std::to_string(kTop + 30)}));
    POINT pos{};
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return GetCursorPos(&pos) && pos.x == kLeft + 40 && pos.y == kTop + 30; }));
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    ICONINFO icon{};
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        if (!GetCursorInfo(&info) || !info.hCursor || !GetIconInfo(info.hCursor, &icon)) {
            return false;
        }
        BITMAP bm{};
        GetObject(icon.hbmColor, sizeof(bm), &bm);
        const bool ours = bm.bmWidth == 12 && bm.bmHeight == 10;
        if (!ours) {
            DeleteObject(icon.hbmColor);
            DeleteObject(icon.hbmMask);
        }
        return ours;
    }));
    EXPECT_EQ(info.ptScreenPos.x, kLeft + 40);
    EXPECT_EQ(info.ptScreenPos.y, kTop + 30);
    EXPECT_EQ(info.flags, static_cast<DWORD>(CURSOR_SHOWING));
    EXPECT_FALSE(icon.fIcon);
    EXPECT_EQ(icon.xHotspot, 3u);
    EXPECT_EQ(icon.yHotspot, 4u);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    // The same shape is the same handle; the system's handle cannot be destroyed.
    CURSORINFO again{};
    again.cbSize = sizeof(again);
    ASSERT_TRUE(GetCursorInfo(&again));
    EXPECT_EQ(again.hCursor, info.hCursor);
    EXPECT_FALSE(DestroyIcon(info.hCursor));

    // Asked ahead, the next GetCursorInfo gives the cursor as it was when asked, and only that
    // one: the one after asks again. Asked twice, the later question's answers are given.
    auto moveTo = [&](int x, int y) {
        return Xdotool({"mousemove", std::to_string(x), std::to_string(y)}) &&
               TestSupport::PumpUntil([&] { return GetCursorPos(&pos) && pos.x == x && pos.y == y; });
    };
    AskCursorInfoAhead();
    ASSERT_TRUE(moveTo(kLeft + 61, kTop + 52));
    CURSORINFO asked{};
    asked.cbSize = sizeof(asked);
    ASSERT_TRUE(GetCursorInfo(&asked));
    EXPECT_EQ(asked.ptScreenPos.x, kLeft + 40);
    EXPECT_EQ(asked.ptScreenPos.y, kTop + 30);
    EXPECT_EQ(asked.hCursor, info.hCursor);
    ASSERT_TRUE(GetCursorInfo(&asked));
    EXPECT_EQ(asked.ptScreenPos.x, kLeft + 61);
    EXPECT_EQ(asked.ptScreenPos.y, kTop + 52);
    AskCursorInfoAhead();
    ASSERT_TRUE(moveTo(kLeft + 73, kTop + 64));
    AskCursorInfoAhead();
    ASSERT_TRUE(moveTo(kLeft + 85, kTop + 76));
    ASSERT_TRUE(GetCursorInfo(&asked));
    EXPECT_EQ(asked.ptScreenPos.x, kLeft + 73);
    EXPECT_EQ(asked.ptScreenPos.y, kTop + 64);

    // Drawn as a grabber draws it: at the cursor's place less the hot spot, into a white picture.
    void* bits = nullptr;
    HBITMAP dib = Dib(40, 30, 32, &bits);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    RECT all{0, 0, 40, 30};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(
        DrawIconEx(memory, 20 - 3, 15 - 4, info.hCursor, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE));
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_EQ(At32(bits, 40, 30, 17, 11), QColor(255, 0, 0));
    EXPECT_EQ(At32(bits, 40, 30, 28, 20), QColor(255, 0, 0));
    EXPECT_EQ(At32(bits, 40, 30, 16, 11), QColor(255, 255, 255));
    EXPECT_EQ(At32(bits, 40, 30, 29, 20), QColor(255, 255, 255));
    EXPECT_EQ(At32(bits, 40, 30, 17, 21), QColor(255, 255, 255));
    DeleteObject(dib);
}

TEST(DesktopXvfbTest, CursorPictureAndPositionAfterOutsideInput)
{
    EXPECT_EQ(RunChild("CursorPictureAndPositionAfterOutsideInput"), 0);
}

namespace {

struct SeenMouse
{
    WPARAM message;
    POINT pt;
    DWORD mouseData;
};

std::vector<SeenMouse>& Mice()
{
    static std::vector<SeenMouse> seen;
    return seen;
}

LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* s = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    Mice().push_back({wParam, s->pt, s->mouseData});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool Saw(WPARAM message, int x, int y)
{
    for (const SeenMouse& m : Mice()) {
        if (m.message == message && m.pt.x == x && m.pt.y == y) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(DesktopXvfbChild, MouseHookSeesAnotherProgramsInput)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    // The hook hears the display's input through its own connection: on a loaded machine that can
    // take a while.
    constexpr int kHookWait = 30000;
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, &MouseHook, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    // One xdotool run per step: the hook reads the pointer's place when a button event arrives,
    // so a step waits for the last one's events to be out.
    ASSERT_TRUE(Xdotool({"mousemove", "400", "300"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Saw(WM_MOUSEMOVE, 400, 300); }, kHookWait));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Saw(WM_LBUTTONUP, 400, 300); }, kHookWait));
    ASSERT_TRUE(Xdotool({"mousemove", "37", "611"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Saw(WM_MOUSEMOVE, 37, 611); }, kHookWait));
    ASSERT_TRUE(Xdotool({"click", "3"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Saw(WM_RBUTTONUP, 37, 611); }, kHookWait));
    EXPECT_TRUE(Saw(WM_MOUSEMOVE, 400, 300));
    EXPECT_TRUE(Saw(WM_LBUTTONDOWN, 400, 300));
    EXPECT_TRUE(Saw(WM_LBUTTONUP, 400, 300));
    EXPECT_TRUE(Saw(WM_MOUSEMOVE, 37, 611));
    EXPECT_TRUE(Saw(WM_RBUTTONDOWN, 37, 611));
    EXPECT_FALSE(Saw(WM_LBUTTONDOWN, 37, 611));

    // The wheel: one message per notch, its delta in the high word.
    Mice().clear();
    ASSERT_TRUE(Xdotool({"click", "5"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return Saw(WM_MOUSEWHEEL, 37, 611); }, kHookWait));
    EXPECT_EQ(static_cast<int16_t>(Mice().back().mouseData >> 16), -WHEEL_DELTA);

    // Once unhooked the hook sees nothing; a second hook set later still does.
    ASSERT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    Mice().clear();
    static std::vector<POINT> second;
    HHOOK other = SetWindowsHookExW(
        WH_MOUSE_LL,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            second.push_back(reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt);
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, 0);
    ASSERT_TRUE(Xdotool({"mousemove", "500", "500"}));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return !second.empty() && second.back().x == 500; }, kHookWait));
    EXPECT_TRUE(Mice().empty());
    UnhookWindowsHookEx(other);
}

TEST(DesktopXvfbTest, MouseHookSeesAnotherProgramsInput)
{
    EXPECT_EQ(RunChild("MouseHookSeesAnotherProgramsInput"), 0);
}

namespace {

struct HotKeyWindow
{
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    HWND handle = nullptr;

    HotKeyWindow()
    {
        handle = AllocateHWnd([this](TMessage& m) {
            if (m.Msg == WM_HOTKEY) {
                seen.emplace_back(m.WParam, m.LParam);
            }
        });
    }
    ~HotKeyWindow() { DeallocateHWnd(handle); }

    bool Got(WPARAM id) const
    {
        for (const auto& s : seen) {
            if (s.first == id) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST(DesktopXvfbChild, HotKeysArriveUntilUnregistered)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    HotKeyWindow window;
    ATOM first = GlobalAddAtomW(u"DesktopXvfbChild hot key");
    ATOM second = GlobalAddAtomW(u"DesktopXvfbChild other hot key");
    ASSERT_TRUE(RegisterHotKey(window.handle, first, MOD_CONTROL | MOD_ALT, 'K'));
    ASSERT_TRUE(RegisterHotKey(window.handle, second, MOD_SHIFT, VK_F9));
    // The same id twice, or the same combination under another id, is refused.
    EXPECT_FALSE(RegisterHotKey(window.handle, first, MOD_SHIFT, 'J'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(RegisterHotKey(window.handle, 99, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));

    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Got(first); }));
    EXPECT_EQ(window.seen.front().second, static_cast<LPARAM>((MOD_CONTROL | MOD_ALT) | ('K' << 16)));
    // Caps Lock does not change the combination; the key without its modifiers is no hot key.
    ASSERT_TRUE(Xdotool({"key", "k", "Caps_Lock", "ctrl+alt+k", "Caps_Lock"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.seen.size() == 2; }));

    // Unregistered, the first stops arriving: the second, pressed after it, arrives alone.
    ASSERT_TRUE(UnregisterHotKey(window.handle, first));
    EXPECT_FALSE(UnregisterHotKey(window.handle, first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));
    window.seen.clear();
    ASSERT_TRUE(Xdotool({"key", "ctrl+alt+k", "shift+F9"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Got(second); }));
    EXPECT_FALSE(window.Got(first));
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].second, static_cast<LPARAM>(MOD_SHIFT | (VK_F9 << 16)));

    // Synthetic input of this program reaches the desktop like the user's: keybd_event presses
    // the hot key.
    window.seen.clear();
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_F9, 0, 0, 0);
    keybd_event(VK_F9, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Got(second); }));
    EXPECT_TRUE(UnregisterHotKey(window.handle, second));
    EXPECT_EQ(GlobalDeleteAtom(first), 0);
    EXPECT_EQ(GlobalDeleteAtom(second), 0);
}

TEST(DesktopXvfbTest, HotKeysArriveUntilUnregistered)
{
    EXPECT_EQ(RunChild("HotKeysArriveUntilUnregistered"), 0);
}

TEST(DesktopXvfbChild, HotKeyAnotherClientHoldsIsRefused)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    // Another client of the display grabs Ctrl+Alt+G first, as a desktop shortcut would.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const uint8_t code = Platform::X11::KeyCodeOf('G');
    ASSERT_NE(code, 0);
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                      code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    HotKeyWindow window;
    EXPECT_FALSE(RegisterHotKey(window.handle, 1, MOD_CONTROL | MOD_ALT, 'G'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Another combination of the same key is free.
    EXPECT_TRUE(RegisterHotKey(window.handle, 1, MOD_CONTROL, 'G'));
    // Once the other client lets go, the combination can be had.
    xcb_disconnect(other);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return RegisterHotKey(window.handle, 2, MOD_CONTROL | MOD_ALT, 'G'); }));
    UnregisterHotKey(window.handle, 1);
    UnregisterHotKey(window.handle, 2);
}

TEST(DesktopXvfbTest, HotKeyAnotherClientHoldsIsRefused)
{
    EXPECT_EQ(RunChild("HotKeyAnotherClientHoldsIsRefused"), 0);
}

TEST(DesktopXvfbChild, PointerPlacedClippedAndMovedBySyntheticInput)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    POINT pos{};
    ASSERT_TRUE(SetCursorPos(250, 260));
    ASSERT_TRUE(GetCursorPos(&pos));
    EXPECT_EQ(pos.x, 250);
    EXPECT_EQ(pos.y, 260);
    RECT clip{};
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(Same(clip, RECT{0, 0, 1024, 768}));

    // Inside the clip rectangle the pointer stays, whoever moves it.
    const RECT inside{200, 200, 300, 280};
    ASSERT_TRUE(ClipCursor(&inside));
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_TRUE(Same(clip, inside));
    ASSERT_TRUE(SetCursorPos(10, 700));
    ASSERT_TRUE(GetCursorPos(&pos));
    EXPECT_EQ(pos.x, 200);
    EXPECT_EQ(pos.y, 279);
    ASSERT_TRUE(Xdotool({"mousemove", "900", "100"}));
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return GetCursorPos(&pos) && pos.x == 299 && pos.y == 200; }, 30000));
    ASSERT_TRUE(ClipCursor(nullptr));
    ASSERT_TRUE(Xdotool({"mousemove", "900", "100"}));
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return GetCursorPos(&pos) && pos.x == 900 && pos.y == 100; }, 30000));

    // SendInput: an absolute move in 0..65535 across the screen, then a relative one.
    INPUT moves[2]{};
    moves[0].type = INPUT_MOUSE;
    moves[0].mi.dx = 32768;
    moves[0].mi.dy = 16384;
    moves[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    moves[1].type = INPUT_MOUSE;
    moves[1].mi.dx = -12;
    moves[1].mi.dy = 5;
    moves[1].mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, moves, sizeof(INPUT)), 1u);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return GetCursorPos(&pos) && pos.x == 512 && pos.y == 192; }, 30000));
    ASSERT_EQ(SendInput(1, moves + 1, sizeof(INPUT)), 1u);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return GetCursorPos(&pos) && pos.x == 500 && pos.y == 197; }, 30000));
    // A wrong size is refused; an input that cannot be played stops the batch there.
    EXPECT_EQ(SendInput(1, moves, sizeof(INPUT) - 1), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    INPUT unicode[2]{};
    unicode[0] = moves[1];
    unicode[1].type = INPUT_KEYBOARD;
    unicode[1].ki.wScan = u'é';
    unicode[1].ki.dwFlags = KEYEVENTF_UNICODE;
    EXPECT_EQ(SendInput(2, unicode, sizeof(INPUT)), 1u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(DesktopXvfbTest, PointerPlacedClippedAndMovedBySyntheticInput)
{
    EXPECT_EQ(RunChild("PointerPlacedClippedAndMovedBySyntheticInput"), 0);
}

// Without an X11 session nothing reaches a desktop: each call fails with the Windows error and
// the session says why.
TEST(DesktopTest, WithoutX11EveryCallFails)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    (void)Application;
    POINT pos{};
    SetLastError(0);
    EXPECT_FALSE(GetCursorPos(&pos));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Platform::X11::UnavailableText(), "DISPLAY is not set");
    EXPECT_FALSE(SetCursorPos(1, 1));
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(ClipCursor(&r));
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetCursorInfo(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetWindowsHookExW(
                  WH_MOUSE_LL, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HWND window = AllocateHWnd([](TMessage&) {});
    EXPECT_FALSE(RegisterHotKey(window, 1, MOD_CONTROL, 'K'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DeallocateHWnd(window);
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = 'A';
    EXPECT_EQ(SendInput(1, &in, sizeof(in)), 0u);

    // The screen DC still measures text, but reads no pixels: nothing pretends to capture.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    void* bits = nullptr;
    HBITMAP dib = Dib(16, 16, 32, &bits);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, dib);
    SetLastError(0);
    EXPECT_FALSE(BitBlt(memory, 0, 0, 16, 16, screen, 0, 0, SRCCOPY | CAPTUREBLT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
}

TEST(DesktopTest, WaylandSessionIsNoDesktopToCapture)
{
    setenv("DISPLAY", ":0", 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    POINT pos{};
    EXPECT_FALSE(GetCursorPos(&pos));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(Platform::X11::UnavailableText().find("Wayland"), std::string::npos);
}

TEST(DesktopXvfbChild, OtherProgramsWindowsUnderThePointAndTheirRectangles)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    auto* form = new TForm(nullptr);
    form->SetBounds(500, 400, 200, 150);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));

    // Another program's window, made by another client of the display.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t foreign = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, foreign, screen->root, 300, 200, 120, 90, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(other, foreign);
    xcb_flush(other);

    HWND found = nullptr;
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        found = WindowFromPoint(POINT{310, 210});
        return found && found != GetDesktopWindow();
    }));
    EXPECT_NE(found, form->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{419, 289}), found);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_TRUE(IsWindowVisible(found));
    EXPECT_FALSE(IsIconic(found));
    EXPECT_EQ(GetParent(found), nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(found, &r));
    EXPECT_TRUE(Same(r, RECT{300, 200, 420, 290}));
    // Our own form is answered with its handle; no window at all is the desktop.
    EXPECT_EQ(WindowFromPoint(POINT{600, 450}), form->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), GetDesktopWindow());
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_TRUE(Same(r, RECT{0, 0, 1024, 768}));
    // The desktop window is all client area, as the screen grabbers size their pictures by it.
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &r));
    EXPECT_TRUE(Same(r, RECT{0, 0, 1024, 768}));

    // Moved over the form and raised, it is the window there, with the same handle.
    const uint32_t place[] = {550, 420, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(other, foreign,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE, place);
    xcb_flush(other);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return WindowFromPoint(POINT{600, 450}) == found; }));
    ASSERT_TRUE(GetWindowRect(found, &r));
    EXPECT_TRUE(Same(r, RECT{550, 420, 670, 510}));
    EXPECT_EQ(WindowFromPoint(POINT{510, 410}), form->Handle());

    // Gone, its handle names no window.
    xcb_destroy_window(other, foreign);
    xcb_flush(other);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !GetWindowRect(found, &r); }));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(found));
    EXPECT_EQ(WindowFromPoint(POINT{600, 450}), form->Handle());
    xcb_disconnect(other);
    delete form;
}

TEST(DesktopXvfbTest, OtherProgramsWindowsUnderThePointAndTheirRectangles)
{
    EXPECT_EQ(RunChild("OtherProgramsWindowsUnderThePointAndTheirRectangles"), 0);
}

// System icons and icons made from bitmaps, taken apart and drawn as the grabber draws cursors.
TEST(DesktopTest, IconsTakenApartAndDrawn)
{
    (void)Application;
    HICON application = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, IDI_APPLICATION), application);
    for (LPCWSTR id : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO, IDI_SHIELD}) {
        HICON icon = LoadIcon(nullptr, id);
        EXPECT_NE(icon, nullptr);
        EXPECT_NE(icon, application);
    }
    EXPECT_EQ(LoadIcon(nullptr, IDI_ERROR), LoadIcon(nullptr, IDI_HAND));
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadIcon(HInstance, IDI_APPLICATION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_FALSE(DestroyIcon(application));

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(LoadIcon(nullptr, IDI_HAND), &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 16u);
    BITMAP colour{}, mask{};
    ASSERT_TRUE(GetObject(info.hbmColor, sizeof(colour), &colour));
    ASSERT_TRUE(GetObject(info.hbmMask, sizeof(mask), &mask));
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    EXPECT_EQ(mask.bmWidth, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // The red disc of the error icon drawn into a white picture: red in the middle, white in the
    // corner the disc leaves out.
    void* bits = nullptr;
    HBITMAP dib = Dib(40, 40, 32, &bits);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    RECT all{0, 0, 40, 40};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(
        DrawIconEx(memory, 4, 4, LoadIcon(nullptr, IDI_HAND), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE));
    EXPECT_EQ(At32(bits, 40, 40, 8, 20), QColor(232, 17, 35));
    EXPECT_EQ(At32(bits, 40, 40, 5, 5), QColor(255, 255, 255));

    // An icon of CreateIconIndirect: a green 8 x 8 block, drawn stretched to 16 x 16.
    HBITMAP green = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC paint = CreateCompatibleDC(nullptr);
    HGDIOBJ oldGreen = SelectObject(paint, green);
    RECT block{0, 0, 8, 8};
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(paint, &block, brush);
    DeleteObject(brush);
    SelectObject(paint, oldGreen);
    DeleteDC(paint);
    ICONINFO made{TRUE, 0, 0, nullptr, green};
    HICON icon = CreateIconIndirect(&made);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(info.xHotspot, 4u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(DrawIconEx(memory, 10, 10, icon, 16, 16, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(At32(bits, 40, 40, 12, 24), QColor(0, 160, 0));
    EXPECT_EQ(At32(bits, 40, 40, 9, 9), QColor(255, 255, 255));
    EXPECT_EQ(At32(bits, 40, 40, 26, 26), QColor(255, 255, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    DeleteObject(green);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
}

// This process's forms under a point as the system's hit test finds them: the deepest windowed
// control, a form passed over when it is hidden, when it lets the mouse through (drawn with
// opacity, so layered, and transparent) or when its shape leaves the point out; the mouse itself
// goes through such a form to the one beneath.
TEST(DesktopXvfbChild, OwnFormsUnderThePointAsTheHitTestSeesThem)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    auto* back = new TForm(nullptr);
    back->SetBorderStyle(bsNone);
    back->SetBounds(100, 100, 300, 200);
    auto* panel = new TPanel(back);
    panel->SetParent(back);
    panel->SetBounds(20, 20, 60, 40);
    int presses = 0;
    back->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    back->Show();
    auto* over = new TForm(nullptr);
    over->SetBorderStyle(bsNone);
    over->SetBounds(200, 150, 300, 200);
    over->SetAlphaBlend(true);
    over->SetAlphaBlendValue(120);
    over->Show();
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return TestSupport::Exposed(back->Widget()) && TestSupport::Exposed(over->Widget()); }, 30000));
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            return WindowFromPoint(POINT{300, 250}) == over->Handle();
        },
        30000));
    EXPECT_EQ(WindowFromPoint(POINT{130, 130}), panel->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{150, 260}), back->Handle());
    EXPECT_NE(GetWindowLongPtrW(over->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);

    // Transparent: the point finds the form beneath, and a press there reaches it.
    SetWindowLongPtrW(over->Handle(), GWL_EXSTYLE,
                      GetWindowLongPtrW(over->Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    EXPECT_EQ(WindowFromPoint(POINT{300, 250}), back->Handle());
    ASSERT_TRUE(SetCursorPos(300, 250));
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return presses > 0; }, 30000));

    // A shape with a hole: the hole shows the form beneath; hidden, the form is passed over.
    auto* shaped = new TForm(nullptr);
    shaped->SetBorderStyle(bsNone);
    shaped->SetBounds(200, 150, 300, 200);
    shaped->Show();
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] {
            return WindowFromPoint(POINT{300, 250}) == shaped->Handle();
        },
        30000));
    HRGN shape = CreateRectRgn(0, 0, 300, 200);
    HRGN hole = CreateRectRgn(50, 50, 150, 150);
    CombineRgn(shape, shape, hole, RGN_DIFF);
    DeleteObject(hole);
    SetWindowRgn(shaped->Handle(), shape, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{300, 250}), back->Handle());
    EXPECT_EQ(WindowFromPoint(POINT{220, 170}), shaped->Handle());
    shaped->Hide();
    EXPECT_EQ(WindowFromPoint(POINT{220, 170}), back->Handle());
    delete shaped;
    delete over;
    delete back;
}

TEST(DesktopXvfbTest, OwnFormsUnderThePointAsTheHitTestSeesThem)
{
    EXPECT_EQ(RunChild("OwnFormsUnderThePointAsTheHitTestSeesThem"), 0);
}
