// The layout painter's cuts: which pieces a sequence of rows, columns and splits draws, the names
// they get, refused operations and the painter pool.

#include "SkinFixture.h"

#include "widgets/itemview/Mubskinutils.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The rectangle names of the pieces of the last layout, in drawing order.
std::vector<std::u16string> PieceNames(const MubLayoutSkinPainter& painter)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < painter.PainterCount(); ++i) {
        names.push_back(painter.Painter(i)->GetRectName().Std());
    }
    return names;
}

// Each case runs its cuts on a fresh painter over a 100 x 60 rectangle. Finishing a cut draws the
// current piece and moves on to what is left; EndLayout draws the piece that is current then. The
// name is the prefix plus the sides the piece touches: T, B, L and R for an edge, M and C for the
// middle, and Solid when nothing was cut off.
TEST(MubLayoutSkinPainterTest, PiecesAndTheirNames)
{
    struct Case
    {
        // Shown as the trace when a case fails.
        const char* what;
        const char16_t* prefix;
        std::function<void(MubLayoutSkinPainter&)> cuts;
        // Expected names in drawing order, which is not left to right: a split from the right
        // draws the right piece first.
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {"no cut", u"P", [](MubLayoutSkinPainter&) {}, {u"P.Solid"}},
        {"a prefix ending in a dot", u" P. ", [](MubLayoutSkinPainter&) {}, {u"P.Solid"}},
        {"a top row and the rest",
         u"P",
         [](MubLayoutSkinPainter& p) {
             // The row is y 0 to 20 and is drawn by EndRow; the rest, y 20 to 60, is drawn by
             // EndLayout. Without EndRow, as in the next case, the rest is never reached and only
             // the row is drawn.
             EXPECT_TRUE(p.BeginRowAbs(20));
             EXPECT_TRUE(p.EndRow());
         },
         {u"P.T", u"P.B"}},
        {"a row and no end of row",
         u"P",
         [](MubLayoutSkinPainter& p) { EXPECT_TRUE(p.BeginRowAbs(20)); },
         {u"P.T"}},
        {"a row of zero keeps everything",
         u"P",
         [](MubLayoutSkinPainter& p) {
             // A size of zero takes the full height, so EndRow leaves no remainder and a single
             // piece comes out.
             EXPECT_TRUE(p.BeginRowAbs(0));
             EXPECT_TRUE(p.EndRow());
         },
         {u"P.Solid"}},
        {"split from the right in the top row",
         u"P",
         [](MubLayoutSkinPainter& p) {
             p.BeginRowAbs(20);
             // A negative size counts from the far side: in a width of 100, -30 cuts off x 70 to
             // 100 and leaves x 0 to 70 as the current piece.
             EXPECT_TRUE(p.SplitAbs(-30));
         },
         {u"P.RT", u"P.LT"}},
        {"split from the right in a middle row",
         u"P",
         [](MubLayoutSkinPainter& p) {
             p.BeginRowAbs(20);
             p.EndRow();
             // The second row starts from what the first left, so it covers y 20 to 40 and touches
             // neither the top nor the bottom, which gives the M in its names. The last 20 pixels
             // are not drawn because this row is never ended.
             p.BeginRowAbs(20);
             p.SplitAbs(-30);
         },
         {u"P.T", u"P.RM", u"P.LM"}},
        {"split from the right in the bottom row",
         u"P",
         [](MubLayoutSkinPainter& p) {
             // Negative again: the row is the bottom one, y 40 to 60.
             p.BeginRowAbs(-20);
             p.SplitAbs(-30);
         },
         {u"P.RB", u"P.LB"}},
        {"split from the right over the full height",
         u"P",
         [](MubLayoutSkinPainter& p) {
             p.BeginRowAbs(0);
             p.SplitAbs(-30);
             // The second split cuts what the first left, x 0 to 70: the left piece is x 0 to 30
             // and the centre x 30 to 70.
             p.SplitAbs(30);
         },
         {u"P.R", u"P.L", u"P.C"}},
        {"columns and splits down a column",
         u"P",
         [](MubLayoutSkinPainter& p) {
             p.BeginColumnRel(0.25);
             // Inside a column a split cuts the height, not the width: the column is 25 wide and
             // its halves are 30 high each.
             p.SplitRel(0.5);
             p.EndColumn();
         },
         {u"P.LT", u"P.LB", u"P.R"}},
        {"a prefix changed inside the layout",
         u"P",
         [](MubLayoutSkinPainter& p) {
             p.BeginRowAbs(20);
             p.EndRow();
             // The new prefix applies to pieces drawn from here on; the top row was already drawn
             // under the old one.
             p.ChangePrefix(u"Q");
         },
         {u"P.T", u"Q.B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap(100, 60);
        MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 100, 60), nullptr);
        MubLayoutSkinPainter painter;
        ASSERT_TRUE(painter.BeginLayout(c.prefix, &descriptor));
        c.cuts(painter);
        ASSERT_TRUE(painter.EndLayout());
        EXPECT_EQ(PieceNames(painter), c.names);
        // The descriptor belongs to the caller, so a finished layout must hand it back with its
        // rectangle unchanged and no saved state left on it.
        EXPECT_EQ(descriptor.GetDrawRect(), TRect(0, 0, 100, 60));
        EXPECT_EQ(descriptor.StateCount(), 0);
    }
}

TEST(MubLayoutSkinPainterTest, LastRectsFollowThePieces)
{
    TBitmap bitmap(100, 60);
    MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 100, 60), nullptr);
    MubLayoutSkinPainter painter;
    painter.BeginLayout(u"P", &descriptor);
    painter.BeginRowAbs(20);
    painter.EndRow();
    // Without a skin the piece is its own client rectangle.
    EXPECT_EQ(painter.GetLastRect(), TRect(0, 0, 100, 20));
    EXPECT_EQ(painter.GetLastClientRect(), TRect(0, 0, 100, 20));
    // After EndRow the last rectangle is the drawn row, while the current one is already the
    // remainder that the next cut or EndLayout will use.
    EXPECT_EQ(painter.GetCurrentRect(), TRect(0, 20, 100, 60));
    painter.EndLayout();
    EXPECT_EQ(painter.GetLastRect(), TRect(0, 20, 100, 60));
}

TEST(MubLayoutSkinPainterTest, RefusedOperationsChangeNothing)
{
    TBitmap bitmap(100, 60);
    MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 100, 60), nullptr);
    MubLayoutSkinPainter painter;
    // Closed: everything but BeginLayout is refused.
    EXPECT_FALSE(painter.EndLayout());
    EXPECT_FALSE(painter.BeginRowAbs(10));
    EXPECT_FALSE(painter.BeginColumnRel(0.5));
    EXPECT_FALSE(painter.SplitAbs(10));
    EXPECT_FALSE(painter.EndRow());
    // A null descriptor is refused as well, and the painter stays closed, so the next BeginLayout
    // succeeds.
    EXPECT_FALSE(painter.BeginLayout(u"P", nullptr));

    ASSERT_TRUE(painter.BeginLayout(u"P", &descriptor));
    // Layouts do not nest: a second BeginLayout fails until EndLayout.
    EXPECT_FALSE(painter.BeginLayout(u"P", &descriptor));
    // Nothing saved: no split, no end of a row or column.
    EXPECT_FALSE(painter.SplitAbs(10));
    EXPECT_FALSE(painter.EndRow());
    painter.BeginRowAbs(20);
    // The open cut is a row, so only EndRow can end it.
    EXPECT_FALSE(painter.EndColumn());
    // A split of zero is refused, although a row of zero is accepted and means the full height.
    EXPECT_FALSE(painter.SplitAbs(0));
    EXPECT_FALSE(painter.SplitRel(0));
    EXPECT_EQ(painter.GetCurrentRect(), TRect(0, 0, 100, 20));
    EXPECT_TRUE(painter.EndLayout());
    // One piece shows that none of the refused calls drew or queued anything.
    EXPECT_EQ(PieceNames(painter), std::vector<std::u16string>{u"P.T"});
}

TEST(MubLayoutSkinPainterTest, PoolShrinksToTheLastLayout)
{
    TBitmap bitmap(100, 60);
    MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, 100, 60), nullptr);
    MubLayoutSkinPainter painter;
    painter.BeginLayout(u"P", &descriptor);
    // Two columns of 10 and the remaining 80 pixels make three pieces, hence three painters; the
    // second layout has one column and a remainder, so the pool drops to two.
    painter.BeginColumnAbs(10);
    painter.EndColumn();
    painter.BeginColumnAbs(10);
    painter.EndColumn();
    painter.EndLayout();
    ASSERT_EQ(painter.PainterCount(), 3);
    MubSkinPainter* first = painter.Painter(0);
    painter.BeginLayout(u"P", &descriptor);
    painter.BeginColumnAbs(10);
    painter.EndColumn();
    painter.EndLayout();
    EXPECT_EQ(painter.PainterCount(), 2);
    // Pieces reuse the pooled painters in drawing order.
    EXPECT_EQ(painter.Painter(0), first);
}

TEST(MubLayoutSkinPainterTest, PiecesDrawFromTheSkinAndReportTheirClient)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    // The skin is built from image files in this folder, which is why both tools are needed above.
    TestSupport::ScratchFolder folder("itemview-layout");
    auto skin = SkinFixture::Make(folder);
    auto target = MakeTarget(100, 60);
    MubDrawDescriptor descriptor(target.get(), TRect(0, 0, 100, 60), nullptr);
    MubLayoutSkinPainter painter;
    painter.SetSkinData(skin.get());
    painter.SetSkinDataName(u"MubItemView");
    painter.RgbaMode = true;
    painter.BeginLayout(u"Item", &descriptor);
    painter.EndLayout();
    // No cut was made, so the single Solid piece fills the target; the skin's margin of 5 on each
    // side leaves this client rectangle.
    EXPECT_EQ(painter.GetLastClientRect(), TRect(5, 5, 95, 55));
    EXPECT_TRUE(painter.Painter(0)->GetRgbaModeEnabled());
    // The point (50,2) lies in the 5 pixel strip above the client rectangle, so the skin's border
    // colour must show there.
    EXPECT_TRUE(Near(PixelAt(target.get(), 50, 2), kItemBorder));
}

} // namespace
