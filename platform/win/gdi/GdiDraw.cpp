/*
 * Draws lines, curves, shapes, fills and single pixels on a DC. A typical call checks its handle
 * and arguments, opens a PaintScope, and passes a drawing callback to FillWith and then Stroke,
 * which choose brush, pen and background from the DC's state. Coordinates stay logical there
 * because the scope has already shifted the painter. PatBlt, SetPixel and GetPixel can also reach
 * pixels directly, and then add DeviceOffset themselves. A scope without a painter is not an
 * error: the shape and line calls still report success.
 */
#include "platform/win/gdi/GdiPixels.h"

#include <QPainterPath>

#include <cmath>
#include <vector>

using namespace Gdi;

namespace {

// Dash styles count only for pens up to 1 pixel wide; a wider pen gets no background pass in
// Stroke.
bool IsDashed(const HDC__* dc)
{
    const Pen* pen = dc->state.pen;
    return pen && pen->width <= 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT;
}

// Strokes a path with the DC's pen; in opaque background mode the gaps of a styled pen get the
// background colour first.
template <class Draw> void Stroke(HDC__* dc, QPainter* p, Draw draw)
{
    QPen pen = QtPen(dc);
    if (pen.style() == Qt::NoPen) {
        return;
    }
    ApplyRop2(p, dc->state.rop2);
    p->setBrush(Qt::NoBrush);
    if (IsDashed(dc) && dc->state.bkMode == OPAQUE) {
        QPen gap = pen;
        gap.setStyle(Qt::SolidLine);
        gap.setColor(ColorOf(dc->state.bkColor));
        p->setPen(gap);
        draw();
    }
    p->setPen(pen);
    draw();
}

// Fills with the DC's brush; hatched brushes in opaque mode get the background colour between the lines.
template <class Fill> void FillWith(HDC__* dc, QPainter* p, const Brush* brush, Fill fill)
{
    QBrush b = QtBrush(dc, brush);
    if (b.style() == Qt::NoBrush) {
        return;
    }
    p->setPen(Qt::NoPen);
    if (brush->style == BS_HATCHED && dc->state.bkMode == OPAQUE) {
        fill(QBrush(ColorOf(dc->state.bkColor)));
    }
    fill(b);
}

// Callers check apt and a count of at least 2 beforehand.
QPolygon ToPolygon(const POINT* apt, int cpt)
{
    QPolygon poly;
    poly.reserve(cpt);
    for (int i = 0; i < cpt; ++i) {
        poly << QPoint(apt[i].x, apt[i].y);
    }
    return poly;
}

// A GDI box shape: the fill covers left..right-1 (one less each way with a null pen), the 1-pixel
// outline the outermost pixels; wider pens are centred on that outline.
enum class Shape
{
    Rect,
    RoundRect,
    Ellipse
};

// Common body of Rectangle, RoundRect and Ellipse. Corners may come in either order, and an empty
// box succeeds without drawing. The fill goes first so that the outline ends up on top.
BOOL DrawShape(HDC hdc, Shape shape, int left, int top, int right, int bottom, int rw = 0, int rh = 0)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    PaintScope scope(hdc);
    QPainter* p = scope.Painter();
    if (!p) {
        return TRUE;
    }
    const Pen* pen = dc->state.pen;
    bool noPen = !pen || pen->style == PS_NULL;
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) {
        return TRUE;
    }
    int penWidth = noPen ? 0 : std::max(1, pen->width);
    // Moves the outline inwards so that a centred wide pen stays inside. For a box 0..20 and a pen
    // of 5, inset is 2, giving left 2 and right 18; the outline then runs from 2.5 to 17.5 and the
    // ink covers 0 to 20.
    if (!noPen && pen->style == PS_INSIDEFRAME && penWidth > 1) {
        // The whole pen lies inside the box.
        int inset = penWidth / 2;
        left += inset;
        top += inset;
        right -= penWidth - 1 - inset;
        bottom -= penWidth - 1 - inset;
        w = right - left;
        h = bottom - top;
    }
    // For a box 0..10 the fill is 10 wide with a pen and 9 without one. The outline runs through
    // pixel centres, from 0.5 to 9.5, so a 1-pixel pen covers pixels 0 and 9.
    QRectF fillRect(left, top, noPen ? w - 1 : w, noPen ? h - 1 : h);
    QRectF strokeRect(left + 0.5, top + 0.5, w - 1, h - 1);
    if (shape != Shape::Rect) {
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    FillWith(dc, p, dc->state.brush, [&](const QBrush& b) {
        p->setBrush(b);
        switch (shape) {
        case Shape::Rect:
            p->fillRect(fillRect, b);
            break;
        case Shape::RoundRect:
            // GDI passes the full width and height of the corner ellipse, Qt wants radii: 20
            // becomes 10.
            p->drawRoundedRect(fillRect, rw / 2.0, rh / 2.0);
            break;
        case Shape::Ellipse:
            p->drawEllipse(fillRect);
            break;
        }
    });
    Stroke(dc, p, [&] {
        switch (shape) {
        case Shape::Rect:
            if (penWidth <= 1) {
                // An integer rectangle one less than the box puts a thin pen exactly on the
                // outermost pixels.
                p->drawRect(QRect(left, top, w - 1, h - 1));
            } else {
                // Mitred joins keep the corners of a wide outline square. The pen is taken from
                // the painter, not from the DC, so the background pass in Stroke keeps its own
                // colour.
                QPen q = p->pen();
                q.setJoinStyle(Qt::MiterJoin);
                p->setPen(q);
                p->drawRect(strokeRect);
            }
            break;
        case Shape::RoundRect:
            p->drawRoundedRect(strokeRect, rw / 2.0, rh / 2.0);
            break;
        case Shape::Ellipse:
            p->drawEllipse(strokeRect);
            break;
        }
    });
    return TRUE;
}

// The arc of the ellipse in (x1, y1, x2, y2) from the radial through (x3, y3) counter-clockwise
// to the one through (x4, y4), as GDI's default arc direction.
QPainterPath ArcPath(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, bool pie)
{
    // One less than the box each way, like the 1-pixel outline of DrawShape.
    QRectF box(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1);
    QPointF c = box.center();
    // y is negated because it grows downwards on the surface while Qt measures angles
    // counter-clockwise. A point right of the centre gives 0 degrees, one straight above gives 90.
    double a0 = std::atan2(-(y3 - c.y()), x3 - c.x()) * 180 / M_PI;
    double a1 = std::atan2(-(y4 - c.y()), x4 - c.x()) * 180 / M_PI;
    double sweep = a1 - a0;
    // Keeps the sweep counter-clockwise. From 0 to 90 it is 90; from 90 to 0 it is -90 + 360 =
    // 270. Equal radials give 360, the whole ellipse.
    if (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath path;
    // A pie starts at the centre, so arcTo adds the first radial and closeSubpath the second; an
    // arc starts on the curve itself.
    if (pie) {
        path.moveTo(c);
    } else {
        path.arcMoveTo(box, a0);
    }
    path.arcTo(box, a0, sweep);
    if (pie) {
        path.closeSubpath();
    }
    return path;
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    if (lppt) {
        *lppt = dc->state.pos;
    }
    dc->state.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !lppt) {
        return FALSE;
    }
    *lppt = dc->state.pos;
    return TRUE;
}

// Draws from the current position and moves it to the end point. The position moves even when
// there is no painter, so a following LineTo still starts in the right place.
BOOL LineTo(HDC hdc, int x, int y)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    POINT from = dc->state.pos;
    dc->state.pos = POINT{x, y};
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        Stroke(dc, p, [&] { p->drawLine(QPoint(from.x, from.y), QPoint(x, y)); });
    }
    return TRUE;
}

// Neither reads nor moves the current position; PolylineTo does both.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !apt || cpt < 2) {
        return FALSE;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        QPolygon poly = ToPolygon(apt, cpt);
        Stroke(dc, p, [&] { p->drawPolyline(poly); });
    }
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !apt || cpt == 0) {
        return FALSE;
    }
    std::vector<POINT> pts;
    // The old position becomes the first vertex and must be read before it is overwritten below.
    // It also lets a single point pass Polyline's minimum of two.
    pts.push_back(dc->state.pos);
    pts.insert(pts.end(), apt, apt + cpt);
    dc->state.pos = apt[cpt - 1];
    return Polyline(hdc, pts.data(), static_cast<int>(pts.size()));
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !apt || !asz) {
        return FALSE;
    }
    // All counts are checked before anything is drawn, so a bad one fails the call without leaving
    // half a picture.
    for (DWORD i = 0; i < csz; ++i) {
        if (asz[i] < 2) {
            return FALSE;
        }
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        Stroke(dc, p, [&] {
            const POINT* pt = apt;
            // pt moves on by the current count before i changes. Counts {3, 2} draw 0-1, 1-2 and
            // 3-4, with no line joining 2 to 3.
            for (DWORD i = 0; i < csz; pt += asz[i], ++i) {
                for (DWORD k = 1; k < asz[i]; ++k) {
                    p->drawLine(QPoint(pt[k - 1].x, pt[k - 1].y), QPoint(pt[k].x, pt[k].y));
                }
            }
        });
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc || !apt || cpt < 2) {
        return FALSE;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        QPolygon poly = ToPolygon(apt, cpt);
        FillWith(dc, p, dc->state.brush, [&](const QBrush& b) {
            p->setBrush(b);
            // Areas covered an even number of times stay empty, such as the middle of a
            // five-pointed star.
            p->drawPolygon(poly, Qt::OddEvenFill);
        });
        Stroke(dc, p, [&] {
            QPolygon closed = poly;
            // A polyline does not close itself, so the first point is repeated to draw the last
            // edge.
            closed << poly.first();
            p->drawPolyline(closed);
        });
    }
    return TRUE;
}

BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt)
{
    HDC__* dc = LookupDC(hdc);
    // One start point plus three per curve: 4, 7 or 10 points pass, while 5 or 6 fail.
    if (!dc || !apt || cpt < 4 || (cpt - 1) % 3 != 0) {
        return FALSE;
    }
    QPainterPath path(QPointF(apt[0].x, apt[0].y));
    // Each curve starts where the last one ended and uses two control points and an end point.
    // With 7 points, i takes 1 and 4.
    for (DWORD i = 1; i + 2 < cpt; i += 3) {
        path.cubicTo(apt[i].x, apt[i].y, apt[i + 1].x, apt[i + 1].y, apt[i + 2].x, apt[i + 2].y);
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        Stroke(dc, p, [&] { p->drawPath(path); });
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawShape(hdc, Shape::Rect, left, top, right, bottom);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    return DrawShape(hdc, Shape::RoundRect, left, top, right, bottom, width, height);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawShape(hdc, Shape::Ellipse, left, top, right, bottom);
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        QPainterPath path = ArcPath(x1, y1, x2, y2, x3, y3, x4, y4, false);
        Stroke(dc, p, [&] { p->drawPath(path); });
    }
    return TRUE;
}

BOOL Pie(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        QPainterPath path = ArcPath(x1, y1, x2, y2, x3, y3, x4, y4, true);
        // The fill uses the same path as the outline, so the two radials bound both.
        FillWith(dc, p, dc->state.brush, [&](const QBrush& b) { p->fillPath(path, b); });
        Stroke(dc, p, [&] { p->drawPath(path); });
    }
    return TRUE;
}

namespace {

// Win32 lets callers pass a system colour index plus one in place of a brush handle. Values 1 to
// 31 are read that way, so 1 means colour 0; anything else must be a live brush.
const Brush* BrushArgument(HBRUSH hbr)
{
    auto value = reinterpret_cast<intptr_t>(hbr);
    if (value >= 1 && value <= 31) {
        return static_cast<const Brush*>(GetSysColorBrush(static_cast<int>(value - 1)));
    }
    return Lookup<Brush>(hbr);
}

// GDI's right and bottom are exclusive, so plain differences give the size: {0, 0, 10, 5} is 10 by
// 5, and QRect's right() is then 9.
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    HDC__* dc = LookupDC(hDC);
    const Brush* brush = BrushArgument(hbr);
    if (!dc || !lprc || !brush) {
        return 0;
    }
    QRect r = ToQRect(*lprc);
    // An empty or reversed rectangle counts as success but draws nothing; corners are not swapped
    // here, unlike in DrawShape.
    if (r.width() <= 0 || r.height() <= 0) {
        return 1;
    }
    PaintScope scope(hDC);
    if (QPainter* p = scope.Painter()) {
        FillWith(dc, p, brush, [&](const QBrush& b) { p->fillRect(r, b); });
    }
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    HDC__* dc = LookupDC(hDC);
    const Brush* brush = BrushArgument(hbr);
    if (!dc || !lprc || !brush) {
        return 0;
    }
    QRect r = ToQRect(*lprc);
    if (r.width() <= 0 || r.height() <= 0) {
        return 1;
    }
    PaintScope scope(hDC);
    if (QPainter* p = scope.Painter()) {
        FillWith(dc, p, brush, [&](const QBrush& b) {
            // Four strips one pixel thick, all inside the rectangle. bottom() and right() are the
            // last row and column covered, so no strip falls outside.
            p->fillRect(QRect(r.left(), r.top(), r.width(), 1), b);
            p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), b);
            p->fillRect(QRect(r.left(), r.top(), 1, r.height()), b);
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), b);
        });
    }
    return 1;
}

// The handle is checked by PatBlt. On a memory DC, inverting the same rectangle twice brings the
// old pixels back.
BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    if (!lprc) {
        return FALSE;
    }
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    HDC__* dc = LookupDC(hdc);
    auto* region = Lookup<Region>(hrgn);
    const Brush* brush = BrushArgument(hbr);
    if (!dc || !region || !brush) {
        return FALSE;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        FillWith(dc, p, brush, [&](const QBrush& b) {
            // The region is taken in logical coordinates, since the painter is already shifted;
            // SelectClipRgn reads a region as device coordinates.
            for (const QRect& r : region->region) {
                p->fillRect(r, b);
            }
        });
    }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return FALSE;
    }
    // A negative size extends left or up from the start: x 10 with w -4 becomes x 6 with w 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    QRect r(x, y, w, h);
    // On a bitmap the four operations below work on raw 32-bit values, which needs device
    // coordinates. Black and white leave the top byte 0 here, whereas the painter route further
    // down writes opaque colours.
    if (!dc->painter && dc->state.bitmap) {
        QRect device = r.translated(DeviceOffset(dc));
        const Brush* brush = dc->state.brush;
        QRgb pattern = 0;
        if (brush && brush->style != BS_NULL) {
            COLORREF c = brush->dcBrush ? dc->state.dcBrushColor : brush->color;
            // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are
            // repacked. With no brush or a null one the pattern stays 0 and PATINVERT changes
            // nothing.
            pattern = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        switch (rop) {
        case BLACKNESS:
            return ForEachPixel(dc, device, [](QRgb& d, int, int) { d = 0; });
        case WHITENESS:
            return ForEachPixel(dc, device, [](QRgb& d, int, int) { d = 0x00FFFFFFu; });
        case DSTINVERT:
            return ForEachPixel(dc, device, [](QRgb& d, int, int) { d = ~d; });
        case PATINVERT:
            // qRgb sets the top byte to 0xFF; the mask keeps the pixel's own top byte. Red over
            // 0xFF00FF00 gives 0xFFFFFF00.
            return ForEachPixel(dc, device, [&](QRgb& d, int, int) { d ^= pattern & 0xFFFFFFu; });
        default:
            break;
        }
    }
    PaintScope scope(hdc);
    QPainter* p = scope.Painter();
    if (!p) {
        return TRUE;
    }
    switch (rop) {
    case BLACKNESS:
        p->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        p->fillRect(r, Qt::white);
        break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        // This mode ignores the source colour; white only marks which pixels to invert.
        p->fillRect(r, Qt::white);
        break;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, QtBrush(dc, dc->state.brush));
        break;
    default:
        // Any operation not listed above, PATCOPY included, ends up as a plain brush fill.
        FillWith(dc, p, dc->state.brush, [&](const QBrush& b) { p->fillRect(r, b); });
        break;
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    color &= 0xFFFFFF;
    QPoint d = QPoint(x, y) + DeviceOffset(dc);
    if (!dc->painter) {
        bool inside = false;
        QRgb value = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        // The callback runs only if the pixel can be reached, so inside tells a written pixel from
        // a missed one and decides the return value.
        ForEachPixel(dc, QRect(d, QSize(1, 1)), [&](QRgb& px, int, int) {
            px = value;
            inside = true;
        });
        return inside ? color : CLR_INVALID;
    }
    PaintScope scope(hdc);
    if (QPainter* p = scope.Painter()) {
        // Uses x and y rather than d, because the scope's painter already adds the offset. On this
        // route the colour is returned whether or not the pixel was visible.
        p->fillRect(QRect(x, y, 1, 1), ColorOf(color));
    }
    return color;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    // SetPixel masks the colour to 24 bits, so its success value cannot equal CLR_INVALID, even
    // when the caller passes 0xFFFFFFFF.
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    HDC__* dc = LookupDC(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    QPoint d = QPoint(x, y) + DeviceOffset(dc);
    // Both the clip and d are in device coordinates; a pixel outside the clip reads as invalid,
    // not as its colour.
    if (dc->state.clip && !dc->state.clip->contains(d)) {
        return CLR_INVALID;
    }
    QImage px;
    if (!ReadSurface(dc, QRect(d, QSize(1, 1)), px) || px.isNull()) {
        return CLR_INVALID;
    }
    QSize size = dc->painter ? QSize(dc->painter->device()->width(), dc->painter->device()->height())
                             : dc->state.bitmap->pixels.size();
    if (dc->painter) {
        // A caller's painter may have a transform of its own, so the point is mapped through it
        // before being compared with the device's size.
        QPoint mapped = dc->painter->deviceTransform().map(d);
        if (!QRect(QPoint(0, 0), size).contains(mapped)) {
            return CLR_INVALID;
        }
    } else if (!QRect(QPoint(0, 0), size).contains(d)) {
        return CLR_INVALID;
    }
    QRgb v = reinterpret_cast<const QRgb*>(px.constScanLine(0))[0];
    // Repacks into COLORREF order and drops alpha, so a valid result stays below CLR_INVALID.
    return RGB(qRed(v), qGreen(v), qBlue(v));
}
