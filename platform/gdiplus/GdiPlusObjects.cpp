/*
 * Implements the GDI+ matrix, path, region, brush, pen, font and string format objects on Qt's
 * QTransform, QPainterPath, QBrush and QFont. Matrices keep six plain numbers and pass through
 * QTransform for inverting and for mapping paths. Paths carry an open-figure flag beside the Qt
 * path, and regions an infinite flag, and both must change together with the path they describe.
 * Brushes hold the GDI+ values they report back as well as a ready QBrush, so a setter has to
 * update both. Fonts turn name, size, unit and style into a QFont in one build step. Startup
 * tokens sit behind a mutex, and the objects here do not consult them.
 */
#include "platform/gdiplus/GdiPlusQt.h"

#include "platform/win/gdi/GdiQt.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

namespace Gdiplus {

QColor ToQColor(const Color& c)
{
    return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA());
}

// Both sides use row vectors, so the six elements go across in the same order without a transpose.
QTransform ToQTransform(const Matrix& m)
{
    REAL e[6];
    m.GetElements(e);
    return QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}

// Takes the affine part alone; the projective elements of t are dropped. A null target is ignored.
void FromQTransform(const QTransform& t, Matrix* m)
{
    if (m) {
        m->SetElements(static_cast<REAL>(t.m11()), static_cast<REAL>(t.m12()), static_cast<REAL>(t.m21()),
                       static_cast<REAL>(t.m22()), static_cast<REAL>(t.dx()), static_cast<REAL>(t.dy()));
    }
}

// ---- Start-up ------------------------------------------------------------------------------------

namespace {

// Made on first use and not freed, so a startup or shutdown call made from a static destructor at
// exit still finds a live mutex.
std::mutex& StartupMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// The set has no lock of its own: hold StartupMutex while using it, as startup and shutdown do.
std::set<ULONG_PTR>& Tokens()
{
    static auto* tokens = new std::set<ULONG_PTR>;
    return *tokens;
}

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input) {
        return InvalidParameter;
    }
    // Checked before a token is handed out, so a refused startup leaves the token set and the
    // caller's token untouched.
    if (input->GdiplusVersion != 1) {
        return UnsupportedGdiplusVersion;
    }
    if (output) {
        output->NotificationHook = nullptr;
        output->NotificationUnhook = nullptr;
    }
    // Counting starts at 1: the first startup gets token 1, the next 2, so a zeroed token variable
    // does not match a live startup.
    static std::atomic<ULONG_PTR> next{1};
    std::lock_guard<std::mutex> lock(StartupMutex());
    *token = next++;
    Tokens().insert(*token);
    Platform::EnsureFonts();
    return Ok;
}

// Erasing an unknown or already erased token has no effect. Nothing else is torn down, so objects
// made earlier keep their data.
void GdiplusShutdown(ULONG_PTR token)
{
    std::lock_guard<std::mutex> lock(StartupMutex());
    Tokens().erase(token);
}

// ---- Matrix --------------------------------------------------------------------------------------

Matrix::Matrix(const RectF& rect, const PointF* dstplg) : m_{1, 0, 0, 1, 0, 0}
{
    // A missing point array or a side of zero length, which would divide by zero below, leaves the
    // identity set by the initialiser.
    if (!dstplg || rect.Width == 0 || rect.Height == 0) {
        return;
    }
    // Each row is one edge of the parallelogram per unit of the rectangle's side; the offset then
    // moves the rectangle's own corner onto the first point. Rectangle (10, 20, 100, 50) onto
    // (0,0), (200,0), (0,50) gives m11 = 2, m22 = 1 and offset (-20, -20), so (10, 20) lands on
    // (0, 0).
    REAL m11 = (dstplg[1].X - dstplg[0].X) / rect.Width;
    REAL m12 = (dstplg[1].Y - dstplg[0].Y) / rect.Width;
    REAL m21 = (dstplg[2].X - dstplg[0].X) / rect.Height;
    REAL m22 = (dstplg[2].Y - dstplg[0].Y) / rect.Height;
    SetElements(m11, m12, m21, m22, dstplg[0].X - rect.X * m11 - rect.Y * m21,
                dstplg[0].Y - rect.X * m12 - rect.Y * m22);
}

Status Matrix::GetElements(REAL* m) const
{
    if (!m) {
        return InvalidParameter;
    }
    for (int i = 0; i < 6; ++i) {
        m[i] = m_[i];
    }
    return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    m_[0] = m11;
    m_[1] = m12;
    m_[2] = m21;
    m_[3] = m22;
    m_[4] = dx;
    m_[5] = dy;
    return Ok;
}

// The order matters as soon as an offset meets a scale. With a translation by (10, 0) in m_,
// prepending a scale by 2 keeps dx at 10, while appending it scales the offset too and gives 20.
void Matrix::Combine(const REAL* o, MatrixOrder order)
{
    // Prepend: the other matrix applies first (other x this); append: after (this x other).
    const REAL* a = order == MatrixOrderPrepend ? o : m_;
    const REAL* b = order == MatrixOrderPrepend ? m_ : o;
    // The product is built in a local array because a or b is m_ itself; writing in place would
    // feed changed elements into later terms. The third column is fixed at 0, 0, 1, which is why
    // only the last row adds b[4] and b[5].
    REAL r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                 a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                 a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    for (int i = 0; i < 6; ++i) {
        m_[i] = r[i];
    }
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix) {
        return InvalidParameter;
    }
    Combine(matrix->m_, order);
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order)
{
    const REAL t[6] = {1, 0, 0, 1, offsetX, offsetY};
    Combine(t, order);
    return Ok;
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order)
{
    const REAL t[6] = {scaleX, 0, 0, scaleY, 0, 0};
    Combine(t, order);
    return Ok;
}

Status Matrix::Rotate(REAL angle, MatrixOrder order)
{
    // With y growing downwards, the row (c, s) sends (1, 0) to (0, 1) at 90 degrees, which is down
    // on the screen.
    double r = angle * M_PI / 180.0;
    const REAL c = static_cast<REAL>(std::cos(r)), s = static_cast<REAL>(std::sin(r));
    const REAL t[6] = {c, s, -s, c, 0, 0};
    Combine(t, order);
    return Ok;
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order)
{
    // The point must first move to the origin, then turn, then move back. Prepending puts the
    // latest call first in effect, so the calls are written in reverse there. Either way, 90
    // degrees about (10, 0) takes (20, 0) to (10, 10) on a matrix that was the identity.
    if (order == MatrixOrderPrepend) {
        Translate(center.X, center.Y, order);
        Rotate(angle, order);
        Translate(-center.X, -center.Y, order);
    } else {
        Translate(-center.X, -center.Y, order);
        Rotate(angle, order);
        Translate(center.X, center.Y, order);
    }
    return Ok;
}

Status Matrix::Shear(REAL shearX, REAL shearY, MatrixOrder order)
{
    // The shears sit crosswise: x becomes x + shearX * y and y becomes y + shearY * x, so shearX
    // belongs in m21 and shearY in m12.
    const REAL t[6] = {1, shearY, shearX, 1, 0, 0};
    Combine(t, order);
    return Ok;
}

Status Matrix::Invert()
{
    bool ok = false;
    // Qt's own flag decides here, not the threshold in IsInvertible. On failure the matrix keeps
    // its old elements, as the result is written back after the check.
    QTransform inv = ToQTransform(*this).inverted(&ok);
    if (!ok) {
        return InvalidParameter;
    }
    FromQTransform(inv, this);
    return Ok;
}

Status Matrix::TransformPoints(PointF* pts, INT count) const
{
    if (!pts || count < 0) {
        return InvalidParameter;
    }
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are read before either is written, since the new Y still needs the old
        // X.
        REAL x = pts[i].X, y = pts[i].Y;
        pts[i].X = x * m_[0] + y * m_[2] + m_[4];
        pts[i].Y = x * m_[1] + y * m_[3] + m_[5];
    }
    return Ok;
}

// Works in floating point and rounds once at the end, halves away from zero: 2.5 becomes 3 and
// -2.5 becomes -3.
Status Matrix::TransformPoints(Point* pts, INT count) const
{
    if (!pts || count < 0) {
        return InvalidParameter;
    }
    for (INT i = 0; i < count; ++i) {
        PointF p(static_cast<REAL>(pts[i].X), static_cast<REAL>(pts[i].Y));
        TransformPoints(&p, 1);
        pts[i].X = static_cast<INT>(std::lround(p.X));
        pts[i].Y = static_cast<INT>(std::lround(p.Y));
    }
    return Ok;
}

// Leaves out the offset, because a vector is a difference of two points and a translation moves
// both alike.
Status Matrix::TransformVectors(PointF* pts, INT count) const
{
    if (!pts || count < 0) {
        return InvalidParameter;
    }
    for (INT i = 0; i < count; ++i) {
        REAL x = pts[i].X, y = pts[i].Y;
        pts[i].X = x * m_[0] + y * m_[2];
        pts[i].Y = x * m_[1] + y * m_[3];
    }
    return Ok;
}

BOOL Matrix::IsIdentity() const
{
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::IsInvertible() const
{
    // Tests the determinant against a small threshold instead of exact zero. Scaling both axes by
    // 0.001 gives about 1e-6 and passes; scaling both by 1e-7 gives about 1e-14 and counts as
    // singular.
    return std::fabs(m_[0] * m_[3] - m_[1] * m_[2]) > 1e-12;
}

// Compares exactly, without a tolerance, so a matrix rotated forth and back can differ from its
// start by rounding.
BOOL Matrix::Equals(const Matrix* matrix) const
{
    if (!matrix) {
        return FALSE;
    }
    for (int i = 0; i < 6; ++i) {
        if (m_[i] != matrix->m_[i]) {
            return FALSE;
        }
    }
    return TRUE;
}

// ---- Paths ---------------------------------------------------------------------------------------

GraphicsPath::GraphicsPath(FillMode fillMode) : data_(new PathData)
{
    data_->path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

GraphicsPath::~GraphicsPath() = default;

GraphicsPath* GraphicsPath::Clone() const
{
    // The copied data brings the fill rule and the open flag along, so the clone continues the
    // same figure and its default fill mode is overwritten.
    auto* p = new GraphicsPath;
    *p->data_ = *data_;
    return p;
}

Status GraphicsPath::Reset()
{
    // A fresh QPainterPath starts with the odd-even rule, so the chosen fill mode is saved and put
    // back.
    Qt::FillRule rule = data_->path.fillRule();
    data_->path = QPainterPath();
    data_->path.setFillRule(rule);
    data_->open = false;
    return Ok;
}

FillMode GraphicsPath::GetFillMode() const
{
    return data_->path.fillRule() == Qt::WindingFill ? FillModeWinding : FillModeAlternate;
}

Status GraphicsPath::SetFillMode(FillMode fillmode)
{
    data_->path.setFillRule(fillmode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return Ok;
}

// Adds nothing to the path; clearing the flag makes the next Continue start with a moveTo instead
// of a joining line.
Status GraphicsPath::StartFigure()
{
    data_->open = false;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    // Without the test, a figure that StartFigure ended on purpose without closing would get a
    // closing line after all.
    if (data_->open) {
        data_->path.closeSubpath();
    }
    data_->open = false;
    return Ok;
}

Status GraphicsPath::CloseAllFigures()
{
    // Figures already ended stay as they are; only the open one can still be closed here.
    return CloseFigure();
}

namespace {

// Entry point for segments that join the current figure. An open figure gets a line to p unless it
// already ends there, otherwise p starts a new one. After a line from (0,0) to (10,0), a line
// starting at (20,0) is linked by an extra piece, while one starting at (10,0) adds no zero-length
// segment.
void Continue(PathData& d, const QPointF& p)
{
    if (d.open && d.path.elementCount() > 0) {
        if (d.path.currentPosition() != p) {
            d.path.lineTo(p);
        }
    } else {
        d.path.moveTo(p);
        d.open = true;
    }
}

} // namespace

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    Continue(*data_, QPointF(x1, y1));
    data_->path.lineTo(x2, y2);
    return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    // One point is enough: it starts a figure, or extends the open one, without a further segment.
    if (!points || count < 1) {
        return InvalidParameter;
    }
    Continue(*data_, QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i < count; ++i) {
        data_->path.lineTo(points[i].X, points[i].Y);
    }
    return Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count < 1) {
        return InvalidParameter;
    }
    std::vector<PointF> f(points, points + count);
    return AddLines(f.data(), count);
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    if (width <= 0 || height <= 0) {
        return InvalidParameter;
    }
    QRectF box(x, y, width, height);
    // A scratch path finds the arc's first point, so that Continue can join it or start a new
    // figure. arcTo alone would draw a line from the last position even after a figure has ended.
    // A start angle of 90 in the box (0, 0, 100, 100) gives (50, 100), the bottom of the circle.
    QPainterPath arc;
    // Qt counts angles counter-clockwise; GDI+ clockwise on the screen.
    arc.arcMoveTo(box, -startAngle);
    Continue(*data_, arc.currentPosition());
    data_->path.arcTo(box, -startAngle, -sweepAngle);
    return Ok;
}

Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    Continue(*data_, QPointF(x1, y1));
    data_->path.cubicTo(x2, y2, x3, y3, x4, y4);
    return Ok;
}

Status GraphicsPath::AddBeziers(const PointF* points, INT count)
{
    // One start point, then two control points and an end point per curve: 4, 7 and 10 points fit,
    // 5 and 6 do not.
    if (!points || count < 4 || (count - 1) % 3 != 0) {
        return InvalidParameter;
    }
    Continue(*data_, QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i + 2 < count; i += 3) {
        data_->path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X,
                            points[i + 2].Y);
    }
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& rect)
{
    data_->path.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    // The rectangle is a complete figure, so a following line must not attach to it.
    data_->open = false;
    return Ok;
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count)
{
    if (!rects || count < 0) {
        return InvalidParameter;
    }
    for (INT i = 0; i < count; ++i) {
        AddRectangle(rects[i]);
    }
    return Ok;
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height)
{
    data_->path.addEllipse(QRectF(x, y, width, height));
    data_->open = false;
    return Ok;
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    QRectF box(x, y, width, height);
    // Starting at the centre makes arcTo draw the first radius by itself; closeSubpath then adds
    // the second one back to the centre.
    data_->path.moveTo(box.center());
    data_->path.arcTo(box, -startAngle, -sweepAngle);
    data_->path.closeSubpath();
    data_->open = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count)
{
    if (!points || count < 3) {
        return InvalidParameter;
    }
    QPolygonF poly;
    for (INT i = 0; i < count; ++i) {
        poly << QPointF(points[i].X, points[i].Y);
    }
    data_->path.addPolygon(poly);
    // Qt's addPolygon leaves the outline open unless the last point repeats the first, so it is
    // closed explicitly.
    data_->path.closeSubpath();
    data_->open = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const Point* points, INT count)
{
    if (!points || count < 3) {
        return InvalidParameter;
    }
    std::vector<PointF> f(points, points + count);
    return AddPolygon(f.data(), count);
}

Status GraphicsPath::AddClosedCurve(const PointF* points, INT count, REAL tension)
{
    if (!points || count < 3) {
        return InvalidParameter;
    }
    // Each segment p1 to p2 is a Bezier whose handles follow the chords p0 to p2 and p1 to p3,
    // scaled by a. With tension 0.5, a is 0.15: for the square (0,0), (10,0), (10,10), (0,10) the
    // first segment has handles (1.5, -1.5) and (8.5, -1.5), bulging outwards. Tension 0 puts the
    // handles on the end points and gives straight sides.
    const REAL a = tension * 0.3f;
    // Wraps the index both ways, as the loop asks for -1 and for count + 1. With 4 points, -1
    // gives 3 and 5 gives 1; the added count is needed because % keeps a negative sign.
    auto at = [&](INT i) { return points[((i % count) + count) % count]; };
    // Built apart and added whole, so the curve keeps its own starting point and does not join an
    // open figure.
    QPainterPath figure(QPointF(points[0].X, points[0].Y));
    for (INT i = 0; i < count; ++i) {
        const PointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        figure.cubicTo(p1.X + a * (p2.X - p0.X), p1.Y + a * (p2.Y - p0.Y), p2.X - a * (p3.X - p1.X),
                       p2.Y - a * (p3.Y - p1.Y), p2.X, p2.Y);
    }
    figure.closeSubpath();
    data_->path.addPath(figure);
    data_->open = false;
    return Ok;
}

Status GraphicsPath::AddClosedCurve(const Point* points, INT count, REAL tension)
{
    if (!points || count < 3) {
        return InvalidParameter;
    }
    std::vector<PointF> f(points, points + count);
    return AddClosedCurve(f.data(), count, tension);
}

Status GraphicsPath::AddPath(const GraphicsPath* addingPath, BOOL connect)
{
    if (!addingPath) {
        return InvalidParameter;
    }
    // Connecting draws a line from the current end to the start of the added path, which makes
    // sense only while a figure is open.
    if (connect && data_->open) {
        data_->path.connectPath(addingPath->data_->path);
    } else {
        data_->path.addPath(addingPath->data_->path);
    }
    // The end of the combined path is now the end of the added one, so that path's state decides
    // whether the next segment joins on.
    data_->open = addingPath->data_->open;
    return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix)
{
    if (!matrix) {
        return InvalidParameter;
    }
    // The open flag stays as it is, so a figure in progress goes on from its transformed end
    // point.
    data_->path = ToQTransform(*matrix).map(data_->path);
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds) {
        return InvalidParameter;
    }
    // The matrix works on a copy, and the pen's half width is added after it, unscaled. A path
    // spanning 0 to 10 with a pen of width 4 reports -2 to 12.
    QPainterPath p = matrix ? ToQTransform(*matrix).map(data_->path) : data_->path;
    QRectF r = p.boundingRect();
    if (pen) {
        qreal w = pen->GetWidth() / 2;
        r.adjust(-w, -w, w, w);
    }
    *bounds = RectF(static_cast<REAL>(r.x()), static_cast<REAL>(r.y()), static_cast<REAL>(r.width()),
                    static_cast<REAL>(r.height()));
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds) {
        return InvalidParameter;
    }
    RectF f;
    GetBounds(&f, matrix, pen);
    // Rounds outwards so that the integer rectangle covers the exact one: 0.5 to 10.2 becomes 0 to
    // 11.
    int l = static_cast<int>(std::floor(f.X)), t = static_cast<int>(std::floor(f.Y));
    *bounds = Rect(l, t, static_cast<int>(std::ceil(f.GetRight())) - l,
                   static_cast<int>(std::ceil(f.GetBottom())) - t);
    return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* lastPoint) const
{
    if (!lastPoint || data_->path.elementCount() == 0) {
        return InvalidParameter;
    }
    QPointF p = data_->path.currentPosition();
    *lastPoint = PointF(static_cast<REAL>(p.x()), static_cast<REAL>(p.y()));
    return Ok;
}

// Counts Qt path elements: a single line gives 2, its start and its end, and a single Bezier curve
// gives 4.
INT GraphicsPath::GetPointCount() const
{
    return data_->path.elementCount();
}

BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const
{
    return data_->path.contains(QPointF(x, y));
}

// ---- Regions -------------------------------------------------------------------------------------

namespace {

QPainterPath RectPath(const RectF& r)
{
    QPainterPath p;
    p.addRect(QRectF(r.X, r.Y, r.Width, r.Height));
    return p;
}

// A large square stands for the infinite region in set operations.
QPainterPath Everything()
{
    QPainterPath p;
    // Centred on the origin, with sides of twice 4194304. It is finite because Qt's path
    // operations need a real outline, so a region computed from it ends at these edges.
    p.addRect(QRectF(-4194304, -4194304, 8388608, 8388608));
    return p;
}

// Set operations must read a region through this and not through its path directly, because an
// infinite region has an empty path.
QPainterPath PathOf(const RegionData& d)
{
    return d.infinite ? Everything() : d.path;
}

} // namespace

Region::Region() : data_(new RegionData) {}

Region::Region(const RectF& rect) : data_(new RegionData)
{
    data_->infinite = false;
    data_->path = RectPath(rect);
}

Region::Region(const Rect& rect) : Region(RectF(rect)) {}

Region::Region(const GraphicsPath* path) : data_(new RegionData)
{
    data_->infinite = false;
    // A null path leaves the region empty, not infinite, since the flag is already cleared.
    if (path) {
        data_->path = path->Data()->path;
    }
}

Region::~Region() = default;

Region* Region::Clone() const
{
    auto* r = new Region;
    *r->data_ = *data_;
    return r;
}

Status Region::MakeInfinite()
{
    data_->infinite = true;
    // The path is emptied because it means nothing while the flag is set; PathOf replaces it.
    data_->path = QPainterPath();
    return Ok;
}

Status Region::MakeEmpty()
{
    data_->infinite = false;
    data_->path = QPainterPath();
    return Ok;
}

Status Region::Intersect(const RectF& rect)
{
    // The flag is cleared after PathOf has read it. Clearing it first would turn an infinite
    // region into its empty path, and the intersection would come out empty.
    data_->path = PathOf(*data_).intersected(RectPath(rect));
    data_->infinite = false;
    return Ok;
}

Status Region::Intersect(const Region* region)
{
    if (!region) {
        return InvalidParameter;
    }
    // Intersecting with everything changes nothing, and the other region's path is empty in this
    // state, so it must not be used below.
    if (region->data_->infinite) {
        return Ok;
    }
    data_->path = PathOf(*data_).intersected(region->data_->path);
    data_->infinite = false;
    return Ok;
}

Status Region::Intersect(const GraphicsPath* path)
{
    if (!path) {
        return InvalidParameter;
    }
    data_->path = PathOf(*data_).intersected(path->Data()->path);
    data_->infinite = false;
    return Ok;
}

Status Region::Union(const RectF& rect)
{
    // An infinite region already holds the rectangle; adding to its path would leave geometry
    // behind a flag that hides it.
    if (!data_->infinite) {
        data_->path = data_->path.united(RectPath(rect));
    }
    return Ok;
}

Status Region::Union(const Region* region)
{
    if (!region) {
        return InvalidParameter;
    }
    // Tested before the paths are joined, as the other region's empty path would add nothing.
    if (region->data_->infinite) {
        return MakeInfinite();
    }
    if (!data_->infinite) {
        data_->path = data_->path.united(region->data_->path);
    }
    return Ok;
}

Status Region::Union(const GraphicsPath* path)
{
    if (!path) {
        return InvalidParameter;
    }
    if (!data_->infinite) {
        data_->path = data_->path.united(path->Data()->path);
    }
    return Ok;
}

Status Region::Exclude(const RectF& rect)
{
    data_->path = PathOf(*data_).subtracted(RectPath(rect));
    data_->infinite = false;
    return Ok;
}

Status Region::Exclude(const Region* region)
{
    if (!region) {
        return InvalidParameter;
    }
    // The operand goes through PathOf as well, so excluding an infinite region removes what lies
    // within the large square instead of nothing.
    data_->path = PathOf(*data_).subtracted(PathOf(*region->data_));
    data_->infinite = false;
    return Ok;
}

Status Region::Exclude(const GraphicsPath* path)
{
    if (!path) {
        return InvalidParameter;
    }
    data_->path = PathOf(*data_).subtracted(path->Data()->path);
    data_->infinite = false;
    return Ok;
}

Status Region::Xor(const Region* region)
{
    if (!region) {
        return InvalidParameter;
    }
    // Both operands are copied first, so a region may be combined with itself, which leaves it
    // empty. The result is the union without the overlap: spans 0 to 10 and 5 to 15 leave 0 to 5
    // and 10 to 15.
    QPainterPath a = PathOf(*data_), b = PathOf(*region->data_);
    data_->path = a.united(b).subtracted(a.intersected(b));
    data_->infinite = false;
    return Ok;
}

Status Region::Translate(REAL dx, REAL dy)
{
    // An infinite region is the same wherever it is moved; Transform skips it for the same reason.
    if (!data_->infinite) {
        data_->path.translate(dx, dy);
    }
    return Ok;
}

Status Region::Transform(const Matrix* matrix)
{
    if (!matrix) {
        return InvalidParameter;
    }
    if (!data_->infinite) {
        data_->path = ToQTransform(*matrix).map(data_->path);
    }
    return Ok;
}

Status Region::GetBounds(RectF* rect, const Graphics*) const
{
    if (!rect) {
        return InvalidParameter;
    }
    // An infinite region reports the large square: corner at -4194304 on both axes and sides of
    // 8388608.
    QRectF b = PathOf(*data_).boundingRect();
    *rect = RectF(static_cast<REAL>(b.x()), static_cast<REAL>(b.y()), static_cast<REAL>(b.width()),
                  static_cast<REAL>(b.height()));
    return Ok;
}

BOOL Region::IsEmpty(const Graphics*) const
{
    // The flag has to be tested too, because an infinite region also has an empty path.
    return !data_->infinite && data_->path.isEmpty();
}
BOOL Region::IsInfinite(const Graphics*) const
{
    return data_->infinite;
}
BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const
{
    // Testing the flag first also accepts points beyond the large square.
    return data_->infinite || data_->path.contains(QPointF(x, y));
}

// ---- Brushes -------------------------------------------------------------------------------------

Brush::Brush(BrushType type) : data_(new BrushData), type_(type) {}

Brush::~Brush() = default;

SolidBrush::SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), color_(color)
{
    data_->brush = QBrush(ToQColor(color));
}

Status SolidBrush::GetColor(Color* color) const
{
    if (!color) {
        return InvalidParameter;
    }
    *color = color_;
    return Ok;
}

// The stored colour answers GetColor and the Qt brush does the painting, so the two change
// together.
Status SolidBrush::SetColor(const Color& color)
{
    color_ = color;
    data_->brush = QBrush(ToQColor(color));
    return Ok;
}

HatchBrush::HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor)
    : Brush(BrushTypeHatchFill), style_(hatchStyle), fore_(foreColor), back_(backColor)
{
    // An 8 x 8 tile of the pattern in both colours.
    QImage tile(8, 8, QImage::Format_ARGB32);
    // The whole tile starts in the background colour and the pattern pixels are set over it. A
    // style without a case in the switch therefore gives a plain background tile.
    tile.fill(ToQColor(back_));
    QColor f = ToQColor(fore_);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style_) {
            case HatchStyleHorizontal:
                on = y == 0;
                break;
            case HatchStyleVertical:
                on = x == 0;
                break;
            case HatchStyleForwardDiagonal:
                on = x == y;
                break;
            case HatchStyleBackwardDiagonal:
                on = x == 7 - y;
                break;
            case HatchStyleCross:
                on = x == 0 || y == 0;
                break;
            case HatchStyleDiagonalCross:
                on = x == y || x == 7 - y;
                break;
            case HatchStyleSmallCheckerBoard:
                // Integer division groups pixels into 2 x 2 squares, and the parity of their row
                // and column picks the colour: (0, 0) is foreground, (2, 0) background, (2, 2)
                // foreground again.
                on = ((x / 2) + (y / 2)) % 2 == 0;
                break;
            case HatchStyleLargeCheckerBoard:
                on = ((x / 4) + (y / 4)) % 2 == 0;
                break;
            case HatchStyleSolidDiamond:
                // Distances are taken from the tile's centre at 3.5, between pixels. Row 0 stays
                // empty, rows 1, 2 and 3 get 2, 4 and 6 pixels, and the lower half mirrors them.
                on = std::abs(x - 3.5) + std::abs(y - 3.5) <= 3.5;
                break;
            }
            if (on) {
                tile.setPixelColor(x, y, f);
            }
        }
    }
    // Qt repeats an image brush in both directions, so one tile covers an area of any size.
    data_->brush = QBrush(tile);
}

Status HatchBrush::GetForegroundColor(Color* color) const
{
    if (!color) {
        return InvalidParameter;
    }
    *color = fore_;
    return Ok;
}

Status HatchBrush::GetBackgroundColor(Color* color) const
{
    if (!color) {
        return InvalidParameter;
    }
    *color = back_;
    return Ok;
}

// Starting point for Clone, which fills the members itself. Until then the brush holds no
// gradient, a state Update tolerates.
LinearGradientBrush::LinearGradientBrush() : Brush(BrushTypeLinearGradient) {}

LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1,
                                         const Color& color2)
    : Brush(BrushTypeLinearGradient), p1_(point1), p2_(point2), c1_(color1), c2_(color2)
{
    // The box around both points, kept for GetRectangle; a horizontal or vertical line gives it a
    // side of zero.
    rect_ = RectF(std::min(p1_.X, p2_.X), std::min(p1_.Y, p2_.Y), std::fabs(p2_.X - p1_.X),
                  std::fabs(p2_.Y - p1_.Y));
    QLinearGradient g(QPointF(p1_.X, p1_.Y), QPointF(p2_.X, p2_.Y));
    g.setColorAt(0, ToQColor(c1_));
    g.setColorAt(1, ToQColor(c2_));
    // The brush must hold the gradient before Update runs, because Update reads it back from there
    // to apply the wrap mode.
    data_->brush = QBrush(g);
    Update();
}

LinearGradientBrush::LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1,
                                         const Color& color2)
    : LinearGradientBrush(PointF(point1), PointF(point2), color1, color2)
{
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : LinearGradientBrush(rect, color1, color2,
                          mode == LinearGradientModeHorizontal        ? 0.0f
                          : mode == LinearGradientModeVertical        ? 90.0f
                          : mode == LinearGradientModeForwardDiagonal ? 45.0f
                                                                      : 135.0f)
{
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : LinearGradientBrush(RectF(rect), color1, color2, mode)
{
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         REAL angle, BOOL)
    : Brush(BrushTypeLinearGradient), rect_(rect), c1_(color1), c2_(color2)
{
    // The gradient runs along the angle across the whole rectangle.
    double a = angle * M_PI / 180.0;
    double dx = std::cos(a), dy = std::sin(a);
    // Half the rectangle's extent along the gradient direction, so the end colours fall on the
    // outermost corners. For 100 x 50 at the origin, 90 degrees runs from (50, 0) to (50, 50), and
    // 45 degrees gives about 53.03 and runs from (12.5, -12.5) to (87.5, 62.5), beyond the
    // rectangle itself.
    double half = (std::fabs(rect.Width * dx) + std::fabs(rect.Height * dy)) / 2;
    double cx = rect.X + rect.Width / 2.0, cy = rect.Y + rect.Height / 2.0;
    p1_ = PointF(static_cast<REAL>(cx - dx * half), static_cast<REAL>(cy - dy * half));
    p2_ = PointF(static_cast<REAL>(cx + dx * half), static_cast<REAL>(cy + dy * half));
    QLinearGradient g(QPointF(p1_.X, p1_.Y), QPointF(p2_.X, p2_.Y));
    g.setColorAt(0, ToQColor(c1_));
    g.setColorAt(1, ToQColor(c2_));
    data_->brush = QBrush(g);
    Update();
}

Brush* LinearGradientBrush::Clone() const
{
    auto* b = new LinearGradientBrush;
    b->p1_ = p1_;
    b->p2_ = p2_;
    b->rect_ = rect_;
    b->c1_ = c1_;
    b->c2_ = c2_;
    b->wrap_ = wrap_;
    b->gamma_ = gamma_;
    *b->data_ = *data_;
    return b;
}

// Applies wrap_ to whatever gradient the brush holds, so blends and preset colours survive a
// change of wrap mode. Call it after each replacement of the gradient, since a new QLinearGradient
// starts with pad spread. Clamp pads, tile repeats, and the remaining modes reflect.
void LinearGradientBrush::Update()
{
    const QGradient* g = data_->brush.gradient();
    if (!g) {
        return;
    }
    QLinearGradient copy(*static_cast<const QLinearGradient*>(g));
    copy.setSpread(wrap_ == WrapModeClamp
                       ? QGradient::PadSpread
                       : (wrap_ == WrapModeTile ? QGradient::RepeatSpread : QGradient::ReflectSpread));
    // Assigning a new QBrush resets its transform, so it is saved before and set again after; the
    // other setters that replace the gradient do the same.
    QTransform t = data_->brush.transform();
    data_->brush = QBrush(copy);
    data_->brush.setTransform(t);
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors) {
        return InvalidParameter;
    }
    colors[0] = c1_;
    colors[1] = c2_;
    return Ok;
}

// Rebuilds the gradient with two stops, which discards a blend or preset colours set earlier.
Status LinearGradientBrush::SetLinearColors(const Color& color1, const Color& color2)
{
    c1_ = color1;
    c2_ = color2;
    QLinearGradient g(QPointF(p1_.X, p1_.Y), QPointF(p2_.X, p2_.Y));
    g.setColorAt(0, ToQColor(c1_));
    g.setColorAt(1, ToQColor(c2_));
    QTransform t = data_->brush.transform();
    data_->brush = QBrush(g);
    data_->brush.setTransform(t);
    Update();
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect) {
        return InvalidParameter;
    }
    *rect = rect_;
    return Ok;
}

Status LinearGradientBrush::SetInterpolationColors(const Color* presetColors, const REAL* blendPositions,
                                                   INT count)
{
    if (!presetColors || !blendPositions || count < 2) {
        return InvalidParameter;
    }
    QLinearGradient g(QPointF(p1_.X, p1_.Y), QPointF(p2_.X, p2_.Y));
    for (INT i = 0; i < count; ++i) {
        // Positions are clamped because Qt ignores a stop outside 0 to 1. The colours c1_ and c2_
        // stay as they were, so GetLinearColors still reports them and a later SetBlend mixes
        // them.
        g.setColorAt(std::clamp<double>(blendPositions[i], 0, 1), ToQColor(presetColors[i]));
    }
    QTransform t = data_->brush.transform();
    data_->brush = QBrush(g);
    data_->brush.setTransform(t);
    Update();
    return Ok;
}

Status LinearGradientBrush::SetBlend(const REAL* blendFactors, const REAL* blendPositions, INT count)
{
    if (!blendFactors || !blendPositions || count < 1) {
        return InvalidParameter;
    }
    QLinearGradient g(QPointF(p1_.X, p1_.Y), QPointF(p2_.X, p2_.Y));
    for (INT i = 0; i < count; ++i) {
        double f = std::clamp<double>(blendFactors[i], 0, 1);
        // Factor 0 gives the first colour and 1 the second. The difference is computed as int, so
        // a falling channel works: from 200 to 100 at 0.25 gives 175.
        auto mix = [f](BYTE a, BYTE b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
        g.setColorAt(std::clamp<double>(blendPositions[i], 0, 1),
                     QColor(mix(c1_.GetR(), c2_.GetR()), mix(c1_.GetG(), c2_.GetG()),
                            mix(c1_.GetB(), c2_.GetB()), mix(c1_.GetA(), c2_.GetA())));
    }
    QTransform t = data_->brush.transform();
    data_->brush = QBrush(g);
    data_->brush.setTransform(t);
    Update();
    return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    wrap_ = wrapMode;
    Update();
    return Ok;
}

Status LinearGradientBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix) {
        return InvalidParameter;
    }
    data_->brush.setTransform(ToQTransform(*matrix));
    return Ok;
}

Status LinearGradientBrush::ResetTransform()
{
    data_->brush.setTransform(QTransform());
    return Ok;
}

// ---- Pens ----------------------------------------------------------------------------------------

Pen::Pen(const Color& color, REAL width) : color_(color), width_(width) {}

// The pen owns a clone, so the caller may change or delete its brush afterwards. The colour of a
// solid brush is copied too, so that GetColor matches it.
Pen::Pen(const Brush* brush, REAL width) : brush_(brush ? brush->Clone() : nullptr), width_(width)
{
    if (auto* solid = dynamic_cast<const SolidBrush*>(brush)) {
        solid->GetColor(&color_);
    }
}

Pen::~Pen() = default;

Pen* Pen::Clone() const
{
    auto* p = brush_ ? new Pen(brush_.get(), width_) : new Pen(color_, width_);
    // Set again after construction, because a pen made from a brush that is not solid does not
    // take its colour from it.
    p->color_ = color_;
    p->dashStyle_ = dashStyle_;
    p->dashPattern_ = dashPattern_;
    p->dashOffset_ = dashOffset_;
    p->dashCap_ = dashCap_;
    p->startCap_ = startCap_;
    p->endCap_ = endCap_;
    p->lineJoin_ = lineJoin_;
    p->miterLimit_ = miterLimit_;
    p->alignment_ = alignment_;
    return p;
}

Status Pen::SetColor(const Color& color)
{
    color_ = color;
    // Dropping the brush makes the plain colour count again.
    brush_.reset();
    return Ok;
}

Status Pen::GetColor(Color* color) const
{
    if (!color) {
        return InvalidParameter;
    }
    *color = color_;
    return Ok;
}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush) {
        return InvalidParameter;
    }
    // The clone is made before the old brush is released, so passing the pen's own brush works.
    // The stored colour is not touched here, so GetColor keeps its earlier answer.
    brush_.reset(brush->Clone());
    return Ok;
}

Status Pen::SetWidth(REAL width)
{
    width_ = width;
    return Ok;
}

// Patterns are pairs of dash and gap lengths in units of the pen width: 3, 1 on a pen of width 2
// means 6 drawn and 2 skipped. The custom style keeps the current pattern, while the others
// overwrite one set through SetDashPattern.
Status Pen::SetDashStyle(DashStyle dashStyle)
{
    dashStyle_ = dashStyle;
    switch (dashStyle) {
    case DashStyleDash:
        dashPattern_ = {3, 1};
        break;
    case DashStyleDot:
        dashPattern_ = {1, 1};
        break;
    case DashStyleDashDot:
        dashPattern_ = {3, 1, 1, 1};
        break;
    case DashStyleDashDotDot:
        dashPattern_ = {3, 1, 1, 1, 1, 1};
        break;
    case DashStyleSolid:
        dashPattern_.clear();
        break;
    case DashStyleCustom:
        break;
    }
    return Ok;
}

Status Pen::SetDashPattern(const REAL* dashArray, INT count)
{
    // Dashes and gaps come in pairs, so an odd count is refused.
    if (!dashArray || count <= 0 || count % 2 != 0) {
        return InvalidParameter;
    }
    dashPattern_.assign(dashArray, dashArray + count);
    dashStyle_ = DashStyleCustom;
    return Ok;
}

Status Pen::SetDashOffset(REAL dashOffset)
{
    dashOffset_ = dashOffset;
    return Ok;
}

Status Pen::SetDashCap(DashCap dashCap)
{
    dashCap_ = dashCap;
    return Ok;
}

Status Pen::SetStartCap(LineCap startCap)
{
    startCap_ = startCap;
    return Ok;
}

Status Pen::SetEndCap(LineCap endCap)
{
    endCap_ = endCap;
    return Ok;
}

Status Pen::SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap)
{
    startCap_ = startCap;
    endCap_ = endCap;
    dashCap_ = dashCap;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin lineJoin)
{
    lineJoin_ = lineJoin;
    return Ok;
}

Status Pen::SetMiterLimit(REAL miterLimit)
{
    miterLimit_ = miterLimit;
    return Ok;
}

Status Pen::SetAlignment(PenAlignment penAlignment)
{
    alignment_ = penAlignment;
    return Ok;
}

// ---- Fonts ---------------------------------------------------------------------------------------

namespace {

bool FamilyExists(const QString& name)
{
    Platform::EnsureFonts();
    // The cast also fails for a plain QCoreApplication, which has no font database either.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return true; // no font database without the application: take the name on trust
    }
    if (QFontDatabase::hasFamily(name)) {
        return true;
    }
    // A name that Qt substitutes by an installed family counts as present, since a QFont made with
    // it resolves to that family.
    for (const QString& s : QFont::substitutes(name)) {
        if (QFontDatabase::hasFamily(s)) {
            return true;
        }
    }
    return false;
}

} // namespace

FontFamily::FontFamily() : name_(u"Tahoma") {}

FontFamily::FontFamily(const WCHAR* name, const void*) : name_(name ? name : u"")
{
    // The name is kept even when it is not found; the status alone records the failure.
    if (name_.empty() || !FamilyExists(QString::fromStdU16String(name_))) {
        status_ = FontFamilyNotFound;
    }
}

// One shared object, made on first use and not freed. Callers must not delete it; the serif and
// monospace versions work the same way.
const FontFamily* FontFamily::GenericSansSerif()
{
    static FontFamily* f = new FontFamily(u"Liberation Sans");
    return f;
}

const FontFamily* FontFamily::GenericSerif()
{
    static FontFamily* f = new FontFamily(u"Liberation Serif");
    return f;
}

const FontFamily* FontFamily::GenericMonospace()
{
    static FontFamily* f = new FontFamily(u"Liberation Mono");
    return f;
}

Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID) const
{
    if (!name) {
        return InvalidParameter;
    }
    // Cuts a long name so that the terminator still fits; the caller's buffer needs LF_FACESIZE
    // characters.
    size_t n = std::min<size_t>(name_.size(), LF_FACESIZE - 1);
    std::copy(name_.begin(), name_.begin() + static_cast<std::ptrdiff_t>(n), name);
    name[n] = 0;
    return Ok;
}

namespace {

struct DesignMetrics
{
    WORD em = 2048, ascent = 2048, descent = 0, lineSpacing = 2048;
};

// The font at 2048 pixels gives its metrics in units of a 2048 em.
DesignMetrics DesignOf(const QFont& font)
{
    QFont f = font;
    f.setPixelSize(2048);
    TEXTMETRICW tm = Gdi::MetricsOf(f);
    DesignMetrics d;
    // Clamped before narrowing, as a value outside 0 to 65535 would wrap around in a WORD.
    d.ascent = static_cast<WORD>(std::clamp<LONG>(tm.tmAscent, 0, 65535));
    d.descent = static_cast<WORD>(std::clamp<LONG>(tm.tmDescent, 0, 65535));
    d.lineSpacing = static_cast<WORD>(std::clamp<LONG>(tm.tmHeight + tm.tmExternalLeading, 0, 65535));
    return d;
}

DesignMetrics DesignOf(const std::u16string& family)
{
    // Built from the family name alone, so the FontFamily metrics are those of the regular style
    // and their style argument plays no part.
    return DesignOf(QFont(QString::fromStdU16String(family)));
}

} // namespace

WORD FontFamily::GetEmHeight(INT) const
{
    // Must agree with the 2048 pixel size used in DesignOf, as callers divide the other metrics by
    // it.
    return 2048;
}
WORD FontFamily::GetCellAscent(INT) const
{
    return DesignOf(name_).ascent;
}
WORD FontFamily::GetCellDescent(INT) const
{
    return DesignOf(name_).descent;
}
WORD FontFamily::GetLineSpacing(INT) const
{
    return DesignOf(name_).lineSpacing;
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : family_(family ? family->Name() : u"Tahoma"), size_(emSize), style_(style), unit_(unit)
{
    // The status records the problem, but a font is still built, so data_ exists either way and
    // later calls can use it.
    if (!family || !family->IsAvailable()) {
        status_ = family ? FontFamilyNotFound : InvalidParameter;
    }
    Build();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const void*)
    : family_(familyName ? familyName : u"Tahoma"), size_(emSize), style_(style), unit_(unit)
{
    Build();
}

Font::Font(HDC hdc) : Font(hdc, static_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT))) {}

// The 11 pixel regular values hold only when no font can be read; otherwise FromLogFont replaces
// size and style. The unit stays pixels in both cases.
Font::Font(HDC, HFONT hfont) : size_(11), style_(FontStyleRegular), unit_(UnitPixel)
{
    LOGFONTW lf{};
    if (!hfont || GetObjectW(hfont, sizeof lf, &lf) != static_cast<int>(sizeof lf)) {
        FromLogFont(nullptr);
        return;
    }
    FromLogFont(&lf);
}

Font::Font(HDC, const LOGFONTW* logfont) : size_(11), style_(FontStyleRegular), unit_(UnitPixel)
{
    FromLogFont(logfont);
}

void Font::FromLogFont(const LOGFONTW* logfont)
{
    if (!logfont) {
        status_ = InvalidParameter;
        family_ = u"Tahoma";
        Build();
        return;
    }
    family_ = logfont->lfFaceName;
    QFont q = Gdi::ToQFont(*logfont);
    // Taken from the converted font, so the meaning of lfHeight is settled in one place,
    // Gdi::ToQFont.
    size_ = static_cast<REAL>(q.pixelSize());
    // The weight shrinks to bold or not: 700 and above is bold, 600 becomes regular.
    style_ = (logfont->lfWeight >= FW_BOLD ? FontStyleBold : 0) | (logfont->lfItalic ? FontStyleItalic : 0) |
             (logfont->lfUnderline ? FontStyleUnderline : 0) |
             (logfont->lfStrikeOut ? FontStyleStrikeout : 0);
    Build();
}

Font::~Font() = default;

Font* Font::Clone() const
{
    return new Font(family_.c_str(), size_, style_, unit_);
}

// Converts at a fixed 96 dots per inch: 12 points, 50 document units of 1/300 inch and 1/6 inch
// all give 16. Units without a case are taken as pixels already.
REAL Font::PixelSize() const
{
    switch (unit_) {
    case UnitPoint:
        return size_ * 96.0f / 72.0f;
    case UnitInch:
        return size_ * 96.0f;
    case UnitDocument:
        return size_ * 96.0f / 300.0f;
    case UnitMillimeter:
        return size_ * 96.0f / 25.4f;
    default:
        return size_;
    }
}

void Font::Build()
{
    Platform::EnsureFonts();
    // Made with its family given: a default-made font would read the application's font, which
    // a font made on a worker thread must not.
    QFont f(QString::fromStdU16String(family_));
    // QFont takes whole pixels above zero, so 10 points, 13.33 pixels, become 13 and very small or
    // negative sizes become 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(PixelSize()))));
    f.setBold((style_ & FontStyleBold) != 0);
    f.setItalic((style_ & FontStyleItalic) != 0);
    f.setUnderline((style_ & FontStyleUnderline) != 0);
    f.setStrikeOut((style_ & FontStyleStrikeout) != 0);
    f.setKerning(false);
    data_ = std::make_unique<FontData>(FontData{f});
}

Status Font::GetFamily(FontFamily* family) const
{
    if (!family) {
        return InvalidParameter;
    }
    family->name_ = family_;
    // Looked up afresh, so the family can report that it is missing while this call itself returns
    // Ok.
    family->status_ = FamilyExists(QString::fromStdU16String(family_)) ? Ok : FontFamilyNotFound;
    return Ok;
}

// Scales the 2048-unit metrics down instead of measuring at the real size, which keeps fractions:
// an ascent of 1854 at 16 pixels gives about 14.48. pixelSize is -1 for a font set in points,
// hence the conversion at 96 dots per inch.
void LineMetrics(const QFont& font, qreal& ascent, qreal& lineSpacing)
{
    DesignMetrics d = DesignOf(font);
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    ascent = d.ascent * px / d.em;
    lineSpacing = d.lineSpacing * px / d.em;
}

REAL Font::GetHeight(REAL dpi) const
{
    qreal ascent = 0, spacing = 0;
    LineMetrics(data_->font, ascent, spacing);
    // LineMetrics works at 96 dots per inch, so 192 doubles the height.
    return static_cast<REAL>(spacing * dpi / 96.0);
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* logfontW) const
{
    if (!logfontW) {
        return InvalidParameter;
    }
    *logfontW = LOGFONTW{};
    // A negative height asks GDI for the em height and not the cell height; a 12 point font gives
    // -16.
    logfontW->lfHeight = -static_cast<LONG>(std::lround(PixelSize()));
    logfontW->lfWeight = (style_ & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    logfontW->lfItalic = (style_ & FontStyleItalic) ? 1 : 0;
    logfontW->lfUnderline = (style_ & FontStyleUnderline) ? 1 : 0;
    logfontW->lfStrikeOut = (style_ & FontStyleStrikeout) ? 1 : 0;
    logfontW->lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied, and the structure was zeroed above, so the
    // name ends with a terminator.
    size_t n = std::min<size_t>(family_.size(), LF_FACESIZE - 1);
    std::copy(family_.begin(), family_.begin() + static_cast<std::ptrdiff_t>(n), logfontW->lfFaceName);
    return Ok;
}

// ---- String formats ------------------------------------------------------------------------------

StringFormat::StringFormat(INT formatFlags, LANGID) : flags_(formatFlags) {}

// A null format gives the same settings as a default-made one.
StringFormat::StringFormat(const StringFormat* format) : flags_(format ? format->flags_ : 0)
{
    if (format) {
        align_ = format->align_;
        lineAlign_ = format->lineAlign_;
        trimming_ = format->trimming_;
        hotkey_ = format->hotkey_;
        typographic_ = format->typographic_;
        tabStop_ = format->tabStop_;
        ranges_ = format->ranges_;
    }
}

const StringFormat* StringFormat::GenericDefault()
{
    static StringFormat* f = new StringFormat();
    return f;
}

const StringFormat* StringFormat::GenericTypographic()
{
    // The lambda runs once, on the first call, so the shared object is complete before a caller
    // sees it. It is not freed and must not be deleted; copy it to change settings.
    static StringFormat* f = [] {
        auto* s = new StringFormat(StringFormatFlagsLineLimit | StringFormatFlagsNoClip |
                                   StringFormatFlagsNoFitBlackBox);
        s->trimming_ = StringTrimmingNone;
        s->typographic_ = true;
        return s;
    }();
    return f;
}

Status StringFormat::SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops)
{
    // Keeps a single distance: the first tab stop if there is one, otherwise the offset. An offset
    // of 0 with stops 40 and 80 stores 40.
    tabStop_ = count > 0 && tabStops ? tabStops[0] : firstTabOffset;
    return Ok;
}

} // namespace Gdiplus
