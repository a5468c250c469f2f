#include "discmenu/model/Intersections.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace Intersections {

namespace {

void OrderCorners(Point& a, Point& b)
{
    if (a.x > b.x) {
        std::swap(a.x, b.x);
    }
    if (a.y > b.y) {
        std::swap(a.y, b.y);
    }
}

void Widen(Point& a, Point& b, double t)
{
    a.x -= t;
    a.y -= t;
    b.x += t;
    b.y += t;
}

} // namespace

double LengthSquared(Point a)
{
    return a.x * a.x + a.y * a.y;
}

double Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

Point Add(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

Point Subtract(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

Point Scale(Point a, double factor)
{
    return {a.x * factor, a.y * factor};
}

bool PointNearSegment(Point p, Point a, Point b, double t)
{
    Point d = Subtract(b, a);
    Point w = Subtract(p, a);
    double s = Dot(d, w);
    double length = LengthSquared(d);
    Point q;
    if (s <= 0) {
        q = a;
    } else if (s >= length) {
        q = b;
    } else {
        q = Add(a, Scale(d, s / length));
    }
    return LengthSquared(Subtract(q, p)) <= t * t;
}

bool PointNearPolyline(Point p, const Point* points, int n, double t)
{
    if (!points) {
        return false;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (PointNearSegment(p, points[i], points[i + 1], t)) {
            return true;
        }
    }
    return false;
}

bool PointInRect(Point p, Point a, Point b, double t)
{
    OrderCorners(a, b);
    Widen(a, b, t);
    return a.x <= p.x && p.x <= b.x && a.y <= p.y && p.y <= b.y;
}

bool PointInRotatedRect(Point p, Point a, Point b, double angle, double t)
{
    double radians = angle * std::numbers::pi / 180.0;
    double c = std::cos(radians);
    double s = std::sin(radians);
    Point m = Scale(Add(a, b), 0.5);
    Point v = Subtract(p, m);
    Point turned{c * v.x + s * v.y, c * v.y - s * v.x};
    return PointInRect(Add(m, turned), a, b, t);
}

bool PointInEllipse(Point p, Point a, Point b, double t)
{
    OrderCorners(a, b);
    Widen(a, b, t);
    Point d = Subtract(b, a);
    Point m = Scale(Add(a, b), 0.5);
    Point u{(p.x - m.x) / d.x, (p.y - m.y) / d.y};
    return LengthSquared(u) <= 0.25;
}

bool PointInSector(Point p, Point a, Point b, double k, double start, double end)
{
    OrderCorners(a, b);
    if (start > end) {
        std::swap(start, end);
    }
    Point m = Scale(Add(a, b), 0.5);
    Point d = Subtract(b, a);
    Point v = Subtract(p, m);
    double theta;
    if (v.x != 0) {
        theta = std::atan(v.y / v.x) * 180.0 / std::numbers::pi;
        if (v.x < 0) {
            theta += 180.0;
        }
    } else {
        theta = v.y > 0 ? 90.0 : -90.0;
    }
    // The fewest whole turns that lift the angle to the start or above: an angle exactly one
    // turn below the start lands on it.
    if (theta < start) {
        theta += 360.0 * std::ceil((start - theta) / 360.0);
    }
    if (theta > end) {
        return false;
    }
    Point u{v.x / d.x, v.y / d.y};
    double r = 4.0 * LengthSquared(u);
    double low = k <= 1 ? k * k : 1.0;
    double high = k <= 1 ? 1.0 : k * k;
    return low <= r && r <= high;
}

bool PointInPolygon(Point p, const Point* points, int n)
{
    if (!points || n < 3) {
        return false;
    }
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        Point e = points[i];
        Point f = points[(i + 1) % n];
        // Half-open in y: an edge counts when one end is above the point's height and the
        // other at or below it. Each vertex then belongs to exactly one of its two edges, so a
        // point level with a vertex is judged like any other (skipping both edges, as a strict
        // test does, would put the whole row through a left or right corner outside).
        if ((e.y > p.y) == (f.y > p.y)) {
            continue;
        }
        double x = e.x + (p.y - e.y) * (f.x - e.x) / (f.y - e.y);
        if (x >= p.x) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace Intersections
