// The rectangle helpers, the state prefixes, the premultiplication and the nine-piece builder's
// repeat rules, on small pictures made in the test.

#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstates.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Each row gives a rectangle, a picture size, a mode and the rectangle expected back. The picture
// keeps its proportions and is centred, so the modes differ only in the scale they choose.
TEST(MubUtilsTest, StratchRectFitsFillsAndKeeps)
{
    struct Case
    {
        TRect rect;
        int cx, cy;
        MubStratchType type;
        TRect expected;
    };
    // Fitting takes the smaller of the two scales and filling the larger. For 50 x 100 in the 100
    // x 50 rectangle at (10,10), fitting scales by 0.5 to 25 x 50, and the left edge is 10 + 75 /
    // 2 = 47, rounded down. Filling scales by 2 to 100 x 200, so the top is 10 - 75 = -65. A mode
    // outside the enumeration collapses to an empty rectangle at the centre, (50,50).
    const Case cases[] = {
        {TRect(0, 0, 100, 100), 200, 100, stFitInside, TRect(0, 25, 100, 75)},
        {TRect(0, 0, 100, 100), 200, 100, stFillOutside, TRect(-50, 0, 150, 100)},
        {TRect(0, 0, 100, 100), 200, 100, stKeepSize, TRect(-50, 0, 150, 100)},
        {TRect(10, 10, 110, 60), 50, 100, stFitInside, TRect(47, 10, 72, 60)},
        {TRect(10, 10, 110, 60), 50, 100, stFillOutside, TRect(10, -65, 110, 135)},
        {TRect(0, 0, 100, 100), 200, 100, static_cast<MubStratchType>(7), TRect(50, 50, 50, 50)},
        // An empty rectangle gives no undefined sizes.
        {TRect(5, 5, 5, 5), 0, 0, stFitInside, TRect(5, 5, 5, 5)},
    };
    for (const Case& c : cases) {
        TSize size;
        size.cx = c.cx;
        size.cy = c.cy;
        const TRect r = MubStratchRect(c.rect, size, c.type);
        EXPECT_EQ(r, c.expected) << c.cx << "x" << c.cy << " type " << c.type << " -> " << r.left << ","
                                 << r.top << "," << r.right << "," << r.bottom;
    }
}

// These rules are not symmetric, and a caller that swaps arguments or picks the other point test
// gets different answers along shared edges.
TEST(MubUtilsTest, EdgeRulesOfThePointAndRectangleTests)
{
    const TRect a(0, 0, 10, 10), b(10, 0, 20, 10);
    // The first rectangle's right and bottom edges count as touching the second's left and top,
    // but not the reverse. With a shared edge at x = 10, (a, b) intersects and (b, a) does not, so
    // the argument order matters.
    EXPECT_TRUE(MubIsRectsIntersect(a, b));
    EXPECT_FALSE(MubIsRectsIntersect(b, a));
    EXPECT_TRUE(MubIsRectsIntersect(TRect(0, 0, 10, 10), TRect(0, 10, 10, 20)));
    EXPECT_FALSE(MubIsRectsIntersect(TRect(0, 10, 10, 20), TRect(0, 0, 10, 10)));
    EXPECT_FALSE(MubIsRectsIntersect(a, TRect(11, 0, 20, 10)));

    // The plain test takes in the right and bottom edges. The strict one leaves those two out but
    // still accepts the left and top, as (0,0) shows.
    EXPECT_TRUE(MubPointInRect(a, TPoint(10, 10)));
    EXPECT_FALSE(MubPointInRectStrict(a, TPoint(10, 10)));
    EXPECT_TRUE(MubPointInRectStrict(a, TPoint(0, 0)));
    EXPECT_FALSE(MubPointInRect(a, TPoint(11, 5)));

    // A rectangle counts as inside itself; one pixel more on the right is enough to fail.
    EXPECT_TRUE(MubIsRectInside(TRect(0, 0, 10, 10), a));
    EXPECT_FALSE(MubIsRectInside(TRect(0, 0, 11, 10), a));
    // The result takes the larger left and top and the smaller right and bottom: 5, 5, 10, 10.
    EXPECT_EQ(MubIntersectRects(a, TRect(5, 5, 20, 20)), TRect(5, 5, 10, 10));
    // Disjoint rectangles give an inverted one, not an empty normalised one.
    EXPECT_EQ(MubIntersectRects(a, TRect(15, 0, 20, 10)), TRect(15, 0, 10, 10));
}

TEST(MubStatesTest, PrefixFollowsTheFixedOrder)
{
    struct Case
    {
        MubStateFlags states;
        const char16_t* prefix;
    };
    // The flags are added in a different order from the names expected, which shows that the
    // prefix follows its own order: Selected, Focused, Activated, Disabled, Pressed. Each name
    // carries its own trailing dot, so no state gives an empty string and not a lone dot.
    const Case cases[] = {
        {MubStateFlags(), u""},
        {MubStateFlags() << sfPressed << sfActivated, u"Activated.Pressed."},
        {MubStateFlags() << sfDisabled << sfSelected, u"Selected.Disabled."},
        {MubStateFlags() << sfPressed << sfDisabled << sfActivated << sfFocused << sfSelected,
         u"Selected.Focused.Activated.Disabled.Pressed."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MubStateToNamePrefix(c.states), UnicodeString(c.prefix));
    }
}

// A 32-bit bitmap whose pixels are given as 0xAARRGGBB, top row first.
std::unique_ptr<TBitmap> Bitmap32(int w, int h, const uint32_t* pixels)
{
    auto b = std::make_unique<TBitmap>();
    // Format and size are set before any row is asked for, so that every row already has four
    // bytes for each pixel.
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are copied one at a time through ScanLine because a bitmap's rows need not follow
        // one another in memory from the top down. The array must hold w * h values.
        std::memcpy(b->ScanLine(y), pixels + y * w, static_cast<size_t>(w) * 4);
    }
    return b;
}

// Reads one whole pixel, alpha included, as 0xAARRGGBB. Nothing checks the range, so x and y must
// lie inside a 32-bit bitmap.
uint32_t At(TBitmap* b, int x, int y)
{
    uint32_t v;
    // Copying the bytes avoids reading them through a pointer of another type.
    std::memcpy(&v, static_cast<uint8_t*>(b->ScanLine(y)) + x * 4, 4);
    return v;
}

TEST(MubSkinUtilsTest, ScaleRgbByAlphaPremultipliesInPlace)
{
    // The four values fill the picture row by row: (0,0), (1,0), (0,1), (1,1).
    const uint32_t pixels[] = {0x80FF8040, 0xFFFFFFFF, 0x00FFFFFF, 0x40102030};
    auto b = Bitmap32(2, 2, pixels);
    MubScaleRgbByAlpha(b.get());
    // Each colour is multiplied by alpha and divided by 256, rounding down, while alpha itself
    // stays. With alpha 0x80, red 0xFF gives 255 * 128 / 256 = 127, which is 0x7F. The same
    // division turns opaque white into 0xFE, one step darker, and alpha 0 clears the colour.
    EXPECT_EQ(At(b.get(), 0, 0), 0x807F4020u);
    EXPECT_EQ(At(b.get(), 1, 0), 0xFFFEFEFEu);
    EXPECT_EQ(At(b.get(), 0, 1), 0x00000000u);
    EXPECT_EQ(At(b.get(), 1, 1), 0x4004080Cu);
    // A null bitmap and one without any size must both be accepted without a crash.
    MubScaleRgbByAlpha(nullptr);
    TBitmap empty;
    MubScaleRgbByAlpha(&empty);
}

// A 3 x 3 source: corners, edges and a client of one pixel each, every piece its own colour, so
// a target shows where each piece went.
class NinePieceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Source 4 x 4 with LT = (1,1), RB = (3,3): a 2 x 2 middle whose columns differ.
        const uint32_t pixels[] = {
            0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, //
            0xFF000010, 0xFF0000A0, 0xFF0000B0, 0xFF000020, //
            0xFF000030, 0xFF0000C0, 0xFF0000D0, 0xFF000040, //
            0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008, //
        };
        source = Bitmap32(4, 4, pixels);
        target = std::make_unique<TBitmap>();
        target->SetPixelFormat(pf32bit);
        target->SetSize(7, 7);
    }
    // Cuts the 7 x 7 target at (1,1) and (6,6), so the corners stay one pixel and the middle is 5
    // x 5. The single edgesStretch value goes to all four edge flags. The target is not cleared
    // first, so whatever a call leaves unpainted keeps its former pixels.
    void Build(bool clientStretch, int stretchType, bool drawClient = true, bool edgesStretch = true)
    {
        // Constant alpha 255 with no per-pixel alpha makes the blend a plain copy, so the source
        // colours can be compared exactly.
        const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, 0};
        MubCreateSkinImage(source->Canvas()->Handle(), TRect(0, 0, 4, 4), TPoint(1, 1), TPoint(3, 3),
                           target->Canvas()->Handle(), TRect(0, 0, 7, 7), TPoint(1, 1), TPoint(6, 6),
                           drawClient, edgesStretch, edgesStretch, edgesStretch, edgesStretch, clientStretch,
                           stretchType, copy);
    }
    // Drops the alpha byte, so these checks speak of colour alone.
    uint32_t T(int x, int y) { return At(target.get(), x, y) & 0xFFFFFF; }

    std::unique_ptr<TBitmap> source;
    std::unique_ptr<TBitmap> target;
};

TEST_F(NinePieceTest, CornersKeepTheirSizeAndTheClientTiles)
{
    Build(false, 0);
    EXPECT_EQ(T(0, 0), 0x01u);
    EXPECT_EQ(T(6, 0), 0x04u);
    EXPECT_EQ(T(0, 6), 0x05u);
    EXPECT_EQ(T(6, 6), 0x08u);
    // Tiles of 2 x 2 from (1,1): columns A B A B A, the last one cut.
    const uint32_t row1[] = {0xA0, 0xB0, 0xA0, 0xB0, 0xA0};
    const uint32_t row2[] = {0xC0, 0xD0, 0xC0, 0xD0, 0xC0};
    // A tile is two rows high, so rows 1, 3 and 5 repeat the first source row and row 2 shows the
    // second.
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(T(x, 1), row1[x - 1]) << x;
        EXPECT_EQ(T(x, 2), row2[x - 1]) << x;
        EXPECT_EQ(T(x, 3), row1[x - 1]) << x;
        EXPECT_EQ(T(x, 5), row1[x - 1]) << x;
    }
}

TEST_F(NinePieceTest, RepeatedEdgesCopyTheirSourceLength)
{
    // The client is stretched here so that only the edges repeat. Five target pixels take the
    // two-pixel edge twice and then its first pixel again.
    Build(true, 0, true, false);
    // The top edge "2 3" repeated rightwards from x = 1: 2 3 2 3 2.
    const uint32_t top[] = {0x02, 0x03, 0x02, 0x03, 0x02};
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(T(x, 0), top[x - 1]) << x;
    }
    // The left edge "10 30" repeated downwards.
    EXPECT_EQ(T(0, 1), 0x10u);
    EXPECT_EQ(T(0, 2), 0x30u);
    EXPECT_EQ(T(0, 3), 0x10u);
    EXPECT_EQ(T(0, 5), 0x10u);
}

TEST_F(NinePieceTest, StretchTypesOfTheClient)
{
    // Type 1: copies two wide side by side, each stretched to the full height.
    Build(true, 1);
    // The copies start at x = 1, 3 and 5. Thus (3,1) is the top left of the second copy and (4,5)
    // its bottom right. Samples at the ends of the stretched direction do not depend on where the
    // scaling switches from one source row to the next.
    EXPECT_EQ(T(3, 1), 0xA0u);
    EXPECT_EQ(T(4, 5), 0xD0u);
    // Type 2: copies two high one below the other, each stretched to the full width.
    Build(true, 2);
    // Now the copies start at y = 1, 3 and 5, so (1,3) and (5,4) are opposite corners of the
    // second one.
    EXPECT_EQ(T(1, 3), 0xA0u);
    EXPECT_EQ(T(5, 4), 0xD0u);
}

TEST_F(NinePieceTest, NoClientOrABadCutLeavesTheMiddle)
{
    const uint32_t marker = 0xFF123456;
    // Fills the target with a colour that is not in the source, so an untouched pixel can be told
    // from a painted one.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            std::memcpy(static_cast<uint8_t*>(target->ScanLine(y)) + x * 4, &marker, 4);
        }
    }
    Build(true, 0, false);
    // Without the client the middle keeps the marker, while the corner is still painted.
    EXPECT_EQ(T(3, 3), 0x123456u);
    EXPECT_EQ(T(0, 0), 0x01u);
    // A cut reaching past the source draws nothing at all.
    auto other = std::make_unique<TBitmap>();
    other->SetPixelFormat(pf32bit);
    other->SetSize(7, 7);
    // One marked pixel is enough: it lies in the top left corner, which a drawn image would cover
    // first of all.
    std::memcpy(other->ScanLine(0), &marker, 4);
    const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, 0};
    // The right cut at 5 is past the source's width of 4. This shorter call takes no target cuts
    // and no stretch flags.
    MubCreateSkinImage(source->Canvas()->Handle(), TRect(0, 0, 4, 4), TPoint(1, 1), TPoint(5, 3),
                       other->Canvas()->Handle(), TRect(0, 0, 7, 7), copy);
    EXPECT_EQ(At(other.get(), 0, 0), marker);
}

TEST(MubSkinUtilsTest, CheckSkinRectParamIncludesTheBounds)
{
    const TRect r(10, 10, 40, 30); // 30 x 20
    // The skin rectangle and the four points are measured from the corner of r, not from the
    // origin r itself lies at. Points exactly at 30 or 20 are accepted, although no pixel has that
    // coordinate; a cut there leaves an empty piece.
    EXPECT_TRUE(MubCheckSkinRectParam(r, TRect(0, 0, 30, 20), TPoint(0, 0), TPoint(30, 0), TPoint(0, 20),
                                      TPoint(30, 20)));
    // One past the bound is refused, both for the rectangle's width (31) and for a single point
    // (21).
    EXPECT_FALSE(MubCheckSkinRectParam(r, TRect(0, 0, 31, 20), TPoint(0, 0), TPoint(30, 0), TPoint(0, 20),
                                       TPoint(30, 20)));
    EXPECT_FALSE(MubCheckSkinRectParam(r, TRect(0, 0, 30, 20), TPoint(0, 0), TPoint(30, 0), TPoint(0, 21),
                                       TPoint(30, 20)));
}

} // namespace
