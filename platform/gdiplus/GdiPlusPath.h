/*
 * Builds outlines in GraphicsPath and combines areas in Region, both of which change in place and
 * report each step as a Status. The geometry sits in PathData and RegionData, structs around a
 * QPainterPath that this header only names, so its interface shows no Qt type. Overloads with a
 * body here convert their arguments and forward to the REAL version. Data() lends the structs out
 * read-only, and a Region can take its shape from a GraphicsPath.
 */
#pragma once

// GDI+ paths (figures of lines, arcs and curves) and regions.

#include "platform/gdiplus/GdiPlusMatrix.h"
#include "platform/gdiplus/GdiPlusTypes.h"

#include <memory>

namespace Gdiplus {

struct PathData;
struct RegionData;
class Graphics;
class Pen;

// Lines, arcs and curves added to an open figure join it to its last point; rectangles,
// ellipses, pies and polygons are closed figures of their own.
class PLATFORM_API GraphicsPath
{
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    // Defined out of line because unique_ptr needs the complete PathData to delete it; a default
    // body here would not compile where that struct is only declared.
    ~GraphicsPath();
    // Declaring these also suppresses the move operations, so a path travels by pointer or
    // reference and is duplicated with Clone.
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

    GraphicsPath* Clone() const;
    Status Reset();
    FillMode GetFillMode() const;
    Status SetFillMode(FillMode fillmode);
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();

    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& pt1, const PointF& pt2) { return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y); }
    // The casts select the REAL overload; with plain ints this function would call itself without
    // end. A call that mixes INT and REAL coordinates is ambiguous and does not compile.
    Status AddLine(INT x1, INT y1, INT x2, INT y2)
    {
        return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                       static_cast<REAL>(y2));
    }
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    // Angles in degrees, clockwise from the x axis.
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle)
    {
        return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
    {
        return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                      static_cast<REAL>(height), startAngle, sweepAngle);
    }
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
    {
        return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
    }
    Status AddBeziers(const PointF* points, INT count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect) { return AddRectangle(RectF(rect)); }
    Status AddRectangles(const RectF* rects, INT count);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(const RectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
    Status AddEllipse(const Rect& rect) { return AddEllipse(RectF(rect)); }
    Status AddEllipse(INT x, INT y, INT width, INT height)
    {
        return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                          static_cast<REAL>(height));
    }
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    // A closed cardinal spline through the points as a figure of its own (tension 0.5 by default:
    // each control point lies tension x 0.3 of the neighbours' distance from its point).
    Status AddClosedCurve(const PointF* points, INT count, REAL tension = 0.5f);
    // At the default tension, neighbours 100 apart put each control point 0.5 x 0.3 x 100 = 15
    // from its point. Tension 0 puts it on the point, which leaves straight sides.
    Status AddClosedCurve(const Point* points, INT count, REAL tension = 0.5f);
    Status AddPath(const GraphicsPath* addingPath, BOOL connect);

    Status Transform(const Matrix* matrix);
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetLastPoint(PointF* lastPoint) const;
    INT GetPointCount() const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& point, const Graphics* g = nullptr) const
    {
        return IsVisible(point.X, point.Y, g);
    }
    Status GetLastStatus() const { return Ok; }

    // Borrowed from data_, so it must not be deleted or kept beyond the life of the path.
    const PathData* Data() const { return data_.get(); }

private:
    std::unique_ptr<PathData> data_;
};

// An infinite area has no outline, so RegionData keeps an infinite flag beside its path. Code that
// reads Data() has to test the flag first: a default RegionData has an empty path yet stands for
// the whole plane.
class PLATFORM_API Region
{
public:
    // An infinite region.
    Region();
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);
    explicit Region(const GraphicsPath* path);
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    Region* Clone() const;
    Status MakeInfinite();
    Status MakeEmpty();
    // Intersecting a default region with a rectangle leaves that rectangle, while a Union with it
    // leaves the region infinite.
    Status Intersect(const RectF& rect);
    Status Intersect(const Region* region);
    Status Intersect(const GraphicsPath* path);
    Status Union(const RectF& rect);
    Status Union(const Region* region);
    Status Union(const GraphicsPath* path);
    Status Exclude(const RectF& rect);
    Status Exclude(const Region* region);
    Status Exclude(const GraphicsPath* path);
    // Takes only a Region, so a rectangle or path has to be wrapped in one first.
    Status Xor(const Region* region);
    Status Translate(REAL dx, REAL dy);
    Status Transform(const Matrix* matrix);
    Status GetBounds(RectF* rect, const Graphics* g) const;
    BOOL IsEmpty(const Graphics* g) const;
    BOOL IsInfinite(const Graphics* g) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& point, const Graphics* g = nullptr) const
    {
        return IsVisible(point.X, point.Y, g);
    }
    Status GetLastStatus() const { return Ok; }

    const RegionData* Data() const { return data_.get(); }

private:
    std::unique_ptr<RegionData> data_;
};

} // namespace Gdiplus
