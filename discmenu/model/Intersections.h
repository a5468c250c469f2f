#pragma once

// The hit tests with which the drawing objects of a menu page and the menu editor decide whether
// a point (a mouse position) lies on or inside a shape, in the caller's coordinates. Free
// functions without state; they allocate nothing. Shapes are given by their defining corners,
// taken by value: the caller's points never change.

namespace Intersections {

struct Point
{
    double x = 0;
    double y = 0;
};

double LengthSquared(Point a);
double Dot(Point a, Point b);
Point Add(Point a, Point b);
Point Subtract(Point a, Point b);
Point Scale(Point a, double factor);

// The distance from p to the segment a-b is at most t.
bool PointNearSegment(Point p, Point a, Point b, double t);
// Near one of the n-1 segments between consecutive points; false for fewer than 2 points.
bool PointNearPolyline(Point p, const Point* points, int n, double t);
// In the axis-aligned rectangle a-b (corners in any order) widened by t on every side, borders
// included.
bool PointInRect(Point p, Point a, Point b, double t);
// In the rectangle a-b turned by angle degrees about its centre, widened by t.
bool PointInRotatedRect(Point p, Point a, Point b, double angle, double t);
// In the ellipse inscribed in the rectangle a-b widened by t.
bool PointInEllipse(Point p, Point a, Point b, double t);
// In the ring sector of the ellipse inscribed in a-b between the angles start and end (degrees
// from +x towards +y, either order), between the inner ratio k of the radius and the ellipse.
bool PointInSector(Point p, Point a, Point b, double k, double start, double end);
// Inside the closed polygon of n points, by the even-odd rule: the edges crossing the point's
// height at or to the right of it are counted, each vertex with one of its edges only.
// False for fewer than 3 points.
bool PointInPolygon(Point p, const Point* points, int n);

} // namespace Intersections
