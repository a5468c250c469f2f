/*
 * Keeps a rectangle as two corners in a drawing's own units and converts between those units and
 * the frame a page is drawn into. ConvertPoint sits in the middle: bounds and tracks go out
 * through it into frame units, while hit tests, incoming tracks and transform offsets come back
 * through its inverse. Edges are read through getters that order the corners, so either corner may
 * be stored first. Loading, track edits and transforms all change coordinates through the setters,
 * which bracket the assignment with the node's begin and end of an attribute change. The numbered
 * name table is independent of this geometry.
 */
#include "discmenu/model/DrawingGeometry.h"

#include "discmenu/model/DrawingValues.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace DrawingBase {

void BoundRect::AddPoint(double x, double y)
{
    // The first point becomes all four edges. Without this step the box would start from its zero
    // defaults and take in the origin: a lone point (50, 60) would give a width of 50 instead of
    // 0.
    if (empty) {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    // One comparison per axis can succeed, because left never exceeds right once the first point
    // has set both.
    if (x < left) {
        left = x;
    } else if (x > right) {
        right = x;
    }
    if (y < top) {
        top = y;
    } else if (y > bottom) {
        bottom = y;
    }
}

void BoundRect::AddRect(const BoundRect& other)
{
    // Two opposite corners are enough, since the box has no rotation.
    AddPoint(other.left, other.top);
    AddPoint(other.right, other.bottom);
}

void Transform::SetTranslation(double x, double y)
{
    dx = x;
    dy = y;
}

void Transform::SetScale(double x, double y)
{
    sx = x;
    sy = y;
}

void Transform::MapPoint(double& x, double& y, bool inverse) const
{
    // With dx 10 and sx 2, x = 200 maps to 410, and the inverse takes 410 back to (410 - 10) / 2 =
    // 200.
    if (!inverse) {
        x = dx + sx * x;
        y = dy + sy * y;
        return;
    }
    if (sx != 0 && sy != 0) {
        x = (x - dx) / sx;
        y = (y - dy) / sy;
    }
}

// Folds two mappings into one by expanding other(this(x)). With dx 5, sx 2 followed by dx 1, sx 3
// the result is dx 16, sx 6: x = 4 gives 13 and then 40 in two steps, and 16 + 24 = 40 in one. The
// offsets are computed before the scales change, which also keeps the result right when a
// transform is appended to itself.
void Transform::Append(const Transform& other)
{
    dx = dx * other.sx + other.dx;
    dy = dy * other.sy + other.dy;
    sx *= other.sx;
    sy *= other.sy;
}

void Transform::AppendTranslation(double x, double y)
{
    // A fresh transform has scale 1, so appending it adds to the offset and leaves the scale
    // alone.
    Transform t;
    t.SetTranslation(x, y);
    Append(t);
}

void Transform::AppendScale(double x, double y)
{
    // The offset already gathered is scaled too: dx 10 with sx 1, appended with scale 2, becomes
    // dx 20 with sx 2. Translating before or after scaling therefore gives different results.
    Transform t;
    t.SetScale(x, y);
    Append(t);
}

void ConvertPoint(double& x, double& y, int metric, const CoordinateFrame* frame, bool toObjectUnits)
{
    if (!frame) {
        return;
    }
    double w = frame->width;
    double h = frame->height;
    // Units first, then the frame transform. In a frame 800 wide, 25 percent becomes 200, and a
    // frame transform of dx 10, sx 2 makes that 410.
    if (!toObjectUnits) {
        if (metric == 1) {
            x = x * 0.01 * w;
            y = y * 0.01 * h;
        } else if (metric == 3) {
            x *= w;
            y *= h;
        }
        frame->frameTransform.MapPoint(x, y, false);
        return;
    }
    // Percent and fraction divide by the frame size below. The return comes before the frame
    // transform is undone, so the point stays wholly unconverted rather than half converted.
    if (frame->width == 0 || frame->height == 0) {
        return;
    }
    // Undoes the outward steps in reverse order: 410 goes back to 200 through the transform, then
    // 200 / 800 * 100 gives 25 percent.
    frame->frameTransform.MapPoint(x, y, true);
    if (metric == 1) {
        x = x / w * 100;
        y = y / h * 100;
    } else if (metric == 3) {
        x /= w;
        y /= h;
    }
}

// Width is the reference for a length in whatever direction it is used, so a radius of 5 percent
// in an 800 by 600 frame is 40. This is why the zero check below looks at the width alone.
void ConvertLength(double& value, int metric, const CoordinateFrame* frame, bool toObjectUnits)
{
    if (!frame) {
        return;
    }
    double w = frame->width;
    if (!toObjectUnits) {
        if (metric == 1) {
            value = value * 0.01 * w;
        } else if (metric == 3) {
            value *= w;
        }
        return;
    }
    if (frame->width == 0) {
        return;
    }
    if (metric == 1) {
        value = value / w * 100;
    } else if (metric == 3) {
        value /= w;
    }
}

Rect::Rect() = default;

// Copies the fields directly instead of through the setters, so building a copy opens no attribute
// changes for them.
Rect::Rect(const Rect& prototype)
    : Node(prototype), x1(prototype.x1), x2(prototype.x2), y1(prototype.y1), y2(prototype.y2),
      resizeMode(prototype.resizeMode)
{
}

EditorBase::Node* Rect::Clone() const
{
    return new Rect(*this);
}

double Rect::GetWidth() const
{
    return std::fabs(x2 - x1);
}

double Rect::GetHeight() const
{
    return std::fabs(y2 - y1);
}

double Rect::GetCenterX() const
{
    // Starts from the ordered edge: x1 = 30 and x2 = 10 give left 10, width 20 and center 20.
    return GetLeft() + GetWidth() / 2;
}

double Rect::GetCenterY() const
{
    return GetTop() + GetHeight() / 2;
}

double Rect::GetLeft() const
{
    return std::min(x1, x2);
}

double Rect::GetRight() const
{
    return std::max(x1, x2);
}

double Rect::GetTop() const
{
    return std::min(y1, y2);
}

double Rect::GetBottom() const
{
    return std::max(y1, y2);
}

double Rect::GetAspect() const
{
    return GetWidth() / GetHeight();
}

// Shared by the four coordinate setters. The field is a reference to the member itself, so the old
// value has to be handed to BeginAttributeChange before the assignment, and the new one to
// EndAttributeChange after it. The name should stay equal to the one SetAttribute compares with,
// since both refer to the same coordinate.
void Rect::SetCoordinate(double& field, const char16_t* name, double value)
{
    EditorBase::AttributeChangeInfo* change = BeginAttributeChange(name, RealValue(field).Get());
    field = value;
    EndAttributeChange(change, RealValue(field).Get(), 1);
}

void Rect::SetX1(double value)
{
    SetCoordinate(x1, u"x1", value);
}

void Rect::SetY1(double value)
{
    SetCoordinate(y1, u"y1", value);
}

void Rect::SetX2(double value)
{
    SetCoordinate(x2, u"x2", value);
}

void Rect::SetY2(double value)
{
    SetCoordinate(y2, u"y2", value);
}

void Rect::SetResizeMode(int mode)
{
    // Same bracket as SetCoordinate, written out because the mode is an integer and not a double.
    EditorBase::AttributeChangeInfo* change = BeginAttributeChange(u"resize", IntValue(resizeMode).Get());
    resizeMode = mode;
    EndAttributeChange(change, IntValue(resizeMode).Get(), 1);
}

void Rect::CopyCoords(const Rect* other)
{
    if (!other) {
        return;
    }
    // Each coordinate is its own attribute change, and overridden setters take part. The resize
    // mode is not copied.
    SetX1(other->x1);
    SetX2(other->x2);
    SetY1(other->y1);
    SetY2(other->y2);
}

bool Rect::Contains(double x, double y, int metric, const CoordinateFrame* frame) const
{
    // x and y are the function's own copies, so converting them in place does not reach the
    // caller.
    ConvertPoint(x, y, metric, frame, true);
    return x >= GetLeft() && x <= GetRight() && y >= GetTop() && y <= GetBottom();
}

void Rect::AddBounds(BoundRect* bounds, int metric, const CoordinateFrame* frame) const
{
    if (!bounds) {
        return;
    }
    double l = GetLeft();
    double t = GetTop();
    double r = GetRight();
    double b = GetBottom();
    // Converted as whole points because the frame transform works on x and y together. A negative
    // frame scale may swap the corners, which AddPoint tolerates since it widens the box whichever
    // comes first.
    ConvertPoint(l, t, metric, frame, false);
    ConvertPoint(r, b, metric, frame, false);
    bounds->AddPoint(l, t);
    bounds->AddPoint(r, b);
}

void Rect::ApplyTransform(const Transform& transform, int metric, const CoordinateFrame* frame)
{
    Transform t = transform;
    if (frame) {
        ConvertPoint(t.dx, t.dy, metric, frame, true);
    }
    // MapPoint writes in place, so it works on copies. The members keep their old values until the
    // setters in SetCoords record and replace them.
    double ax = x1;
    double ay = y1;
    double bx = x2;
    double by = y2;
    t.MapPoint(ax, ay, false);
    t.MapPoint(bx, by, false);
    SetCoords(ax, ay, bx, by);
}

void Rect::SetCoords(double newX1, double newY1, double newX2, double newY2)
{
    SetX1(newX1);
    SetX2(newX2);
    SetY1(newY1);
    SetY2(newY2);
}

UnicodeString Rect::GetTrackXml(int kind, int metric, const CoordinateFrame* frame)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper track = document.AppendNode(u"track");
    // Another kind leaves the track without a name, but the edges are still written.
    if (kind == 0) {
        WriteText(track, u"name", u"Rectangle");
    } else if (kind == 1) {
        WriteText(track, u"name", u"RectangleFixedAspect");
    } else if (kind == 2) {
        WriteText(track, u"name", u"RectangleFixedSize");
    }
    WriteTrack(track, metric, frame);
    Com::Bstr text;
    UnicodeString result;
    // The result stays empty when the document yields no text.
    if (document.GetXML(text.Out())) {
        result = EditorBase::BstrText(text.Get());
    }
    return result;
}

bool Rect::SetTrackXml(const UnicodeString& text, int metric, const CoordinateFrame* frame)
{
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return false;
    }
    return ReadTrack(document.GetRootNode(), metric, frame);
}

void Rect::WriteTrack(const XML::XMLNodeWrapper& element, int metric, const CoordinateFrame* frame)
{
    double l = GetLeft();
    double t = GetTop();
    double r = GetRight();
    double b = GetBottom();
    ConvertPoint(l, t, metric, frame, false);
    ConvertPoint(r, b, metric, frame, false);
    // For a rectangle from 10 to 50 percent across an 800 wide frame, Left is 80 and Right is 400.
    WriteFixed(element, u"Left", l);
    WriteFixed(element, u"Top", t);
    WriteFixed(element, u"Right", r);
    WriteFixed(element, u"Bottom", b);
}

bool Rect::ReadTrack(const XML::XMLNodeWrapper& element, int metric, const CoordinateFrame* frame)
{
    double l = 0;
    double t = 0;
    double r = 0;
    double b = 0;
    // Everything is read into locals first, so a missing edge cannot leave the rectangle half
    // updated. An attribute that is present but holds no number counts as 0 and does not stop the
    // read.
    if (!ReadAttributeDouble(element, u"Left", l, 0) || !ReadAttributeDouble(element, u"Top", t, 0) ||
        !ReadAttributeDouble(element, u"Right", r, 0) || !ReadAttributeDouble(element, u"Bottom", b, 0)) {
        return false;
    }
    ConvertPoint(l, t, metric, frame, true);
    ConvertPoint(r, b, metric, frame, true);
    SetCoords(l, t, r, b);
    return true;
}

namespace {

// One mapping serves saving and loading, so the two cannot drift apart. A null result means the
// mode has no word, and SaveToXml then leaves the attribute out.
const char16_t* ResizeWord(int mode)
{
    switch (mode) {
    case Rect::kStretch:
        return u"stretch";
    case Rect::kCrop:
        return u"crop";
    case Rect::kShrink:
        return u"shrink";
    case Rect::kShrinkToFit:
        return u"shrink-to-fit";
    default:
        return nullptr;
    }
}

} // namespace

void Rect::SaveToXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* /*converter*/)
{
    WriteReal(element, u"x1", x1);
    WriteReal(element, u"x2", x2);
    WriteReal(element, u"y1", y1);
    WriteReal(element, u"y2", y2);
    if (const char16_t* word = ResizeWord(resizeMode)) {
        WriteText(element, u"resize", word);
    }
}

bool Rect::LoadFromXml(const XML::XMLNodeWrapper& element, EditorBase::PathConverter* /*converter*/)
{
    if (!element.IsValid()) {
        return false;
    }
    // Each attribute is optional: an absent one keeps the current coordinate, because its setter
    // runs just when the read succeeds.
    double value = 0;
    if (ReadAttributeDouble(element, u"x1", value, 0)) {
        SetX1(value);
    }
    if (ReadAttributeDouble(element, u"x2", value, 0)) {
        SetX2(value);
    }
    if (ReadAttributeDouble(element, u"y1", value, 0)) {
        SetY1(value);
    }
    if (ReadAttributeDouble(element, u"y2", value, 0)) {
        SetY2(value);
    }
    UnicodeString word;
    if (ReadAttributeText(element, u"resize", word)) {
        for (int mode : {kStretch, kCrop, kShrink, kShrinkToFit}) {
            // ResizeWord is never null for these four modes. An unknown word matches none of them
            // and leaves the mode as it was.
            if (word == ResizeWord(mode)) {
                resizeMode = mode;
            }
        }
    }
    return true;
}

bool Rect::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"x1") {
        // A value that cannot be converted arrives as 0, and the call still returns true.
        SetX1(VariantToDouble(value));
    } else if (name == u"y1") {
        SetY1(VariantToDouble(value));
    } else if (name == u"x2") {
        SetX2(VariantToDouble(value));
    } else if (name == u"y2") {
        SetY2(VariantToDouble(value));
    } else if (name == u"resize") {
        resizeMode = VariantToInt(value);
    } else {
        return Node::SetAttribute(name, value);
    }
    return true;
}

namespace {

// Position is identity here. Some words, such as "x1", "metric" and "points", stand in more than
// one group under different indexes, so a repeated entry must not be removed and a new one must
// not shift those after it.
const char16_t* const kNames[] = {
    u"",
    // Node attributes of drawing objects.
    u"rectangle", u"metric", u"visible", u"x1", u"x2", u"y1", u"y2", u"startangle", u"sweepangle", u"angle",
    u"rotatable", u"radiusratio", u"points", u"is_circle", u"is_pie", u"path", u"text", u"text-key",
    u"needtranslation", u"name", u"active", u"resize", u"saveproportion", u"stretch", u"crop", u"shrink",
    u"shrink-to-fit",
    // Image-paint and image-file commands.
    u"ImagePaint-SetPen", u"ImagePaint-SetBrush", u"ImagePaint-DrawRectangle", u"ImagePaint-DrawLine",
    u"ImagePaint-DrawEllipse", u"ImagePaint-DrawInvEllipse", u"ImagePaint-DrawPie", u"ImagePaint-DrawSector",
    u"ImagePaint-DrawPolyline", u"ImagePaint-DrawPolygon", u"ImagePaint-DrawImageFromFile",
    u"ImagePaint-DrawImageFromFileEx", u"ImagePaint-DrawImageFromStorage", u"ImagePaint-DrawImageFromBuffer",
    u"ImagePaint-DrawAnimatedText", u"ImageFile-SaveAsBmp", u"ImageFile-SaveAsJpeg", u"ImageFile-SaveAsPng",
    u"ImageFile-SaveAsTga", u"ImageClear",
    // Command attributes.
    u"left", u"top", u"right", u"bottom", u"x1", u"x2", u"y1", u"y2", u"width", u"height", u"solid",
    u"filepath", u"objectid", u"metric", u"backcolor", u"scaletype", u"scalecolor", u"points", u"startangle",
    u"sweepangle", u"radiusratio", u"color1", u"color2", u"color", u"alpha1", u"alpha2", u"alpha", u"size",
    u"buffer", u"angle", u"centerx", u"centery", u"index-from", u"index-to", u"index", u"animation-state",
    u"pen-color", u"pen-alpha", u"pen-size", u"pen-antialiasbrush", u"pen-alignment", u"edge-color",
    u"edge-alpha", u"edge-dist", u"edge-visible", u"brush-type", u"brush-color1", u"brush-color2",
    u"brush-alpha1", u"brush-alpha2", u"brush-texturepath", u"brush-texturealpha", u"brush-texturemode",
    u"font-name", u"font-size", u"font-bold", u"font-italic", u"font-underline", u"font-strikeout",
    u"font-angle", u"font-stringalignmenthorizontal", u"font-stringalignmentvertical", u"ellipse-startangle",
    u"shadow-visible", u"shadow-distancex", u"shadow-distancey", u"shadow-blursize", u"shadow-color",
    u"shadow-alpha", u"cropscale", u"src-metric", u"src-x", u"src-y", u"src-width", u"src-height",
    u"dst-metric", u"dst-x", u"dst-y", u"dst-width", u"dst-height",
    // Edit-track vocabulary.
    u"track", u"name", u"Left", u"Top", u"Right", u"Bottom", u"Points", u"X1", u"Y1", u"X2", u"Y2",
    u"CenterX", u"CenterY", u"Angle", u"StartAngle", u"SweepAngle", u"StickAngle", u"Ratio", u"Radius",
    u"Radius1", u"Radius2", u"Text", u"FontName", u"FontSize", u"FontType", u"FontColor", u"Point", u"Line",
    u"Ellipse", u"EllipseInRectangle", u"Circle", u"Rectangle", u"RectangleFixedSize",
    u"RectangleFixedAspect", u"RectangleRotatable", u"RectangleRotatableFixedAspect", u"Polyline", u"Polygon",
    u"Pie", u"SimplePie", u"Sector", u"SimpleSector", u"Text", u"TextRotatable", u"CubicBezierCurve"};
// 172 names plus the empty entry at 0 make 173. This catches a wrong count, not a wrong order.
static_assert(std::size(kNames) == kDrawingNameCount + 1);

} // namespace

const char16_t* DrawingName(int index)
{
    // Out of range gives an empty string rather than null, the same text as index 0.
    if (index < 1 || index > kDrawingNameCount) {
        return u"";
    }
    return kNames[index];
}

} // namespace DrawingBase
