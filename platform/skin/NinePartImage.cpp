/*
 * Builds a picture of any size from a skin area by cutting it into a grid of three by three cells
 * and drawing each cell into its place in the target. spBuildNinePartImage turns the corner points
 * into margins and grid lines, and DrawPart fills one cell. spDrawNinePart builds the image at the
 * size of Dest and blends it onto the canvas.
 */
#include "platform/skin/NinePartImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QPainter>

#include <algorithm>

namespace {

void DrawPart(QPainter& p, const QImage& src, const QRect& from, const QRect& to, TspNinePartFill fill)
{
    // Margins of 0 give empty cells; leaving here also keeps the tiling steps below above 0.
    if (from.isEmpty() || to.isEmpty()) {
        return;
    }
    if (fill == TspNinePartFill::Tile && from.size() != to.size()) {
        const QImage tile = src.copy(from);
        p.save();
        // The last column and row of tiles may reach beyond the cell; the clip keeps them off its
        // neighbours.
        p.setClipRect(to);
        for (int y = to.top(); y <= to.bottom(); y += from.height()) {
            for (int x = to.left(); x <= to.right(); x += from.width()) {
                p.drawImage(QPoint(x, y), tile);
            }
        }
        p.restore();
    } else {
        p.drawImage(to, src, from);
    }
}

} // namespace

QImage spBuildNinePartImage(const QImage& Source, const TRect& Area, const TPoint& LT, const TPoint& RT,
                            const TPoint& LB, const TPoint& RB, int Width, int Height, TspNinePartFill Fill)
{
    const QRect area = QRect(Area.left, Area.top, Area.Width(), Area.Height()).intersected(Source.rect());
    if (area.isEmpty() || Width <= 0 || Height <= 0) {
        return QImage();
    }
    const int aw = area.width();
    const int ah = area.height();
    // Margins of the four sides, from the corner points.
    int left = std::clamp(std::min(LT.x, LB.x), 0, aw);
    int top = std::clamp(std::min(LT.y, RT.y), 0, ah);
    // A point left at 0 sets no corner on its side, so an entry without points stretches whole.
    const int rightStart = std::max(RT.x, RB.x);
    const int bottomStart = std::max(LB.y, RB.y);
    // The points count from the area's left edge, the margin from its right: a width of 30 with
    // rightStart 20 gives 10. The upper limit aw - left keeps the two margins from overlapping.
    int right = rightStart > 0 ? std::clamp(aw - rightStart, 0, aw - left) : 0;
    int bottom = bottomStart > 0 ? std::clamp(ah - bottomStart, 0, ah - top) : 0;

    // Target margins shrink evenly when the target is smaller than the corners.
    auto fit = [](int a, int b, int size) {
        if (a + b <= size || a + b == 0) {
            return std::pair<int, int>(a, b);
        }
        // Shares the size in proportion: margins 10 and 30 in a width of 20 become 5 and 15.
        // Taking the second as the rest leaves no gap from rounding.
        const int na = a * size / (a + b);
        return std::pair<int, int>(na, size - na);
    };
    auto [tl, tr] = fit(left, right, Width);
    auto [tt, tb] = fit(top, bottom, Height);

    QImage out(Width, Height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Grid lines in the source and the target. With margins of 10, an area 30 wide at 0 is cut at
    // 0, 10, 20, 30, and a target 100 wide at 0, 10, 90, 100.
    const int sx[4] = {area.left(), area.left() + left, area.left() + aw - right, area.left() + aw};
    const int sy[4] = {area.top(), area.top() + top, area.top() + ah - bottom, area.top() + ah};
    const int dx[4] = {0, tl, Width - tr, Width};
    const int dy[4] = {0, tt, Height - tb, Height};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // QRect takes its bottom-right corner as inclusive, hence the - 1; two equal grid
            // lines give an empty rectangle.
            const QRect from(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            const QRect to(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            // Corners are never tiled, so a shrunk corner is scaled down whole instead of being
            // cut off.
            const bool corner = row != 1 && col != 1;
            DrawPart(p, Source, from, to, corner ? TspNinePartFill::Stretch : Fill);
        }
    }
    p.end();
    return out;
}

void spDrawNinePart(TCanvas* Canvas, const TRect& Dest, const QImage& Source, const TRect& Area,
                    const TPoint& LTPoint, const TPoint& RTPoint, const TPoint& LBPoint,
                    const TPoint& RBPoint, TspNinePartFill Fill)
{
    QImage image = spBuildNinePartImage(Source, Area, LTPoint, RTPoint, LBPoint, RBPoint, Dest.Width(),
                                        Dest.Height(), Fill);
    // An empty Dest or area gives a null image, and nothing is drawn.
    if (!image.isNull()) {
        DrawPremultiplied(Canvas, Dest, image);
    }
}
