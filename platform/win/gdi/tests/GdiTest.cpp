#include "platform/win/gdi/GdiQt.h"
#include "platform/win/gdi/WinCopyImage.h"
#include "platform/win/gdi/WinGdi.h"
#include "platform/win/gdi/WinRect.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Text needs the application object; one for the whole executable.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_gdi_tests";
            static char* argv[] = {name, nullptr};
            app_ = new QGuiApplication(argc, argv);
        }
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A memory DC with a 32-bit top-down DIB section of the given size, filled white.
struct Surface
{
    Surface(int w, int h, bool bottomUp = false) : width(w), height(h)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = bottomUp ? h : -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The BGRA pixel at (x, y) of the picture, straight from the section's memory.
    uint32_t At(int x, int y, bool bottomUp = false) const
    {
        int row = bottomUp ? height - 1 - y : y;
        return bits[row * width + x];
    }
    uint32_t Rgb(int x, int y) const { return At(x, y) & 0xFFFFFF; }
    int CountNot(uint32_t rgb, RECT r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += Rgb(x, y) != rgb;
            }
        }
        return n;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

HFONT Tahoma(int height, int weight = FW_NORMAL)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

} // namespace

TEST(GdiLinesTest, SolidLineLeavesOutItsLastPoint)
{
    Surface s(20, 5);
    MoveToEx(s.dc, 2, 2, nullptr);
    LineTo(s.dc, 10, 2);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(s.Rgb(x, 2), (x >= 2 && x < 10) ? kBlack : kWhite) << "x=" << x;
    }
    POINT pos;
    GetCurrentPositionEx(s.dc, &pos);
    EXPECT_EQ(pos.x, 10);
    // A polyline joins its segments and leaves out only its very last point.
    Surface t(20, 20);
    POINT pts[] = {{2, 2}, {10, 2}, {10, 10}};
    Polyline(t.dc, pts, 3);
    EXPECT_EQ(t.Rgb(10, 2), kBlack);
    EXPECT_EQ(t.Rgb(10, 9), kBlack);
    EXPECT_EQ(t.Rgb(10, 10), kWhite);
}

// Polylines drawn in one call give the pixels of the same lines drawn with LineTo one by one, in
// a pen that shows where pixels are drawn twice (XOR), and leave the current position alone.
TEST(GdiLinesTest, PolyPolylineDrawsWhatLineToDraws)
{
    const POINT points[] = {{1, 1},  {1, 12},           // down
                            {14, 3}, {3, 3},            // leftwards
                            {5, 14}, {5, 6},   {12, 6}, // up, then right: shared corner
                            {7, 9},  {13, 15},          // diagonal
                            {9, 9},  {9, 9}};           // a point
    const DWORD counts[] = {2, 2, 3, 2, 2};
    Surface one(16, 16), lines(16, 16);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    for (HDC dc : {one.dc, lines.dc}) {
        SelectObject(dc, pen);
        SetROP2(dc, R2_XORPEN);
        MoveToEx(dc, 15, 15, nullptr);
    }
    ASSERT_TRUE(PolyPolyline(one.dc, points, counts, 5));
    const POINT* p = points;
    for (DWORD count : counts) {
        MoveToEx(lines.dc, p[0].x, p[0].y, nullptr);
        for (DWORD k = 1; k < count; ++k) {
            LineTo(lines.dc, p[k].x, p[k].y);
        }
        p += count;
    }
    int drawn = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(one.Rgb(x, y), lines.Rgb(x, y)) << x << ", " << y;
            drawn += one.Rgb(x, y) != kWhite;
        }
    }
    EXPECT_GT(drawn, 30);
    POINT pos{};
    GetCurrentPositionEx(one.dc, &pos);
    EXPECT_EQ(pos.x, 15);
    EXPECT_EQ(pos.y, 15);
    // A polyline of fewer than two points is refused.
    const DWORD bad[] = {2, 1};
    EXPECT_FALSE(PolyPolyline(one.dc, points, bad, 2));
    for (HDC dc : {one.dc, lines.dc}) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
    }
    DeleteObject(pen);
}

TEST(GdiLinesTest, StyledPensFollowTheirPatterns)
{
    struct Case
    {
        int style;
        std::vector<int> runs; // on, off, on, off ... in pixels
    };
    const Case cases[] = {
        {PS_DASH, {18, 6, 18, 6}},
        {PS_DOT, {3, 3, 3, 3, 3, 3}},
        {PS_DASHDOT, {9, 6, 3, 6, 9}},
    };
    for (const Case& c : cases) {
        for (int mode : {TRANSPARENT, OPAQUE}) {
            Surface s(80, 3);
            HPEN pen = CreatePen(c.style, 1, RGB(255, 0, 0));
            HGDIOBJ old = SelectObject(s.dc, pen);
            SetBkMode(s.dc, mode);
            SetBkColor(s.dc, RGB(0, 0, 255));
            MoveToEx(s.dc, 0, 1, nullptr);
            LineTo(s.dc, 80, 1);
            int x = 0;
            for (size_t i = 0; i < c.runs.size(); ++i) {
                uint32_t want = (i % 2 == 0) ? 0xFF0000 : (mode == OPAQUE ? 0x0000FF : kWhite);
                for (int k = 0; k < c.runs[i]; ++k, ++x) {
                    ASSERT_EQ(s.Rgb(x, 1), want) << "style " << c.style << " mode " << mode << " x " << x;
                }
            }
            SelectObject(s.dc, old);
            DeleteObject(pen);
        }
    }
}

TEST(GdiLinesTest, WideDashedPenDrawsSolid)
{
    Surface s(60, 9);
    HPEN pen = CreatePen(PS_DASH, 3, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    MoveToEx(s.dc, 5, 4, nullptr);
    LineTo(s.dc, 55, 4);
    for (int x = 8; x < 52; ++x) {
        EXPECT_EQ(s.Rgb(x, 4), kBlack) << x;
    }
    SelectObject(s.dc, old);
    DeleteObject(pen);
}

TEST(GdiShapesTest, RectangleOutlinesWithPenAndFillsWithBrush)
{
    Surface s(20, 20);
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(s.dc, brush);
    Rectangle(s.dc, 2, 3, 12, 10);
    EXPECT_EQ(s.Rgb(2, 3), kBlack);
    EXPECT_EQ(s.Rgb(11, 9), kBlack);
    EXPECT_EQ(s.Rgb(12, 9), kWhite);
    EXPECT_EQ(s.Rgb(11, 10), kWhite);
    EXPECT_EQ(s.Rgb(5, 6), 0x00FF00u);
    EXPECT_EQ(s.CountNot(kBlack, RECT{2, 3, 12, 4}), 0);
    // With the null pen the filled area is one pixel smaller to the right and bottom.
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    Rectangle(s.dc, 14, 14, 18, 18);
    EXPECT_EQ(s.Rgb(14, 14), 0x00FF00u);
    EXPECT_EQ(s.Rgb(16, 16), 0x00FF00u);
    EXPECT_EQ(s.Rgb(17, 16), kWhite);
    EXPECT_EQ(s.Rgb(16, 17), kWhite);
    SelectObject(s.dc, old);
    DeleteObject(brush);
}

TEST(GdiShapesTest, FillRectCoversExactlyTheRectangle)
{
    Surface s(10, 10);
    RECT r{2, 2, 5, 7};
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(s.dc, &r, brush);
    EXPECT_EQ(s.CountNot(RGB(30, 20, 10) /* BGR in memory */, r), 0);
    EXPECT_EQ(s.Rgb(5, 2), kWhite);
    EXPECT_EQ(s.Rgb(2, 7), kWhite);
    EXPECT_EQ(s.At(2, 2) >> 24, 255u) << "drawn pixels are opaque";
    // A brush value 1..31 is the system colour brush of value - 1.
    RECT face{0, 0, 1, 1};
    FillRect(s.dc, &face, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(GetPixel(s.dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    DeleteObject(brush);
}

TEST(GdiShapesTest, EllipseStaysInItsBox)
{
    Surface s(30, 30);
    SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(s.dc, 5, 5, 25, 25);
    EXPECT_EQ(s.Rgb(15, 15), kBlack);
    EXPECT_EQ(s.Rgb(5, 5), kWhite);
    EXPECT_EQ(s.CountNot(kWhite, RECT{0, 0, 30, 5}), 0);
    EXPECT_EQ(s.CountNot(kWhite, RECT{25, 0, 30, 30}), 0);
    EXPECT_GT(s.CountNot(kWhite, RECT{5, 5, 25, 25}), 250);
}

TEST(GdiShapesTest, PixelsAndOriginsAndClipping)
{
    Surface s(10, 10);
    EXPECT_EQ(SetPixel(s.dc, 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(s.dc, 3, 4), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(s.dc, 10, 0), CLR_INVALID);
    SetViewportOrgEx(s.dc, 2, 2, nullptr);
    SetPixel(s.dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(s.Rgb(2, 2), 0xFF0000u);
    SetViewportOrgEx(s.dc, 0, 0, nullptr);
    int saved = SaveDC(s.dc);
    IntersectClipRect(s.dc, 0, 0, 5, 5);
    RECT all{0, 0, 10, 10};
    FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.Rgb(4, 4), kBlack);
    EXPECT_EQ(s.Rgb(5, 5), kWhite);
    RestoreDC(s.dc, saved);
    FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.Rgb(9, 9), kBlack);
}

TEST(GdiTextTest, TahomaWidthsComeFromWinesTahoma)
{
    // The same font file loaded directly, measured with GDI's settings (no kerning, hinted).
    int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    if (id < 0) {
        GTEST_SKIP() << "Wine's Tahoma is not installed";
    }
    QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    QFont direct(family);
    direct.setPixelSize(11);
    direct.setKerning(false);
    direct.setHintingPreference(QFont::PreferFullHinting);
    QFontMetrics fm(direct);

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = Tahoma(-11);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_EQ(QFontInfo(Gdi::FontOf(font)).family(), QStringLiteral("Tahoma"));
    for (const std::u16string& text :
         {std::u16string(u"Hello, World"), std::u16string(u"Don't show this message again"),
          std::u16string(u"W"), std::u16string(u"Yes to all")}) {
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
        EXPECT_EQ(size.cx, fm.horizontalAdvance(QString::fromStdU16String(text)));
        EXPECT_GT(size.cx, 0);
    }
    // Widths add up character by character, as GDI's do.
    SIZE ab, a, b;
    GetTextExtentPoint32W(dc, u"AV", 2, &ab);
    GetTextExtentPoint32W(dc, u"A", 1, &a);
    GetTextExtentPoint32W(dc, u"V", 1, &b);
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    // Tahoma 8 points: ascent 11, descent 2.
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 11);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(GdiTextTest, ExtTextOutDrawsInsideTheTextCell)
{
    Surface s(120, 30);
    HFONT font = Tahoma(-11);
    SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(0, 0, 0));
    ExtTextOutW(s.dc, 10, 5, 0, nullptr, u"Hello", 5, nullptr);
    SIZE size;
    GetTextExtentPoint32W(s.dc, u"Hello", 5, &size);
    EXPECT_GT(s.CountNot(kWhite, RECT{10, 5, 10 + size.cx, 5 + size.cy}), 20);
    EXPECT_EQ(s.CountNot(kWhite, RECT{0, 0, 120, 5}), 0);
    EXPECT_EQ(s.CountNot(kWhite, RECT{10 + size.cx + 1, 0, 120, 30}), 0);
    // ETO_CLIPPED keeps the text inside the rectangle.
    Surface c(120, 30);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    RECT clipRect{10, 5, 14, 30};
    ExtTextOutW(c.dc, 10, 5, ETO_CLIPPED, &clipRect, u"Hello", 5, nullptr);
    EXPECT_GT(c.CountNot(kWhite, clipRect), 0);
    EXPECT_EQ(c.CountNot(kWhite, RECT{14, 0, 120, 30}), 0);
    // ETO_OPAQUE without text fills the rectangle with the background colour.
    SetBkColor(s.dc, RGB(0, 0, 255));
    RECT r{0, 20, 4, 30};
    ExtTextOutW(s.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_EQ(s.CountNot(0x0000FF, r), 0);
    DeleteObject(font);
}

TEST(GdiTextTest, EscapementTurnsTheText)
{
    // 90 degrees: the text runs upwards from the reference point.
    Surface s(40, 80);
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfEscapement = 900;
    std::u16string face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    ExtTextOutW(s.dc, 10, 70, 0, nullptr, u"Hello", 5, nullptr);
    EXPECT_GT(s.CountNot(kWhite, RECT{10, 30, 24, 70}), 20);
    EXPECT_EQ(s.CountNot(kWhite, RECT{0, 71, 40, 80}), 0);
    EXPECT_EQ(s.CountNot(kWhite, RECT{25, 0, 40, 80}), 0);

    // -90 degrees through DrawTextW: the line runs downwards from the rectangle's corner, to the
    // left of it.
    Surface d(40, 80);
    lf.lfEscapement = -900;
    HFONT down = CreateFontIndirectW(&lf);
    SelectObject(d.dc, down);
    SetBkMode(d.dc, TRANSPARENT);
    RECT r{30, 5, 60, 40};
    DrawTextW(d.dc, u"Hello", -1, &r, DT_NOCLIP);
    EXPECT_GT(d.CountNot(kWhite, RECT{16, 5, 30, 45}), 20);
    EXPECT_EQ(d.CountNot(kWhite, RECT{31, 0, 40, 80}), 0);
    EXPECT_EQ(d.CountNot(kWhite, RECT{0, 0, 40, 4}), 0);
    DeleteObject(down);
    DeleteObject(font);
}

TEST(GdiTextTest, DrawTextAlignsAndMeasures)
{
    Surface s(200, 60);
    HFONT font = Tahoma(-11);
    SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    SIZE size;
    GetTextExtentPoint32W(s.dc, u"Save", 4, &size);

    RECT calc{0, 0, 0, 0};
    EXPECT_EQ(DrawTextW(s.dc, u"Save", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(calc.right, size.cx);
    EXPECT_EQ(calc.bottom, 13);

    struct Case
    {
        UINT flags;
        int left; // expected left of the text cell
        int top;
    };
    const int w = size.cx;
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, 0, 0},
        {DT_CENTER | DT_SINGLELINE, (200 - w) / 2, 0},
        {DT_RIGHT | DT_SINGLELINE, 200 - w, 0},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, (200 - w) / 2, (60 - 13) / 2},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 200 - w, 60 - 13},
    };
    for (const Case& c : cases) {
        RECT all{0, 0, 200, 60};
        FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT r = all;
        DrawTextW(s.dc, u"Save", -1, &r, c.flags);
        RECT cell{c.left, c.top, c.left + w, c.top + 13};
        EXPECT_GT(s.CountNot(kWhite, cell), 10) << c.flags;
        EXPECT_EQ(s.CountNot(kWhite, all), s.CountNot(kWhite, cell))
            << "nothing outside the cell, flags " << c.flags;
    }

    // Word breaks make lines of at most the rectangle's width; the ellipsis shortens one line.
    RECT wrap{0, 0, 60, 0};
    int height = DrawTextW(s.dc, u"one two three four five", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, 13 * 3);
    EXPECT_LE(wrap.right, 60);
    RECT clip{0, 0, 40, 13};
    DrawTextW(s.dc, u"A rather long caption", -1, &clip, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(clip.right, 40);
    // Prefixes: "&&" is one ampersand, "&S" underlines S and is measured without the mark.
    RECT p1{0, 0, 0, 0}, p2{0, 0, 0, 0};
    DrawTextW(s.dc, u"&Save", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(s.dc, u"&Save", -1, &p2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(p1.right, size.cx);
    EXPECT_GT(p2.right, size.cx);
    DeleteObject(font);
}

TEST(GdiAlphaTest, AlphaBlendFollowsThePremultipliedRule)
{
    struct Case
    {
        uint32_t src; // BGRA as 0xAARRGGBB
        uint32_t dst;
        BYTE constant;
        BYTE format;
        uint32_t expected;
    };
    const Case cases[] = {
        // Premultiplied source over opaque white.
        {0x80800000, 0xFFFFFFFF, 255, AC_SRC_ALPHA, 0xFFFF7F7F},
        {0x00000000, 0xFF102030, 255, AC_SRC_ALPHA, 0xFF102030},
        {0xFF00FF00, 0xFF102030, 255, AC_SRC_ALPHA, 0xFF00FF00},
        // The constant alpha scales the whole premultiplied source first.
        {0xFF0000FF, 0xFF000000, 128, AC_SRC_ALPHA, 0xFF000080},
        {0x80800000, 0x00000000, 255, AC_SRC_ALPHA, 0x80800000},
        // Without per-pixel alpha every channel mixes by the constant.
        {0x00FF0000, 0xFF0000FF, 64, 0, 0xBF4000BF},
        {0x12345678, 0xFFFFFFFF, 255, 0, 0x12345678},
        {0x12345678, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        Surface src(1, 1), dst(1, 1);
        src.bits[0] = c.src;
        dst.bits[0] = c.dst;
        BLENDFUNCTION bf{AC_SRC_OVER, 0, c.constant, c.format};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
        EXPECT_EQ(dst.bits[0], c.expected) << std::hex << c.src << " over " << c.dst;
    }
    // A source rectangle that leaves the source is refused.
    Surface src(2, 2), dst(2, 2);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 1, 1, 2, 2, bf));
}

// The skin painters leave a target's client untouched by excluding it from the clipping, blending,
// and then dropping the clipping (or restoring the saved DC).
TEST(GdiAlphaTest, ExcludedAreaKeepsItsPixelsUntilTheClippingIsReset)
{
    Surface src(6, 6), dst(6, 6);
    for (int i = 0; i < 36; ++i) {
        src.bits[i] = 0xFF0000FF;
    }
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int saved = SaveDC(dst.dc);
    EXPECT_NE(ExcludeClipRect(dst.dc, 2, 2, 4, 4), ERROR);
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, 6, 6, bf));
    EXPECT_EQ(dst.CountNot(0x0000FF, RECT{0, 0, 6, 2}), 0);
    EXPECT_EQ(dst.CountNot(kWhite, RECT{2, 2, 4, 4}), 0);
    EXPECT_EQ(dst.Rgb(1, 3), 0x0000FFu);
    // No pixel is answered inside the excluded area.
    EXPECT_EQ(GetPixel(dst.dc, 3, 3), CLR_INVALID);
    // No region: everything is drawn again.
    EXPECT_NE(SelectClipRgn(dst.dc, nullptr), ERROR);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.CountNot(0x0000FF, RECT{0, 0, 6, 6}), 0);
    // Restoring the saved DC also brings back the clipping saved with it (none).
    ExcludeClipRect(dst.dc, 0, 0, 3, 6);
    RestoreDC(dst.dc, saved);
    RECT all{0, 0, 6, 6};
    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(dst.CountNot(kBlack, all), 0);
}

// Stretched pieces of a nine-piece image keep each pixel's own alpha.
TEST(GdiAlphaTest, StretchedAlphaBlendKeepsPerPixelAlpha)
{
    Surface src(2, 1), dst(8, 2);
    src.bits[0] = 0xFF00FF00; // opaque green
    src.bits[1] = 0x00000000; // transparent
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 8, 2, src.dc, 0, 0, 2, 1, bf));
    EXPECT_EQ(dst.CountNot(0x00FF00, RECT{0, 0, 4, 2}), 0);
    EXPECT_EQ(dst.CountNot(kWhite, RECT{4, 0, 8, 2}), 0);
    // Copying with alpha format 0 and full constant alpha carries the source's alpha byte along,
    // which is how the painters fill their 32-bit caches.
    Surface cache(2, 1);
    BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, 0};
    src.bits[1] = 0x80400000;
    ASSERT_TRUE(AlphaBlend(cache.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, copy));
    EXPECT_EQ(cache.bits[1], 0x80400000u);
}

TEST(GdiBlitTest, BitBltCopiesBytesAndTransparentBltSkipsTheKey)
{
    Surface src(4, 4), dst(4, 4);
    for (int i = 0; i < 16; ++i) {
        src.bits[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    }
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(std::memcmp(dst.bits, src.bits, 64), 0);
    // Offsets on both sides.
    Surface dst2(4, 4);
    BitBlt(dst2.dc, 1, 1, 2, 2, src.dc, 2, 2, SRCCOPY);
    EXPECT_EQ(dst2.bits[1 * 4 + 1], src.bits[2 * 4 + 2]);
    EXPECT_EQ(dst2.bits[0], 0xFFFFFFFFu);
    // Transparent copy: the key colour (red) stays out.
    Surface key(2, 1), back(2, 1);
    key.bits[0] = 0xFFFF0000;
    key.bits[1] = 0xFF00FF00;
    TransparentBlt(back.dc, 0, 0, 2, 1, key.dc, 0, 0, 2, 1, RGB(255, 0, 0));
    EXPECT_EQ(back.bits[0], 0xFFFFFFFFu);
    EXPECT_EQ(back.bits[1], 0xFF00FF00u);
    // Stretching doubles pixels; a negative width mirrors.
    Surface small(2, 1), big(4, 1);
    small.bits[0] = 0xFF000001;
    small.bits[1] = 0xFF000002;
    StretchBlt(big.dc, 0, 0, 4, 1, small.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(big.bits[0], 0xFF000001u);
    EXPECT_EQ(big.bits[1], 0xFF000001u);
    EXPECT_EQ(big.bits[3], 0xFF000002u);
    StretchBlt(big.dc, 3, 0, -4, 1, small.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(big.bits[0], 0xFF000002u);
    EXPECT_EQ(big.bits[3], 0xFF000001u);
}

// Plain copies between 32-bit bitmaps, in every row order, reaching off either bitmap, with a
// viewport origin and with a clip: each pixel of the destination that the copy covers and the clip
// lets through is the source's picture pixel (0 where the source rectangle leaves its bitmap),
// every other keeps its white.
TEST(GdiBlitTest, CopiesBetweenRowOrdersTakeThePicturesPixels)
{
    struct Case
    {
        const char* name;
        bool sourceUp, targetUp;
        int x, y, w, h, xs, ys;
        POINT viewport;
        bool clip;
    };
    const Case cases[] = {
        {"top-down to bottom-up", false, true, 1, 1, 4, 3, 2, 1, {0, 0}, false},
        {"bottom-up to top-down", true, false, 0, 0, 6, 4, 1, 1, {0, 0}, false},
        {"bottom-up to bottom-up past the target", true, true, 3, 2, 5, 4, 0, 0, {0, 0}, false},
        {"source rectangle off its bitmap", false, true, 0, 0, 4, 3, 5, 3, {0, 0}, false},
        {"viewport origin on the target", true, false, 0, 0, 3, 2, 4, 3, {2, 1}, false},
        {"clipped target", false, true, 0, 0, 6, 4, 0, 0, {0, 0}, true},
    };
    constexpr int sw = 7, sh = 5, tw = 6, th = 4;
    auto sourcePixel = [](int x, int y) { return 0x80000000u | (uint32_t(y) << 8) | uint32_t(x + 1); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface source(sw, sh, c.sourceUp), target(tw, th, c.targetUp);
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw; ++x) {
                source.bits[(c.sourceUp ? sh - 1 - y : y) * sw + x] = sourcePixel(x, y);
            }
        }
        const RECT clip{1, 1, 4, 3};
        if (c.clip) {
            HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
            SelectClipRgn(target.dc, region);
            DeleteObject(region);
        }
        SetViewportOrgEx(target.dc, c.viewport.x, c.viewport.y, nullptr);
        ASSERT_TRUE(BitBlt(target.dc, c.x, c.y, c.w, c.h, source.dc, c.xs, c.ys, SRCCOPY));
        int wrong = 0;
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                const int lx = x - c.viewport.x - c.x, ly = y - c.viewport.y - c.y; // into the copy
                const bool covered =
                    lx >= 0 && ly >= 0 && lx < c.w && ly < c.h &&
                    (!c.clip || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom));
                const int sx = c.xs + lx, sy = c.ys + ly;
                const uint32_t want = !covered               ? 0xFFFFFFFFu
                                      : (sx < sw && sy < sh) ? sourcePixel(sx, sy)
                                                             : 0u;
                wrong += target.At(x, y, c.targetUp) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A DIB section over the caller's memory draws into that memory in the row order asked for,
// reports it as its bits, and leaves it when deleted; other formats are refused.
TEST(GdiDibTest, SectionOverTheCallersMemory)
{
    constexpr int w = 5, h = 4;
    std::vector<uint32_t> memory(w * h, 0x5A5A5A5Au);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h; // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HBITMAP section = CreateDIBSectionOver(&bmi, memory.data());
    ASSERT_NE(section, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, memory.data());
    EXPECT_EQ(ds.dsBm.bmWidthBytes, w * 4);
    EXPECT_EQ(ds.dsBmih.biHeight, h);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    RECT top{1, 0, 3, 1};
    FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The picture's top row is the last one in memory.
    EXPECT_EQ(memory[(h - 1) * w + 1] & 0xFFFFFF, 0u);
    EXPECT_EQ(memory[(h - 1) * w + 3], 0x5A5A5A5Au);
    EXPECT_EQ(memory[1], 0x5A5A5A5Au);
    memory[0] = 0xFF102030u; // written by its owner, seen by the bitmap
    EXPECT_EQ(GetPixel(dc, 0, h - 1), RGB(0x10, 0x20, 0x30));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_EQ(memory[0], 0xFF102030u);
    EXPECT_EQ(memory[(h - 1) * w + 3], 0x5A5A5A5Au);

    BITMAPINFO other = bmi;
    other.bmiHeader.biBitCount = 24;
    EXPECT_EQ(CreateDIBSectionOver(&other, memory.data()), nullptr);
    other = bmi;
    other.bmiHeader.biCompression = BI_BITFIELDS;
    EXPECT_EQ(CreateDIBSectionOver(&other, memory.data()), nullptr);
    other = bmi;
    other.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSectionOver(&other, memory.data()), nullptr);
    EXPECT_EQ(CreateDIBSectionOver(&bmi, nullptr), nullptr);
    EXPECT_EQ(CreateDIBSectionOver(nullptr, memory.data()), nullptr);
}

TEST(GdiBlitTest, CopiesOntoA24BitSectionKeepTheColourBytes)
{
    // A 32-bit source whose fourth bytes are 0 (as GDI-drawn pixels are elsewhere) onto 24 bits.
    Surface src(3, 1);
    src.bits[0] = 0x00102030;
    src.bits[1] = 0x00FFFFFF;
    src.bits[2] = 0x80405060;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 4;
    bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    BYTE* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    ASSERT_TRUE(BitBlt(dc, 1, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
    // Row 0 of the picture is the second row in memory (stride 12).
    const BYTE* top = bits + 12;
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[3], 0x30);
    EXPECT_EQ(top[4], 0x20);
    EXPECT_EQ(top[5], 0x10);
    EXPECT_EQ(top[6], 0xFF);
    EXPECT_EQ(top[9], 0x60);
    EXPECT_EQ(bits[3], 0) << "the bottom row is untouched";
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

TEST(GdiDibTest, SetDIBitsThenGetDIBitsRoundTrips)
{
    const int w = 3, h = 2;
    // Rows of 3 pixels, 12 bytes each.
    std::vector<uint32_t> data = {0x11000001, 0x22000002, 0x33000003, 0x44000004, 0x55000005, 0x66000006};
    for (LONG height : {LONG(h), LONG(-h)}) {
        for (int bmBottomUp : {0, 1}) {
            Surface target(w, h, bmBottomUp != 0);
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = w;
            bmi.bmiHeader.biHeight = height;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            SelectObject(target.dc, target.old);
            ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, h, data.data(), &bmi, DIB_RGB_COLORS), h);
            // The first row in memory is the bottom row for a positive height.
            int topRowInData = height > 0 ? 1 : 0;
            EXPECT_EQ(target.At(0, 0, bmBottomUp != 0), data[static_cast<size_t>(topRowInData * w)]);
            std::vector<uint32_t> back(static_cast<size_t>(w * h));
            BITMAPINFO out = bmi;
            ASSERT_EQ(GetDIBits(target.dc, target.bitmap, 0, h, back.data(), &out, DIB_RGB_COLORS), h);
            EXPECT_EQ(back, data) << "height " << height << " section bottom-up " << bmBottomUp;
            target.old = SelectObject(target.dc, target.bitmap);
        }
    }
}

// A read of some of the rows gives those rows of a whole read, in either row order of the caller
// and of the bitmap; rows past the end are not read.
TEST(GdiDibTest, GetDIBitsOfSomeRowsGivesThoseRowsOfTheWhole)
{
    const int w = 2, h = 5;
    std::vector<uint32_t> data(static_cast<size_t>(w * h));
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203u);
    }
    const struct
    {
        UINT start, lines;
        int expected;
    } reads[] = {{0, 5, 5}, {1, 3, 3}, {3, 2, 2}, {4, 9, 1}, {5, 2, 0}, {0, 0, 0}};
    for (LONG height : {LONG(h), LONG(-h)}) {
        for (int bmBottomUp : {0, 1}) {
            Surface target(w, h, bmBottomUp != 0);
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = w;
            bmi.bmiHeader.biHeight = height;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            SelectObject(target.dc, target.old);
            ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, h, data.data(), &bmi, DIB_RGB_COLORS), h);
            for (const auto& read : reads) {
                SCOPED_TRACE(::testing::Message()
                             << "height " << height << " section bottom-up " << bmBottomUp << " rows "
                             << read.start << "+" << read.lines);
                std::vector<uint32_t> part(static_cast<size_t>(w) * 10, 0xDEADBEEFu);
                BITMAPINFO out = bmi;
                EXPECT_EQ(GetDIBits(target.dc, target.bitmap, read.start, read.lines, part.data(), &out,
                                    DIB_RGB_COLORS),
                          read.expected);
                for (int k = 0; k < read.expected; ++k) {
                    for (int x = 0; x < w; ++x) {
                        EXPECT_EQ(part[static_cast<size_t>(k * w + x)],
                                  data[static_cast<size_t>((int(read.start) + k) * w + x)]);
                    }
                }
                EXPECT_EQ(part[static_cast<size_t>(read.expected * w)], 0xDEADBEEFu)
                    << "nothing past the rows";
            }
            target.old = SelectObject(target.dc, target.bitmap);
        }
    }
}

TEST(GdiDibTest, DrawingOnABottomUpSectionLandsOnTheRightRows)
{
    Surface s(4, 4, true);
    RECT top{0, 0, 4, 1};
    FillRect(s.dc, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Memory starts with the bottom row.
    EXPECT_EQ(s.bits[0] & 0xFFFFFF, kWhite);
    EXPECT_EQ(s.bits[3 * 4] & 0xFFFFFF, kBlack);
    EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 0, 3), RGB(255, 255, 255));
}

TEST(GdiDibTest, SetDIBitsToDeviceAndCompatibleBitmaps)
{
    // A 24-bit bottom-up DIB (rows padded to 4 bytes) drawn onto a compatible bitmap.
    const BYTE dib[] = {
        0,   0, 255, 0,   255, 0,   0, 0, // bottom row: red, green, padding
        255, 0, 0,   255, 255, 255, 0, 0, // top row: blue, white, padding
    };
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 2;
    bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 2, 2);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, dib, &bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST(GdiObjectsTest, HandlesAreCheckedAndSelectedObjectsOutliveDelete)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    // Deleting the selected pen waits until the DC lets it go.
    EXPECT_TRUE(DeleteObject(pen));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    SelectObject(dc, old);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects are never freed";
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    // A bitmap goes into one DC at a time.
    HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(dc, bm), nullptr);
    EXPECT_EQ(SelectObject(other, bm), nullptr);
    DeleteDC(dc);
    EXPECT_NE(SelectObject(other, bm), nullptr);
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteDC(dc));
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
}

TEST(GdiPainterTest, PainterDCDrawsThroughThePainter)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(5, 5);
    HDC dc = Gdi::CreatePainterDC(&painter);
    EXPECT_EQ(Gdi::PainterOf(dc), &painter);
    RECT r{0, 0, 2, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
    Gdi::DeletePainterDC(dc);
    painter.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
}

namespace {

BITMAPINFO Info32(int width, int height)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

} // namespace

// CopyImage into a DIB section of the same size copies the stored rows, turned over from the
// top-down bitmap into the bottom-up section: small bitmaps and ones larger than the caches
// (copied past them), with a width whose rows do not start on a 16-byte boundary.
TEST(GdiCopyImageTest, SameSizeCopyTurnsRowsOverExactly)
{
    struct Case
    {
        int width, height;
    };
    for (const Case& c : {Case{5, 3}, Case{1001, 300}, Case{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<uint32_t> picture(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < picture.size(); ++i) {
            picture[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
        }
        HBITMAP source = CreateCompatibleBitmap(nullptr, c.width, c.height);
        ASSERT_NE(source, nullptr);
        BITMAPINFO topDown = Info32(c.width, -c.height);
        ASSERT_EQ(SetDIBits(nullptr, source, 0, c.height, picture.data(), &topDown, DIB_RGB_COLORS),
                  c.height);
        HANDLE copy = CopyImage(reinterpret_cast<HANDLE>(source), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(copy, nullptr);
        BITMAP bm{};
        ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(copy), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
        ASSERT_NE(bm.bmBits, nullptr);
        ASSERT_EQ(bm.bmWidthBytes, c.width * 4);
        const auto* stored = static_cast<const uint32_t*>(bm.bmBits);
        int wrongRows = 0;
        for (int y = 0; y < c.height; ++y) {
            wrongRows += std::memcmp(stored + static_cast<size_t>(c.height - 1 - y) * c.width,
                                     picture.data() + static_cast<size_t>(y) * c.width,
                                     static_cast<size_t>(c.width) * 4) != 0;
        }
        EXPECT_EQ(wrongRows, 0);
        DeleteObject(reinterpret_cast<HGDIOBJ>(copy));
        DeleteObject(source);
    }
}

// A bitmap of its own memory (not a DIB section) keeps one painter across drawing calls; every
// read of its image ends that painter first, and each call starts from a new painter's state.
TEST(GdiKeptPainterTest, ReadsBetweenDrawingCallsSeeAFinishedPictureThatLaterCallsLeaveAlone)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto fill = [dc](RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 160, 0), blue = RGB(0, 0, 220);
    fill({0, 0, 8, 8}, red);
    // A copy of the image taken between two calls keeps what it showed.
    const QImage copy = *Gdi::ImageOf(bitmap);
    fill({0, 0, 8, 8}, green);
    EXPECT_EQ(copy.pixelColor(4, 4), QColor(200, 0, 0));
    EXPECT_EQ(Gdi::ImageOf(bitmap)->pixelColor(4, 4), QColor(0, 160, 0));
    // A painter of the caller's on the image after a call finds it free.
    fill({0, 0, 8, 8}, blue);
    {
        QPainter p(Gdi::ImageOf(bitmap));
        EXPECT_TRUE(p.isActive());
        p.fillRect(QRect(0, 0, 1, 1), Qt::black);
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), blue);
    // The clip one call set on the painter does not reach the next call.
    const RECT corner{0, 0, 2, 2};
    SetBkColor(dc, green);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &corner, u"", 0, nullptr);
    fill({0, 0, 8, 8}, red);
    EXPECT_EQ(GetPixel(dc, 0, 0), red);
    EXPECT_EQ(GetPixel(dc, 7, 7), red);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
