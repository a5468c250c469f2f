/*
 * Implements the drawable shapes of a menu: some take their geometry from the rectangle behind
 * GetRect, others from a list of points. Coordinates are stored in the object's metric;
 * ConvertPoint called with false takes them to the frame, with true it brings them back. A shape
 * has three written forms: document XML with stored values, draw commands painted according to
 * info->commandIndex, and tracks in frame coordinates that ReadTrack can take back. The setters
 * for angles, ratio and points open an attribute change with the old value and close it with the
 * new one, so edits to those fields should go through them.
 */
#include "discmenu/model/Shapes.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/Intersections.h"

#include <algorithm>
#include <cmath>

namespace Drawings {

using DrawingBase::ConvertPoint;
using DrawingBase::ReadAttributeDouble;
using DrawingBase::ReadAttributeInt;
using DrawingBase::ReadAttributeText;
using DrawingBase::WriteFixed;
using DrawingBase::WriteInt;
using DrawingBase::WriteReal;
using DrawingBase::WriteText;
using EditorBase::AttributeChangeInfo;
using EditorBase::Node;
using EditorBase::PathConverter;
using Intersections::Point;

// Gives the two stored corners in frame coordinates without sorting them, so x1 may be greater
// than x2. rect must not be null; the shapes below test GetRect before they get here.
void FrameCorners(const DrawingBase::Rect* rect, int metric, const CoordinateFrame* frame, double& x1,
                  double& y1, double& x2, double& y2)
{
    x1 = rect->x1;
    y1 = rect->y1;
    x2 = rect->x2;
    y2 = rect->y2;
    ConvertPoint(x1, y1, metric, frame, false);
    ConvertPoint(x2, y2, metric, frame, false);
}

// The centre is the middle of the converted box and the radius half its shorter side; fabs makes
// swapped corners give the same radius. Corners (10,20) and (50,40) give centre (30,30) and radius
// min(40,20)/2 = 10.
void WriteCircleTrack(const DrawingBase::Rect* rect, int metric, const XML::XMLNodeWrapper& element,
                      const CoordinateFrame* frame)
{
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    WriteReal(element, u"CenterX", (x1 + x2) / 2);
    WriteReal(element, u"CenterY", (y1 + y2) / 2);
    WriteReal(element, u"Radius", std::min(std::fabs(x2 - x1), std::fabs(y2 - y1)) / 2);
}

// Builds the square around the circle: centre (30,30) with radius 10 becomes (20,20)-(40,40),
// which is then converted back to the metric. A box that was not square when written therefore
// comes back as a square. All three attributes must be readable, or rect is left as it was.
bool ReadCircleTrack(DrawingBase::Rect* rect, int metric, const XML::XMLNodeWrapper& element,
                     const CoordinateFrame* frame)
{
    double cx = 0, cy = 0, r = 0;
    if (!ReadAttributeDouble(element, u"CenterX", cx, 0) ||
        !ReadAttributeDouble(element, u"CenterY", cy, 0) || !ReadAttributeDouble(element, u"Radius", r, 0)) {
        return false;
    }
    double x1 = cx - r, y1 = cy - r, x2 = cx + r, y2 = cy + r;
    ConvertPoint(x1, y1, metric, frame, true);
    ConvertPoint(x2, y2, metric, frame, true);
    rect->SetCoords(x1, y1, x2, y2);
    return true;
}

namespace {

// Command 0 fills with the brush, command 1 outlines with the pen.
void WritePaint(DrawingBase::VectorObject* object, SerializeInfo* info)
{
    if (info->commandIndex == 0) {
        object->WriteBrush(info);
    } else {
        object->WritePen(info);
    }
}

} // namespace

// Rect

Node* Rect::Clone() const
{
    return new Rect(*this);
}

void Rect::Initialize()
{
    RectObject::Initialize();
    CreatePropertyList(u"PenProperties");
    CreatePropertyList(u"BrushProperties");
}

UnicodeString Rect::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawRectangle";
}

void Rect::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePaint(this, info);
    WriteRectAttributes(info, 1, UnicodeString());
}

void Rect::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    if (DrawingBase::Rect* rect = GetRect()) {
        WriteText(element, u"name", u"Rectangle");
        rect->WriteTrack(element, metric, frame);
    }
}

bool Rect::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    return rect && rect->ReadTrack(element, metric, frame);
}

// Line

Node* Line::Clone() const
{
    return new Line(*this);
}

void Line::Initialize()
{
    RectObject::Initialize();
    CreatePropertyList(u"PenProperties");
}

bool Line::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    // The segment is converted to the frame, where x and y already are, so kHitMargin is measured
    // in frame units and does not vary with the metric.
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    return Intersections::PointNearSegment(Point{x, y}, Point{x1, y1}, Point{x2, y2}, kHitMargin);
}

UnicodeString Line::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawLine";
}

void Line::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePen(info);
    WriteRectAttributes(info, 0, UnicodeString());
}

void Line::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    WriteText(element, u"name", u"Line");
    // The ends go out in stored order, not sorted into left and top, so the line keeps its slope
    // and direction when it is read back.
    WriteReal(element, u"X1", x1);
    WriteReal(element, u"Y1", y1);
    WriteReal(element, u"X2", x2);
    WriteReal(element, u"Y2", y2);
}

bool Line::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // All four numbers go into locals first; a missing one returns false before SetCoords, so the
    // line is never half updated.
    if (!rect || !ReadAttributeDouble(element, u"X1", x1, 0) || !ReadAttributeDouble(element, u"Y1", y1, 0) ||
        !ReadAttributeDouble(element, u"X2", x2, 0) || !ReadAttributeDouble(element, u"Y2", y2, 0)) {
        return false;
    }
    ConvertPoint(x1, y1, metric, frame, true);
    ConvertPoint(x2, y2, metric, frame, true);
    rect->SetCoords(x1, y1, x2, y2);
    return true;
}

// Ellipse

Ellipse::Ellipse(const Ellipse& prototype) : RectObject(prototype), isCircle(prototype.isCircle) {}

Node* Ellipse::Clone() const
{
    return new Ellipse(*this);
}

void Ellipse::Initialize()
{
    RectObject::Initialize();
    CreatePropertyList(u"PenProperties");
    CreatePropertyList(u"BrushProperties");
}

void Ellipse::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    WriteInt(element, u"is_circle", isCircle ? 1 : 0);
    RectObject::SaveToXml(element, converter);
}

bool Ellipse::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    // An element without is_circle keeps the current flag. The result is that of the base load
    // alone.
    int value = 0;
    if (ReadAttributeInt(element, u"is_circle", value, 0)) {
        isCircle = value != 0;
    }
    return RectObject::LoadFromXml(element, converter);
}

bool Ellipse::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    return Intersections::PointInEllipse(Point{x, y}, Point{x1, y1}, Point{x2, y2}, kHitMargin);
}

UnicodeString Ellipse::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawEllipse";
}

void Ellipse::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePaint(this, info);
    WriteRectAttributes(info, 1, UnicodeString());
}

void Ellipse::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    if (isCircle) {
        WriteText(element, u"name", u"Circle");
        WriteCircleTrack(rect, metric, element, frame);
    } else {
        WriteText(element, u"name", u"EllipseInRectangle");
        rect->WriteTrack(element, metric, frame);
    }
}

bool Ellipse::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    // The form is chosen by isCircle, not by the name attribute that WriteTrack wrote, so the flag
    // must be the same on reading as it was on writing.
    return isCircle ? ReadCircleTrack(rect, metric, element, frame) : rect->ReadTrack(element, metric, frame);
}

// Sector

Sector::Sector(const Sector& prototype)
    : RectObject(prototype), startAngle(prototype.startAngle), sweepAngle(prototype.sweepAngle),
      radiusRatio(prototype.radiusRatio), isPie(prototype.isPie)
{
}

Node* Sector::Clone() const
{
    return new Sector(*this);
}

void Sector::Initialize()
{
    RectObject::Initialize();
    CreatePropertyList(u"PenProperties");
    CreatePropertyList(u"BrushProperties");
}

void Sector::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    RectObject::SaveToXml(element, converter);
    WriteInt(element, u"is_pie", isPie ? 1 : 0);
    WriteReal(element, u"startangle", startAngle);
    WriteReal(element, u"sweepangle", sweepAngle);
    // A pie is written without its ratio, here and in the command and track forms, so reading one
    // back leaves radiusRatio as it was.
    if (!isPie) {
        WriteReal(element, u"radiusratio", radiusRatio);
    }
}

bool Sector::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    // The base is loaded first, and its failure leaves the sector's own fields untouched. After
    // that each attribute is optional; the ratio and the angles go through their setters and are
    // recorded when they differ, while isPie is assigned directly.
    if (!RectObject::LoadFromXml(element, converter)) {
        return false;
    }
    int pie = 0;
    if (ReadAttributeInt(element, u"is_pie", pie, 0)) {
        isPie = pie != 0;
    }
    double value = 0;
    if (ReadAttributeDouble(element, u"radiusratio", value, 0)) {
        SetRadiusRatio(value);
    }
    if (ReadAttributeDouble(element, u"startangle", value, 0)) {
        SetStartAngle(value);
    }
    if (ReadAttributeDouble(element, u"sweepangle", value, 0)) {
        SetSweepAngle(value);
    }
    return true;
}

bool Sector::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"startangle") {
        SetStartAngle(DrawingBase::VariantToDouble(value));
    } else if (name == u"sweepangle") {
        SetSweepAngle(DrawingBase::VariantToDouble(value));
    } else if (name == u"radiusratio") {
        SetRadiusRatio(DrawingBase::VariantToDouble(value));
    } else {
        return RectObject::SetAttribute(name, value);
    }
    return true;
}

namespace {

// Serves the radius ratio as well as the two angles. An equal value returns early and records
// nothing; going from 90 to 120 opens the change with 90 and closes it with 120. The assignment
// must stay between the two calls, since both read the field for the value they report.
void SetAngleField(Node* node, double& field, const char16_t* name, double value)
{
    if (value == field) {
        return;
    }
    AttributeChangeInfo* change = node->BeginAttributeChange(name, DrawingBase::RealValue(field).Get());
    field = value;
    node->EndAttributeChange(change, DrawingBase::RealValue(field).Get(), 1);
}

} // namespace

void Sector::SetStartAngle(double value)
{
    SetAngleField(this, startAngle, u"startangle", value);
}

void Sector::SetSweepAngle(double value)
{
    SetAngleField(this, sweepAngle, u"sweepangle", value);
}

void Sector::SetRadiusRatio(double value)
{
    SetAngleField(this, radiusRatio, u"radiusratio", value);
}

bool Sector::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    // A pie is tested with ratio 0, whatever radiusRatio holds. The last argument is the end
    // angle, not the sweep: start 30 with sweep 90 is tested from 30 to 120, and the sum is passed
    // on without being wrapped.
    return Intersections::PointInSector(Point{x, y}, Point{x1, y1}, Point{x2, y2}, isPie ? 0.0 : radiusRatio,
                                        startAngle, startAngle + sweepAngle);
}

UnicodeString Sector::GetCommandName(int /*index*/)
{
    return isPie ? u"ImagePaint-DrawPie" : u"ImagePaint-DrawSector";
}

void Sector::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePaint(this, info);
    WriteRectAttributes(info, 1, UnicodeString());
    WriteReal(info->current, u"startangle", startAngle);
    WriteReal(info->current, u"sweepangle", sweepAngle);
    if (!isPie) {
        WriteReal(info->current, u"radiusratio", radiusRatio);
    }
}

void Sector::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    WriteText(element, u"name", isPie ? u"Pie" : u"Sector");
    if (!isPie) {
        WriteReal(element, u"Ratio", radiusRatio);
    }
    WriteReal(element, u"StartAngle", startAngle);
    WriteReal(element, u"SweepAngle", sweepAngle);
    rect->WriteTrack(element, metric, frame);
}

bool Sector::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    // Ratio and angles are optional and keep their values when absent. The rectangle alone decides
    // the result, so they may have changed even when false is returned.
    double value = 0;
    if (!isPie && ReadAttributeDouble(element, u"Ratio", value, 0)) {
        SetRadiusRatio(value);
    }
    if (ReadAttributeDouble(element, u"StartAngle", value, 0)) {
        SetStartAngle(value);
    }
    if (ReadAttributeDouble(element, u"SweepAngle", value, 0)) {
        SetSweepAngle(value);
    }
    return rect->ReadTrack(element, metric, frame);
}

// PointSet

PointSet::PointSet(const PointSet& prototype) : VectorObject(prototype), points(prototype.points) {}

void PointSet::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    VectorObject::SaveToXml(element, converter);
    // With neither frame nor transform the numbers are the stored ones in the object's metric, and
    // LoadFromXml reads them back the same way.
    WriteText(element, u"points", GetPointsText(nullptr, nullptr));
}

bool PointSet::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!VectorObject::LoadFromXml(element, converter)) {
        return false;
    }
    UnicodeString text;
    if (ReadAttributeText(element, u"points", text)) {
        SetPointsText(text, nullptr, nullptr);
    }
    return true;
}

bool PointSet::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"points") {
        SetPointsText(DrawingBase::VariantToText(value), nullptr, nullptr);
        return true;
    }
    return VectorObject::SetAttribute(name, value);
}

std::vector<Structures::POINTD> PointSet::FramePoints(const CoordinateFrame* frame) const
{
    // A copy is converted, so hit tests and bounds never alter the stored points.
    std::vector<Structures::POINTD> result = points;
    for (Structures::POINTD& p : result) {
        ConvertPoint(p.x, p.y, metric, frame, false);
    }
    return result;
}

void PointSet::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    if (!bounds) {
        return;
    }
    for (const Structures::POINTD& p : FramePoints(frame)) {
        bounds->AddPoint(p.x, p.y);
    }
}

void PointSet::ApplyTransform(const Transform& transform, const CoordinateFrame* frame)
{
    if (points.empty()) {
        return;
    }
    Transform t = transform;
    // With a frame the shift is in frame units while the points are in the metric, so it is
    // converted first, on a copy because the caller's transform is const.
    if (frame) {
        ConvertPoint(t.dx, t.dy, metric, frame, true);
    }
    // One change spans the whole loop, so moving fifty points is recorded once and not fifty
    // times.
    AttributeChangeInfo* change =
        BeginAttributeChange(u"points", DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get());
    for (Structures::POINTD& p : points) {
        t.MapPoint(p.x, p.y, false);
    }
    EndAttributeChange(change, DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get(), 1);
}

void PointSet::WritePoints(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    // The points pass through the command's transform but not through a frame conversion, so the
    // metric is written beside them.
    WriteText(info->current, u"points", GetPointsText(nullptr, &info->commandTransform));
    WriteInt(info->current, u"metric", metric);
}

// Writes x then y of every point with single spaces between, the form SetPointsText splits: points
// (1,2) and (3,4) give 1 2 3 4. When a transform is given the frame is ignored. Without points the
// text is empty.
UnicodeString PointSet::GetPointsText(const CoordinateFrame* frame, const Transform* transform) const
{
    UnicodeString text;
    bool first = true;
    for (Structures::POINTD p : points) {
        if (transform) {
            transform->MapPoint(p.x, p.y, false);
        } else if (frame) {
            ConvertPoint(p.x, p.y, metric, frame, false);
        }
        if (!first) {
            text += u" ";
        }
        first = false;
        text += EditorBase::DoubleToText(p.x);
        text += u" ";
        text += EditorBase::DoubleToText(p.y);
    }
    return text;
}

// Replaces the whole list and reverses what GetPointsText applied: MapPoint and ConvertPoint get
// true here where they get false there. ClearPoints and AddPointD open changes of their own inside
// the outer one, so the Begin and End calls nest.
void PointSet::SetPointsText(const UnicodeString& text, const CoordinateFrame* frame,
                             const Transform* transform)
{
    AttributeChangeInfo* change =
        BeginAttributeChange(u"points", DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get());
    ClearPoints();
    // Pieces between single spaces; a piece without a number repeats the number before it, as
    // the number reader leaves its output in place.
    std::vector<double> numbers;
    double number = 0;
    int length = text.Length();
    int start = 1;
    // UnicodeString counts characters from 1, so for 10 20 30 the pieces start at 1, 4 and 7. The
    // limit length + 1 lets a text ending in a space yield one last empty piece. An empty text
    // yields none, and the list stays cleared.
    while (length > 0 && start <= length + 1) {
        int end = start;
        while (end <= length && text[end] != u' ') {
            ++end;
        }
        EditorBase::TextToDouble(text.SubString(start, end - start), number);
        numbers.push_back(number);
        start = end + 1;
        if (end > length) {
            break;
        }
    }
    // Numbers are taken in pairs and an odd last one is dropped: 10 20 30 gives the single point
    // (10,20). The test adds 1 to i rather than subtracting it from size(), which is unsigned and
    // would wrap to a huge bound for an empty vector.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        Structures::POINTD p{numbers[i], numbers[i + 1]};
        if (transform) {
            transform->MapPoint(p.x, p.y, true);
        } else if (frame) {
            ConvertPoint(p.x, p.y, metric, frame, true);
        }
        AddPointD(p);
    }
    EndAttributeChange(change, DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get(), 1);
}

void PointSet::AddPoint(double x, double y)
{
    AddPointD(Structures::POINTD{x, y});
}

// Records the whole list as text before and after the append, so the change describes the full
// points attribute and not just the new point.
void PointSet::AddPointD(const Structures::POINTD& point)
{
    AttributeChangeInfo* change =
        BeginAttributeChange(u"points", DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get());
    points.push_back(point);
    EndAttributeChange(change, DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get(), 1);
}

void PointSet::ClearPoints()
{
    // Recorded even when the list is already empty.
    AttributeChangeInfo* change =
        BeginAttributeChange(u"points", DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get());
    points.clear();
    EndAttributeChange(change, DrawingBase::TextValue(GetPointsText(nullptr, nullptr)).Get(), 1);
}

int PointSet::GetPointCount() const
{
    return static_cast<int>(points.size());
}

const Structures::POINTD* PointSet::GetPoints() const
{
    // The pointer leads into the vector and is good only until points are next added or cleared;
    // GetPointCount gives its length. Null stands for an empty list.
    return points.empty() ? nullptr : points.data();
}

void PointSet::WritePointsTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame,
                                const char16_t* name)
{
    WriteText(element, u"name", name);
    WriteText(element, u"Points", GetPointsText(frame, nullptr));
}

bool PointSet::ReadPointsTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    UnicodeString text;
    if (!ReadAttributeText(element, u"Points", text)) {
        return false;
    }
    // Passing the frame turns the numbers back into the metric. True is returned whatever the text
    // contained, so pieces without a number do not fail the read.
    SetPointsText(text, frame, nullptr);
    return true;
}

namespace {

// The intersection functions take their own Point type, so the coordinates are copied over in the
// same order.
std::vector<Point> ToPoints(const std::vector<Structures::POINTD>& source)
{
    std::vector<Point> result;
    result.reserve(source.size());
    for (const Structures::POINTD& p : source) {
        result.push_back(Point{p.x, p.y});
    }
    return result;
}

} // namespace

// Polyline

Node* Polyline::Clone() const
{
    return new Polyline(*this);
}

void Polyline::Initialize()
{
    PointSet::Initialize();
    CreatePropertyList(u"PenProperties");
}

bool Polyline::HitTest(double x, double y, const CoordinateFrame* frame)
{
    // In frame pixels, so that the margin is a few pixels whatever the metric.
    std::vector<Point> ring = ToPoints(FramePoints(frame));
    return Intersections::PointNearPolyline(Point{x, y}, ring.data(), static_cast<int>(ring.size()),
                                            kHitMargin);
}

UnicodeString Polyline::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawPolyline";
}

void Polyline::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePen(info);
    WritePoints(info);
}

void Polyline::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    WritePointsTrack(element, frame, u"Polyline");
}

bool Polyline::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    return ReadPointsTrack(element, frame);
}

// Polygon

Node* Polygon::Clone() const
{
    return new Polygon(*this);
}

void Polygon::Initialize()
{
    PointSet::Initialize();
    CreatePropertyList(u"PenProperties");
    CreatePropertyList(u"BrushProperties");
}

bool Polygon::HitTest(double x, double y, const CoordinateFrame* frame)
{
    // Here the tested position goes to the metric, where Polyline takes its points to the frame.
    // The test has no margin, so no pixel distance is involved and one conversion is enough. x and
    // y are by-value parameters, so the caller's stay unchanged.
    ConvertPoint(x, y, metric, frame, true);
    std::vector<Point> ring = ToPoints(points);
    return Intersections::PointInPolygon(Point{x, y}, ring.data(), static_cast<int>(ring.size()));
}

UnicodeString Polygon::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawPolygon";
}

void Polygon::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WritePaint(this, info);
    WritePoints(info);
}

void Polygon::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    WritePointsTrack(element, frame, u"Polygon");
}

bool Polygon::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    // The name attribute is not checked, so the points of a polyline's track would be read as
    // well.
    return ReadPointsTrack(element, frame);
}

} // namespace Drawings
