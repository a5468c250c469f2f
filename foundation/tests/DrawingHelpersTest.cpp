// Pixel checks of the skin-element stretching, the dashed lines and the aligned text.

#include "foundation/DrawingHelpers.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kRed = 0x0000FF;

std::unique_ptr<TBitmap> Filled(int width, int height, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(TRect(0, 0, width, height));
    return bitmap;
}

void Fill(TBitmap* bitmap, const TRect& rect, TColor color)
{
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(rect);
}

// A skin picture with an element at (10, 10) of 9 x 9 pixels: corners 2 x 2 in four colours,
// sides grey, client area (2, 2)-(7, 7) green; outside the element the picture is black.
class SkinRectTest : public ::testing::Test
{
protected:
    static constexpr TColor kLT = 0x0000FF, kRT = 0x00FF00, kLB = 0xFF0000, kRB = 0x00FFFF;
    static constexpr TColor kSide = 0x808080, kClient = 0x008000;
    void SetUp() override
    {
        skin = Filled(30, 30, 0);
        Fill(skin.get(), TRect(10, 10, 19, 19), kSide);
        Fill(skin.get(), TRect(12, 12, 17, 17), kClient);
        Fill(skin.get(), TRect(10, 10, 12, 12), kLT);
        Fill(skin.get(), TRect(17, 10, 19, 12), kRT);
        Fill(skin.get(), TRect(10, 17, 12, 19), kLB);
        Fill(skin.get(), TRect(17, 17, 19, 19), kRB);
        target = Filled(40, 40, kWhite);
    }
    TColor At(int x, int y) { return target->Canvas()->Pixels(x, y); }
    std::unique_ptr<TBitmap> skin, target;
    const TRect element{10, 10, 19, 19};
};

TEST_F(SkinRectTest, SameSizeDrawsTheElementUnchanged)
{
    DrawSkinRect(skin.get(), target.get(), TRect(3, 4, 12, 13), element, TPoint(2, 2), TPoint(7, 7));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(At(3 + x, 4 + y), skin->Canvas()->Pixels(10 + x, 10 + y)) << x << "," << y;
        }
    }
    EXPECT_EQ(At(2, 4), kWhite);
    EXPECT_EQ(At(12, 13), kWhite);
}

TEST_F(SkinRectTest, LargerTargetKeepsCornersAndStretchesSidesAndClient)
{
    // 25 x 17 at (5, 6): the corners stay 2 x 2, the client area fills (7, 8)-(28, 21).
    DrawSkinRect(skin.get(), target.get(), TRect(5, 6, 30, 23), element, TPoint(2, 2), TPoint(7, 7));
    struct Probe
    {
        int x, y;
        TColor color;
    } probes[] = {
        {5, 6, kLT},       {6, 7, kLT},     {28, 6, kRT},     {29, 7, kRT},    {5, 21, kLB},
        {6, 22, kLB},      {28, 21, kRB},   {29, 22, kRB},    {7, 6, kSide},   {27, 7, kSide},
        {5, 8, kSide},     {29, 20, kSide}, {15, 22, kSide},  {7, 8, kClient}, {27, 20, kClient},
        {17, 14, kClient}, {4, 6, kWhite},  {30, 23, kWhite},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(At(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

TEST_F(SkinRectTest, LongFormMovesTheCornerPointsSeparately)
{
    // Client (2, 2)-(7, 7) but corner points 1 pixel inside it: the top side reaches rows 0..1
    // between x = 3 and the moved right-top point.
    DrawSkinRect(skin.get(), target.get(), TRect(0, 0, 19, 9), element, TRect(2, 2, 7, 7), TPoint(3, 3),
                 TPoint(6, 3), TPoint(3, 6), TPoint(6, 6));
    EXPECT_EQ(At(0, 0), kLT);
    EXPECT_EQ(At(18, 0), kRT);
    EXPECT_EQ(At(0, 8), kLB);
    EXPECT_EQ(At(18, 8), kRB);
    EXPECT_EQ(At(10, 4), kClient);
    EXPECT_EQ(At(19, 0), kWhite);
}

TEST_F(SkinRectTest, BadParametersDrawNothing)
{
    struct Case
    {
        const char* what;
        TRect target, client;
        TPoint lt;
    } cases[] = {
        {"client point outside the element", TRect(0, 0, 20, 20), TRect(2, 2, 7, 7), TPoint(10, 2)},
        {"client rectangle outside", TRect(0, 0, 20, 20), TRect(2, 2, 7, 12), TPoint(2, 2)},
        {"negative point", TRect(0, 0, 20, 20), TRect(2, 2, 7, 7), TPoint(-1, 2)},
        {"empty target", TRect(5, 5, 5, 20), TRect(2, 2, 7, 7), TPoint(2, 2)},
        {"empty client", TRect(0, 0, 20, 20), TRect(2, 2, 2, 7), TPoint(2, 2)},
    };
    for (const Case& c : cases) {
        DrawSkinRect(skin.get(), target.get(), c.target, element, c.client, c.lt, TPoint(7, 2), TPoint(2, 7),
                     TPoint(7, 7));
        for (int y = 0; y < 40; y += 3) {
            for (int x = 0; x < 40; x += 3) {
                ASSERT_EQ(At(x, y), kWhite) << c.what;
            }
        }
    }
    EXPECT_TRUE(CheckCorrectSkinRectParam(element, TRect(0, 0, 9, 9), TPoint(0, 0), TPoint(9, 0),
                                          TPoint(0, 9), TPoint(9, 9)));
    EXPECT_FALSE(CheckCorrectSkinRectParam(element, TRect(0, 0, 9, 9), TPoint(0, 0), TPoint(9, 0),
                                           TPoint(0, 10), TPoint(9, 9)));
}

// The rows (or columns) of a line 40 pixels long that were filled, as a text of # and .
std::string Filled(TBitmap* bitmap, bool vertical)
{
    std::string s;
    for (int i = 0; i < 14; ++i) {
        s += bitmap->Canvas()->Pixels(vertical ? 5 : i, vertical ? i : 5) == kRed ? '#' : '.';
    }
    return s;
}

TEST(DrawingHelpersTest, DashedLinesFillDashAndGapInTheBrushColour)
{
    // Lines from 0 to 10; the last dash may reach past the end.
    struct Case
    {
        long dash;
        const char* expected;
    } cases[] = {
        {3, "###...###....."},  {4, "####....####.."}, {0, "##########...."},
        {-2, "##########...."}, {1, "#.#.#.#.#....."},
    };
    for (const Case& c : cases) {
        auto v = Filled(20, 20, kWhite);
        v->Canvas()->Brush()->SetColor(kRed);
        DrawDotVertLineRect(v->Canvas(), 5, 0, 10, c.dash);
        EXPECT_EQ(Filled(v.get(), true), c.expected) << c.dash;
        auto h = Filled(20, 20, kWhite);
        h->Canvas()->Brush()->SetColor(kRed);
        DrawDotHorizontLineRect(h->Canvas(), 5, 0, 10, c.dash);
        EXPECT_EQ(Filled(h.get(), false), c.expected) << c.dash;
        // The vertical line is 1 pixel wide, the horizontal one 2 pixels high.
        EXPECT_EQ(v->Canvas()->Pixels(4, 0), kWhite);
        EXPECT_EQ(v->Canvas()->Pixels(6, 0), kWhite);
        EXPECT_EQ(h->Canvas()->Pixels(0, 6), kRed);
        EXPECT_EQ(h->Canvas()->Pixels(0, 7), kWhite);
        EXPECT_EQ(h->Canvas()->Pixels(0, 4), kWhite);
    }
}

TEST(DrawingHelpersTest, TextIsPlacedByTheAlignStyle)
{
    Application->Initialize();
    TFont font;
    font.SetName(u"Tahoma");
    font.SetHeight(-12);
    font.SetColor(0);
    auto draw = [&](TRect rect, TJEXAlignStyle align) {
        auto bitmap = Filled(120, 40, kWhite);
        DrawAlignText(bitmap->Canvas(), u"Hx", rect, &font, align);
        EXPECT_EQ(bitmap->Canvas()->Brush()->Style(), bsClear);
        return bitmap;
    };
    auto same = [](TBitmap* a, TBitmap* b) {
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    // Bottom styles start at bottom - h - 2 = 26 and centre styles at 20 - 6 - 2 = 12.
    EXPECT_TRUE(same(draw(TRect(0, 0, 120, 40), alsCenterBottom).get(),
                     draw(TRect(0, 26, 120, 40), alsCenterTop).get()));
    EXPECT_TRUE(same(draw(TRect(0, 0, 120, 40), alsRightCenter).get(),
                     draw(TRect(0, 12, 120, 40), alsRightTop).get()));
    EXPECT_TRUE(
        same(draw(TRect(0, 0, 120, 40), alsNone).get(), draw(TRect(0, 0, 120, 40), alsLeftTop).get()));
    auto inkColumns = [](TBitmap* b) {
        int first = -1, last = -1;
        for (int x = 0; x < 120; ++x) {
            for (int y = 0; y < 40; ++y) {
                if (b->Canvas()->Pixels(x, y) != kWhite) {
                    last = x;
                    if (first < 0) {
                        first = x;
                    }
                    break;
                }
            }
        }
        return std::pair(first, last);
    };
    auto left = inkColumns(draw(TRect(0, 0, 120, 40), alsLeftTop).get());
    auto centre = inkColumns(draw(TRect(0, 0, 120, 40), alsCenterTop).get());
    auto right = inkColumns(draw(TRect(0, 0, 120, 40), alsRightTop).get());
    ASSERT_GE(left.first, 0) << "no text drawn";
    EXPECT_LT(left.first, 4);
    EXPECT_GT(right.second, 114);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 60, 4);
    DrawAlignText(nullptr, u"x", TRect(0, 0, 1, 1), &font, alsLeftTop);
}

TEST(DrawingHelpersTest, CompareRectComparesAllFourSides)
{
    RECT a{1, 2, 3, 4}, b{1, 2, 3, 4}, c{1, 2, 3, 5};
    EXPECT_TRUE(CompareRect(&a, &b));
    EXPECT_FALSE(CompareRect(&a, &c));
}

} // namespace
