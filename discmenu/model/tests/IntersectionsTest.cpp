#include "discmenu/model/Intersections.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace Intersections;

constexpr int kWidth = 200;
constexpr int kHeight = 160;

std::string Number(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

std::string PolygonCommand(const std::vector<Point>& points)
{
    std::string command = "fill-rule evenodd polygon";
    for (const Point& p : points) {
        command += " " + Number(p.x) + "," + Number(p.y);
    }
    return command;
}

// The shape drawn white on black by ImageMagick, without antialiasing: one byte per pixel,
// pixel (x, y) centred on the integer coordinates.
std::vector<unsigned char> Draw(const std::string& command)
{
    TestSupport::ToolResult result = TestSupport::RunTool(
        {"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "xc:black", "+antialias",
         "-fill", "white", "-stroke", "none", "-draw", command, "-depth", "8", "gray:-"});
    EXPECT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_EQ(result.out.size(), static_cast<size_t>(kWidth * kHeight));
    return std::vector<unsigned char>(result.out.begin(), result.out.end());
}

// Every pixel whose neighbours two pixels around share its colour (away from the drawn edge,
// where the drawing's pixel rule and the exact test may differ) must agree with the test.
void ExpectAgreesWithMask(const std::string& command, const std::function<bool(Point)>& test)
{
    std::vector<unsigned char> mask = Draw(command);
    if (mask.size() != static_cast<size_t>(kWidth * kHeight)) {
        return;
    }
    auto inside = [&](int x, int y) { return mask[static_cast<size_t>(y * kWidth + x)] > 127; };
    int checkedIn = 0;
    int checkedOut = 0;
    int wrong = 0;
    for (int y = 2; y < kHeight - 2; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            bool in = inside(x, y);
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy) {
                for (int dx = -2; dx <= 2 && uniform; ++dx) {
                    uniform = inside(x + dx, y + dy) == in;
                }
            }
            if (!uniform) {
                continue;
            }
            (in ? checkedIn : checkedOut)++;
            if (test({static_cast<double>(x), static_cast<double>(y)}) != in) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << (in ? "inside" : "outside")
                                  << " the drawing of " << command;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << command;
    EXPECT_GT(checkedIn, 500) << command;
    EXPECT_GT(checkedOut, 500) << command;
}

TEST(IntersectionsTest, RectanglesAgreeWithTheirDrawing)
{
    ORBELLE_REQUIRE_TOOL("convert");
    // Corners in either order.
    ExpectAgreesWithMask("rectangle 30,20 150,120", [](Point p) {
        return PointInRect(p, {150, 120}, {30, 20}, 0);
    });
    ExpectAgreesWithMask("rectangle 30,20 150,120", [](Point p) {
        return PointInRect(p, {30, 120}, {150, 20}, 0);
    });
}

TEST(IntersectionsTest, TurnedRectanglesAgreeWithTheirDrawing)
{
    ORBELLE_REQUIRE_TOOL("convert");
    for (double angle : {30.0, -75.0, 90.0, 200.0}) {
        Point a{40, 60};
        Point b{160, 100};
        Point m{100, 80};
        double r = angle * std::numbers::pi / 180;
        std::vector<Point> corners;
        for (Point c : {Point{a.x, a.y}, Point{b.x, a.y}, Point{b.x, b.y}, Point{a.x, b.y}}) {
            Point v = Subtract(c, m);
            corners.push_back(
                {m.x + std::cos(r) * v.x - std::sin(r) * v.y, m.y + std::sin(r) * v.x + std::cos(r) * v.y});
        }
        ExpectAgreesWithMask(PolygonCommand(corners),
                             [&](Point p) { return PointInRotatedRect(p, a, b, angle, 0); });
    }
}

TEST(IntersectionsTest, EllipsesAgreeWithTheirDrawing)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ExpectAgreesWithMask("ellipse 100,80 80,50 0,360", [](Point p) {
        return PointInEllipse(p, {180, 30}, {20, 130}, 0);
    });
    ExpectAgreesWithMask("ellipse 100,80 30,70 0,360", [](Point p) {
        return PointInEllipse(p, {70, 10}, {130, 150}, 0);
    });
}

// The ring sector drawn as a polygon of its outer and inner edges in steps of half a degree:
// the rays of the start and end angles, the ellipse and the ellipse scaled by k.
std::string SectorCommand(Point a, Point b, double k, double start, double end)
{
    Point m = Scale(Add(a, b), 0.5);
    double rx = std::abs(b.x - a.x) / 2;
    double ry = std::abs(b.y - a.y) / 2;
    auto onEllipse = [&](double degrees, double scale) {
        double t = degrees * std::numbers::pi / 180;
        double c = std::cos(t), s = std::sin(t);
        double length = scale / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
        return Point{m.x + c * length, m.y + s * length};
    };
    std::vector<Point> points;
    int steps = static_cast<int>((end - start) * 2);
    for (int i = 0; i <= steps; ++i) {
        points.push_back(onEllipse(start + (end - start) * i / steps, 1));
    }
    for (int i = steps; i >= 0; --i) {
        points.push_back(k > 0 ? onEllipse(start + (end - start) * i / steps, k) : m);
    }
    return PolygonCommand(points);
}

TEST(IntersectionsTest, SectorsAgreeWithTheirDrawing)
{
    ORBELLE_REQUIRE_TOOL("convert");
    Point a{20, 10};
    Point b{180, 150};
    // A hole of half the radius; the angles given either way round.
    ExpectAgreesWithMask(SectorCommand(a, b, 0.5, 20, 250),
                         [&](Point p) { return PointInSector(p, b, a, 0.5, 250, 20); });
    // Filled to the centre.
    ExpectAgreesWithMask(SectorCommand(a, b, 0, -60, 100),
                         [&](Point p) { return PointInSector(p, a, b, 0, -60, 100); });
    // Across the zero angle: 300 to 400 degrees.
    ExpectAgreesWithMask(SectorCommand(a, b, 0.3, 300, 400),
                         [&](Point p) { return PointInSector(p, a, b, 0.3, 300, 400); });
}

TEST(IntersectionsTest, PolygonsAgreeWithTheirDrawing)
{
    ORBELLE_REQUIRE_TOOL("convert");
    // A concave outline.
    std::vector<Point> arrow{{20, 20}, {180, 80}, {20, 140}, {70, 80}};
    ExpectAgreesWithMask(PolygonCommand(arrow), [&](Point p) { return PointInPolygon(p, arrow.data(), 4); });
    // A star whose centre the even-odd rule leaves out.
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        double t = (-90 + i * 144) * std::numbers::pi / 180;
        star.push_back({100 + 75 * std::cos(t), 82 + 75 * std::sin(t)});
    }
    ExpectAgreesWithMask(PolygonCommand(star), [&](Point p) { return PointInPolygon(p, star.data(), 5); });
    EXPECT_FALSE(PointInPolygon({100, 82}, star.data(), 5));
    // Level with the corners of a diamond: the row through its left and right corners is
    // inside between them, and the top and bottom corners' rows hold nothing but the corner.
    Point diamond[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    EXPECT_TRUE(PointInPolygon({10, 10}, diamond, 4));
    EXPECT_TRUE(PointInPolygon({1, 10}, diamond, 4));
    EXPECT_FALSE(PointInPolygon({-1, 10}, diamond, 4));
    EXPECT_FALSE(PointInPolygon({21, 10}, diamond, 4));
    EXPECT_FALSE(PointInPolygon({5, 0}, diamond, 4));
    EXPECT_FALSE(PointInPolygon({15, 20}, diamond, 4));
}

TEST(IntersectionsTest, BordersWidenByTheTolerance)
{
    Point a{10, 20};
    Point b{30, 40};
    // Borders included, widened by t on every side.
    EXPECT_TRUE(PointInRect({10, 30}, a, b, 0));
    EXPECT_TRUE(PointInRect({8, 18}, b, a, 2));
    EXPECT_TRUE(PointInRect({32, 42}, a, b, 2));
    EXPECT_FALSE(PointInRect({7.999, 30}, a, b, 2));
    EXPECT_FALSE(PointInRect({20, 42.001}, a, b, 2));
    // The turned test at 0 degrees is the plain one; at 90 a long thin rectangle stands.
    EXPECT_TRUE(PointInRotatedRect({8, 18}, a, b, 0, 2));
    EXPECT_FALSE(PointInRotatedRect({7.9, 18}, a, b, 0, 2));
    Point longA{0, 48};
    Point longB{100, 52};
    EXPECT_TRUE(PointInRotatedRect({50, 5}, longA, longB, 90, 0));
    EXPECT_FALSE(PointInRotatedRect({5, 50}, longA, longB, 90, 0));
    EXPECT_TRUE(PointInRotatedRect({52, 100}, longA, longB, 90, 2));
    // The ellipse grows with its box: the widened rightmost point is on it.
    EXPECT_TRUE(PointInEllipse({32, 30}, a, b, 2));
    EXPECT_FALSE(PointInEllipse({32.01, 30}, a, b, 2));
    // A corner of the box is outside unless the tolerance reaches it.
    EXPECT_FALSE(PointInEllipse({10, 20}, a, b, 2));
    EXPECT_TRUE(PointInEllipse({10, 20}, a, b, 15));
    // Segments: the distance to the nearest point, ends included.
    EXPECT_TRUE(PointNearSegment({5, 2}, {0, 0}, {10, 0}, 2));
    EXPECT_FALSE(PointNearSegment({5, 2.01}, {0, 0}, {10, 0}, 2));
    EXPECT_TRUE(PointNearSegment({12, 0}, {0, 0}, {10, 0}, 2));
    EXPECT_FALSE(PointNearSegment({12.01, 0}, {0, 0}, {10, 0}, 2));
    EXPECT_TRUE(PointNearSegment({3, 4}, {0, 0}, {0, 0}, 5)); // a point segment
    EXPECT_FALSE(PointNearSegment({3, 4}, {0, 0}, {0, 0}, 4.99));
    Point line[] = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_TRUE(PointNearPolyline({10.004, 5}, line, 3, 0.005));
    EXPECT_FALSE(PointNearPolyline({5, 5}, line, 3, 0.005));
    EXPECT_FALSE(PointNearPolyline({0, 0}, line, 1, 1));
    EXPECT_FALSE(PointInPolygon({5, 1}, line, 2));
    Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon({5, 5}, square, 4));
    EXPECT_FALSE(PointInPolygon({15, 5}, square, 4));
    // Sectors: 350 to 370 holds the point at 5 degrees; the ring's ends are included.
    Point box0{-10, -10};
    Point box1{10, 10};
    Point at5{5 * std::cos(5 * std::numbers::pi / 180), 5 * std::sin(5 * std::numbers::pi / 180)};
    EXPECT_TRUE(PointInSector(at5, box0, box1, 0, 350, 370));
    EXPECT_FALSE(PointInSector(at5, box0, box1, 0, 10, 340));
    EXPECT_TRUE(PointInSector({10, 0}, box0, box1, 0.5, -10, 10));
    EXPECT_TRUE(PointInSector({5, 0}, box0, box1, 0.5, -10, 10));
    EXPECT_FALSE(PointInSector({4.99, 0}, box0, box1, 0.5, -10, 10));
    EXPECT_TRUE(PointInSector({0, 0.001}, box0, box1, 0, 0, 180));
    // A ratio above 1 makes the band run outwards from the ellipse.
    EXPECT_TRUE(PointInSector({15, 0}, box0, box1, 2, -10, 10));
    EXPECT_FALSE(PointInSector({5, 0}, box0, box1, 2, -10, 10));
}

TEST(IntersectionsTest, VectorOperations)
{
    EXPECT_EQ(LengthSquared({3, 4}), 25);
    EXPECT_EQ(Dot({1, 2}, {3, 4}), 11);
    Point sum = Add({1, 2}, {3, 4});
    Point difference = Subtract({1, 2}, {3, 5});
    Point scaled = Scale({1, -2}, 2.5);
    EXPECT_EQ(sum.x, 4);
    EXPECT_EQ(sum.y, 6);
    EXPECT_EQ(difference.x, -2);
    EXPECT_EQ(difference.y, -3);
    EXPECT_EQ(scaled.x, 2.5);
    EXPECT_EQ(scaled.y, -5);
}

} // namespace
