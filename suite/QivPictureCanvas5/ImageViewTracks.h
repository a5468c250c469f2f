#pragma once

// The edit tracks of the image view control: reading and writing their XML, where the window
// shows them, which part of a track a window point hits, what a drag does to a track, and how a
// track is painted. Tracks are kept in picture pixels; the placement maps them to the window.

#include <QPainter>

#include <string>
#include <vector>

namespace ImageViewTracks {

enum class Kind
{
    Rectangle,   // move, and resize at the corners and edges
    FixedAspect, // move, and resize at the corners keeping the aspect
    FixedSize    // move only
};

struct Track
{
    Kind kind = Kind::Rectangle;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Picture to window: x' = offsetX + x * zoom, y' = offsetY + y * zoom.
struct Placement
{
    double zoom = 1.0;
    double offsetX = 0;
    double offsetY = 0;
    void ToPicture(double& x, double& y) const;
    void ToWindow(double& x, double& y) const;
};

// Parts a window point can hit: the eight handles clockwise from the top-left corner, the body.
constexpr int kNone = -1;
constexpr int kTopLeft = 0;
constexpr int kTop = 1;
constexpr int kTopRight = 2;
constexpr int kRight = 3;
constexpr int kBottomRight = 4;
constexpr int kBottom = 5;
constexpr int kBottomLeft = 6;
constexpr int kLeft = 7;
constexpr int kBody = 8;
// Half the side of a handle square, in window pixels.
constexpr int kHandleHalf = 4;

// One "track" element or an element of "track" children; false, out untouched, for a text that
// does not parse, a track with an unknown name or without its four numbers. At most 256 tracks.
bool Parse(const std::u16string& xml, std::vector<Track>& out);
// A "track" element for one track, a "tracks" element for several, empty for none.
std::u16string Serialize(const std::vector<Track>& tracks);
// The part of the track under the window point (handles first), kNone when none.
int HitTest(const Track& track, const Placement& placement, double x, double y);
// The handles of a kind of track, in window coordinates.
std::vector<QRectF> Handles(const Track& track, const Placement& placement);

struct Drag
{
    int track = -1; // index of the dragged track, -1 while none is dragged
    int part = kNone;
    double startX = 0; // the press, in picture pixels
    double startY = 0;
    Track original;
    bool changed = false;
};
// The track as the drag makes it with the pointer at (x, y) in picture pixels; corners that
// cross stay ordered (left <= right, top <= bottom).
Track Dragged(const Drag& drag, double x, double y);

// The tracks' frames and handles. Scheme 1: a blue frame with white handles; other values: a
// black frame with white handles.
void Paint(QPainter& painter, const std::vector<Track>& tracks, const Placement& placement, int scheme);

} // namespace ImageViewTracks
