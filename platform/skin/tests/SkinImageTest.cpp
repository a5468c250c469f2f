// The skin-image routines: the nine-part cut and its pieces at other sizes, the fill of each
// stretch type, the three-part and track-bar images and the copies with a transparent colour.

#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinCopy.h"
#include "platform/vcl/GraphicsQt.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <string>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kYellow(230, 220, 0), kCyan(0, 200, 200),
    kMagenta(210, 0, 210), kWhite(255, 255, 255);

// A 30 x 30 area cut at 10 and 20 both ways.
const TspSkinParts kCut{TPoint(10, 10), TPoint(20, 10), TPoint(10, 20), TPoint(20, 20),
                        TRect(10, 10, 20, 20)};

// The area of kCut: corners red, edges green, the client in four 5 x 5 quarters (blue, yellow /
// cyan, magenta), so that every way of filling the client shows a different pixel.
QImage CutPicture()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool cx = x >= 10 && x < 20, cy = y >= 10 && y < 20;
            QColor c = cx && cy ? QColor() : (cx || cy) ? kGreen : kRed;
            if (cx && cy) {
                const bool right = x >= 15, bottom = y >= 15;
                c = bottom ? (right ? kMagenta : kCyan) : (right ? kYellow : kBlue);
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

TColor ColorOf(const QColor& c)
{
    return static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16);
}

std::optional<TspSkinImagePiece> PieceAt(const std::vector<TspSkinImagePiece>& pieces, const TRect& source)
{
    for (const TspSkinImagePiece& p : pieces) {
        if (p.Source == source) {
            return p;
        }
    }
    return std::nullopt;
}

std::string Str(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(SkinImageTest, PiecesOfTheCutAtOtherSizesForEachStretchType)
{
    // The area lies at (100, 50) in its picture: sources are absolute, targets start at 0.
    const TRect area(100, 50, 130, 80);
    const TRect client(110, 60, 120, 70), topLeft(100, 50, 110, 60), bottomRight(120, 70, 130, 80),
        topEdge(110, 50, 120, 60);
    struct Case
    {
        int w, h;
        bool clientStretch;
        TspStretchType type;
        TRect clientTo;
        TspPieceFill clientFill;
        TRect topLeftTo, bottomRightTo, topEdgeTo;
    };
    const Case cases[] = {
        {30, 30, true, spstFull, TRect(10, 10, 20, 20), TspPieceFill::Stretch, TRect(0, 0, 10, 10),
         TRect(20, 20, 30, 30), TRect(10, 0, 20, 10)},
        {50, 40, true, spstFull, TRect(10, 10, 40, 30), TspPieceFill::Stretch, TRect(0, 0, 10, 10),
         TRect(40, 30, 50, 40), TRect(10, 0, 40, 10)},
        {50, 40, true, spstHorz, TRect(10, 10, 40, 30), TspPieceFill::TileX, TRect(0, 0, 10, 10),
         TRect(40, 30, 50, 40), TRect(10, 0, 40, 10)},
        {50, 40, true, spstVert, TRect(10, 10, 40, 30), TspPieceFill::TileY, TRect(0, 0, 10, 10),
         TRect(40, 30, 50, 40), TRect(10, 0, 40, 10)},
        {50, 40, false, spstVert, TRect(10, 10, 40, 30), TspPieceFill::Tile, TRect(0, 0, 10, 10),
         TRect(40, 30, 50, 40), TRect(10, 0, 40, 10)},
        // Narrower than both corners: they shrink evenly and the client keeps 1 pixel.
        {15, 25, true, spstHorz, TRect(7, 10, 8, 15), TspPieceFill::TileX, TRect(0, 0, 7, 10),
         TRect(8, 15, 15, 25), TRect(7, 0, 8, 10)},
        // Smaller than the corners both ways: the client and the edges across vanish.
        {15, 12, true, spstFull, TRect(), TspPieceFill::Stretch, TRect(0, 0, 7, 6), TRect(8, 6, 15, 12),
         TRect(7, 0, 8, 6)},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " type " +
                                 std::to_string(c.type) + (c.clientStretch ? "" : " tiled");
        TspSkinStretch how;
        how.Client = c.clientStretch;
        how.StretchType = c.type;
        const TspSkinParts grown = spGrowSkinParts(kCut, 30, 30, c.w, c.h);
        EXPECT_TRUE(spSkinPartsFit(grown, c.w, c.h)) << name;
        const auto pieces = spSkinImagePieces(kCut, grown, area, c.w, c.h, true, how);
        const auto cl = PieceAt(pieces, client);
        if (c.clientTo.IsEmpty()) {
            EXPECT_FALSE(cl) << name;
        } else {
            ASSERT_TRUE(cl) << name;
            EXPECT_EQ(Str(cl->Dest), Str(c.clientTo)) << name;
            EXPECT_EQ(cl->Fill, c.clientFill) << name;
        }
        const auto tl = PieceAt(pieces, topLeft), br = PieceAt(pieces, bottomRight),
                   top = PieceAt(pieces, topEdge);
        ASSERT_TRUE(tl && br && top) << name;
        EXPECT_EQ(Str(tl->Dest), Str(c.topLeftTo)) << name;
        EXPECT_EQ(Str(br->Dest), Str(c.bottomRightTo)) << name;
        EXPECT_EQ(Str(top->Dest), Str(c.topEdgeTo)) << name;
        EXPECT_EQ(tl->Fill, TspPieceFill::Stretch) << name;
        EXPECT_EQ(top->Fill, TspPieceFill::Stretch) << name;
    }

    // Repeated edges, no client, and cuts that do not fit.
    TspSkinStretch tiledEdges;
    tiledEdges.Left = tiledEdges.Top = false;
    const auto edges =
        spSkinImagePieces(kCut, spGrowSkinParts(kCut, 30, 30, 60, 60), area, 60, 60, false, tiledEdges);
    EXPECT_EQ(edges.size(), 8u);
    EXPECT_EQ(PieceAt(edges, TRect(100, 60, 110, 70))->Fill, TspPieceFill::TileY); // left
    EXPECT_EQ(PieceAt(edges, topEdge)->Fill, TspPieceFill::TileX);
    EXPECT_EQ(PieceAt(edges, TRect(120, 60, 130, 70))->Fill, TspPieceFill::Stretch); // right
    TspSkinParts outside = kCut;
    outside.RBPoint = TPoint(31, 20);
    TspSkinParts crossed = kCut;
    crossed.RTPoint = TPoint(5, 10);
    for (const TspSkinParts& bad : {outside, crossed}) {
        EXPECT_FALSE(spSkinPartsFit(bad, 30, 30));
        EXPECT_TRUE(spSkinImagePieces(bad, kCut, area, 30, 30, true, TspSkinStretch()).empty());
    }
    EXPECT_TRUE(spSkinImagePieces(kCut, kCut, area, 0, 30, true, TspSkinStretch()).empty());
}

TEST(SkinImageTest, TheClientIsFilledAsItsStretchTypeSays)
{
    struct Case
    {
        bool clientStretch;
        TspStretchType type;
        QColor at17x17, at17x22;
    };
    // Target 50 x 40: the client goes from 10 x 10 to 30 x 20 at (10, 10).
    const Case cases[] = {
        {true, spstFull, kBlue, kCyan},      // stretched whole: (17,22) lies in the lower half
        {true, spstHorz, kYellow, kMagenta}, // copies 10 wide, stretched to 20 high
        {true, spstVert, kCyan, kBlue},      // copies 10 high, stretched to 30 wide
        {false, spstFull, kMagenta, kYellow} // copies at their size both ways
    };
    const QImage picture = CutPicture();
    for (const Case& c : cases) {
        TspSkinStretch how;
        how.Client = c.clientStretch;
        how.StretchType = c.type;
        QImage out;
        ASSERT_TRUE(spCreateSkinImage(kCut, spGrowSkinParts(kCut, 30, 30, 50, 40), out, picture,
                                      TRect(0, 0, 30, 30), 50, 40, true, how));
        ASSERT_EQ(out.size(), QSize(50, 40));
        EXPECT_EQ(out.pixelColor(17, 17), c.at17x17) << c.type << c.clientStretch;
        EXPECT_EQ(out.pixelColor(17, 22), c.at17x22) << c.type << c.clientStretch;
        for (QPoint p : {QPoint(0, 0), QPoint(9, 9), QPoint(49, 39), QPoint(40, 0), QPoint(0, 30)}) {
            EXPECT_EQ(out.pixelColor(p), kRed) << p.x() << "," << p.y();
        }
        EXPECT_EQ(out.pixelColor(25, 2), kGreen);
        EXPECT_EQ(out.pixelColor(45, 20), kGreen);
    }

    // The class library's form on bitmaps; without the client the target's pixels stay.
    TBitmap source;
    AssignQImage(&source, picture);
    TBitmap target(40, 40);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 40, 40));
    const TspSkinParts g = spGrowSkinParts(kCut, 30, 30, 40, 40);
    ASSERT_TRUE(CreateSkinImage(kCut.LTPoint, kCut.RTPoint, kCut.LBPoint, kCut.RBPoint, kCut.ClRect,
                                g.LTPoint, g.RTPoint, g.LBPoint, g.RBPoint, g.ClRect, &target, &source,
                                TRect(0, 0, 30, 30), 40, 40, false, true, true, true, true, true, spstFull));
    const QImage drawn = ToQImage(&target);
    EXPECT_EQ(drawn.pixelColor(1, 1), kRed);
    EXPECT_EQ(drawn.pixelColor(20, 20), kWhite);
    // An area beyond the picture draws nothing and says so.
    EXPECT_FALSE(CreateSkinImage(kCut.LTPoint, kCut.RTPoint, kCut.LBPoint, kCut.RBPoint, kCut.ClRect,
                                 g.LTPoint, g.RTPoint, g.LBPoint, g.RBPoint, g.ClRect, &target, &source,
                                 TRect(10, 10, 40, 40), 40, 40, true, true, true, true, true, true,
                                 spstFull));
    EXPECT_EQ(ToQImage(&target).pixelColor(20, 20), kWhite);
}

// 30 x 10 (or 10 x 30): the first 5 pixels red, the last 5 blue, green between.
QImage Bar(bool vertical)
{
    QImage image(vertical ? 10 : 30, vertical ? 30 : 10, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int along = vertical ? y : x;
            image.setPixelColor(x, y, along < 5 ? kRed : along >= 25 ? kBlue : kGreen);
        }
    }
    return image;
}

TEST(SkinImageTest, BarsAndTrackBarsKeepTheirEndsAndStretchTheMiddle)
{
    TBitmap horizontal, vertical;
    AssignQImage(&horizontal, Bar(false));
    AssignQImage(&vertical, Bar(true));
    TBitmap out;
    ASSERT_TRUE(CreateHSkinImage(5, 5, &out, &horizontal, TRect(0, 0, 30, 10), 80, 20, true));
    QImage image = ToQImage(&out);
    ASSERT_EQ(image.size(), QSize(80, 20));
    EXPECT_EQ(image.pixelColor(4, 19), kRed);
    EXPECT_EQ(image.pixelColor(5, 0), kGreen);
    EXPECT_EQ(image.pixelColor(74, 10), kGreen);
    EXPECT_EQ(image.pixelColor(75, 10), kBlue);
    TBitmap outV;
    ASSERT_TRUE(CreateVSkinImage(5, 5, &outV, &vertical, TRect(0, 0, 10, 30), 6, 60, false));
    image = ToQImage(&outV);
    EXPECT_EQ(image.pixelColor(5, 4), kRed);
    EXPECT_EQ(image.pixelColor(0, 30), kGreen);
    EXPECT_EQ(image.pixelColor(3, 55), kBlue);

    struct Case
    {
        bool vertical;
        TRect trackArea;
        TPoint lt, rt, lb;
    };
    // The ends from the track area, or from the corner points when the area is not inside.
    const Case cases[] = {
        {false, TRect(5, 2, 25, 8), TPoint(), TPoint(), TPoint()},
        {false, TRect(), TPoint(5, 0), TPoint(25, 0), TPoint()},
        {true, TRect(2, 5, 8, 25), TPoint(), TPoint(), TPoint()},
        {true, TRect(0, 0, 99, 99), TPoint(0, 5), TPoint(), TPoint(0, 25)},
    };
    for (const Case& c : cases) {
        TspDataSkinTrackBarControl entry(u"trackbar");
        entry.Vertical = c.vertical;
        entry.SkinRect = c.vertical ? TRect(0, 0, 10, 30) : TRect(0, 0, 30, 10);
        entry.TrackArea = c.trackArea;
        entry.LTPoint = c.lt;
        entry.RTPoint = c.rt;
        entry.LBPoint = c.lb;
        entry.StretchEffect = true;
        QImage track;
        ASSERT_TRUE(spCreateTrackBarImage(entry, Bar(c.vertical), track, c.vertical ? 12 : 100,
                                          c.vertical ? 100 : 12));
        const auto at = [&](int along) {
            return c.vertical ? track.pixelColor(6, along) : track.pixelColor(along, 6);
        };
        EXPECT_EQ(at(4), kRed) << c.vertical;
        EXPECT_EQ(at(50), kGreen) << c.vertical;
        EXPECT_EQ(at(95), kBlue) << c.vertical;
    }
    TspDataSkinTrackBarControl beyond(u"trackbar");
    beyond.SkinRect = TRect(0, 0, 40, 10);
    QImage untouched;
    EXPECT_FALSE(spCreateTrackBarImage(beyond, Bar(false), untouched, 100, 12));
    EXPECT_TRUE(untouched.isNull());
}

TEST(SkinImageTest, TransparentCopiesLeaveOutTheKeyColour)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x) {
        source.setPixelColor(x, 0, x % 2 ? kMagenta : kRed);
    }
    struct Case
    {
        TRect to, from;
        std::vector<QColor> row; // the destination's first 8 pixels afterwards
    };
    const Case cases[] = {
        {TRect(0, 0, 4, 1), TRect(0, 0, 4, 1), {kRed, kWhite, kRed, kWhite, kWhite, kWhite, kWhite, kWhite}},
        {TRect(0, 0, 8, 1), TRect(0, 0, 4, 1), {kRed, kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite}},
        {TRect(2, 0, 6, 1),
         TRect(-2, 0, 2, 1),
         {kWhite, kWhite, kWhite, kWhite, kRed, kWhite, kWhite, kWhite}},
    };
    for (const Case& c : cases) {
        QImage dest(8, 1, QImage::Format_ARGB32_Premultiplied);
        dest.fill(kWhite);
        spCopyTransparent(dest, c.to, source, c.from, ColorOf(kMagenta));
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(dest.pixelColor(x, 0), c.row[static_cast<size_t>(x)]) << Str(c.to) << " at " << x;
        }
    }
}

} // namespace
