/*
 * Turns track XML into rectangles in picture pixels and back, and supplies the geometry and
 * painting for moving and resizing them in the window. Nothing is kept between calls: tracks,
 * placement and drag state come from the caller. The index of a handle rectangle doubles as the
 * part number, so hit testing, dragging and painting all depend on one handle order. Parsing and
 * dragging both leave left <= right and top <= bottom, which the body hit test needs.
 */
#include "suite/QivPictureCanvas5/ImageViewTracks.h"

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ImageViewTracks {

namespace {

constexpr size_t kMaxTracks = 256;

const char16_t* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Rectangle:
        return u"Rectangle";
    case Kind::FixedAspect:
        return u"RectangleFixedAspect";
    case Kind::FixedSize:
        return u"RectangleFixedSize";
    }
    return u"Rectangle";
}

// The match is exact and case-sensitive; an empty result makes the whole parse fail instead of
// falling back to a plain rectangle.
std::optional<Kind> KindOf(QStringView name)
{
    if (name == u"Rectangle") {
        return Kind::Rectangle;
    }
    if (name == u"RectangleFixedAspect") {
        return Kind::FixedAspect;
    }
    if (name == u"RectangleFixedSize") {
        return Kind::FixedSize;
    }
    return std::nullopt;
}

std::optional<double> Number(const QXmlStreamAttributes& attributes, const char16_t* name)
{
    // A missing attribute gives a null view, which is told apart here from text that is not a
    // number.
    const QStringView text = attributes.value(QString::fromUtf16(name));
    if (text.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The conversion accepts "inf" and "nan", which would spoil all later geometry, so only finite
    // values pass.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<Track> ReadTrack(const QXmlStreamAttributes& attributes)
{
    const std::optional<Kind> kind = KindOf(attributes.value(QStringLiteral("name")));
    const auto l = Number(attributes, u"Left");
    const auto t = Number(attributes, u"Top");
    const auto r = Number(attributes, u"Right");
    const auto b = Number(attributes, u"Bottom");
    if (!kind || !l || !t || !r || !b) {
        return std::nullopt;
    }
    Track track;
    track.kind = *kind;
    // Sides may come in either order: Left="50" Right="10" is stored as left 10, right 50.
    track.left = std::min(*l, *r);
    track.right = std::max(*l, *r);
    track.top = std::min(*t, *b);
    track.bottom = std::max(*t, *b);
    return track;
}

QString Fixed(double value)
{
    // Fixed notation with six decimals, never an exponent: 12.5 becomes "12.500000". Finer
    // fractions are rounded away on a round trip.
    return QString::number(value, 'f', 6);
}

void WriteTrack(QXmlStreamWriter& writer, const Track& track)
{
    writer.writeStartElement(QStringLiteral("track"));
    writer.writeAttribute(QStringLiteral("name"), QString::fromUtf16(KindName(track.kind)));
    writer.writeAttribute(QStringLiteral("Left"), Fixed(track.left));
    writer.writeAttribute(QStringLiteral("Top"), Fixed(track.top));
    writer.writeAttribute(QStringLiteral("Right"), Fixed(track.right));
    writer.writeAttribute(QStringLiteral("Bottom"), Fixed(track.bottom));
    writer.writeEndElement();
}

} // namespace

void Placement::ToPicture(double& x, double& y) const
{
    // The exact inverse of ToWindow: with zoom 2 and offset 10, window 30 is picture 10. A zoom of
    // zero or less leaves the point as it was, which avoids a division by zero.
    if (zoom > 0) {
        x = (x - offsetX) / zoom;
        y = (y - offsetY) / zoom;
    }
}

void Placement::ToWindow(double& x, double& y) const
{
    x = offsetX + x * zoom;
    y = offsetY + y * zoom;
}

// Collects into a local list and hands it over only at the end, so that every early return leaves
// the caller's tracks alone. A well-formed root without track children succeeds with an empty
// list, while empty text is a parse error.
bool Parse(const std::u16string& xml, std::vector<Track>& out)
{
    QXmlStreamReader reader(QString::fromUtf16(xml.data(), static_cast<qsizetype>(xml.size())));
    std::vector<Track> tracks;
    int depth = 0;
    bool rootIsTrack = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            return false; // no declarations or entities in a track text
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const bool isTrack = reader.name() == u"track";
            if (depth == 1) {
                rootIsTrack = isTrack;
            }
            // Takes a track as the root, or as a direct child of a root with any other name.
            // Tracks nested deeper, or inside a root track, are skipped without an error.
            if (isTrack && (depth == 1 || (depth == 2 && !rootIsTrack))) {
                std::optional<Track> track = ReadTrack(reader.attributes());
                if (!track || tracks.size() >= kMaxTracks) {
                    return false;
                }
                tracks.push_back(*track);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The loop also ends on a syntax error, so the reader's state has to be checked before the
    // result counts.
    if (reader.hasError() || depth != 0) {
        return false;
    }
    out = std::move(tracks);
    return true;
}

std::u16string Serialize(const std::vector<Track>& tracks)
{
    if (tracks.empty()) {
        return {};
    }
    QString text;
    QXmlStreamWriter writer(&text);
    // One track is written as the root itself, several under a common root; Parse reads both
    // forms.
    if (tracks.size() == 1) {
        WriteTrack(writer, tracks.front());
    } else {
        writer.writeStartElement(QStringLiteral("tracks"));
        for (const Track& track : tracks) {
            WriteTrack(writer, track);
        }
        writer.writeEndElement();
    }
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::vector<QRectF> Handles(const Track& track, const Placement& placement)
{
    double l = track.left, t = track.top, r = track.right, b = track.bottom;
    placement.ToWindow(l, t);
    placement.ToWindow(r, b);
    const double mx = (l + r) / 2;
    const double my = (t + b) / 2;
    // The order must match kTopLeft (0) to kLeft (7), because HitTest returns the index as the
    // part.
    const QPointF points[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    std::vector<QRectF> handles;
    if (track.kind == Kind::FixedSize) {
        return handles;
    }
    for (int i = 0; i < 8; ++i) {
        if (track.kind == Kind::FixedAspect && i % 2 == 1) {
            // An empty rectangle keeps the place, so that the later corners keep their part
            // numbers.
            handles.emplace_back(); // edges do not resize a fixed-aspect track
            continue;
        }
        // The square is 9 window pixels wide at any zoom: a corner at 100 gives 96 to 105.
        handles.emplace_back(points[i].x() - kHandleHalf, points[i].y() - kHandleHalf, 2 * kHandleHalf + 1,
                             2 * kHandleHalf + 1);
    }
    return handles;
}

int HitTest(const Track& track, const Placement& placement, double x, double y)
{
    const std::vector<QRectF> handles = Handles(track, placement);
    for (size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i].isNull() && handles[i].contains(x, y)) {
            return static_cast<int>(i);
        }
    }
    // Converts the local copies of the point, so it must come after the handle test, which works
    // in window coordinates. The body includes its edges.
    placement.ToPicture(x, y);
    if (x >= track.left && x <= track.right && y >= track.top && y <= track.bottom) {
        return kBody;
    }
    return kNone;
}

Track Dragged(const Drag& drag, double x, double y)
{
    // Starts from the track as it was at the press and applies the whole offset, so repeated calls
    // during one drag do not add up.
    Track track = drag.original;
    const double dx = x - drag.startX;
    const double dy = y - drag.startY;
    switch (drag.part) {
    case kBody:
        track.left += dx;
        track.right += dx;
        track.top += dy;
        track.bottom += dy;
        // A move shifts opposite sides equally, so it needs neither the aspect nor the ordering
        // step below.
        return track;
    case kTopLeft:
        track.left += dx;
        track.top += dy;
        break;
    case kTop:
        track.top += dy;
        break;
    case kTopRight:
        track.right += dx;
        track.top += dy;
        break;
    case kRight:
        track.right += dx;
        break;
    case kBottomRight:
        track.right += dx;
        track.bottom += dy;
        break;
    case kBottom:
        track.bottom += dy;
        break;
    case kBottomLeft:
        track.left += dx;
        track.bottom += dy;
        break;
    case kLeft:
        track.left += dx;
        break;
    default:
        return track;
    }
    if (track.kind == Kind::FixedAspect) {
        // The width follows the pointer; the height keeps the original aspect, anchored at the
        // corner opposite the dragged one.
        const double w0 = drag.original.right - drag.original.left;
        const double h0 = drag.original.bottom - drag.original.top;
        // A track without width or height has no aspect to keep and is resized freely, which also
        // avoids dividing by zero.
        if (w0 > 0 && h0 > 0) {
            // A 100 x 50 track pulled 40 to the right at its bottom-right corner becomes 140 wide
            // and 140 * 50 / 100 = 70 high, whatever the vertical movement was.
            const double h = (track.right - track.left) * h0 / w0;
            if (drag.part == kTopLeft || drag.part == kTopRight) {
                track.top = track.bottom - h;
            } else {
                track.bottom = track.top + h;
            }
        }
    }
    // Ordering comes last because the aspect step needs the signed width: pulled past the opposite
    // side to -40, the same track gets height -20, and both pairs are swapped here into a 40 x 20
    // track.
    if (track.left > track.right) {
        std::swap(track.left, track.right);
    }
    if (track.top > track.bottom) {
        std::swap(track.top, track.bottom);
    }
    return track;
}

void Paint(QPainter& painter, const std::vector<Track>& tracks, const Placement& placement, int scheme)
{
    const QColor frame = scheme == 1 ? QColor(0, 120, 215) : QColor(0, 0, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Track& track : tracks) {
        double l = track.left, t = track.top, r = track.right, b = track.bottom;
        placement.ToWindow(l, t);
        placement.ToWindow(r, b);
        // Pen and brush are set again for each track; otherwise the white handle brush of the
        // previous track would fill this frame and hide the picture.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(frame, 1, Qt::DashLine));
        painter.drawRect(QRectF(l, t, r - l, b - t));
        painter.setPen(QPen(frame, 1));
        painter.setBrush(Qt::white);
        for (const QRectF& handle : Handles(track, placement)) {
            if (!handle.isNull()) {
                // A one-pixel outline covers one pixel more than the rectangle's width, so the
                // size is cut by one to paint 9 pixels, the same as the hit area.
                painter.drawRect(handle.adjusted(0, 0, -1, -1));
            }
        }
    }
    painter.restore();
}

} // namespace ImageViewTracks
