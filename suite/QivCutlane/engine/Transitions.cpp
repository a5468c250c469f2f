/*
 * Draws one frame of a transition over the canvas, which arrives holding the outgoing picture. An
 * id is looked up in a fixed table, whose row names a drawing family and its arguments; Render
 * then builds a function that says, for a relative position, which one or two sources to sample
 * and how to mix them. That function runs for the pixels of each plane, so the same formula serves
 * luma, half-size chroma and packed pixels. Since the canvas is both input and output, the
 * outgoing picture is copied into the per-thread job before any pixel that may still be sampled is
 * overwritten.
 */
#include "suite/QivCutlane/engine/Transitions.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Qiv {

namespace {

constexpr float kPi = 3.14159265f;

// What a pixel of the result is made of.
enum Source : uint8_t
{
    // kA is the outgoing picture, sampled from the copy kept in the job, and kB the incoming one,
    // sampled from Job::next. The rest have no picture behind them: Constant supplies the bytes of
    // black, white and fire, and DrawPlane computes noise for the pixel being drawn.
    kA,
    kB,
    kBlack,
    kWhite,
    kFire,
    kNoise
};

// Two layers, each a source sampled at a place (relative coordinates) or at the pixel itself,
// and the weight of the second over the first.
struct Pick
{
    // The defaults describe a plain crossfade from A to B, so a function that only has a weight to
    // report sets w and leaves the rest alone.
    Source s0 = kA, s1 = kB;
    // While a here flag is set, the matching u and v are ignored and the pixel's own bytes are
    // used. This skips the conversion from a float place to an index, so an unmoved layer cannot
    // land on a neighbour by rounding.
    bool here0 = true, here1 = true;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // At 0 only the first layer is read and at 1 only the second. DrawPlane rounds w to 256ths and
    // treats results at or beyond either end as the pure layer, so a slight overshoot does no
    // harm.
    float w = 0;
};

// The source at the pixel itself. With w at 0 the second layer is not fetched, so its default of
// kB has no effect unless the caller raises w afterwards.
Pick Only(Source s)
{
    Pick k;
    k.s0 = s;
    k.w = 0;
    return k;
}

// The source at another place. A place outside 0..1 is clamped to the nearest edge pixel when it
// is fetched, so a function that wants something else beyond the border has to test with Inside
// first.
Pick At(Source s, float u, float v)
{
    Pick k;
    k.s0 = s;
    k.here0 = false;
    k.u0 = u;
    k.v0 = v;
    return k;
}

// The first layer at a place, the second at another, mixed by w.
Pick Mix(Source s0, float u0, float v0, Source s1, float u1, float v1, float w)
{
    // Both here flags are cleared. A caller that wants one layer unmoved sets its flag again
    // afterwards, as Rotate does with here0, and the coordinates it passed for that layer then go
    // unused.
    Pick k;
    k.s0 = s0;
    k.s1 = s1;
    k.here0 = k.here1 = false;
    k.u0 = u0;
    k.v0 = v0;
    k.u1 = u1;
    k.v1 = v1;
    k.w = w;
    return k;
}

// Outgoing and incoming picture, both at the pixel itself: 0 shows the outgoing one, 1 the
// incoming one. The wipes that move nothing are built on this.
Pick Weight(float w)
{
    Pick k;
    k.w = w;
    return k;
}

// Half open on purpose: 1 itself would belong to the column or row after the last one, while 0
// belongs to the first.
bool Inside(float u, float v)
{
    return u >= 0 && u < 1 && v >= 0 && v < 1;
}

float Clamp01(float x)
{
    return std::clamp(x, 0.f, 1.f);
}

// The cubic ease between two edges, flat at both ends: Smooth(0, 1, 0.25) is 0.0625 * 2.5 = 0.156.
// The edges must differ, since their distance is the divisor.
float Smooth(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}

// The fraction counted from the floor, so negative input wraps upwards: Fract(-0.25) is 0.75. The
// clocks and pinwheels depend on this, because atan2 returns negative angles for half of the
// circle.
float Fract(float x)
{
    return x - std::floor(x);
}

// Mixes the bits so that neighbouring inputs give unrelated outputs. Unsigned multiplication wraps
// by definition, and as both multipliers are odd and the shifts are folded in by xor, two
// different inputs cannot give the same result.
uint32_t HashInt(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A number in [0, 1) that depends only on i, j and seed.
float Hash(int i, int j, uint32_t seed)
{
    // The upper 24 bits of the hash divided by 2 to the 24th. A float holds 24 bits exactly, so
    // the largest result is 16777215 / 16777216 and rounding cannot lift it to 1; code that scales
    // it to an index, such as the 0..3 side of a tile, relies on that. Negative cells are fine, as
    // the conversion to unsigned wraps.
    return (HashInt(static_cast<uint32_t>(i) * 73856093U ^ static_cast<uint32_t>(j) * 19349663U ^
                    HashInt(seed + 0x9e3779b9U)) >>
            8) /
           16777216.f;
}

// Directions: 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top. A movement is
// written for the first; the others see it through these two maps.
void ToCanon(int dir, float u, float v, float& a, float& b)
{
    // In the result a runs along the movement and b across it. With direction 1, u = 0.2 becomes a
    // = 0.8, so a formula that starts at a = 0 starts at the right edge. A value other than 0, 1
    // or 2 is taken as bottom to top.
    switch (dir) {
    case 0:
        a = u, b = v;
        break;
    case 1:
        a = 1 - u, b = v;
        break;
    case 2:
        a = v, b = u;
        break;
    default:
        a = 1 - v, b = u;
        break;
    }
}

// Undoes ToCanon for the same direction. a and b have to stay by-value parameters: Uncanon passes
// the same variables as input and as output, and with references the swap in directions 2 and 3
// would read a value it had just overwritten.
void FromCanon(int dir, float a, float b, float& u, float& v)
{
    switch (dir) {
    case 0:
        u = a, v = b;
        break;
    case 1:
        u = 1 - a, v = b;
        break;
    case 2:
        u = b, v = a;
        break;
    default:
        u = b, v = 1 - a;
        break;
    }
}

// Turns the sample places of a finished Pick from movement coordinates back into picture
// coordinates. A layer whose here flag is set has no place to convert and is left alone.
Pick Uncanon(int dir, Pick k)
{
    if (!k.here0) {
        FromCanon(dir, k.u0, k.v0, k.u0, k.v0);
    }
    if (!k.here1) {
        FromCanon(dir, k.u1, k.v1, k.u1, k.v1);
    }
    return k;
}

// Corners: 0 left top, 1 left bottom, 2 right bottom, 3 right top.
bool CornerRight(int c)
{
    // With CornerBottom this lets the corner families mirror u and v so that the chosen corner
    // becomes (0, 0). Corner 2 is true in both, so both axes are mirrored; corner 0 in neither.
    return c == 2 || c == 3;
}
bool CornerBottom(int c)
{
    return c == 1 || c == 2;
}

// The picture's layout as the per-pixel functions see it.
struct Place
{
    // On a chroma plane these count chroma pixels, so they go together with pw and ph and not with
    // fw and fh.
    int x, y;     // the pixel in its plane
    int pw, ph;   // the plane's size
    // Taken from the full picture for each plane, so that a circle stays a circle and keeps its
    // place on chroma planes whose sizes were rounded up.
    float aspect; // width over height of the picture
    // For effects whose grain must coincide in all planes. With an even width, u * fw / 2 puts
    // luma pixels 6 and 7 (3.25 and 3.75) and chroma pixel 3 (3.5) into the same grain 3.
    int fw, fh;   // the picture's size
};

// ---- Shapes ------------------------------------------------------------------------------------

// A norm of the point (x, y) (centred, in picture heights) for which the shape of size r holds
// the points of norm <= r.
float ShapeNorm(int shape, float x, float y)
{
    // Positive y points down, as v does. Family::Shape divides the result by ShapeReach, so there
    // the scale of a case does not matter, only how its value grows away from the shape; the
    // hearts of Family::Pattern use case 4 with a divisor of their own, so changing its scale
    // changes them.
    auto radius = [&] { return std::sqrt(x * x + y * y); };
    switch (shape) {
    case 0:
        return radius(); // circle
    case 1:
        return std::max(std::fabs(x), std::fabs(y)); // box
    case 2:
        return std::fabs(x) + std::fabs(y); // diamond
    case 3:
        return std::max(std::hypot(x, y + 0.6f * std::fabs(x) + 0.0f) * 0.5f + std::fabs(y) * 1.2f,
                        std::fabs(x) * 0.8f); // eye (a lens)
    case 4: {                                 // heart
        // y is negated to put the lobes of the heart at the top. Folding x with fabs makes the two
        // halves mirror images and keeps the argument of the square root from going negative.
        const float yy = -y * 1.15f + 0.1f;
        const float hx = std::fabs(x);
        return std::hypot(hx, (yy - std::sqrt(hx) * 0.7f)) * 1.1f;
    }
    case 5: {
        // sin(8 t) = 2 sin(4 t) cos(4 t), from sin t and cos t
        const float r = radius() + 1e-9f, sn = y / r, cs = x / r;
        const float sin8 = 2 * (4 * sn * cs * (cs * cs - sn * sn)) * (1 - 8 * sn * sn * cs * cs);
        // Dividing by a factor that swings between 0.88 and 1.12 makes the outline of one size
        // wander in and out eight times around the circle.
        return r / (1 + 0.12f * sin8); // wave
    }
    case 6: {
        // cos(5 (t + pi / 2)) = -sin(5 t), from sin t by its polynomial
        const float r = radius() + 1e-9f, sn = y / r;
        // Evaluates 16 s^5 - 20 s^3 + 5 s, which equals sin(5 t) for s = sin t, so no angle has to
        // be computed per pixel.
        const float sin5 = ((16 * sn * sn - 20) * sn * sn + 5) * sn;
        // The divisor runs from 0.47 to 1.03 and so stays clear of zero. It is largest where sin5
        // is -1, for one at sn = -1, which is straight up on the screen: that is where a tip of
        // the star points.
        return r / (0.65f - 0.35f * sin5 * 0.8f + 0.1f); // star
    }
    case 7:
        // The smaller of two norms gives the union of two shapes: a disc a little above the middle
        // and a slot below it that widens downwards.
        return std::min(std::hypot(x, y + 0.15f) * 1.6f, // keyhole
                        std::max(std::fabs(x) * 2.2f - (y - 0.1f) * 0.6f, std::fabs(y - 0.2f) * 1.4f));
    case 8: {
        // cos(6 t) from cos t by its polynomial
        const float r = radius() + 1e-9f, c2 = (x / r) * (x / r);
        const float cos6 = ((32 * c2 - 48) * c2 + 18) * c2 - 1;
        // The divisor lies between 0.4 at the notches and 1 at the tips of the six petals, so it
        // cannot reach zero.
        return r / (0.7f + 0.3f * cos6); // flower
    }
    case 9: { // box, turned
        // Half a radian is about 29 degrees. The point is rotated and then measured with the box
        // norm of case 1.
        const float c = std::cos(0.5f), s = std::sin(0.5f);
        return std::max(std::fabs(x * c - y * s), std::fabs(x * s + y * c));
    }
    case 10: { // a diagonal cross
        // a and b are the distances from the two diagonals, 0.7071 being 1 / sqrt(2). The distance
        // to the nearer diagonal counts ten times as much as the position along it, so the arms
        // reach far out while they are still thin.
        const float a = std::fabs(x + y) * 0.7071f, b = std::fabs(x - y) * 0.7071f;
        return std::min(a, b) * 3 + std::max(a, b) * 0.3f;
    }
    case 11:
        // The divisor grows with the distance from the vertical middle line, so a given size
        // admits larger y further out and the shape widens towards both sides. Case 12 is the same
        // with the axes exchanged.
        return std::fabs(y) / (0.15f + std::fabs(x)) * 0.3f; // bow, across
    case 12:
        return std::fabs(x) / (0.15f + std::fabs(y)) * 0.3f; // bow, up
    case 13: {                                               // zigzag, across
        // Four teeth per picture height. z runs between 0 and 0.125, and taking off 0.06 brings
        // the jagged line close to the middle of the picture.
        const float z = std::fabs(Fract(x * 4) - 0.5f) * 0.25f;
        return std::fabs(y + z - 0.06f);
    }
    default: { // zigzag, up
        const float z = std::fabs(Fract(y * 4) - 0.5f) * 0.25f;
        return std::fabs(x + z - 0.06f);
    }
    }
}

// The largest norm a shape reaches on a picture of the aspect (so that the shape at that size
// covers it).
float ShapeReach(int shape, float aspect, bool tiled)
{
    // Takes the largest norm on a grid of 17 by 17 points that includes the borders and corners.
    // Looking at the corners alone would not do, because shapes such as the star and the flower
    // have their largest value elsewhere on some aspects.
    float best = 0;
    // A tile is one unit wide and high, matching the Fract(...) - 0.5 with which Render forms tile
    // coordinates; an untiled shape spans the picture, which is aspect units wide and one high.
    const float hw = tiled ? 0.5f : aspect / 2, hh = 0.5f;
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            best = std::max(best, ShapeNorm(shape, -hw + 2 * hw * i / 16, -hh + 2 * hh * j / 16));
        }
    }
    // The margin covers points between the samples whose norm is slightly higher, and the small
    // addition keeps the result above zero, as Render divides by it.
    return best * 1.02f + 1e-3f;
}

// ---- Families ----------------------------------------------------------------------------------

enum class Family : uint8_t
{
    Xfade,
    FadeZoom,
    Blur,
    ColorNoise,
    Burn,
    Twirl,
    Twist,
    Ripple,
    Sphere,
    Wave,
    Movie,
    Tertis,
    Tiles,
    Cells,
    Zebra,
    Roll,
    Rotate,
    Spiral,
    FlipOver,
    FlipAway,
    FlipFly,
    FlipBoxes,
    FlipOutBoxes,
    SwingSide,
    SwingDoors,
    Shatter,
    Diffuse,
    Page,
    Pattern,
    Mosaic,
    Clock,
    Field,
    Shape,
    Pinwheel,
    Bars,
    Checker,
    RandomStrips,
    Reveal,
    SlideLines,
    Cover,
    SlideChange,
    SlideDoor,
    SlideStrips,
    SlideCorner,
    CenterCross,
    PushDoor,
    PushStrips,
    Fold,
    StretchDoor,
    StretchStrips,
    StretchSide,
    StretchCorner,
    StretchBox,
    StretchWipe
};

// xfade styles by their option names.
enum Xf : uint8_t
{
    // The number of a style is also its index in kXfNames and in the table of drawing functions
    // that Render builds. New styles must keep both in step, and the last one has to be named
    // where Render sizes that table, which now counts up to XfZoomIn.
    XfFade,
    XfWipeLeft,
    XfWipeRight,
    XfWipeUp,
    XfWipeDown,
    XfSlideLeft,
    XfSlideRight,
    XfSlideUp,
    XfSlideDown,
    XfFadeBlack,
    XfFadeWhite,
    XfSmoothLeft,
    XfSmoothRight,
    XfSmoothUp,
    XfSmoothDown,
    XfCircleOpen,
    XfCircleClose,
    XfVertOpen,
    XfVertClose,
    XfHorzOpen,
    XfHorzClose,
    XfPixelize,
    XfDiagTl,
    XfDiagTr,
    XfDiagBl,
    XfDiagBr,
    XfHlSlice,
    XfVuSlice,
    XfWipeTl,
    XfWipeTr,
    XfWipeBl,
    XfWipeBr,
    XfSqueezeH,
    XfSqueezeV,
    XfZoomIn
};

// Indexed by Xf, so the order must match the enumeration: XfFadeBlack is 9 and the tenth name is
// "fadeblack".
constexpr const char* kXfNames[] = {
    "fade",       "wipeleft",   "wiperight",   "wipeup",    "wipedown",   "slideleft",   "slideright",
    "slideup",    "slidedown",  "fadeblack",   "fadewhite", "smoothleft", "smoothright", "smoothup",
    "smoothdown", "circleopen", "circleclose", "vertopen",  "vertclose",  "horzopen",    "horzclose",
    "pixelize",   "diagtl",     "diagtr",      "diagbl",    "diagbr",     "hlslice",     "vuslice",
    "wipetl",     "wipetr",     "wipebl",      "wipebr",    "squeezeh",   "squeezev",    "zoomin"};

// One row of the catalogue. The family selects a case in Render, and that case alone gives a, b
// and c their meaning: for Zebra a is the axis, for Tiles a count, for Cells a shape.
struct Spec
{
    Family family;
    int a = 0, b = 0, c = 0;
    float soft = 0; // width of the soft edge of a field (0: hard)
};

using Table = std::unordered_map<int, Spec>;

// Assigning through operator[] replaces a row that is already there, so the later of two calls for
// one id wins. The stencil section depends on this for two ids.
void Add(Table& t, int id, Family f, int a = 0, int b = 0, int c = 0, float soft = 0)
{
    t[id] = Spec{f, a, b, c, soft};
}

// Field kinds of Family::Field (a: kind, b: its direction or corner).
enum FieldKind
{
    // b is a direction for ToCanon with FkFilledV and FkSide, and a corner with FkDiagonal,
    // FkCorner, FkInsert and FkCornerCircle. FkSide has no label of its own in Render: it is drawn
    // by the default branch of the field switch.
    FkDoorDiag,
    FkDoorDiagTurned,
    FkDiagonal,
    FkFunIn,
    FkFunOut,
    FkFunUp,
    FkFilledV,
    FkInsert,
    FkCornerCircle,
    FkSplitH,
    FkSplitV,
    FkSweepIn,
    FkSweepOut,
    FkSweepUp,
    FkSide,
    FkCorner
};

// The table is filled on the first call. C++ runs the initialiser of a local static once even when
// several threads arrive together, and afterwards the map is only read, so the returned reference
// can be used without a lock.
const Table& Catalogue()
{
    static const Table table = [] {
        Table t;
        using F = Family;
        // Fade
        Add(t, 1, F::Xfade, XfFade);
        Add(t, 14, F::Xfade, XfZoomIn);
        Add(t, 15, F::FadeZoom, 0);
        Add(t, 16, F::FadeZoom, 1);
        // Enhanced
        Add(t, 4903, F::Xfade, XfFadeWhite);
        Add(t, 4904, F::Xfade, XfFadeBlack);
        Add(t, 4801, F::Blur);
        Add(t, 5701, F::Xfade, XfPixelize);
        Add(t, 4901, F::ColorNoise);
        // Kind 0 burns with a hard edge, 1 with a soft one and 2 adds a rim of fire to the soft
        // edge.
        for (int k = 0; k < 3; ++k) {
            Add(t, 4201 + k, F::Burn, k);
        }
        // Transform: twirls (sign, zoom, drain), twists, ripples, spheres, waves
        const int twirl[8][3] = {{1, 0, 0},   {1, -1, 0}, {1, 1, 0}, {-1, 0, 0},
                                 {-1, -1, 0}, {-1, 1, 0}, {1, 0, 1}, {-1, 0, 1}};
        for (int k = 0; k < 8; ++k) {
            Add(t, 3701 + k, F::Twirl, twirl[k][0], twirl[k][1], twirl[k][2]);
            Add(t, 3901 + k, F::Twist, k);
        }
        Add(t, 4001, F::Ripple, 0);
        Add(t, 4002, F::Ripple, 1);
        Add(t, 3801, F::Sphere, 0);
        Add(t, 3802, F::Sphere, 1);
        Add(t, 4101, F::Wave, 0);
        Add(t, 4102, F::Wave, 1);
        // Movie: right, left, top, bottom; the "2" ones ease; "no Zoom" keeps the size
        const int movieDir[4] = {0, 1, 3, 2};
        // The direction repeats every four ids, the zoom belongs to the first eight, and the
        // easing alternates in groups of four. For k = 5, id 5506, this gives direction 1 with
        // zoom and easing. Render also opens a gap between the pictures for the easing ones.
        for (int k = 0; k < 16; ++k) {
            Add(t, 5501 + k, F::Movie, movieDir[k % 4], k < 8 ? 1 : 0, (k / 4) % 2);
        }
        // Games
        Add(t, 5401, F::Tertis, 0);
        Add(t, 5402, F::Tertis, 1);
        // Puzzle: puzzles and tiles of 4, 7, 10 (a: count, b: 0 puzzle 1 puzzle collapse 2 tile 3 tile
        // collapse, c: random order)
        const int sizes[3] = {4, 7, 10};
        // The styles with an ordered and a random form take two ids per size, hence the step of 2.
        // For k = 1 the ids are 6002, 6005, 6009, 6010, 6015 and 6016, each with 7 tiles a side.
        for (int k = 0; k < 3; ++k) {
            Add(t, 6001 + k, F::Tiles, sizes[k], 0, 1);
            Add(t, 6004 + k, F::Tiles, sizes[k], 1, 1);
            Add(t, 6007 + 2 * k, F::Tiles, sizes[k], 2, 0);
            Add(t, 6008 + 2 * k, F::Tiles, sizes[k], 2, 1);
            Add(t, 6013 + 2 * k, F::Tiles, sizes[k], 3, 0);
            Add(t, 6014 + 2 * k, F::Tiles, sizes[k], 3, 1);
        }
        // Cells of shapes (a: shape 0 hexagon 1 rhombus 2 brick 3 brick 2 4 brick 3 5 triangle
        // 6 triangle 2 7 triangle 3 8 inclined brick 9 inclined brick 2; b: large; c: collapse)
        const int cells[30][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}, {1, 1}, {1, 1},
                                  {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}, {2, 1}, {2, 1},
                                  {5, 0}, {5, 0}, {6, 0}, {6, 0}, {7, 0}, {7, 0}, {5, 1}, {5, 1},
                                  {8, 0}, {8, 0}, {9, 0}, {9, 0}, {8, 1}, {8, 1}};
        // The table holds shape and collapse, while the large variant follows from the parity of
        // k. Id 6204 is k = 3: hexagons, large, collapsing.
        for (int k = 0; k < 30; ++k) {
            Add(t, 6201 + k, F::Cells, cells[k][0], k % 2, cells[k][1]);
        }
        // Effects
        Add(t, 5601, F::Zebra, 0);
        Add(t, 5602, F::Zebra, 1);
        // Rotate
        Add(t, 5702, F::Roll, 0);
        Add(t, 5703, F::Roll, 1);
        const int rotate[6][2] = {{2, 0}, {4, 0}, {2, 1}, {4, 1}, {1, 0}, {1, 1}};
        // a counts half turns, b is 0 for an incoming picture that grows and 1 for an outgoing one
        // that shrinks. The six ids from 307 repeat these movements with a fade on the turning
        // picture.
        for (int k = 0; k < 6; ++k) {
            Add(t, 301 + k, F::Rotate, rotate[k][0], rotate[k][1], 0);
            Add(t, 307 + k, F::Rotate, rotate[k][0], rotate[k][1], 1);
        }
        for (int k = 0; k < 8; ++k) {
            Add(t, 5801 + k, F::Spiral, k);
        }
        // Flip
        Add(t, 2501, F::FlipOver, 0, 0);
        Add(t, 2503, F::FlipOver, 0, 1);
        Add(t, 2505, F::FlipOver, 1, 0);
        Add(t, 2507, F::FlipOver, 1, 1);
        for (int k = 0; k < 8; ++k) {
            // vertical in back, out back, in, out; then horizontal
            Add(t, 2601 + k, F::FlipAway, k / 4, k % 2, (k % 4) < 2 ? 1 : 0);
        }
        Add(t, 4601, F::FlipFly, 0, 0);
        Add(t, 4603, F::FlipFly, 0, 1);
        Add(t, 4605, F::FlipFly, 1, 0);
        Add(t, 4607, F::FlipFly, 1, 1);
        for (int k = 0; k < 4; ++k) {
            Add(t, 5001 + k, F::FlipBoxes, k);
        }
        Add(t, 5101, F::FlipOutBoxes, 0, 0);
        Add(t, 5103, F::FlipOutBoxes, 0, 1);
        Add(t, 5105, F::FlipOutBoxes, 1, 0);
        Add(t, 5107, F::FlipOutBoxes, 1, 1);
        // Swing: sides left, right, bottom, top (in, out), changes, doors
        const int swing[8][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {3, 0}, {3, 1}, {2, 0}, {2, 1}};
        for (int k = 0; k < 8; ++k) {
            Add(t, 2001 + k, F::SwingSide, swing[k][0], swing[k][1]);
        }
        for (int k = 0; k < 4; ++k) {
            Add(t, 2101 + k, F::SwingSide, k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 2 : 3, 2);
            Add(t, 2201 + k, F::SwingDoors, k / 2, k % 2);
        }
        Add(t, 2302, F::SwingDoors, 0, 2);
        Add(t, 2304, F::SwingDoors, 1, 2);
        // Shatter: corners right bottom, right top, left top, left bottom; sides; whirl; centre
        Add(t, 3205, F::Shatter, 2);
        Add(t, 3206, F::Shatter, 3);
        Add(t, 3207, F::Shatter, 0);
        Add(t, 3208, F::Shatter, 1);
        for (int k = 0; k < 4; ++k) {
            Add(t, 3301 + k, F::Shatter, 4 + k);
            Add(t, 201 + k, F::Diffuse, k);
        }
        Add(t, 3305, F::Shatter, 8);
        Add(t, 3401, F::Shatter, 9);
        Add(t, 3402, F::Shatter, 10);
        // Page: corner, fold angle, flap (0 the picture's back, shaded; 1 paper; 2 shadowed)
        const int pageCorner[4] = {0, 1, 2, 3};
        for (int k = 0; k < 4; ++k) {
            Add(t, 2409 + k, F::Page, pageCorner[k], 0, 0);
            Add(t, 2420 + k, F::Page, pageCorner[k], 0, 1);
            Add(t, 2405 + k, F::Page, pageCorner[k], 2, 2);
        }
        const int albumCorner[4] = {0, 3, 2, 1};
        for (int v = 0; v < 5; ++v) {
            for (int k = 0; k < 4; ++k) {
                Add(t, 2424 + 4 * v + k, F::Page, albumCorner[k], 1 + v, v % 2);
            }
        }
        // Fade Extra: twelve patterns and two more in three sizes
        for (int size = 0; size < 3; ++size) {
            // A size step adds 30: pattern 0 has ids 2, 32 and 62. The first size uses 2 to 13 and
            // then 17 and 18, which leaves 14 to 16 to the fades entered above.
            for (int k = 0; k < 12; ++k) {
                Add(t, 2 + 30 * size + k, F::Pattern, k, size);
            }
            Add(t, 17 + 30 * size, F::Pattern, 12, size);
            Add(t, 18 + 30 * size, F::Pattern, 13, size);
        }
        // Mosaic
        for (int k = 0; k < 19; ++k) {
            // The nineteen kinds are the cases of MosaicOrder, the last of them, 18, being its
            // default branch.
            Add(t, 101 + k, F::Mosaic, k);
        }
        // Clock (a: centre 0..3 corners, 4 bottom, 5 top, 6 left, 7 right, 8 centre; b: 0 clockwise
        // 1 reverse 2 opposite; c: sectors)
        const int cornerClock[4] = {0, 1, 2, 3};
        for (int k = 0; k < 4; ++k) {
            Add(t, 4501 + k, F::Clock, cornerClock[k], 0, 1);
            Add(t, 4505 + k, F::Clock, cornerClock[k], 1, 1);
        }
        const int sectors[6] = {2, 3, 4, 6, 8, 12};
        for (int grade = 0; grade < 3; ++grade) {
            const int base = grade == 0 ? 3001 : grade == 1 ? 3601 : 3625;
            const float soft = grade == 0 ? 0.f : grade == 1 ? 0.12f : 0.3f;
            // Four centres in the middle of the sides, with three ways of running each. For k = 7
            // the centre is 6, the left side, and the hand runs in reverse.
            for (int k = 0; k < 12; ++k) {
                Add(t, base + k, F::Clock, 4 + k / 3, k % 3, 1, soft);
            }
            // The centre clocks come in pairs, forward and reverse, per number of sectors: k = 5
            // is the reverse one with 4 sectors. The soft grades stop after four because the ids
            // that follow, such as 3617 after 3616, belong to other transitions.
            for (int k = 0; k < (grade == 0 ? 12 : 4); ++k) {
                Add(t, base + 12 + k, F::Clock, 8, k % 2, sectors[k / 2], soft);
            }
        }
        // Wipe
        Add(t, 401, F::Xfade, XfVertClose);
        Add(t, 402, F::Xfade, XfVertOpen);
        Add(t, 403, F::Xfade, XfHorzClose);
        Add(t, 404, F::Xfade, XfHorzOpen);
        Add(t, 405, F::Field, FkDoorDiag);
        Add(t, 406, F::Field, FkDoorDiagTurned);
        Add(t, 501, F::Bars, 0);
        Add(t, 502, F::Bars, 1);
        Add(t, 601, F::Xfade, XfWipeRight);
        Add(t, 602, F::Xfade, XfWipeLeft);
        Add(t, 603, F::Xfade, XfWipeDown);
        Add(t, 604, F::Xfade, XfWipeUp);
        Add(t, 605, F::Xfade, XfWipeBr);
        Add(t, 606, F::Xfade, XfWipeTr);
        Add(t, 607, F::Xfade, XfWipeTl);
        Add(t, 608, F::Xfade, XfWipeBl);
        Add(t, 5331, F::Xfade, XfVuSlice);
        Add(t, 5332, F::Xfade, XfHlSlice);
        for (int k = 0; k < 4; ++k) {
            Add(t, 2901 + k, F::Checker, k);
        }
        Add(t, 3101, F::RandomStrips, 0);
        Add(t, 3102, F::RandomStrips, 1);
        // Wipe Extra and its smooth twin: diagonals from the corners left top, right top, left
        // bottom, right bottom; fans; filled Vs down, left, right, up; inserts; corner circles;
        // reveals; splits; sweeps
        for (int smooth = 0; smooth < 2; ++smooth) {
            const float soft = smooth ? 0.25f : 0.f;
            // Picks between the id of the hard wipe and that of its smooth twin. The lambda's
            // parameter named soft is an id and hides the float of the same name declared above
            // it.
            auto id = [smooth](int hard, int soft) { return smooth ? soft : hard; };
            const int diagonal[4] = {0, 3, 1, 2};
            for (int k = 0; k < 4; ++k) {
                Add(t, id(5305, 5337) + k, F::Field, FkDiagonal, diagonal[k], 0, soft);
            }
            Add(t, id(5309, 5341), F::Field, FkFunIn, 0, 0, soft);
            Add(t, id(5310, 5342), F::Field, FkFunOut, 0, 0, soft);
            Add(t, id(5311, 5343), F::Field, FkFunUp, 0, 0, soft);
            const int filled[4] = {2, 1, 0, 3};
            for (int k = 0; k < 4; ++k) {
                Add(t, id(5312, 5344) + k, F::Field, FkFilledV, filled[k], 0, soft);
            }
            const int insert[4] = {3, 0, 2, 1};
            for (int k = 0; k < 4; ++k) {
                Add(t, id(5316, 5348) + k, F::Field, FkInsert, insert[k], 0, soft);
            }
            const int circle[4] = {0, 1, 3, 2};
            for (int k = 0; k < 4; ++k) {
                Add(t, id(5381, 5385) + k, F::Field, FkCornerCircle, circle[k], 0, soft);
            }
            Add(t, id(5324, 5352), F::Field, FkSplitH, 0, 0, soft);
            Add(t, id(5325, 5353), F::Field, FkSplitV, 0, 0, soft);
            Add(t, id(5326, 5354), F::Field, FkSweepIn, 0, 0, soft);
            Add(t, id(5327, 5355), F::Field, FkSweepOut, 0, 0, soft);
            Add(t, id(5328, 5356), F::Field, FkSweepUp, 0, 0, soft);
        }
        Add(t, 5321, F::Reveal, 0);
        Add(t, 5322, F::Reveal, 1);
        Add(t, 5320, F::Reveal, 2);
        Add(t, 5323, F::Reveal, 3);
        Add(t, 4301, F::Reveal, 0, 0, 0, 0.15f);
        Add(t, 4302, F::Reveal, 1, 0, 0, 0.15f);
        Add(t, 4303, F::Reveal, 2, 0, 0, 0.15f);
        Add(t, 4304, F::Reveal, 3, 0, 0, 0.15f);
        // Slide
        for (int k = 0; k < 4; ++k) {
            Add(t, 2801 + k, F::SlideLines, k);
            Add(t, 2701 + k, F::SlideChange, k);
            Add(t, 1001 + k, F::Cover, k, 0, 0);
            Add(t, 1005 + k, F::SlideCorner, k);
        }
        // Upwards, downwards, to the right, to the left. Ids 5704 to 5707 ease over an outgoing
        // picture that stays still; 5708 to 5711 have c set, so it gives way as well.
        const int slideDir[4] = {3, 2, 0, 1};
        for (int k = 0; k < 4; ++k) {
            Add(t, 5704 + k, F::Cover, slideDir[k], 1, 0);
            Add(t, 5708 + k, F::Cover, slideDir[k], 1, 1);
        }
        for (int k = 0; k < 6; ++k) {
            Add(t, 801 + k, F::SlideDoor, k);
        }
        Add(t, 901, F::SlideStrips, 0);
        Add(t, 902, F::SlideStrips, 1);
        Add(t, 1107, F::CenterCross, 0);
        Add(t, 1108, F::CenterCross, 1);
        // Stencil and its smooth twin (a: shape, b: 0 grows from the centre 1 closes from the edges,
        // c: tiled)
        const int stencil[][5] = {
            {705, 5389, 0, 1, 0},   {706, 5359, 0, 0, 0},   {5390, 5360, 0, 0, 1},  {701, 5391, 1, 1, 0},
            {702, 5392, 1, 0, 0},   {703, 5393, 2, 1, 0},   {704, 5361, 2, 0, 0},   {5394, 5362, 2, 0, 1},
            {5714, 5717, 3, 0, 0},  {5715, 5718, 4, 0, 0},  {5716, 5719, 5, 0, 0},  {5369, 5363, 6, 0, 0},
            {5370, 5364, 6, 0, 1},  {5371, 5367, 7, 0, 0},  {5372, 5368, 7, 0, 1},  {5373, 5365, 8, 0, 0},
            {5374, 5366, 8, 0, 1},  {5303, 5335, 9, 0, 0},  {5304, 5336, 10, 0, 0}, {5301, 5333, 11, 0, 0},
            {5302, 5334, 12, 0, 0}, {5329, 5357, 13, 0, 0}, {5330, 5358, 14, 0, 0}};
        // The first id of a row gets the hard edge and the second the soft one; the other three
        // numbers are shape, closing and tiled. The row with 703 and 5393 is a diamond that closes
        // from the edges.
        for (const auto& s : stencil) {
            Add(t, s[0], F::Shape, s[2], s[3], s[4]);
            Add(t, s[1], F::Shape, s[2], s[3], s[4], 0.2f);
        }
        // These two ids were filled by the loop above and are replaced here, so the lines must
        // stay behind it. The smooth circles are thereby drawn by xfade's own formulas and
        // XfadeStyleOf has a name for them.
        Add(t, 5389, F::Xfade, XfCircleClose);
        Add(t, 5359, F::Xfade, XfCircleOpen);
        // Push
        Add(t, 1201, F::PushDoor, 0, 0);
        Add(t, 1202, F::PushDoor, 0, 1);
        Add(t, 1203, F::PushDoor, 1, 0);
        Add(t, 1204, F::PushDoor, 1, 1);
        Add(t, 1301, F::PushStrips, 0);
        Add(t, 1302, F::PushStrips, 1);
        Add(t, 1401, F::Xfade, XfSlideRight);
        Add(t, 1402, F::Xfade, XfSlideLeft);
        Add(t, 1403, F::Xfade, XfSlideDown);
        Add(t, 1404, F::Xfade, XfSlideUp);
        // Stretch
        for (int k = 0; k < 4; ++k) {
            Add(t, 4701 + k, F::Fold, k);
            Add(t, 1701 + k, F::StretchSide, k);
            Add(t, 1705 + k, F::StretchCorner, k);
            Add(t, 1501 + k, F::StretchDoor, k / 2, k % 2);
        }
        Add(t, 5712, F::Xfade, XfSqueezeV);
        Add(t, 5713, F::Xfade, XfSqueezeH);
        Add(t, 1601, F::StretchStrips, 0);
        Add(t, 1602, F::StretchStrips, 1);
        Add(t, 1801, F::StretchBox, 0);
        Add(t, 1802, F::StretchBox, 1);
        for (int k = 0; k < 8; ++k) {
            Add(t, 1901 + k, F::StretchWipe, k / 2, k % 2);
        }
        // Graduate and its smooth twin: sides, corners (the clocks are above)
        for (int k = 0; k < 4; ++k) {
            // FkSide and FkCorner need a softness above zero, because Render uses it as a divisor
            // for these two kinds without testing it.
            Add(t, 3501 + k, F::Field, FkSide, k, 0, 0.3f);
            Add(t, 3505 + k, F::Field, FkCorner, k, 0, 0.3f);
        }
        Add(t, 3617, F::Xfade, XfSmoothRight);
        Add(t, 3618, F::Xfade, XfSmoothLeft);
        Add(t, 3619, F::Xfade, XfSmoothDown);
        Add(t, 3620, F::Xfade, XfSmoothUp);
        Add(t, 3621, F::Xfade, XfDiagBr);
        Add(t, 3622, F::Xfade, XfDiagTr);
        Add(t, 3623, F::Xfade, XfDiagTl);
        Add(t, 3624, F::Xfade, XfDiagBl);
        // Pinwheels (a: blades, b: curve)
        const int blades[4][3] = {{5, 7, 12}, {5, 7, 12}, {5, 7, 12}, {4, 7, 12}};
        const int curve[4] = {2, 5, 9, 0};
        for (int smooth = 0; smooth < 2; ++smooth) {
            // Each row of three ids shares a curve and differs in the number of blades. For k = 4
            // it is 7 blades with curve 5, at id 5905 hard and 5917 soft.
            for (int k = 0; k < 12; ++k) {
                Add(t, 5901 + 12 * smooth + k, F::Pinwheel, blades[k / 3][k % 3], curve[k / 3], 0,
                    smooth ? 0.35f : 0.f);
            }
        }
        return t;
    }();
    return table;
}

// ---- Drawing -----------------------------------------------------------------------------------

bool IsYuv(const AVFrame* f)
{
    // Three planes of one byte per sample, with chroma halved both ways. The two formats share
    // that layout, which is what the plane sizes in the drawing code are computed from.
    return f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
}

// One plane with four bytes per pixel. Copying and mixing handle the four bytes alike, so their
// order makes no difference there.
bool IsPacked(const AVFrame* f)
{
    return f->format == AV_PIX_FMT_BGRA || f->format == AV_PIX_FMT_RGBA || f->format == AV_PIX_FMT_BGR0 ||
           f->format == AV_PIX_FMT_RGB0 || f->format == AV_PIX_FMT_ARGB || f->format == AV_PIX_FMT_ABGR;
}

// The work for one frame. Only the canvas is written; next is read in place, which is why the
// outgoing picture needs a copy and the incoming one does not.
struct Job
{
    const AVFrame* next;
    AVFrame* canvas;
    // Progress from the outgoing picture to the incoming one. RenderCatalogueTransition deals with
    // 0 and 1 itself before it gets here.
    float p;
    uint32_t seed;
    bool yuv;
    std::array<std::vector<uint8_t>, 3> a; // the outgoing picture, copied before drawing over it
    // Bytes per row of the copies. They are stored without padding, so this differs from the
    // canvas's linesize and the two must not be exchanged.
    std::array<int, 3> aStride{};
};

// One byte per channel of the constant sources, for the plane (YUV) or the pixel (BGRA).
void Constant(Source s, bool yuv, int plane, uint8_t out[4])
{
    // Chroma 128 is neutral, so black and white differ only in plane 0, 16 against 235. All four
    // bytes are set although a plane of YUV uses just the first.
    if (yuv) {
        uint8_t v = 0;
        switch (s) {
        case kBlack:
            v = plane ? 128 : 16;
            break;
        case kWhite:
            v = plane ? 128 : 235;
            break;
        default:
            // The Y, U and V of the orange that the packed branch writes as blue 0, green 128 and
            // red 255: with the BT.601 limited-range weights Y is 16 + 65.5 + 64.5 = 146.
            v = plane == 0 ? 146 : plane == 1 ? 53 : 193;
            break; // orange
        }
        out[0] = out[1] = out[2] = out[3] = v;
        return;
    }
    switch (s) {
    case kBlack:
        out[0] = out[1] = out[2] = 0;
        break;
    case kWhite:
        out[0] = out[1] = out[2] = 255;
        break;
    default:
        out[0] = 0, out[1] = 128, out[2] = 255;
        break;
    }
    out[3] = 255;
}

// The pixels of one plane, bpp bytes each (4: BGRA, 1: a plane of YUV), through f.
template <int Bpp, class F> void DrawPlane(Job& j, int pl, F& f)
{
    // Copies the outgoing plane, then asks f for a Pick at the centre of every pixel and resolves
    // it to bytes. The copy has to be complete before the first write: f may sample kA anywhere,
    // including rows that have already been drawn over.
    const int fw = j.canvas->width, fh = j.canvas->height;
    // Planes 1 and 2 are half size, rounded up: a width of 5 gives (5 + 1) >> 1 = 3 chroma
    // columns. Without the rounding the last odd column would keep old chroma.
    const int shift = pl ? 1 : 0;
    const int pw = Bpp == 1 ? (fw + shift) >> shift : fw;
    const int ph = Bpp == 1 ? (fh + shift) >> shift : fh;
    j.aStride[pl] = pw * Bpp;
    // The vector belongs to a job that lives as long as its thread, so after the first frame of a
    // size this usually allocates nothing.
    j.a[pl].resize(static_cast<size_t>(pw) * Bpp * ph);
    for (int y = 0; y < ph; ++y) {
        // Row by row, since linesize can be larger than the visible bytes. The offset is computed
        // as a signed pointer-sized number, so a large picture does not overflow an int.
        std::memcpy(j.a[pl].data() + static_cast<size_t>(y) * pw * Bpp,
                    j.canvas->data[pl] + static_cast<ptrdiff_t>(y) * j.canvas->linesize[pl],
                    static_cast<size_t>(pw) * Bpp);
    }
    uint8_t black[4], white[4], fire[4], noise[4];
    Constant(kBlack, Bpp == 1, pl, black);
    Constant(kWhite, Bpp == 1, pl, white);
    Constant(kFire, Bpp == 1, pl, fire);
    const uint8_t* aBase = j.a[pl].data();
    const int aStride = j.aStride[pl];
    const uint8_t* bBase = j.next->data[pl];
    const int bStride = j.next->linesize[pl];
    Place place{0, 0, pw, ph, static_cast<float>(fw) / fh, fw, fh};
    const float iw = 1.f / pw, ih = 1.f / ph;
    const uint32_t seed = j.seed;
    auto fetch = [&](Source s, bool here, float u, float v, int x, int y, const uint8_t* hereA,
                     const uint8_t* hereB) -> const uint8_t* {
        if (s == kA || s == kB) {
            if (here) {
                return s == kA ? hereA : hereB;
            }
            // Truncation suits places given at pixel centres: in a plane 8 wide, pixel 2 is at
            // 0.3125, and 0.3125 * 8 = 2.5 becomes 2. The clamp repeats the edge pixel for places
            // outside the picture.
            const int ix = std::clamp(static_cast<int>(u * pw), 0, pw - 1);
            const int iy = std::clamp(static_cast<int>(v * ph), 0, ph - 1);
            return s == kA ? aBase + static_cast<ptrdiff_t>(iy) * aStride + ix * Bpp
                           : bBase + static_cast<ptrdiff_t>(iy) * bStride + ix * Bpp;
        }
        if (s == kNoise) {
            // Mixing in the plane number makes luma and chroma differ, which gives coloured noise.
            // The pattern depends on position and seed only, so it stands still for as long as the
            // caller passes the same seed.
            const uint32_t h = HashInt(static_cast<uint32_t>(x + 1) * 2654435761U ^
                                       static_cast<uint32_t>(y + 7) * 40503U ^ (pl * 977U) ^ seed);
            noise[0] = static_cast<uint8_t>(h);
            noise[1] = static_cast<uint8_t>(h >> 8);
            noise[2] = static_cast<uint8_t>(h >> 16);
            noise[3] = 255;
            // Points into a buffer that the next noise fetch overwrites, so the bytes must be
            // taken before fetching the other layer, as the mixing code below does.
            return noise;
        }
        return s == kBlack ? black : s == kWhite ? white : fire;
    };
    for (int y = 0; y < ph; ++y) {
        uint8_t* dst = j.canvas->data[pl] + static_cast<ptrdiff_t>(y) * j.canvas->linesize[pl];
        const uint8_t* rowA = aBase + static_cast<ptrdiff_t>(y) * aStride;
        const uint8_t* rowB = bBase + static_cast<ptrdiff_t>(y) * bStride;
        place.y = y;
        // The half puts the sample at the pixel's centre, so places agree between planes of
        // different size.
        const float v = (y + 0.5f) * ih;
        for (int x = 0; x < pw; ++x) {
            place.x = x;
            const Pick k = f((x + 0.5f) * iw, v, place);
            // The weight in 256ths, rounded: 0.5 gives 128, and anything below about 0.002 gives
            // 0. Both pure cases copy bytes unchanged and fetch one layer instead of two.
            const int wi = static_cast<int>(k.w * 256.f + 0.5f);
            uint8_t* d = dst + x * Bpp;
            const uint8_t* hereA = rowA + x * Bpp;
            const uint8_t* hereB = rowB + x * Bpp;
            if (wi <= 0) {
                std::memcpy(d, fetch(k.s0, k.here0, k.u0, k.v0, x, y, hereA, hereB), Bpp);
            } else if (wi >= 256) {
                std::memcpy(d, fetch(k.s1, k.here1, k.u1, k.v1, x, y, hereA, hereB), Bpp);
            } else if (Bpp == 4) {
                // the four bytes at once, two by two in the halves of 32-bit words
                uint32_t p0, p1;
                // memcpy rather than a cast, because the rows carry no promise of alignment for
                // 32-bit reads; compilers turn it into a plain load.
                std::memcpy(&p0, fetch(k.s0, k.here0, k.u0, k.v0, x, y, hereA, hereB), 4);
                std::memcpy(&p1, fetch(k.s1, k.here1, k.u1, k.v1, x, y, hereA, hereB), 4);
                const uint32_t w1 = static_cast<uint32_t>(wi), w0 = 256 - w1;
                // Bytes 0 and 2 sit alone in 16-bit halves. The weights sum to 256, so a half
                // reaches at most 255 * 256 + 128 = 65408 and cannot carry into its neighbour. The
                // added 0x80 rounds the division by 256.
                const uint32_t rb =
                    (((p0 & 0x00FF00FFU) * w0 + (p1 & 0x00FF00FFU) * w1 + 0x00800080U) >> 8) & 0x00FF00FFU;
                // Bytes 1 and 3 are moved down for the multiplication, and the product leaves each
                // result in the upper half of its 16 bits. That is already the place it needs in
                // the output, so a mask replaces shifting down and up again.
                const uint32_t ga =
                    ((((p0 >> 8) & 0x00FF00FFU) * w0 + ((p1 >> 8) & 0x00FF00FFU) * w1 + 0x00800080U)) &
                    0xFF00FF00U;
                const uint32_t out = rb | ga;
                std::memcpy(d, &out, 4);
            } else {
                const uint8_t s0 = *fetch(k.s0, k.here0, k.u0, k.v0, x, y, hereA, hereB);
                const uint8_t s1 = *fetch(k.s1, k.here1, k.u1, k.v1, x, y, hereA, hereB);
                *d = static_cast<uint8_t>((s0 * (256 - wi) + s1 * wi + 128) >> 8);
            }
        }
    }
}

// f is called for each pixel of each plane, and the planes have to agree, so it should depend on
// nothing but its arguments and values fixed for the frame. Working in relative coordinates is
// what lets one f serve all planes.
template <class F> void Draw(Job& j, F&& f)
{
    if (j.yuv) {
        for (int pl = 0; pl < 3; ++pl) {
            DrawPlane<1>(j, pl, f);
        }
    } else {
        DrawPlane<4>(j, 0, f);
    }
}

// A separable box blur of radius r over every plane of the canvas (half the radius on the chroma
// planes), each byte with its neighbours of the same channel: first along the rows, then down the
// columns with a running sum per column, so both passes read the memory in order.
void BoxBlur(AVFrame* f, bool yuv, int radius)
{
    // Works in place on the finished canvas. Beyond the border the edge pixel is repeated, so the
    // divisor stays the same everywhere and the edges do not darken.
    const int planes = yuv ? 3 : 1;
    const int bpp = yuv ? 1 : 4;
    std::vector<uint8_t> row, copy;
    std::vector<int> sums;
    for (int pl = 0; pl < planes; ++pl) {
        const int shift = pl ? 1 : 0;
        const int pw = yuv ? (f->width + shift) >> shift : f->width;
        const int ph = yuv ? (f->height + shift) >> shift : f->height;
        // At least 1 on each plane, so a radius of 1 still blurs chroma although half of it rounds
        // to 0. A caller that wants no blur must not call this at all.
        const int r = std::max(1, yuv && pl ? radius / 2 : radius);
        const int n = 2 * r + 1;
        // For n = 5 scale is 13107, and a sum of 500 gives (500 * 13107 + 32768) >> 16 = 100.
        // Because scale is rounded down, a window full of 255 cannot exceed 255, and the product
        // stays far below the 32-bit limit.
        const uint32_t scale = (1U << 16) / n; // x / n as (x * scale) >> 16, rounded
        const int bytes = pw * bpp;
        row.resize(bytes);
        for (int y = 0; y < ph; ++y) {
            uint8_t* line = f->data[pl] + static_cast<ptrdiff_t>(y) * f->linesize[pl];
            // The row is overwritten from the left while the window still needs the original bytes
            // behind it, hence the copy.
            std::memcpy(row.data(), line, bytes);
            for (int c = 0; c < bpp; ++c) {
                int sum = 0;
                for (int i = -r; i <= r; ++i) {
                    sum += row[std::clamp(i, 0, pw - 1) * bpp + c];
                }
                for (int x = 0; x < pw; ++x) {
                    line[x * bpp + c] =
                        static_cast<uint8_t>((static_cast<uint32_t>(sum) * scale + 32768) >> 16);
                    // Moves the window one pixel on. With r = 2 at x = 0 the window -2..2 becomes
                    // -1..3: pixel 3 enters, and the one that leaves is the repeated pixel 0.
                    sum += row[std::min(x + r + 1, pw - 1) * bpp + c] - row[std::max(x - r, 0) * bpp + c];
                }
            }
        }
        // The second pass reads the result of the first from this copy, as it too writes over rows
        // that are still inside its window.
        copy.resize(static_cast<size_t>(bytes) * ph);
        for (int y = 0; y < ph; ++y) {
            std::memcpy(copy.data() + static_cast<size_t>(y) * bytes,
                        f->data[pl] + static_cast<ptrdiff_t>(y) * f->linesize[pl], bytes);
        }
        auto source = [&](int y) {
            return copy.data() + static_cast<size_t>(std::clamp(y, 0, ph - 1)) * bytes;
        };
        // One sum per byte column, filled with the window of row 0. The rows from -r to 0 are
        // clamped and all add row 0.
        sums.assign(bytes, 0);
        for (int k = -r; k <= r; ++k) {
            const uint8_t* in = source(k);
            for (int i = 0; i < bytes; ++i) {
                sums[i] += in[i];
            }
        }
        for (int y = 0; y < ph; ++y) {
            uint8_t* line = f->data[pl] + static_cast<ptrdiff_t>(y) * f->linesize[pl];
            const uint8_t* enter = source(y + r + 1);
            const uint8_t* leave = source(y - r);
            for (int i = 0; i < bytes; ++i) {
                line[i] = static_cast<uint8_t>((static_cast<uint32_t>(sums[i]) * scale + 32768) >> 16);
                // Comes after the output of this row and prepares the window of the next one.
                // enter is row y + r + 1 and leave is row y - r, both clamped to the plane.
                sums[i] += enter[i] - leave[i];
            }
        }
    }
}

// The 0..1 order of the cells of a grid in which a mosaic of the kind turns them.
std::vector<float> MosaicOrder(int kind, int cols, int rows, uint32_t seed)
{
    // Gives each cell a sort key that depends on the kind, then replaces the keys by evenly spaced
    // ranks. Because of the ranks the cells turn at a steady pace whatever the scale of the keys.
    // It runs anew for each frame, so the result must depend on the arguments alone.
    const int n = cols * rows;
    std::vector<float> key(n);
    auto at = [&](int i, int j) -> float& { return key[j * cols + i]; };
    if (kind == 0 || kind == 1) { // spiral from the edge inwards (or back)
        // l, t, r and b bound the ring still to be numbered and k is the next number. A 3 by 3
        // grid ends with a ring of one cell, its centre, which receives 8.
        int l = 0, t = 0, r = cols - 1, b = rows - 1, k = 0;
        while (l <= r && t <= b) {
            for (int i = l; i <= r; ++i)
                at(i, t) = static_cast<float>(k++);
            for (int j = t + 1; j <= b; ++j)
                at(r, j) = static_cast<float>(k++);
            // When the ring is a single row, the way back would number its cells a second time.
            // The test on l and r does the same for a single column.
            if (t < b) {
                for (int i = r - 1; i >= l; --i)
                    at(i, b) = static_cast<float>(k++);
            }
            if (l < r) {
                for (int j = b - 1; j > t; --j)
                    at(l, j) = static_cast<float>(k++);
            }
            ++l, ++t, --r, --b;
        }
        if (kind == 1) {
            for (float& v : key)
                v = n - 1 - v;
        }
    } else {
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const float cx = (i + 0.5f) / cols - 0.5f, cy = (j + 0.5f) / rows - 0.5f;
                float v = 0;
                switch (kind) {
                case 2:
                    // Odd rows run backwards, so the path snakes: with 8 columns the cell at
                    // column 7 of row 0 has key 7 and the one right below it key 8.
                    v = static_cast<float>(j * cols + (j % 2 ? cols - 1 - i : i));
                    break; // strips
                case 3:
                case 6:
                    // Adding the kind gives 3 and 6 different orders under the same seed.
                    v = Hash(i, j, seed + kind);
                    break; // random
                case 4:
                    // With the arguments in this order the angle is 0 straight up and grows
                    // clockwise, so a cell to the right of the centre gets 0.25. Fract turns the
                    // negative angles of the left half into 0.5 to 1.
                    v = Fract(std::atan2(cx, -cy) / (2 * kPi));
                    break; // clockwise
                case 5:
                    v = Fract(-std::atan2(cx, -cy) / (2 * kPi));
                    break; // counter
                case 7:
                    v = static_cast<float>(i + j);
                    break; // corners
                case 8:
                    v = static_cast<float>(cols - 1 - i + j);
                    break;
                case 9:
                    v = static_cast<float>(cols - 1 - i + rows - 1 - j);
                    break;
                case 10:
                    v = static_cast<float>(i + rows - 1 - j);
                    break;
                case 11:
                    v = static_cast<float>(i * rows + j);
                    break; // walls
                case 12:
                    v = static_cast<float>((cols - 1 - i) * rows + j);
                    break;
                case 13:
                    v = static_cast<float>(j * cols + i);
                    break;
                case 14:
                    v = static_cast<float>((rows - 1 - j) * cols + i);
                    break;
                case 15:
                    // Cells with an even i + j get keys below cols and the others keys from cols
                    // upwards, so one colour of the board turns completely, column by column,
                    // before the other begins. The kinds after it change only the direction.
                    v = static_cast<float>(((i + j) % 2) * cols + i);
                    break; // chess
                case 16:
                    v = static_cast<float>(((i + j) % 2) * cols + cols - 1 - i);
                    break;
                case 17:
                    v = static_cast<float>(((i + j) % 2) * rows + j);
                    break;
                default:
                    v = static_cast<float>(((i + j) % 2) * rows + rows - 1 - j);
                    break;
                }
                at(i, j) = v;
            }
        }
    }
    // ranks 0..1 by key
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    // The stable sort keeps equal keys in reading order, for example the cells of one diagonal in
    // kinds 7 to 10. An arbitrary order among them could differ from one frame to the next and
    // make cells flicker back.
    std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return key[x] < key[y]; });
    std::vector<float> rank(n);
    // Ranks run from 0 to (n - 1) / n. In a grid of 48 the last cell gets 47 / 48, so it too turns
    // before the transition ends.
    for (int i = 0; i < n; ++i)
        rank[idx[i]] = static_cast<float>(i) / n;
    return rank;
}

// The cell of a tiling that holds (X, Y) (picture heights): its index and the point relative to
// the cell's centre in cell units, and the test whether a point relative to the centre lies in
// the cell.
struct Cell
{
    // The identity of the cell, fed to Hash to give it an order of its own. For triangles the
    // lowest bit of i tells the upper half of a square from the lower one.
    int i, j;
    float dx, dy; // from the centre, in cell units
};

// Pixels of the same cell must get the same i and j, or a piece would fall apart when its order is
// hashed. The centre offsets are what InShrunkCell tests and what the shattered pieces rotate.
Cell CellOf(int shape, float X, float Y, float size)
{
    Cell c{};
    const float x = X / size, y = Y / size;
    switch (shape) {
    case 0: { // hexagons, pointed at the top, of radius one half
        const float R = 0.5f;
        // q and r are slanted axes along which the centres of the hexagons have whole coordinates;
        // with -q - r as a third axis the three sum to 0.
        const float q = (0.57735f * x - y / 3.f) / R, r = (2.f / 3.f * y) / R;
        // Rounding the three separately can break the zero sum. The coordinate that moved furthest
        // is therefore recomputed from the other two, which gives the nearest centre instead of a
        // neighbour near the corners. If it was ry, nothing needs correcting, as ry is not used
        // afterwards.
        float rx = std::round(q), rz = std::round(r), ry = std::round(-q - r);
        const float ddx = std::fabs(rx - q), ddz = std::fabs(rz - r), ddy = std::fabs(ry + q + r);
        if (ddx > ddy && ddx > ddz) {
            rx = -ry - rz;
        } else if (ddz > ddy) {
            rz = -rx - ry;
        }
        c.i = static_cast<int>(rx);
        c.j = static_cast<int>(rz);
        // Converts the whole coordinates back into the centre's position, 1.7320508 being sqrt(3),
        // and measures the point from there.
        c.dx = x - R * 1.7320508f * (rx + rz / 2);
        c.dy = y - R * 1.5f * rz;
        break;
    }
    case 1: { // rhombuses: a square grid turned by 45 degrees
        const float a = (x + y) * 0.7071f, b = (x - y) * 0.7071f;
        c.i = static_cast<int>(std::floor(a));
        c.j = static_cast<int>(std::floor(b));
        c.dx = Fract(a) - 0.5f;
        c.dy = Fract(b) - 0.5f;
        break;
    }
    case 2:
    case 3:
    case 4: { // bricks, rows shifted by a half (or a third, a quarter)
        // A row is half a unit high. At y = 0.8 the row is 1, and the fraction 0.6 gives dy = 0.1
        // * 0.5 = 0.05, so dy stays within a quarter either way.
        const float row = std::floor(y * 2);
        const float shift = shape == 2 ? 0.5f : shape == 3 ? 0.33f : 0.25f;
        const float xs = x + row * shift;
        c.i = static_cast<int>(std::floor(xs));
        c.j = static_cast<int>(row);
        c.dx = Fract(xs) - 0.5f;
        c.dy = (Fract(y * 2) - 0.5f) * 0.5f;
        break;
    }
    case 8:
    case 9: { // inclined bricks
        // Shears the plane by half a unit per unit of height before laying ordinary half-shifted
        // bricks, which makes the upright joints lean.
        const float a = x + y * (shape == 8 ? 0.5f : -0.5f);
        const float row = std::floor(y * 2);
        const float xs = a + row * 0.5f;
        c.i = static_cast<int>(std::floor(xs));
        c.j = static_cast<int>(row);
        c.dx = Fract(xs) - 0.5f;
        c.dy = (Fract(y * 2) - 0.5f) * 0.5f;
        break;
    }
    default: { // triangles: squares cut by a diagonal (the second and third turn it by cell)
        const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
        float fx = Fract(x), fy = Fract(y);
        bool flip = shape == 6 ? ((i + j) & 1) != 0 : shape == 7 ? (j & 1) != 0 : false;
        if (flip) {
            fx = 1 - fx;
        }
        const bool upper = fy < fx;
        // Doubling i leaves room for the half, so the two triangles of a square are separate cells
        // with an order each.
        c.i = i * 2 + (upper ? 1 : 0);
        c.j = j;
        // from the triangle's centroid
        const float gx = upper ? 2.f / 3 : 1.f / 3, gy = upper ? 1.f / 3 : 2.f / 3;
        c.dx = fx - gx;
        c.dy = fy - gy;
        if (flip) {
            c.dx = -c.dx;
        }
        break;
    }
    }
    return c;
}

// Whether the point relative to the cell's centre, scaled up by 1/s, is still in the cell (for
// the collapsing cells and the flying pieces). Triangles are the upper (odd i) or lower half of
// their square, measured from their centroid.
bool InShrunkCell(int shape, const Cell& c, float dx, float dy, float s)
{
    // A cell shrunk to nothing contains no point. Returning here also keeps the division below
    // away from zero.
    if (s <= 0) {
        return false;
    }
    // Enlarging the point is the same as shrinking the cell: at s = 0.5 an offset of 0.3 becomes
    // 0.6 and falls outside a half width of 0.5.
    const float x = dx / s, y = dy / s;
    switch (shape) {
    case 0:
        // The hexagon of CellOf, with its upright sides at 0.433 from the centre and slanted ones
        // that meet in a tip at 0.5 above and below.
        return std::fabs(x) <= 0.433f && std::fabs(x) * 0.57735f + std::fabs(y) <= 0.5f;
    case 1:
        return std::fabs(x) < 0.5f && std::fabs(y) < 0.5f;
    case 5:
    case 6:
    case 7: {
        const bool upper = (c.i & 1) != 0;
        // Goes back from the centroid to the corner of the square, where the test of a half is a
        // comparison of fx with fy.
        const float fx = x + (upper ? 2.f / 3 : 1.f / 3), fy = y + (upper ? 1.f / 3 : 2.f / 3);
        return upper ? (fy >= 0 && fy <= fx && fx <= 1) : (fx >= 0 && fx <= fy && fy <= 1);
    }
    default:
        return std::fabs(x) < 0.5f && std::fabs(y) < 0.25f;
    }
}

// xfade's formula for the style at xfade's progress P (1 at the start, 0 at the end).
[[gnu::always_inline]] inline Pick XfadePick(int style, float P, float u, float v, const Place& pl)
{
    // P runs the other way from the progress used elsewhere, and Render passes 1 - p. The formulas
    // count in whole pixels of the current plane, as xfade does, rather than in the pixel centres
    // that u and v stand for. Each caller passes a style known at compile time, so the switch
    // folds to one case once it is inlined.
    const float x = static_cast<float>(pl.x), y = static_cast<float>(pl.y);
    const float w = static_cast<float>(pl.pw), h = static_cast<float>(pl.ph);
    // xfade's mix(a, b, m) is a * m + b * (1 - m); mix(outgoing, incoming, m) gives the incoming
    // picture the weight 1 - m, mix(incoming, outgoing, m) the weight m
    switch (style) {
    case XfFade:
        return Weight(1 - P);
    case XfWipeLeft:
        // With w = 100 and P = 0.75, columns 0 to 75 still show the outgoing picture and 76 to 99
        // the incoming one. The edge therefore travels to the left as P falls.
        return Weight(pl.x > static_cast<int>(w * P) ? 1.f : 0.f);
    case XfWipeRight:
        return Weight(pl.x > static_cast<int>(w * (1 - P)) ? 0.f : 1.f);
    case XfWipeUp:
        return Weight(pl.y > static_cast<int>(h * P) ? 1.f : 0.f);
    case XfWipeDown:
        return Weight(pl.y > static_cast<int>(h * (1 - P)) ? 0.f : 1.f);
    case XfSlideLeft:
    case XfSlideRight:
    case XfSlideUp:
    case XfSlideDown: {
        const bool across = style == XfSlideLeft || style == XfSlideRight;
        const int size = across ? pl.pw : pl.ph;
        // Where the pixel falls in the incoming picture, before wrapping. For a slide to the left
        // with size 100 and P = 0.75, z is -75: pixel 80 gives 5, column 5 of the incoming
        // picture, while pixel 10 gives -65, which wraps to column 35 of the outgoing one.
        const int z = static_cast<int>((style == XfSlideLeft || style == XfSlideUp ? -P : P) * size);
        const int zx = z + (across ? pl.x : pl.y);
        // The remainder of a negative number is negative or zero in C++, so size is added and the
        // remainder taken again.
        const int zz = ((zx % size) + size) % size;
        const float at = (zz + 0.5f) / size;
        const Source s = zx >= 0 && zx < size ? kB : kA;
        return across ? At(s, at, v) : At(s, u, at);
    }
    case XfFadeBlack:
    case XfFadeWhite: {
        // three layers: the outgoing picture towards the ground, the ground towards the incoming
        // one, and a mix of the two; drawn here as the ground mixed with the nearer picture
        const Source g = style == XfFadeBlack ? kBlack : kWhite;
        const float phase = 0.2f;
        const float m1 = Smooth(1 - phase, 1, P); // weight of A in its layer
        const float m2 = Smooth(phase, 1, P);     // weight of the ground in the second
        // out = (A m1 + G (1 - m1)) P + (G m2 + B (1 - m2)) (1 - P)
        const float wa = m1 * P, wb = (1 - m2) * (1 - P);
        // The three weights sum to 1. At P = 0.9 the outgoing picture has 0.45, the incoming one
        // about 0.004, and the ground gets the remaining 0.546.
        const float wg = 1 - wa - wb;
        // A and B never both carry weight above a sliver: mix the larger with the ground
        if (wa >= wb) {
            Pick k;
            k.s0 = kA;
            k.s1 = g;
            k.here1 = true;
            // The smaller picture's weight is dropped and the other two are scaled to sum to 1
            // again; in the example above the ground is mixed in at 0.546 / 0.996 = 0.548. The
            // lower bound keeps the divisor above zero.
            k.w = Clamp01(wg / std::max(1e-6f, wa + wg));
            return k;
        }
        Pick k;
        k.s0 = g;
        k.s1 = kB;
        k.w = Clamp01(wb / std::max(1e-6f, wb + wg));
        return k;
    }
    case XfSmoothLeft:
        // The ramp is one picture wide and P * 2 moves it by two. At P = 1 the argument is at most
        // 0 everywhere, so nothing has changed yet; at P = 0 it is at least 1 everywhere. The
        // formulas with - P * 2 further down are built the same way.
        return Weight(Smooth(0, 1, 1 + x / w - P * 2));
    case XfSmoothRight:
        return Weight(Smooth(0, 1, 1 + (w - 1 - x) / w - P * 2));
    case XfSmoothUp:
        return Weight(Smooth(0, 1, 1 + y / h - P * 2));
    case XfSmoothDown:
        return Weight(Smooth(0, 1, 1 + (h - 1 - y) / h - P * 2));
    case XfCircleOpen:
    case XfCircleClose: {
        const float z = std::hypot(w / 2, h / 2);
        // d runs from 0 at the centre to 1 at a corner, and q from 1.5 down to -1.5, enough to
        // carry the whole ramp across that range. m is the share of the outgoing picture, hence
        // the 1 - m.
        const float q = (P - 0.5f) * 3;
        const float d = std::sqrt((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)) / z;
        const float m = Smooth(0, 1, style == XfCircleOpen ? d + q : 1 - d + q);
        return Weight(1 - m);
    }
    case XfVertOpen:
        // The fabs term is 0 on the middle line and 1 at the sides. Subtracting it lets the middle
        // turn first; adding it, as the close styles do, lets the sides turn first.
        return Weight(Smooth(0, 1, 2 - std::fabs((x - w / 2) / (w / 2)) - P * 2));
    case XfVertClose:
        return Weight(Smooth(0, 1, 1 + std::fabs((x - w / 2) / (w / 2)) - P * 2));
    case XfHorzOpen:
        return Weight(Smooth(0, 1, 2 - std::fabs((y - h / 2) / (h / 2)) - P * 2));
    case XfHorzClose:
        return Weight(Smooth(0, 1, 1 + std::fabs((y - h / 2) / (h / 2)) - P * 2));
    case XfPixelize: {
        const float d = std::min(P, 1 - P);
        const float dist = std::ceil(d * 50) / 50;
        const float sq = 2 * dist * std::min(w, h) / 20;
        float sx = x, sy = y;
        if (dist > 0) {
            sx = std::min((std::floor(x / sq) + 0.5f) * sq, w - 1);
            sy = std::min((std::floor(y / sq) + 0.5f) * sq, h - 1);
        }
        const float su = (static_cast<int>(sx) + 0.5f) / w, sv = (static_cast<int>(sy) + 0.5f) / h;
        return Mix(kA, su, sv, kB, su, sv, 1 - P);
    }
    case XfDiagTl:
        // The product of the two relative distances is largest in the right bottom corner, so that
        // corner turns first and the change sweeps towards the left top. The other three diagonals
        // mirror one or both factors.
        return Weight(Smooth(0, 1, 1 + x / w * y / h - P * 2));
    case XfDiagTr:
        return Weight(Smooth(0, 1, 1 + (w - 1 - x) / w * y / h - P * 2));
    case XfDiagBl:
        return Weight(Smooth(0, 1, 1 + x / w * (h - 1 - y) / h - P * 2));
    case XfDiagBr:
        return Weight(Smooth(0, 1, 1 + (w - 1 - x) / w * (h - 1 - y) / h - P * 2));
    case XfHlSlice: {
        // Ten slats, each opening by its own share s, which rises from left to right as P falls.
        // At P = 0.5 a slat at x / w = 0.5 has s = 0.5, so the first half of it shows the incoming
        // picture, while one at 0.25 is still closed.
        const float s = Smooth(-0.5f, 0, x / w - P * 1.5f);
        return Weight(s <= Fract(10 * x / w) ? 0.f : 1.f);
    }
    case XfVuSlice: {
        const float s = Smooth(-0.5f, 0, y / h - P * 1.5f);
        return Weight(s <= Fract(10 * y / h) ? 0.f : 1.f);
    }
    case XfWipeTl: {
        // The outgoing picture is kept in a rectangle that shrinks into the corner named by the
        // style. The other three corners change only which side of zw and zh is kept.
        const int zw = static_cast<int>(w * P), zh = static_cast<int>(h * P);
        return Weight(pl.y <= zh && pl.x <= zw ? 0.f : 1.f);
    }
    case XfWipeTr: {
        const int zw = static_cast<int>(w * (1 - P)), zh = static_cast<int>(h * P);
        return Weight(pl.y <= zh && pl.x > zw ? 0.f : 1.f);
    }
    case XfWipeBl: {
        const int zw = static_cast<int>(w * P), zh = static_cast<int>(h * (1 - P));
        return Weight(pl.y > zh && pl.x <= zw ? 0.f : 1.f);
    }
    case XfWipeBr: {
        const int zw = static_cast<int>(w * (1 - P)), zh = static_cast<int>(h * (1 - P));
        return Weight(pl.y > zh && pl.x > zw ? 0.f : 1.f);
    }
    case XfSqueezeH: {
        // P is the height left to the outgoing picture: at P = 0.5 the row at a quarter of the
        // height maps to z = 0, its first row, and rows above that show the incoming picture.
        const float z = 0.5f + (y / h - 0.5f) / P;
        if (z < 0 || z > 1) {
            return Only(kB);
        }
        // z counts from the first row to the last, so it is rounded to a row and moved to that
        // row's centre, where the truncating lookup finds it again.
        return At(kA, u, (std::lround(z * (h - 1)) + 0.5f) / h);
    }
    case XfSqueezeV: {
        const float z = 0.5f + (x / w - 0.5f) / P;
        if (z < 0 || z > 1) {
            return Only(kB);
        }
        return At(kA, (std::lround(z * (w - 1)) + 0.5f) / w, v);
    }
    default: { // zoomin
        // The zoom uses the first half of the transition, P from 1 to 0.5, in which zf falls to 0
        // and the outgoing picture ends as its centre pixel. The fade to the incoming picture
        // fills the second half and does not begin before.
        const float zf = Smooth(0.5f, 1, P);
        const float zu = zf * (x / w - 0.5f) + 0.5f, zv = zf * (y / h - 0.5f) + 0.5f;
        const int iu = static_cast<int>(std::ceil(zu * (w - 1))),
                  iv = static_cast<int>(std::ceil(zv * (h - 1)));
        Pick k = Mix(kA, (iu + 0.5f) / w, (iv + 0.5f) / h, kB, u, v, 1 - Smooth(0, 0.5f, P));
        k.here1 = true;
        return k;
    }
    }
}

// A copy of the outgoing plane pl, which the drawing reads while it writes the canvas.
void KeepOutgoing(Job& j, int pl, int bytes, int rows)
{
    // For the drawing functions that do not pass through DrawPlane. It must run before anything is
    // written to plane pl of the canvas.
    j.aStride[pl] = bytes;
    j.a[pl].resize(static_cast<size_t>(bytes) * rows);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(j.a[pl].data() + static_cast<size_t>(y) * bytes,
                    j.canvas->data[pl] + static_cast<ptrdiff_t>(y) * j.canvas->linesize[pl],
                    static_cast<size_t>(bytes));
    }
}

// xfade's pixelize: both pictures sampled at the middle of the pixel's square, mixed by one
// weight. The squares' sample columns and rows are worked out once per frame, so the pixels are
// whole-number lookups and one integer mix.
template <int Bpp> void DrawPixelizePlane(Job& j, int pl, float P)
{
    const int fw = j.canvas->width, fh = j.canvas->height;
    const int shift = pl ? 1 : 0;
    const int pw = Bpp == 1 ? (fw + shift) >> shift : fw;
    const int ph = Bpp == 1 ? (fh + shift) >> shift : fh;
    KeepOutgoing(j, pl, pw * Bpp, ph);
    const float w = static_cast<float>(pw), h = static_cast<float>(ph);
    const float d = std::min(P, 1 - P);
    // The size of the squares moves in steps of a fiftieth rather than with every frame. It peaks
    // at P = 0.5, where a plane of 1080 rows has squares of 2 * 0.5 * 1080 / 20 = 54 pixels.
    const float dist = std::ceil(d * 50) / 50;
    const float sq = 2 * dist * std::min(w, h) / 20;
    // the index a sample place (relative) falls on, as the per-pixel lookup takes it
    auto index = [](float s, float size, int count) {
        const float rel = (static_cast<int>(s) + 0.5f) / size;
        return std::clamp(static_cast<int>(rel * count), 0, count - 1);
    };
    std::vector<int> column(static_cast<size_t>(pw));
    for (int x = 0; x < pw; ++x) {
        // The middle of the square x falls in, held back to the last column for a square that is
        // cut off at the right. A dist of 0 would make sq 0 and the division meaningless, so the
        // pixel then stands for itself.
        const float sx = dist > 0 ? std::min((std::floor(x / sq) + 0.5f) * sq, w - 1) : static_cast<float>(x);
        // Stored as a byte offset, so the inner loops need no multiplication by the pixel size.
        column[static_cast<size_t>(x)] = index(sx, w, pw) * Bpp;
    }
    const int wi = static_cast<int>((1 - P) * 256.f + 0.5f);
    const uint8_t* aBase = j.a[pl].data();
    const int aStride = j.aStride[pl];
    const uint8_t* bBase = j.next->data[pl];
    const int bStride = j.next->linesize[pl];
    for (int y = 0; y < ph; ++y) {
        const float sy = dist > 0 ? std::min((std::floor(y / sq) + 0.5f) * sq, h - 1) : static_cast<float>(y);
        const int iy = index(sy, h, ph);
        const uint8_t* rowA = aBase + static_cast<ptrdiff_t>(iy) * aStride;
        const uint8_t* rowB = bBase + static_cast<ptrdiff_t>(iy) * bStride;
        uint8_t* dst = j.canvas->data[pl] + static_cast<ptrdiff_t>(y) * j.canvas->linesize[pl];
        if (wi <= 0 || wi >= 256) {
            const uint8_t* from = wi <= 0 ? rowA : rowB;
            for (int x = 0; x < pw; ++x) {
                std::memcpy(dst + x * Bpp, from + column[static_cast<size_t>(x)], Bpp);
            }
            continue;
        }
        const int w1 = wi, w0 = 256 - wi;
        for (int x = 0; x < pw; ++x) {
            const uint8_t* a = rowA + column[static_cast<size_t>(x)];
            const uint8_t* b = rowB + column[static_cast<size_t>(x)];
            for (int c = 0; c < Bpp; ++c) {
                dst[x * Bpp + c] = static_cast<uint8_t>((a[c] * w0 + b[c] * w1 + 128) >> 8);
            }
        }
    }
}

// One drawing function per xfade style, so that each style's formula is compiled on its own.
template <int Style> void DrawXfade(Job& j, float P)
{
    if constexpr (Style == XfPixelize) {
        if (j.yuv) {
            for (int pl = 0; pl < 3; ++pl) {
                DrawPixelizePlane<1>(j, pl, P);
            }
        } else {
            DrawPixelizePlane<4>(j, 0, P);
        }
    } else if constexpr (Style == XfFade || Style == XfFadeBlack || Style == XfFadeWhite) {
        // the same two layers for every pixel: worked out once
        const Place any{0, 0, 1, 1, 1, 1, 1};
        // The fades ignore the position, so a picture of one pixel stands in; its sizes of 1 keep
        // the set-up free of divisions by zero.
        const Pick k = XfadePick(Style, P, 0, 0, any);
        Draw(j, [k](float, float, const Place&) { return k; });
    } else {
        Draw(j, [P](float u, float v, const Place& pl) { return XfadePick(Style, P, u, v, pl); });
    }
}

// Expands 0, 1, 2 and so on into one function pointer per style, so entry i draws the style
// numbered i and a lookup takes the place of a switch.
template <int... Styles>
std::array<void (*)(Job&, float), sizeof...(Styles)> XfadeDrawers(std::integer_sequence<int, Styles...>)
{
    return {&DrawXfade<Styles>...};
}

// A field wipe: the incoming picture shows where g < p, with a soft edge of width soft.
float Reveal(float g, float p, float soft)
{
    // The hard form, with a weight of 0 or 1 and no mixing at the edge. It also keeps a softness
    // of 0 away from the division below.
    if (soft <= 0) {
        return g < p ? 1.f : 0.f;
    }
    // p is stretched by the softness so that the ramp starts outside the picture and ends outside
    // it. With soft = 0.25 and p = 0.5 the weight is 1 up to g = 0.375, a half at 0.5 and 0 from
    // 0.625. For g within 0..1 it is 0 throughout at p = 0 and 1 throughout at p = 1.
    return Smooth(0, 1, (p * (1 + soft) - g) / soft);
}

float Ease(float t)
{
    return Smooth(0, 1, t);
}

// A picture turned by angle and scaled by s about (cx, cy) (relative coordinates): where a pixel
// of the result lies in the picture; false outside it.
bool Turned(float u, float v, float cx, float cy, float angle, float s, float aspect, float& su, float& sv)
{
    // A picture this small shows nothing, and the scale is a divisor below.
    if (s <= 1e-4f) {
        return false;
    }
    // x is brought to picture heights before turning and back afterwards. Rotating plain relative
    // coordinates would skew a picture that is not square. The rotation is the inverse one, as it
    // leads from the result to the source.
    const float x = (u - cx) * aspect, y = v - cy;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float rx = (x * c + y * sn) / s, ry = (-x * sn + y * c) / s;
    su = rx / aspect + cx;
    sv = ry + cy;
    return Inside(su, sv);
}

// A picture seen turned about an axis (the vertical one through ax, when across): scaled by
// cos along the axis, and nearer edge taller by a perspective of k.
bool Flipped(float u, float v, float ax, float cosine, float k, bool across, float& su, float& sv)
{
    const float c = std::fabs(cosine);
    // Seen edge-on the picture has no width; the caller draws its ground instead, and the division
    // by c is avoided.
    if (c < 1e-3f) {
        return false;
    }
    const float a = across ? u : v, b = across ? v : u;
    const float ra = (a - ax) / c + ax;
    // The square root is the sine of the angle, so the perspective vanishes when the picture faces
    // the viewer. With a cosine of 0.6 and k = 0.5 the edge at ra = 1 is taller by 1 + 0.5 * 0.5 *
    // 0.8 = 1.2 and the opposite edge shrinks to 0.8. The sign of k chooses the nearer edge.
    const float persp = 1 + k * (ra - 0.5f) * std::sqrt(std::max(0.f, 1 - c * c));
    if (persp <= 0.05f) {
        return false;
    }
    const float rb = (b - 0.5f) / persp + 0.5f;
    su = across ? ra : rb;
    sv = across ? rb : ra;
    return Inside(su, sv);
}

// A picture turning about a hinge over a ground (the swings and doors). Along the axis across
// the hinge (x when alongX) each line of pixels shows one line of the moving picture, or the
// ground; along the other axis the line is squeezed about its middle by its own factor. line(a,
// ra, k) gives, for the line at a (0..1 across), the moving picture's line ra (0..1) and the
// factor k, or false for the ground. The lines are worked out once per frame, so the pixels are a
// multiply, a compare and a whole-number lookup.
template <int Bpp, class Line>
void DrawHingePlane(Job& j, int pl, bool alongX, Source moving, Source ground, Line&& line)
{
    // Bypasses Draw because whole lines share one calculation. Callers pass kA as the ground only
    // together with a moving kB: the ground pixels are then left as they are on the canvas and no
    // copy is made.
    const int fw = j.canvas->width, fh = j.canvas->height;
    const int shift = pl ? 1 : 0;
    const int pw = Bpp == 1 ? (fw + shift) >> shift : fw;
    const int ph = Bpp == 1 ? (fh + shift) >> shift : fh;
    // where the outgoing picture is the ground and does not move, its pixels stay on the canvas
    const bool groundStays = ground == kA && moving != kA;
    // Only a moving outgoing picture is sampled away from its own place, so only then is the copy
    // needed. It has to be taken before the loop below starts writing.
    if (moving == kA) {
        KeepOutgoing(j, pl, pw * Bpp, ph);
    }
    const int across = alongX ? pw : ph, other = alongX ? ph : pw;
    // per line across: the moving picture's line (-1: the ground) and the squeeze
    std::vector<int> from(static_cast<size_t>(across));
    std::vector<float> squeeze(static_cast<size_t>(across));
    for (int i = 0; i < across; ++i) {
        float ra = 0, k = 1;
        // Asked at the centre of the line in relative coordinates, so the same callback answers
        // for luma and for the smaller chroma planes.
        const bool shows = line((i + 0.5f) / across, ra, k);
        // -1 marks a line that shows nothing but ground; the pixel loops test for it before they
        // use the index.
        from[static_cast<size_t>(i)] = shows ? std::clamp(static_cast<int>(ra * across), 0, across - 1) : -1;
        squeeze[static_cast<size_t>(i)] = k;
    }
    uint8_t constant[4];
    Constant(ground, Bpp == 1, pl, constant);
    const uint8_t* movingBase = moving == kA ? j.a[pl].data() : j.next->data[pl];
    const int movingStride = moving == kA ? j.aStride[pl] : j.next->linesize[pl];
    const float half = other / 2.f;
    for (int y = 0; y < ph; ++y) {
        uint8_t* dst = j.canvas->data[pl] + static_cast<ptrdiff_t>(y) * j.canvas->linesize[pl];
        const uint8_t* groundRow =
            ground == kB ? j.next->data[pl] + static_cast<ptrdiff_t>(y) * j.next->linesize[pl] : nullptr;
        auto putGround = [&](int x) {
            if (!groundStays) {
                std::memcpy(dst + x * Bpp, groundRow ? groundRow + x * Bpp : constant, Bpp);
            }
        };
        if (alongX) {
            // each column its own source column and squeeze; this row's place about the middle
            const float b = y + 0.5f - half;
            for (int x = 0; x < pw; ++x) {
                const int sx = from[static_cast<size_t>(x)];
                // A factor above 1 pushes the outer places beyond the picture, where the ground
                // shows, and the line looks shorter. With 100 rows and a factor of 1.25, row 5
                // maps to -44.5 * 1.25 + 50 = -5.6 and is ground.
                const float rb = b * squeeze[static_cast<size_t>(x)] + half;
                if (sx < 0 || rb < 0 || rb >= other) {
                    putGround(x);
                    continue;
                }
                const int sy = std::min(static_cast<int>(rb), other - 1);
                std::memcpy(dst + x * Bpp, movingBase + static_cast<ptrdiff_t>(sy) * movingStride + sx * Bpp,
                            Bpp);
            }
        } else {
            // one source row and squeeze for the whole row
            const int sy = from[static_cast<size_t>(y)];
            if (sy < 0) {
                // A row of pure ground is copied in one go when it comes from the incoming
                // picture. If the ground is the outgoing picture, the row is already on the canvas
                // and nothing is done.
                if (groundRow && !groundStays) {
                    std::memcpy(dst, groundRow, static_cast<size_t>(pw) * Bpp);
                } else if (!groundStays) {
                    for (int x = 0; x < pw; ++x) {
                        std::memcpy(dst + x * Bpp, constant, Bpp);
                    }
                }
                continue;
            }
            const float k = squeeze[static_cast<size_t>(y)];
            const uint8_t* src = movingBase + static_cast<ptrdiff_t>(sy) * movingStride;
            for (int x = 0; x < pw; ++x) {
                const float rb = (x + 0.5f - half) * k + half;
                if (rb < 0 || rb >= other) {
                    putGround(x);
                    continue;
                }
                const int sx = std::min(static_cast<int>(rb), other - 1);
                std::memcpy(dst + x * Bpp, src + sx * Bpp, Bpp);
            }
        }
    }
}

// Splits the work by plane as Draw does. line is handed on as an lvalue and used again for each
// plane, so it must not use itself up.
template <class Line> void DrawHinge(Job& j, bool alongX, Source moving, Source ground, Line&& line)
{
    if (j.yuv) {
        for (int pl = 0; pl < 3; ++pl) {
            DrawHingePlane<1>(j, pl, alongX, moving, ground, line);
        }
    } else {
        DrawHingePlane<4>(j, 0, alongX, moving, ground, line);
    }
}

// One case per family. Most build a per-pixel function for Draw; values that are the same for the
// whole frame are computed before it, since the function runs for each pixel. The lambdas capture
// by reference, which works because Draw has finished with them when the case returns.
bool Render(const Spec& s, Job& j)
{
    const float p = j.p;
    const uint32_t seed = j.seed;
    switch (s.family) {
    case Family::Xfade: {
        // Built once and then indexed by the style number. Its length comes from XfZoomIn, the
        // last enumerator.
        static const auto table = XfadeDrawers(std::make_integer_sequence<int, XfZoomIn + 1>{});
        table[s.a](j, 1 - p);
        return true;
    }
    case Family::FadeZoom:
        Draw(j, [&](float u, float v, const Place&) {
            // out: the outgoing picture shrinks towards the centre; both: it grows while the
            // incoming one shrinks from twice its size to its own
            const float sa = s.a == 0 ? 1 - 0.6f * p : 1 + p;
            const float sb = s.a == 0 ? 1.f : 2 - p;
            const float au = (u - 0.5f) / sa + 0.5f, av = (v - 0.5f) / sa + 0.5f;
            const float bu = (u - 0.5f) / sb + 0.5f, bv = (v - 0.5f) / sb + 0.5f;
            // Outside the shrunken outgoing picture there is nothing to mix with, so the incoming
            // one shows at full strength.
            if (!Inside(au, av)) {
                return At(kB, bu, bv);
            }
            return Mix(kA, au, av, kB, bu, bv, p);
        });
        return true;
    case Family::Blur: {
        Draw(j, [&](float, float, const Place&) { return Weight(p); });
        // The two pictures are mixed first and the mixture is blurred, so one blur serves both.
        // The radius follows a sine, from nothing at the ends to 1080 / 24 = 45 pixels in the
        // middle for a short side of 1080.
        const int radius = static_cast<int>(
            std::lround(std::min(j.canvas->width, j.canvas->height) / 24.0 * std::sin(kPi * p)));
        // BoxBlur raises a radius of 0 to 1, so near the ends it has to be skipped for the picture
        // to stay sharp.
        if (radius > 0) {
            BoxBlur(j.canvas, j.yuv, radius);
        }
        return true;
    }
    case Family::ColorNoise: {
        const float band = 0.35f * std::sin(kPi * p);
        Draw(j, [&](float u, float v, const Place& pl) {
            const float r = Hash(static_cast<int>(u * pl.fw / 2), static_cast<int>(v * pl.fh / 2), seed);
            // Grains turn in the order of r, and those whose turn is near show noise. With band =
            // 0.35 at the midpoint that holds for r within 0.175 / 1.35 = 0.13 of p, roughly a
            // quarter of the grains. The sine makes the noise fade out at both ends.
            const float t = r * (1 + band) - band / 2;
            if (std::fabs(t - (p * (1 + band) - band / 2)) < band / 2) {
                return Only(kNoise);
            }
            return Weight(t < p * (1 + band) - band / 2 ? 1.f : 0.f);
        });
        return true;
    }
    case Family::Burn:
        Draw(j, [&](float u, float v, const Place& pl) {
            // a burn pattern: a smooth value noise of two octaves the flames eat through
            auto noise = [&](float x, float y, float scale, int salt) {
                // The corners of a lattice cell get hashed values, and a point between them gets
                // an eased average. Neighbouring cells hash the same shared corners, so no seams
                // appear. The salt keeps the two octaves apart.
                const float fx = x * scale, fy = y * scale;
                const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
                const float tx = Ease(fx - ix), ty = Ease(fy - iy);
                const float a = Hash(ix, iy, seed + salt), b = Hash(ix + 1, iy, seed + salt);
                const float c = Hash(ix, iy + 1, seed + salt), d = Hash(ix + 1, iy + 1, seed + salt);
                return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
            };
            const float X = u * pl.aspect, Y = v;
            // An average of hashes rarely comes near 0 or 1, so 0.15 to 0.85 is stretched to the
            // full range. Otherwise little would happen in the first and last part of the
            // transition.
            const float g = Clamp01((noise(X, Y, 4, 1) * 0.65f + noise(X, Y, 11, 2) * 0.35f - 0.15f) / 0.7f);
            if (s.a == 0) {
                return Weight(Reveal(g, p, 0));
            }
            const float w = Reveal(g, p, 0.12f);
            // The rim lies where the edge is half way. Fire is strongest at w = 0.5 and fades to
            // either side, laid over whichever picture dominates there, so it runs out into that
            // picture without a step.
            if (s.a == 2 && w > 0.02f && w < 0.98f) {
                Pick k;
                k.s1 = kFire;
                k.w = 1 - std::fabs(w - 0.5f) * 2;
                if (w > 0.5f) {
                    k.s0 = kB;
                }
                return k;
            }
            return Weight(w);
        });
        return true;
    case Family::Twirl: {
        // the turn falls off linearly with the distance from the centre; its cosine and sine are
        // taken from a table over the distance rather than per pixel
        const float strength = std::sin(kPi * p);
        const float aspect = static_cast<float>(j.canvas->width) / j.canvas->height;
        const float reach = std::hypot(aspect, 1.f) / 2;
        constexpr int kSteps = 2048;
        // One entry per distance step from the centre to the corner, 2049 in all, filled anew for
        // each frame because the angles depend on p.
        std::array<float, kSteps + 1> cosines, sines;
        for (int k = 0; k <= kSteps; ++k) {
            // Up to 4 pi, two full turns, at the centre in the middle of the transition, falling
            // to none at the corner. s.a is the sign of the turn.
            const float angle = s.a * 4 * kPi * strength * (1 - static_cast<float>(k) / kSteps);
            cosines[k] = std::cos(angle);
            sines[k] = std::sin(angle);
        }
        // Draining shrinks the picture down to 0.3 of its size at the midpoint; otherwise s.b
        // chooses growth to 1.5, shrinking to 0.5 or no change. The sine returns the size to 1 at
        // the end.
        const float zoom = s.c ? 1 - 0.7f * strength : 1 + 0.5f * s.b * strength;
        const float step = kSteps / reach;
        Draw(j, [&](float u, float v, const Place& pl) {
            const float x = (u - 0.5f) * pl.aspect, y = v - 0.5f;
            // Rounds to the nearest table entry. The upper limit guards the corner pixels, where
            // rounding could otherwise step past the last one.
            const int k = std::min(kSteps, static_cast<int>(std::sqrt(x * x + y * y) * step + 0.5f));
            const float c = cosines[k], sn = sines[k];
            const float su = (x * c + y * sn) / zoom / pl.aspect + 0.5f, sv = (-x * sn + y * c) / zoom + 0.5f;
            if (!Inside(su, sv)) {
                return Only(kBlack);
            }
            return Mix(kA, su, sv, kB, su, sv, Ease(p));
        });
        return true;
    }
    case Family::Twist:
        Draw(j, [&](float u, float v, const Place&) {
            // a sweep along the direction (sides, then corners): each line turns over about its
            // middle when the sweep passes, the outgoing picture on its face, the incoming one
            // on its back
            float d;
            bool across; // the lines are columns
            switch (s.a) {
            case 0:
                d = u, across = true;
                break;
            case 1:
                d = 1 - u, across = true;
                break;
            case 2:
                d = v, across = false;
                break;
            case 3:
                d = 1 - v, across = false;
                break;
            case 4:
                d = (u + v) / 2, across = true;
                break;
            case 5:
                d = (u + 1 - v) / 2, across = true;
                break;
            case 6:
                d = (1 - u + v) / 2, across = true;
                break;
            default:
                d = (2 - u - v) / 2, across = true;
                break;
            }
            // A line takes two thirds of the transition to turn. The one at d = 0 turns from p = 0
            // to 2/3 and the one at d = 1 from 1/3 to 1, so the sweep ends exactly with the
            // transition.
            const float lp = Clamp01((p * 1.5f - d * 0.5f) / 1.0f);
            const float c = std::cos(kPi * lp);
            const float a = across ? v : u;
            // The line narrows with the cosine, and what it leaves free is black. The lower bound
            // avoids a division by zero at the moment the line is edge-on.
            const float ra = (a - 0.5f) / std::max(1e-3f, std::fabs(c)) + 0.5f;
            if (ra < 0 || ra >= 1) {
                return Only(kBlack);
            }
            const Source src = lp < 0.5f ? kA : kB;
            return across ? At(src, u, ra) : At(src, ra, v);
        });
        return true;
    case Family::Ripple:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float x = (u - 0.5f) * pl.aspect, y = v - 0.5f;
            // The small addition keeps the division by r below from being 0 / 0 at the centre.
            const float r = std::hypot(x, y) + 1e-6f;
            // Six wave lengths pass during the transition. A negative phase makes the rings run
            // outwards, a positive one inwards.
            const float phase = (s.a ? 1 : -1) * 12 * kPi * p;
            const float dr = 0.03f * std::sin(kPi * p) * std::sin(40 * r + phase);
            const float k = (r + dr) / r;
            const float su = x * k / pl.aspect + 0.5f, sv = y * k + 0.5f;
            return Mix(kA, su, sv, kB, su, sv, Ease(p));
        });
        return true;
    case Family::Sphere:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float x = (u - 0.5f) * pl.aspect, y = v - 0.5f;
            // In half picture heights, so r = 1 is the circle that touches the top and bottom
            // edge; beyond it the pictures are not distorted.
            const float r = std::hypot(x, y) / 0.5f;
            const float strength = std::sin(kPi * p) * 0.6f;
            float k = 1;
            if (r < 1) {
                // A factor above 1 samples further out and makes the middle look smaller, one
                // below 1 magnifies it. It reaches 1.6 or 0.4 at the centre when p is a half, and
                // is 1 on the rim of the circle, so no edge shows there.
                k = s.a == 0 ? 1 + strength * (1 - r * r) : 1 - strength * (1 - r * r);
            }
            const float su = x * k / pl.aspect + 0.5f, sv = y * k + 0.5f;
            return Mix(kA, su, sv, kB, su, sv, Ease(p));
        });
        return true;
    case Family::Wave:
        Draw(j, [&](float u, float v, const Place&) {
            const float amp = 0.05f * std::sin(kPi * p);
            float su = u, sv = v;
            if (s.a == 0) {
                su = u + amp * std::sin(v * 6 * kPi + 4 * kPi * p);
            } else {
                sv = v + amp * std::sin(u * 6 * kPi + 4 * kPi * p);
            }
            if (!Inside(su, sv)) {
                return Only(kBlack);
            }
            return Mix(kA, su, sv, kB, su, sv, Ease(p));
        });
        return true;
    case Family::Movie:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const float gap = s.c ? 0.08f : 0.f;
            const float t = s.c ? Ease(p) : p;
            const float scale = s.b ? 1 - 0.25f * std::sin(kPi * p) : 1.f;
            const float sa = (a - 0.5f) / scale + 0.5f, sb = (b - 0.5f) / scale + 0.5f;
            if (sb < 0 || sb >= 1) {
                return Only(kBlack);
            }
            // the strip: the incoming picture, a gap, the outgoing one; it runs by one picture
            const float q = sa - t * (1 + gap);
            Pick k;
            // With a gap of 0.08 and t = 0.5 the strip has moved by 0.54. Then a = 0.7 shows the
            // outgoing picture at 0.16, a = 0.5 falls into the black gap, and a = 0.3 shows the
            // incoming picture at 0.84, its trailing part.
            if (q >= 0 && q < 1) {
                k = At(kA, q, sb);
            } else if (q >= -1 - gap && q < -gap) {
                k = At(kB, q + 1 + gap, sb);
            } else {
                return Only(kBlack);
            }
            return Uncanon(s.a, k);
        });
        return true;
    case Family::Tertis: {
        const int cols = 8, rows = 6;
        Draw(j, [&](float u, float v, const Place&) {
            const int c = std::min(cols - 1, static_cast<int>(u * cols));
            // The eight slots leave room for six blocks and the staggered starts. The latest
            // column starts 7/8 * 2 = 1.75 slots late, so its last block lands after 7.75 slots,
            // before the transition ends.
            const float slot = 1.f / (rows + 2);
            // the columns start one after another in a fixed, scattered order
            const float offset = static_cast<float>((c * 3) % cols) / cols * 2 * slot;
            const float y = v * rows; // in cells, from the top
            if (s.a == 0) {
                // blocks of the incoming picture fall into the column and stack from the bottom
                for (int i = 0; i < rows; ++i) {
                    const float lp = Clamp01((p - offset - i * slot) / slot);
                    // Blocks start one slot apart, so if this one has not started, the ones after
                    // it have not either.
                    if (lp <= 0) {
                        break;
                    }
                    const float target = static_cast<float>(rows - 1 - i);
                    // The square of the time gives an accelerating fall, from -1, just above the
                    // picture, to the block's row.
                    const float top = -1 + (target + 1) * lp * lp;
                    if (y >= top && y < top + 1) {
                        // The block carries the piece of the picture that belongs to its final
                        // row, so nothing changes when it lands.
                        return At(kB, u, (y - top + target) / rows);
                    }
                }
                return Only(kA);
            }
            // blocks of the outgoing picture fall out of the column, the lowest first
            for (int i = 0; i < rows; ++i) {
                const float lp = Clamp01((p - offset - i * slot) / slot);
                const float home = static_cast<float>(rows - 1 - i);
                // Starts in its own row and has fallen below the picture at lp = 1. Blocks that
                // have not started yet are found here too, with lp = 0, and show the outgoing
                // picture in place.
                const float top = home + (rows - home) * lp * lp;
                if (y >= top && y < top + 1) {
                    return At(kA, u, (y - top + home) / rows);
                }
            }
            return Only(kB);
        });
        return true;
    }
    case Family::Tiles: {
        const int n = s.a;
        Draw(j, [&](float u, float v, const Place&) {
            const int i = std::min(n - 1, static_cast<int>(u * n)),
                      jj = std::min(n - 1, static_cast<int>(v * n));
            const float order = s.c ? Hash(i, jj, seed) : static_cast<float>(jj * n + i) / (n * n);
            const float span = s.b == 2 ? 0.f : 0.3f;
            // order is below 1, so the last tile starts before 1 - span and has finished when p
            // reaches 1. The plain tiles have no span and switch at once.
            const float start = order * (1 - span);
            const float lp = span > 0 ? Clamp01((p - start) / span) : (p > start ? 1.f : 0.f);
            const float lu = u * n - i, lv = v * n - jj;
            switch (s.b) {
            case 0: { // the incoming tile slides into its place from a side of its own
                // Hashed with a different seed than the order, so the side a tile comes from is
                // not tied to when it comes. Hash is below 1, so the result is 0 to 3.
                const int side = static_cast<int>(Hash(i, jj, seed + 7) * 4);
                const float off = 1 - Ease(lp);
                const float su = lu + (side == 0 ? off : side == 1 ? -off : 0.f);
                const float sv = lv + (side == 2 ? off : side == 3 ? -off : 0.f);
                // The slide is clipped to the tile's own square: where the shifted tile does not
                // cover it yet, the outgoing picture remains.
                if (lp <= 0 || !Inside(su, sv)) {
                    return Only(kA);
                }
                return At(kB, (i + su) / n, (jj + sv) / n);
            }
            case 1:
            case 3: { // the outgoing tile shrinks into its centre
                const float sc = 1 - Ease(lp);
                const float su = (lu - 0.5f) / std::max(sc, 1e-4f) + 0.5f,
                            sv = (lv - 0.5f) / std::max(sc, 1e-4f) + 0.5f;
                if (sc > 0 && Inside(su, sv)) {
                    return At(kA, (i + su) / n, (jj + sv) / n);
                }
                return Only(kB);
            }
            default:
                return Only(lp > 0 ? kB : kA);
            }
        });
        return true;
    }
    case Family::Cells:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float size = s.b ? 0.25f : 0.12f;
            const Cell c = CellOf(s.a, u * pl.aspect, v, size);
            const float order = Hash(c.i, c.j, seed);
            if (!s.c) {
                return Only(p > order * 0.999f ? kB : kA);
            }
            // A cell waits up to 0.7 of the transition and then collapses within 0.3: with an
            // order of 0.5 it shrinks from p = 0.35 to 0.65.
            const float lp = Clamp01((p - order * 0.7f) / 0.3f);
            return Only(InShrunkCell(s.a, c, c.dx, c.dy, 1 - Ease(lp)) ? kA : kB);
        });
        return true;
    case Family::Zebra:
        Draw(j, [&](float u, float v, const Place&) {
            const float along = s.a ? v : u, across = s.a ? u : v;
            const int band = static_cast<int>(across * 10);
            // Ten bands that alternately run from one side and from the other.
            const float g = band % 2 ? 1 - along : along;
            return Weight(Reveal(g, p, 0));
        });
        return true;
    case Family::Roll:
        Draw(j, [&](float u, float v, const Place& pl) {
            // the outgoing picture rolls away about its bottom corner
            const float cx = s.a == 0 ? 1.f : 0.f;
            // A quarter turn over the whole transition, clockwise about the right bottom corner or
            // the other way about the left bottom one. The incoming picture lies under it and does
            // not move.
            const float angle = (s.a == 0 ? 1 : -1) * kPi / 2 * p;
            float su, sv;
            if (Turned(u, v, cx, 1, angle, 1, pl.aspect, su, sv)) {
                return At(kA, su, sv);
            }
            return Only(kB);
        });
        return true;
    case Family::Rotate:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float turns = s.a * 0.5f; // half, single, twice
            const bool in = s.b == 0;
            const float t = in ? p : 1 - p; // the size of the turning picture
            // The angle reaches 0 when the size t reaches 1, so the turning picture is upright at
            // the moment it fills the frame.
            const float angle = turns * 2 * kPi * (1 - t);
            float su, sv;
            if (!Turned(u, v, 0.5f, 0.5f, angle, t, pl.aspect, su, sv)) {
                return Only(in ? kA : kB);
            }
            if (in) {
                Pick k = Mix(kA, u, v, kB, su, sv, s.c ? p : 1.f);
                k.here0 = true;
                return k;
            }
            Pick k = Mix(kB, u, v, kA, su, sv, s.c ? 1 - p : 1.f);
            k.here0 = true;
            return k;
        });
        return true;
    case Family::Spiral:
        Draw(j, [&](float u, float v, const Place& pl) {
            // corners: the outgoing picture turns into the corner as it shrinks; centre in: into
            // the centre; centre out: the incoming one turns out of the centre as it grows
            float cx = 0.5f, cy = 0.5f;
            if (s.a < 4) {
                cx = s.a == 1 || s.a == 3 ? 1.f : 0.f;
                cy = s.a >= 2 ? 1.f : 0.f;
            }
            const bool out = s.a >= 6;
            const float sign = s.a == 5 || s.a == 7 ? -1.f : 1.f;
            const float t = out ? p : 1 - p;
            const float angle = sign * 2 * kPi * (1 - t);
            // The point the picture turns about moves with its size: the middle of the frame at t
            // = 1 and the chosen corner at t = 0. For the centre spirals both are the same point.
            const float px = 0.5f + (cx - 0.5f) * (1 - t), py = 0.5f + (cy - 0.5f) * (1 - t);
            float su, sv;
            if (!Turned(u, v, px, py, angle, t, pl.aspect, su, sv)) {
                return Only(out ? kA : kB);
            }
            // Turned measures about (px, py); the picture's own centre sits there
            su += 0.5f - px;
            sv += 0.5f - py;
            if (!Inside(su, sv)) {
                return Only(out ? kA : kB);
            }
            return At(out ? kB : kA, su, sv);
        });
        return true;
    case Family::FlipOver:
        Draw(j, [&](float u, float v, const Place&) {
            const bool across = s.a == 0;
            const float c = std::cos(kPi * p);
            float su, sv;
            // The sign changes at half way together with the picture shown, because past edge-on
            // the nearer edge appears on the other side. s.b turns the direction round.
            const float k = (s.b ? -0.5f : 0.5f) * (p < 0.5f ? 1 : -1);
            if (!Flipped(u, v, 0.5f, c, k, across, su, sv)) {
                return Only(kBlack);
            }
            return At(p < 0.5f ? kA : kB, su, sv);
        });
        return true;
    case Family::FlipAway:
        Draw(j, [&](float u, float v, const Place&) {
            // in: the incoming picture turns from edge-on to face-on over the outgoing one; out:
            // the outgoing one turns away to edge-on over the incoming one
            const bool across = s.a == 0, in = s.b == 0;
            const float angle = in ? (1 - p) * kPi / 2 : p * kPi / 2;
            float su, sv;
            const float k = s.c ? -0.6f : 0.6f;
            if (!Flipped(u, v, 0.5f, std::cos(angle), k, across, su, sv)) {
                return Only(in ? kA : kB);
            }
            return At(in ? kB : kA, su, sv);
        });
        return true;
    case Family::FlipFly:
        Draw(j, [&](float u, float v, const Place&) {
            const bool across = s.a == 0;
            const float scale = 1 - 0.4f * std::sin(kPi * p);
            const float c = std::cos(kPi * p) * scale;
            const float k = (s.b ? -0.5f : 0.5f);
            float su, sv;
            const float a = across ? v : u;
            // Flipped narrows only the direction across the axis, by the cosine that already
            // contains scale. The direction along the axis is therefore scaled here.
            const float ra = (a - 0.5f) / scale + 0.5f;
            if (ra < 0 || ra >= 1) {
                return Only(kBlack);
            }
            if (!Flipped(across ? u : ra, across ? ra : v, 0.5f, c, k, across, su, sv)) {
                return Only(kBlack);
            }
            return At(p < 0.5f ? kA : kB, su, sv);
        });
        return true;
    case Family::FlipBoxes:
        Draw(j, [&](float u, float v, const Place&) {
            const int n = 8;
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const int box = std::min(n - 1, static_cast<int>(a * n));
            // The starts are spread over half the transition and a turn takes the other half. The
            // last of the eight boxes turns from 0.4375 to 0.9375.
            const float lp = Clamp01((p - box * 0.5f / n) * 2);
            const float la = a * n - box;
            const float c = std::cos(kPi * lp);
            const float ra = (la - 0.5f) / std::max(1e-3f, std::fabs(c)) + 0.5f;
            if (ra < 0 || ra >= 1) {
                return Only(kBlack);
            }
            return Uncanon(s.a, At(lp < 0.5f ? kA : kB, (box + ra) / n, b));
        });
        return true;
    case Family::FlipOutBoxes:
        Draw(j, [&](float u, float v, const Place&) {
            const int cols = 6, rows = 4;
            const int i = std::min(cols - 1, static_cast<int>(u * cols)),
                      jj = std::min(rows - 1, static_cast<int>(v * rows));
            const float delay =
                (s.b ? (cols - 1 - i + rows - 1 - jj) : (i + jj)) / float(cols + rows - 2) * 0.4f;
            // delay reaches 0.4 in the last box and a turn takes 0.6, so that box finishes exactly
            // at the end.
            const float lp = Clamp01((p - delay) / 0.6f);
            const float lu = u * cols - i, lv = v * rows - jj;
            const float c = std::cos(kPi * lp);
            float su = lu, sv = lv;
            if (s.a == 0) {
                su = (lu - 0.5f) / std::max(1e-3f, std::fabs(c)) + 0.5f;
            } else {
                sv = (lv - 0.5f) / std::max(1e-3f, std::fabs(c)) + 0.5f;
            }
            if (!Inside(su, sv)) {
                return Only(kBlack);
            }
            return At(lp < 0.5f ? kA : kB, (i + su) / cols, (jj + sv) / rows);
        });
        return true;
    case Family::SwingSide: {
        float angle;
        Source moving, ground;
        if (s.b == 0) {
            angle = (1 - p) * kPi / 2, moving = kB, ground = kA;
        } else if (s.b == 1) {
            angle = p * kPi / 2, moving = kA, ground = kB;
        } else {
            angle = std::fabs(1 - 2 * p) * kPi / 2, moving = p < 0.5f ? kA : kB, ground = kBlack;
        }
        const float c = std::cos(angle);
        const float sine = std::sin(angle);
        // hinged at the side: the picture's width is cos of its angle, its far edge lower; dir
        // 0 and 1 hinge at the left and right (lines across are columns), 2 and 3 at the top and
        // bottom
        const bool flipped = s.a == 1 || s.a == 3;
        DrawHinge(j, s.a <= 1, moving, ground, [&](float at, float& ra, float& k) {
            const float a = flipped ? 1 - at : at;
            // The picture covers only the share c of the width from its hinge; beyond that the
            // ground shows. The first test also keeps the edge-on picture out of the division
            // below.
            if (c < 1e-3f || a >= c) {
                return false;
            }
            const float r = a / c;
            // Grows with the distance from the hinge, so the far edge appears shorter. At 60
            // degrees and a = 0.25, c is 0.5, r is 0.5 and k is 1 / (1 - 0.3 * 0.866 * 0.5) =
            // 1.15. The divisor does not fall below 0.7.
            k = 1 / (1 - 0.3f * sine * r);
            ra = flipped ? 1 - r : r;
            return true;
        });
        return true;
    }
    case Family::SwingDoors: {
        float angle;
        Source moving, ground;
        if (s.b == 0) {
            angle = (1 - p) * kPi / 2, moving = kB, ground = kA;
        } else if (s.b == 1) {
            angle = p * kPi / 2, moving = kA, ground = kB;
        } else {
            angle = std::fabs(1 - 2 * p) * kPi / 2, moving = p < 0.5f ? kA : kB, ground = kBlack;
        }
        const float c = std::cos(angle);
        const float sine = std::sin(angle);
        // two doors hinged at opposite sides, each half a picture wide
        DrawHinge(j, s.a == 0, moving, ground, [&](float a, float& ra, float& k) {
            const bool second = a >= 0.5f;
            const float h = second ? (1 - a) * 2 : a * 2; // from the hinge, in half widths
            if (c < 1e-3f || h >= c) {
                return false;
            }
            const float rh = h / c;
            k = 1 / (1 - 0.3f * sine * rh);
            // A door shows its own half of the picture, squeezed towards its hinge, so the two fit
            // together when both are flat.
            ra = second ? 1 - rh / 2 : rh / 2;
            return true;
        });
        return true;
    }
    case Family::Shatter:
        Draw(j, [&](float u, float v, const Place& pl) {
            // pieces of the outgoing picture turn and shrink away in the order of their distance
            // from the origin of the blow
            const float size = 0.1f;
            const Cell c = CellOf(5, u * pl.aspect, v, size);
            // The centre of the piece in relative coordinates. Measuring the distance from here
            // and not from the pixel gives all pixels of a piece the same moment.
            const float cu = (u * pl.aspect - c.dx * size) / pl.aspect, cv = v - c.dy * size;
            float d;
            switch (s.a) {
            case 0:
                d = (cu + cv) / 2;
                break;
            case 1:
                d = (cu + 1 - cv) / 2;
                break;
            case 2:
                d = (2 - cu - cv) / 2;
                break;
            case 3:
                d = (1 - cu + cv) / 2;
                break;
            case 4:
                d = cu;
                break;
            case 5:
                d = 1 - cu;
                break;
            case 6:
                d = cv;
                break;
            case 7:
                d = 1 - cv;
                break;
            case 8:
                d = Fract(std::atan2(cv - 0.5f, cu - 0.5f) / (2 * kPi) + 0.5f);
                break;
            default:
                d = std::min(1.f, std::hypot(cu - 0.5f, cv - 0.5f) * 1.4f);
                break;
            }
            // A fifth of the order is chance, so the pieces come loose in a ragged front rather
            // than along a clean line.
            d = d * 0.8f + Hash(c.i, c.j, seed) * 0.2f;
            // Kind 10 shares the distance from the centre with kind 9 and reverses it, so the
            // outer pieces go first.
            if (s.a == 10) {
                d = 1 - d;
            }
            // A piece with d = 0.5 starts at p = 0.3 and is gone at 0.7.
            const float lp = Clamp01((p - d * 0.6f) / 0.4f);
            const float sc = 1 - lp;
            if (sc <= 0) {
                return Only(kB);
            }
            // Between -3 and 3 radians at the end, from a hash of its own so that the spin does
            // not follow from the order.
            const float angle = lp * 3 * (Hash(c.i, c.j, seed + 3) - 0.5f) * 2;
            const float cs = std::cos(angle), sn = std::sin(angle);
            const float rx = (c.dx * cs + c.dy * sn) / sc, ry = (-c.dx * sn + c.dy * cs) / sc;
            // rx and ry have already been divided by the shrinking size, so the test runs with a
            // scale of 1.
            if (!InShrunkCell(5, c, rx, ry, 1)) {
                return Only(kB);
            }
            // The pixel shows the spot of the picture that the turned and shrunken piece has
            // carried there: its own place moved by the difference between the two offsets from
            // the piece's centre.
            return At(kA, (u * pl.aspect + (rx - c.dx) * size) / pl.aspect, v + (ry - c.dy) * size);
        });
        return true;
    case Family::Diffuse:
        Draw(j, [&](float u, float v, const Place& pl) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const float r = Hash(static_cast<int>(u * pl.fw / 2), static_cast<int>(v * pl.fh / 2), seed);
            // The front follows the position for 60 percent and chance for 40, so it dissolves
            // into grains. Both parts are at most 1, which lets it complete at the end.
            return Weight(Reveal(a * 0.6f + r * 0.4f, p, 0));
        });
        return true;
    case Family::Page: {
        // The slope of the direction in which the fold travels. Values 0 and 2 give 1, a fold at
        // 45 degrees; 1, 3, 4 and 5 give 0.15, 0.55, 0.75 and 0.95, which run from a nearly
        // upright fold towards the diagonal.
        const float tilt = s.b == 0 || s.b == 2 ? 1.f : 0.15f + 0.2f * (s.b - 1);
        const float nx = 1 / std::hypot(1.f, tilt), ny = tilt / std::hypot(1.f, tilt);
        Draw(j, [&](float u, float v, const Place& pl) {
            // the page lifts at its corner and folds over along a line that sweeps across; the
            // flap (the page's back) lies over the part not yet lifted
            const bool right = CornerRight(s.a), bottom = CornerBottom(s.a);
            const float x = (right ? 1 - u : u) * pl.aspect, y = bottom ? 1 - v : v;
            // The distance from the lifted corner to the opposite one along that direction, so at
            // p = 1 the fold has passed the whole picture.
            const float reach = pl.aspect * nx + ny;
            const float f = p * reach;
            const float d = x * nx + y * ny;
            if (d < f) {
                return Only(kB);
            }
            // the page point folded onto this one
            const float rx = x - 2 * (d - f) * nx, ry = y - 2 * (d - f) * ny;
            // Mirroring the point across the fold finds the spot of the page whose back now lies
            // here. On a square page with the 45 degree fold at f = 0.5, the middle mirrors to
            // 0.207 in both directions, which is on the page, so the flap covers it.
            const float fu = rx / pl.aspect, fv = ry;
            if (f > 0 && fu >= 0 && fu < 1 && fv >= 0 && fv < 1) {
                const float su = right ? 1 - fu : fu, sv = bottom ? 1 - fv : fv;
                if (s.c == 1) {
                    return Only(kWhite);
                }
                // The flap is the mirrored picture, lightened by 45 percent white or darkened by
                // 30 percent black. The place given for the second layer is unused, since it is a
                // constant.
                Pick k = Mix(kA, su, sv, s.c == 0 ? kWhite : kBlack, 0, 0, s.c == 0 ? 0.45f : 0.3f);
                k.here1 = true;
                return k;
            }
            return Only(kA);
        });
        return true;
    }
    case Family::Pattern:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float cell = s.b == 0 ? 1.f / 24 : s.b == 1 ? 1.f / 12 : 1.f / 6;
            // Cells are measured in picture heights, so they are square at any aspect and there
            // are 24, 12 or 6 from top to bottom.
            const float X = u * pl.aspect / cell, Y = v / cell;
            const int ci = static_cast<int>(std::floor(X)), cj = static_cast<int>(std::floor(Y));
            const float lx = X - ci, ly = Y - cj;
            const float cx = lx - 0.5f, cy = ly - 0.5f;
            const int parity = (ci + cj) & 1;
            float g;
            switch (s.a) {
            case 0:
                // Slightly more than the distance from the centre of a cell to its corner, so the
                // corners come out just below 1 and are covered before the end.
                g = std::hypot(cx, cy) / 0.7072f;
                break; // dots
            case 1: {  // dense dots, rows shifted
                const float sx = Fract(X * 2 + (static_cast<int>(std::floor(Y * 2)) & 1) * 0.5f) - 0.5f;
                const float sy = Fract(Y * 2) - 0.5f;
                g = std::hypot(sx, sy) / 0.7072f;
                break;
            }
            case 2:
                // 0 on the border of the cell and 1 in its middle: the change starts as thin lines
                // that grow inwards until the squares close.
                g = 1 - 2 * std::max(std::fabs(cx), std::fabs(cy));
                break; // grid
            case 3: {
                const float a = Fract((X + Y) * 0.7071f) - 0.5f, b = Fract((X - Y) * 0.7071f) - 0.5f;
                g = 1 - 2 * std::max(std::fabs(a), std::fabs(b));
                break;
            }
            case 4:
                g = 2 * std::fabs(cx);
                break; // vertical lines
            case 5:
                g = 2 * std::fabs(cy);
                break; // horizontal lines
            case 6:
                g = 2 * std::fabs(Fract(lx + ly) - 0.5f);
                break; // diagonal lines
            case 7:
                g = 2 * std::fabs(Fract(lx - ly) - 0.5f);
                break; // the other diagonal
            case 8:
                // The second term is at most 0.5. Even cells thus fill from their centres in the
                // first half, and odd ones begin when p passes 0.5.
                g = 0.5f * parity + std::max(std::fabs(cx), std::fabs(cy));
                break; // chess
            case 9:
                g = std::max(2 * std::fabs(cy), std::fabs(Fract(lx + (cj & 1) * 0.5f) - 0.5f) * 2);
                break;
            case 10:
                g = Fract(std::atan2(cy, cx) / (2 * kPi) + 0.5f);
                break; // spinner
            case 11:
                g = parity ? 2 * std::fabs(cx) : 2 * std::fabs(cy);
                break; // thatches
            case 12:
                g = std::min(1.f, ShapeNorm(4, cx, cy) / 0.75f);
                break; // hearts
            default:
                g = std::min(1.f, 2 * std::min(std::fabs(cx), std::fabs(cy)) +
                                      std::max(std::fabs(cx), std::fabs(cy)) * 0.3f);
                break;
            }
            return Weight(Reveal(Clamp01(g), p, 0));
        });
        return true;
    case Family::Mosaic: {
        const int cols = 8, rows = 6;
        // Worked out once per frame, outside the pixel function, because it allocates and sorts.
        // The same seed has to be passed for all frames of a transition, or the random kinds would
        // change their order midway.
        const std::vector<float> order = MosaicOrder(s.a, cols, rows, seed);
        Draw(j, [&](float u, float v, const Place&) {
            const int i = std::min(cols - 1, static_cast<int>(u * cols)),
                      jj = std::min(rows - 1, static_cast<int>(v * rows));
            const float t = order[jj * cols + i];
            if (s.a == 3) { // dissolve: each cell fades in over its own moment
                // A cell fades in over 0.3 of the transition, starting at 0.7 times its rank. The
                // other kinds switch a cell at once.
                return Weight(Clamp01((p - t * 0.7f) / 0.3f));
            }
            return Only(p > t ? kB : kA);
        });
        return true;
    }
    case Family::Clock:
        Draw(j, [&](float u, float v, const Place& pl) {
            float cx = 0.5f, cy = 0.5f, span = 2 * kPi, start = -kPi / 2; // from twelve o'clock
            switch (s.a) {
            case 0:
                cx = 0, cy = 0, span = kPi / 2, start = 0;
                break;
            case 1:
                cx = 0, cy = 1, span = kPi / 2, start = -kPi / 2;
                break;
            case 2:
                cx = 1, cy = 0, span = kPi / 2, start = kPi / 2;
                break;
            case 3:
                cx = 1, cy = 1, span = kPi / 2, start = kPi;
                break;
            case 4:
                cx = 0.5f, cy = 1, span = kPi, start = kPi;
                break;
            case 5:
                cx = 0.5f, cy = 0, span = kPi, start = 0;
                break;
            case 6:
                cx = 0, cy = 0.5f, span = kPi, start = -kPi / 2;
                break;
            case 7:
                cx = 1, cy = 0.5f, span = kPi, start = kPi / 2;
                break;
            default:
                break;
            }
            const float x = (u - cx) * pl.aspect, y = v - cy;
            float ang = std::atan2(y, x) - start; // clockwise on the screen
            float g;
            if (s.a == 8) {
                const float sector = 2 * kPi / s.c;
                // Every sector has a hand of its own, starting at its first edge; with 4 sectors a
                // hand sweeps 90 degrees.
                g = Fract(ang / sector);
            } else {
                // Fract brings the angle into one turn from the start, and the division by span
                // makes the visible part run from 0 to 1. For the clock at the bottom, a pixel
                // straight above the centre is a quarter turn from the start, and of a span of
                // half a turn that is 0.5.
                g = Clamp01(Fract(ang / (2 * kPi)) * 2 * kPi / span);
            }
            if (s.b == 1) {
                g = 1 - g;
            } else if (s.b == 2) {
                // Folds the range in the middle: 0.25 and 0.75 both become 0.5, so two hands run
                // from the two ends and meet.
                g = 1 - std::fabs(1 - 2 * g); // two hands that meet halfway
            }
            return Weight(Reveal(g, p, s.soft));
        });
        return true;
    case Family::Field:
        Draw(j, [&](float u, float v, const Place& pl) {
            float g = 0;
            const int c = s.b;
            // Mirrored so that the corner formulas below can take the chosen corner as (0, 0).
            // Kinds that read u and v directly are not affected.
            const float cu = CornerRight(c) ? 1 - u : u, cv = CornerBottom(c) ? 1 - v : v;
            switch (s.a) {
            case FkDoorDiag:
                g = std::fabs(u - v);
                break;
            case FkDoorDiagTurned:
                g = std::fabs(u + v - 1);
                break;
            case FkDiagonal:
            case FkCorner:
                g = (cu + cv) / 2;
                break;
            case FkFunIn:
                // The angle from straight up without its sign: 0 above the centre and 1 below it,
                // so two edges open like a fan from the top. The next kind runs the same from
                // below.
                g = std::fabs(std::atan2(u - 0.5f, -(v - 0.5f) + 1e-6f)) / kPi;
                break;
            case FkFunOut:
                g = 1 - std::fabs(std::atan2(u - 0.5f, -(v - 0.5f) + 1e-6f)) / kPi;
                break;
            case FkFunUp:
                g = std::fabs(std::atan2((u - 0.5f) * pl.aspect, 1 - v + 1e-6f)) / (kPi / 2);
                break;
            case FkFilledV: {
                float a, b;
                ToCanon(c, u, v, a, b);
                // The distance from the middle line delays the sides, which bends the edge into a
                // V with its tip ahead. The largest value is 1 + 0.5, hence the divisor.
                g = (a + std::fabs(b - 0.5f)) / 1.5f;
                break;
            }
            case FkInsert:
                g = std::max(cu, cv);
                break;
            case FkCornerCircle:
                // Divided by the diagonal, so the arc reaches the opposite corner exactly at 1.
                g = std::hypot(cu * pl.aspect, cv) / std::hypot(pl.aspect, 1.f);
                break;
            case FkSplitH:
                g = std::fabs(v - 0.5f) * 2;
                break;
            case FkSplitV:
                g = std::fabs(u - 0.5f) * 2;
                break;
            case FkSweepIn:
                // The angle about the left top corner, 0 along the top edge and 1 along the left
                // one. The other two sweeps turn about the right bottom and the left bottom
                // corner.
                g = std::atan2(v * 1.f, u * pl.aspect + 1e-6f) / (kPi / 2);
                break;
            case FkSweepOut:
                g = 1 - std::atan2(1 - v, (1 - u) * pl.aspect + 1e-6f) / (kPi / 2);
                break;
            case FkSweepUp:
                g = std::atan2(1 - v, u * pl.aspect + 1e-6f) / (kPi / 2);
                break;
            default: {
                float a, b;
                ToCanon(c, u, v, a, b);
                g = a;
                break;
            }
            }
            const float soft = s.soft;
            if (s.a == FkSide || s.a == FkCorner) {
                // a graduated edge: linear over its width
                return Weight(Clamp01((p * (1 + soft) - Clamp01(g)) / soft));
            }
            return Weight(Reveal(Clamp01(g), p, soft));
        });
        return true;
    case Family::Shape: {
        const bool tiled = s.c != 0;
        // Found once per frame, as it samples the shape at 289 points. Dividing by it lets the
        // edge take the whole transition to cross the picture.
        const float reach = ShapeReach(
            s.a, Place{0, 0, 1, 1, static_cast<float>(j.canvas->width) / j.canvas->height, 0, 0}.aspect,
            tiled);
        Draw(j, [&](float u, float v, const Place& pl) {
            float x = (u - 0.5f) * pl.aspect, y = v - 0.5f;
            if (tiled) {
                // Three tiles per picture height, each measured from its own centre in the range
                // ShapeReach assumes for tiled shapes.
                x = Fract(u * pl.aspect * 3) - 0.5f;
                y = Fract(v * 3) - 0.5f;
            }
            float g = Clamp01(ShapeNorm(s.a, x, y) / reach);
            if (s.b == 1) {
                g = 1 - g;
            }
            return Weight(Reveal(g, p, s.soft));
        });
        return true;
    }
    case Family::Pinwheel:
        Draw(j, [&](float u, float v, const Place& pl) {
            const float x = (u - 0.5f) * pl.aspect, y = v - 0.5f;
            const float r = std::hypot(x, y);
            const float blade = 2 * kPi / s.a;
            // The added s.b * r turns the edge of a blade further the further out it is, which
            // bends it; at 0 the blades are straight. The angle is counted in blades, so they all
            // open together.
            const float g = Fract((std::atan2(y, x) + s.b * r) / blade);
            return Weight(Reveal(g, p, s.soft));
        });
        return true;
    case Family::Bars:
        Draw(j, [&](float u, float v, const Place&) {
            const int bar = static_cast<int>((s.a == 0 ? u : v) * 96);
            return Weight(Reveal(Hash(bar, 1, seed), p, 0));
        });
        return true;
    case Family::Checker:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const int n = 8;
            const int i = static_cast<int>(a * n), jj = static_cast<int>(b * n);
            const float la = a * n - i;
            // Squares with an even sum are wiped in the first half, when 2 * p runs from 0 to 1,
            // and the odd ones in the second.
            const float lp = Clamp01(2 * p - ((i + jj) & 1));
            return Weight(la < lp ? 1.f : 0.f);
        });
        return true;
    case Family::RandomStrips:
        Draw(j, [&](float u, float v, const Place&) {
            const int n = 32;
            const int k = static_cast<int>((s.a == 0 ? u : v) * n);
            const float along = s.a == 0 ? v : u;
            // A strip waits at most half of the transition and then needs half of it, so the
            // latest still finishes in time.
            const float delay = Hash(k, 2, seed) * 0.5f;
            return Weight(along < Clamp01((p - delay) / 0.5f) ? 1.f : 0.f);
        });
        return true;
    case Family::Reveal:
        Draw(j, [&](float u, float v, const Place&) {
            // the outgoing picture slides away in the direction, the incoming one lies under it
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const float q = a - p;
            if (q < 0) {
                return Only(kB);
            }
            Pick k = Mix(kB, a, b, kA, q, b, s.soft > 0 ? Clamp01(q / s.soft + 0.0f) : 1.f);
            if (s.soft > 0) {
                // With a soft edge the outgoing picture fades out towards its trailing edge: at q
                // = 0 only the incoming one shows, and from q = soft the outgoing one is at full
                // strength.
                k.w = Smooth(0, 1, q / s.soft);
            }
            return Uncanon(s.a, k);
        });
        return true;
    case Family::SlideLines:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const int n = 16;
            const int line = std::min(n - 1, static_cast<int>(b * n));
            // Lines start in four groups, at 0, 0.1, 0.2 and 0.3, and take 0.6 each, so the last
            // group has arrived at 0.9.
            const float delay = static_cast<float>(line % 4) / 4 * 0.4f;
            const float lp = Ease(Clamp01((p - delay) / 0.6f));
            if (a >= lp) {
                return Only(kA);
            }
            return Uncanon(s.a, At(kB, a + 1 - lp, b));
        });
        return true;
    case Family::Cover:
        Draw(j, [&](float u, float v, const Place&) {
            // the incoming picture slides over the outgoing one from the side; with c the
            // outgoing one gives way by half as much
            float a, b;
            ToCanon(s.a, u, v, a, b);
            const float t = s.b ? Ease(p) : p;
            if (a < t) {
                return Uncanon(s.a, At(kB, a + 1 - t, b));
            }
            // Only places with a >= t come here, so a - t / 2 cannot leave the picture. The
            // outgoing picture moves half as far as the incoming one covers.
            return Uncanon(s.a, At(kA, s.c ? a - t / 2 : a, b));
        });
        return true;
    case Family::SlideChange:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            // One after the other: the outgoing picture has left completely by the middle, and
            // only then does the incoming one enter. Each movement is eased on its own, with black
            // where neither is.
            if (p < 0.5f) {
                const float t = Ease(p * 2);
                return a >= t ? Uncanon(s.a, At(kA, a - t, b)) : Only(kBlack);
            }
            const float t = Ease(p * 2 - 1);
            return a < t ? Uncanon(s.a, At(kB, a + 1 - t, b)) : Only(kBlack);
        });
        return true;
    case Family::SlideDoor:
        Draw(j, [&](float u, float v, const Place&) {
            // halves meet (in) or part (out) across the axis; the diagonal ones part along the
            // diagonal
            if (s.a >= 4) {
                const float side = s.a == 4 ? u - v : u + v - 1;
                const float dir = side >= 0 ? 1.f : -1.f;
                const float d = p * 0.71f;
                const float su = u + dir * d, sv = v - dir * d * (s.a == 4 ? 1 : -1);
                const float sside = s.a == 4 ? su - sv : su + sv - 1;
                if (Inside(su, sv) && (sside >= 0) == (side >= 0)) {
                    return At(kA, su, sv);
                }
                return Only(kB);
            }
            const bool across = s.a < 2, in = s.a % 2 == 0;
            const float a = across ? u : v, b = across ? v : u;
            const bool second = a >= 0.5f;
            const float h = second ? (a - 0.5f) * 2 : (0.5f - a) * 2; // 0 at the middle, 1 at the edge
            float rh;
            Source src;
            if (in) { // the incoming halves come from the edges
                // At p = 0.25 the incoming halves cover h from 0.75 outwards. There h = 0.8 shows
                // rh = 0.05, close to the middle of the picture, because the inner edges of the
                // halves come in first.
                if (h < 1 - p) {
                    return Only(kA);
                }
                rh = h - (1 - p), src = kB;
            } else { // the outgoing halves go to the edges
                if (h < p) {
                    return Only(kB);
                }
                rh = h - p, src = kA;
            }
            const float ra = second ? 0.5f + rh / 2 : 0.5f - rh / 2;
            return across ? At(src, ra, b) : At(src, b, ra);
        });
        return true;
    case Family::SlideStrips:
        Draw(j, [&](float u, float v, const Place&) {
            const int n = 8;
            const float a = s.a == 0 ? u : v, b = s.a == 0 ? v : u;
            const int strip = std::min(n - 1, static_cast<int>(a * n));
            // Odd strips are measured from the other end, so neighbours move against each other.
            // The place found is mirrored back below; without that the picture would be reversed
            // in those strips.
            const float along = strip % 2 ? 1 - b : b;
            if (along >= p) {
                return Only(kA);
            }
            float sb = along + 1 - p;
            sb = strip % 2 ? 1 - sb : sb;
            return s.a == 0 ? At(kB, u, sb) : At(kB, sb, v);
        });
        return true;
    case Family::SlideCorner:
        Draw(j, [&](float u, float v, const Place&) {
            const bool right = CornerRight(s.a), bottom = CornerBottom(s.a);
            const float a = right ? 1 - u : u, b = bottom ? 1 - v : v;
            if (a < p && b < p) {
                const float sa = a + 1 - p, sb = b + 1 - p;
                return At(kB, right ? 1 - sa : sa, bottom ? 1 - sb : sb);
            }
            return Only(kA);
        });
        return true;
    case Family::CenterCross:
        Draw(j, [&](float u, float v, const Place&) {
            // the quarters of the incoming picture come from the corners to the centre (in), or
            // the quarters of the outgoing one go from the centre to the corners (out)
            const float du = u < 0.5f ? -1.f : 1.f, dv = v < 0.5f ? -1.f : 1.f;
            const float shift = (s.a == 0 ? 1 - p : p) * 0.5f;
            const float su = u - du * shift, sv = v - dv * shift;
            // The shifted place must lie in the same quarter as the pixel. Otherwise a quarter
            // would show a piece of its neighbour across the middle line, where the other picture
            // belongs.
            const bool home = (su < 0.5f) == (u < 0.5f) && (sv < 0.5f) == (v < 0.5f) && Inside(su, sv);
            if (s.a == 0) {
                return home ? At(kB, su, sv) : Only(kA);
            }
            return home ? At(kA, su, sv) : Only(kB);
        });
        return true;
    case Family::PushDoor:
        Draw(j, [&](float u, float v, const Place&) {
            const bool across = s.a == 0, in = s.b == 0;
            const float a = across ? u : v, b = across ? v : u;
            const bool second = a >= 0.5f;
            const float t = second ? (a - 0.5f) * 2 : (0.5f - a) * 2;
            float rt;
            Source src;
            if (in) { // the incoming halves come from the edges and push the outgoing ones inwards
                // At p = 0.25 a pixel at t = 0.8 shows the incoming picture at 0.05, and one at
                // 0.5 the outgoing picture at 0.75. The outgoing halves keep their size and vanish
                // at the middle line.
                if (t >= 1 - p) {
                    rt = t - (1 - p), src = kB;
                } else {
                    rt = t + p, src = kA;
                }
            } else { // the incoming halves come out of the middle and push the outgoing ones out
                if (t >= p) {
                    rt = t - p, src = kA;
                } else {
                    rt = t + 1 - p, src = kB;
                }
            }
            const float ra = second ? 0.5f + rt / 2 : 0.5f - rt / 2;
            return across ? At(src, ra, b) : At(src, b, ra);
        });
        return true;
    case Family::PushStrips:
        Draw(j, [&](float u, float v, const Place&) {
            const int n = 8;
            const float a = s.a == 0 ? u : v, b = s.a == 0 ? v : u;
            const int strip = std::min(n - 1, static_cast<int>(a * n));
            const float along = strip % 2 ? 1 - b : b;
            float sb;
            Source src;
            if (along < p) {
                sb = along + 1 - p, src = kB;
            } else {
                sb = along - p, src = kA;
            }
            // Mirrors back for odd strips, as in SlideStrips; here the outgoing picture moves
            // along with the incoming one instead of being covered.
            sb = strip % 2 ? 1 - sb : sb;
            return s.a == 0 ? At(src, u, sb) : At(src, sb, v);
        });
        return true;
    case Family::Fold:
        Draw(j, [&](float u, float v, const Place&) {
            // the outgoing picture folds up towards the far side, darkening as it goes
            float a, b;
            ToCanon(s.a, u, v, a, b);
            if (a < p) {
                return Only(kB);
            }
            // The whole outgoing picture is squeezed into what is left from a = p to 1. The lower
            // bound avoids a division by zero at the very end.
            const float ra = (a - p) / std::max(1e-4f, 1 - p);
            Pick k = Uncanon(s.a, At(kA, ra, b));
            k.s1 = kBlack;
            k.here1 = true;
            k.w = 0.5f * p;
            return k;
        });
        return true;
    case Family::StretchSide:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            // The edge at a = p divides the frame between the two pictures, and each is stretched
            // or squeezed to fill its share completely.
            if (a < p) {
                return Uncanon(s.a, At(kB, a / std::max(p, 1e-4f), b));
            }
            return Uncanon(s.a, At(kA, (a - p) / std::max(1e-4f, 1 - p), b));
        });
        return true;
    case Family::StretchCorner:
        Draw(j, [&](float u, float v, const Place&) {
            const bool right = CornerRight(s.a), bottom = CornerBottom(s.a);
            const float a = right ? 1 - u : u, b = bottom ? 1 - v : v;
            // As a is not negative, a < p implies that p is above zero, so the divisions need no
            // lower bound.
            if (a < p && b < p) {
                const float sa = a / p, sb = b / p;
                return At(kB, right ? 1 - sa : sa, bottom ? 1 - sb : sb);
            }
            return Only(kA);
        });
        return true;
    case Family::StretchDoor:
        Draw(j, [&](float u, float v, const Place&) {
            const bool across = s.a == 0, in = s.b == 0;
            const float a = across ? u : v, b = across ? v : u;
            const bool second = a >= 0.5f;
            const float t = second ? (a - 0.5f) * 2 : (0.5f - a) * 2;
            float rt;
            Source src;
            if (in) { // the incoming halves stretch in from the edges, the outgoing one is squeezed
                // Each picture fills its own share: at p = 0.25 the incoming halves have the outer
                // quarter of the way, and t = 0.8 lies a fifth into it, so rt is 0.05 / 0.25 =
                // 0.2.
                if (t >= 1 - p) {
                    rt = (t - (1 - p)) / std::max(p, 1e-4f), src = kB;
                } else {
                    rt = t / std::max(1 - p, 1e-4f), src = kA;
                }
            } else {
                if (t >= p) {
                    rt = (t - p) / std::max(1 - p, 1e-4f), src = kA;
                } else {
                    rt = t / std::max(p, 1e-4f), src = kB;
                }
            }
            const float ra = second ? 0.5f + rt / 2 : 0.5f - rt / 2;
            return across ? At(src, ra, b) : At(src, b, ra);
        });
        return true;
    case Family::StretchStrips:
        Draw(j, [&](float u, float v, const Place&) {
            const int n = 8;
            const float a = s.a == 0 ? u : v, b = s.a == 0 ? v : u;
            const int strip = std::min(n - 1, static_cast<int>(a * n));
            const float along = strip % 2 ? 1 - b : b;
            float sb;
            Source src;
            if (along < p) {
                sb = along / std::max(p, 1e-4f), src = kB;
            } else {
                sb = (along - p) / std::max(1 - p, 1e-4f), src = kA;
            }
            sb = strip % 2 ? 1 - sb : sb;
            return s.a == 0 ? At(src, u, sb) : At(src, sb, v);
        });
        return true;
    case Family::StretchBox:
        Draw(j, [&](float u, float v, const Place&) {
            // The moving picture grows from the centre or shrinks into it; the other one lies
            // still behind it. The test on size keeps a picture of no size from showing its
            // centre.
            const float size = s.a == 0 ? p : 1 - p;
            const float su = (u - 0.5f) / std::max(size, 1e-4f) + 0.5f,
                        sv = (v - 0.5f) / std::max(size, 1e-4f) + 0.5f;
            const bool in = size > 0 && Inside(su, sv);
            if (s.a == 0) {
                return in ? At(kB, su, sv) : Only(kA);
            }
            return in ? At(kA, su, sv) : Only(kB);
        });
        return true;
    case Family::StretchWipe:
        Draw(j, [&](float u, float v, const Place&) {
            float a, b;
            ToCanon(s.a, u, v, a, b);
            if (s.b == 0) { // in: the incoming picture stretches in behind the edge
                if (a < p) {
                    return Uncanon(s.a, At(kB, a / std::max(p, 1e-4f), b));
                }
                return Only(kA);
            }
            // out: the outgoing picture is squeezed ahead of the edge
            if (a < p) {
                return Only(kB);
            }
            return Uncanon(s.a, At(kA, (a - p) / std::max(1e-4f, 1 - p), b));
        });
        return true;
    }
    // Reached only with a family that has no case above. The cases return true themselves, so the
    // caller can tell that nothing was drawn.
    return false;
}

// Both pictures must have the same size and format, which the caller has checked. Rows are copied
// one by one, by visible width, since the two may have different paddings.
void CopyPicture(const AVFrame* from, AVFrame* to, bool yuv)
{
    const int planes = yuv ? 3 : 1;
    for (int pl = 0; pl < planes; ++pl) {
        const int shift = pl ? 1 : 0;
        const int bytes = yuv ? (to->width + shift) >> shift : to->width * 4;
        const int rows = yuv ? (to->height + shift) >> shift : to->height;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(to->data[pl] + static_cast<ptrdiff_t>(y) * to->linesize[pl],
                        from->data[pl] + static_cast<ptrdiff_t>(y) * from->linesize[pl], bytes);
        }
    }
}

} // namespace

bool IsKnownTransition(int id)
{
    return Catalogue().count(id) != 0;
}

// Returns null for an unknown id as well as for one drawn by another family, so null does not mean
// that the id is invalid. Id 401, for example, gives "vertclose". The string is static and must
// not be freed.
const char* XfadeStyleOf(int id)
{
    const auto it = Catalogue().find(id);
    if (it == Catalogue().end() || it->second.family != Family::Xfade) {
        return nullptr;
    }
    return kXfNames[it->second.a];
}

// Expects the outgoing picture on the canvas and replaces it with the frame for the progress. On
// false the canvas has not been touched, so the caller can still draw something else. The same id
// and seed have to be passed for all frames of one transition, as the random orders are derived
// from the seed anew each time.
bool RenderCatalogueTransition(int id, uint32_t seed, const AVFrame* next, AVFrame* canvas, double progress)
{
    const auto it = Catalogue().find(id);
    // The drawing code compares nothing itself: it reads next with the sizes of the canvas and
    // divides by width and height. Pictures that differ in size or format and empty ones are
    // therefore turned away here.
    if (it == Catalogue().end() || !next || !canvas || canvas->width <= 0 || canvas->height <= 0 ||
        next->width != canvas->width || next->height != canvas->height || next->format != canvas->format) {
        return false;
    }
    const bool yuv = IsYuv(canvas);
    if (!yuv && !IsPacked(canvas)) {
        return false;
    }
    // A progress that is not a number, or is infinite, counts as 0 and shows the outgoing picture.
    // It has to be tested apart, because clamp lets a NaN through.
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The canvas already shows the outgoing picture, so there is nothing to draw.
    if (p <= 0) {
        return true;
    }
    if (p >= 1) {
        CopyPicture(next, canvas, yuv);
        return true;
    }
    // Kept per thread so that the copies of the outgoing planes reuse their memory from frame to
    // frame, and threads do not share buffers. The picture pointers stay behind after the call but
    // are set anew before they are next used, so the caller may free its frames.
    thread_local Job job{};
    job.next = next;
    job.canvas = canvas;
    job.p = static_cast<float>(p);
    job.seed = seed;
    job.yuv = yuv;
    return Render(it->second, job);
}

} // namespace Qiv
