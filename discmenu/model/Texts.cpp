#include "discmenu/model/Texts.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/Intersections.h"
#include "discmenu/model/Shapes.h"

namespace Drawings {

using DrawingBase::ReadAttributeDouble;
using DrawingBase::ReadAttributeInt;
using DrawingBase::WriteInt;
using DrawingBase::WriteReal;
using DrawingBase::WriteText;
using EditorBase::AttributeChangeInfo;
using EditorBase::Node;
using EditorBase::PathConverter;
using Intersections::Point;

namespace {

void SetRealField(Node* node, double& field, const char16_t* name, double value)
{
    if (value == field) {
        return;
    }
    AttributeChangeInfo* change = node->BeginAttributeChange(name, DrawingBase::RealValue(field).Get());
    field = value;
    node->EndAttributeChange(change, DrawingBase::RealValue(field).Get(), 1);
}

} // namespace

// SimpleText

SimpleText::SimpleText(const SimpleText& prototype)
    : TextObject(prototype), angle(prototype.angle), rotatable(prototype.rotatable)
{
}

Node* SimpleText::Clone() const
{
    return new SimpleText(*this);
}

void SimpleText::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    TextObject::SaveToXml(element, converter);
    WriteReal(element, u"angle", angle);
    WriteInt(element, u"rotatable", rotatable ? 1 : 0);
}

bool SimpleText::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    double value = 0;
    if (ReadAttributeDouble(element, u"angle", value, 0)) {
        SetAngle(value);
    }
    int flag = 0;
    if (ReadAttributeInt(element, u"rotatable", flag, 0)) {
        rotatable = flag != 0;
    }
    return TextObject::LoadFromXml(element, converter);
}

bool SimpleText::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"angle") {
        SetAngle(DrawingBase::VariantToDouble(value));
        return true;
    }
    return TextObject::SetAttribute(name, value);
}

void SimpleText::SetAngle(double value)
{
    SetRealField(this, angle, u"angle", value);
}

bool SimpleText::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    if (!rotatable) {
        return rect->Contains(x, y, metric, frame);
    }
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    return Intersections::PointInRotatedRect(Point{x, y}, Point{x1, y1}, Point{x2, y2}, angle, kHitMargin);
}

void SimpleText::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    DrawingBase::AddRotatedRectBounds(GetRect(), angle, metric, bounds, frame);
}

UnicodeString SimpleText::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawAnimatedText";
}

void SimpleText::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    if (rotatable) {
        WriteReal(info->current, u"font-angle", angle);
    }
    TextObject::WriteCommand(info);
}

void SimpleText::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    if (rotatable) {
        WriteText(element, u"name", u"RectangleRotatable");
        WriteReal(element, u"Angle", angle);
    } else {
        WriteText(element, u"name", u"Rectangle");
    }
    rect->WriteTrack(element, metric, frame);
}

bool SimpleText::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double value = 0;
    if (rotatable && ReadAttributeDouble(element, u"Angle", value, 0)) {
        SetAngle(value);
    }
    return rect->ReadTrack(element, metric, frame);
}

// RoundText

RoundText::RoundText(const RoundText& prototype)
    : TextObject(prototype), startAngle(prototype.startAngle), sweepAngle(prototype.sweepAngle)
{
}

Node* RoundText::Clone() const
{
    return new RoundText(*this);
}

void RoundText::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    TextObject::SaveToXml(element, converter);
    WriteReal(element, u"startangle", startAngle);
    WriteReal(element, u"sweepangle", sweepAngle);
}

bool RoundText::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    double value = 0;
    if (ReadAttributeDouble(element, u"startangle", value, 0)) {
        SetStartAngle(value);
    }
    if (ReadAttributeDouble(element, u"sweepangle", value, 0)) {
        SetSweepAngle(value);
    }
    return TextObject::LoadFromXml(element, converter);
}

bool RoundText::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"startangle") {
        SetStartAngle(DrawingBase::VariantToDouble(value));
    } else if (name == u"sweepangle") {
        SetSweepAngle(DrawingBase::VariantToDouble(value));
    } else {
        return TextObject::SetAttribute(name, value);
    }
    return true;
}

void RoundText::SetStartAngle(double value)
{
    SetRealField(this, startAngle, u"startangle", value);
}

void RoundText::SetSweepAngle(double value)
{
    SetRealField(this, sweepAngle, u"sweepangle", value);
}

double RoundText::FontSizeInPixels(const CoordinateFrame* frame) const
{
    double size = DrawingBase::PropertyDouble(GetTextProperties(), u"font-size");
    if (frame) {
        if (metric == 1) {
            size = size * 0.01 * frame->width;
        } else if (metric == 3) {
            size *= frame->width;
        }
    }
    return size;
}

bool RoundText::HitTest(double x, double y, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double f = FontSizeInPixels(frame);
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    double h = (y2 - y1) / 2;
    double outer = h != 0 ? 1 + f / h : 1;
    // A ratio above 1 makes the sector test take the band between the ellipse and it.
    return Intersections::PointInSector(Point{x, y}, Point{x1, y1}, Point{x2, y2}, outer, startAngle,
                                        startAngle + sweepAngle);
}

void RoundText::AddBounds(BoundRect* bounds, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect || !bounds) {
        return;
    }
    double g = FontSizeInPixels(frame) + 2;
    double x1, y1, x2, y2;
    FrameCorners(rect, metric, frame, x1, y1, x2, y2);
    bounds->AddPoint(x1 - g, y1 - g);
    bounds->AddPoint(x2 + g, y2 + g);
}

UnicodeString RoundText::GetCommandName(int /*index*/)
{
    return u"ImagePaint-DrawAnimatedText";
}

void RoundText::WriteCommand(SerializeInfo* info)
{
    if (!info) {
        return;
    }
    WriteReal(info->current, u"ellipse-startangle", startAngle);
    WriteInt(info->current, u"animation-state", 1);
    TextObject::WriteCommand(info);
}

void RoundText::WriteTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return;
    }
    WriteText(element, u"name", u"SimplePie");
    WriteCircleTrack(rect, metric, element, frame);
    WriteReal(element, u"StartAngle", startAngle);
    WriteReal(element, u"SweepAngle", sweepAngle);
}

bool RoundText::ReadTrack(const XML::XMLNodeWrapper& element, const CoordinateFrame* frame)
{
    DrawingBase::Rect* rect = GetRect();
    if (!rect) {
        return false;
    }
    double value = 0;
    if (ReadAttributeDouble(element, u"StartAngle", value, 0)) {
        SetStartAngle(value);
    }
    if (ReadAttributeDouble(element, u"SweepAngle", value, 0)) {
        SetSweepAngle(value);
    }
    return ReadCircleTrack(rect, metric, element, frame);
}

} // namespace Drawings
