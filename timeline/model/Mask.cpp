/*
 * Holds a mask's type, rectangle and points and moves them to and from XML or straight from
 * another mask. Clear and ReadXML announce themselves with a before and an after event, while
 * ReadNative fills the fields silently. Reading starts by dropping the type and points, but the
 * rectangle keeps its values until new ones replace them.
 */
#include "timeline/model/Mask.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

Mask::Mask(TimeLineObject* owner) : owner_(owner) {}

void Mask::Clear()
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMaskChange(this, true);
    }
    // rect_ is left out on purpose of the reset: ReadXML calls Clear, and a node without a "Rect"
    // child then keeps the rectangle the mask already had.
    type_ = 0;
    points_.clear();
    if (events) {
        events->OnMaskChange(this, false);
    }
}

bool Mask::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"type", type_);
    ElementWriter rect = node.AppendNode(u"Rect");
    if (rect.IsValid()) {
        rect.SetAttributeValue(u"left", rect_.left);
        rect.SetAttributeValue(u"top", rect_.top);
        rect.SetAttributeValue(u"right", rect_.right);
        rect.SetAttributeValue(u"bottom", rect_.bottom);
    }
    ElementWriter points = node.AppendNode(u"Points");
    if (points.IsValid()) {
        for (const Structures::POINTD& point : points_) {
            ElementWriter child = points.AppendNode(u"Point");
            if (child.IsValid()) {
                child.SetAttributeValue(u"x", point.x);
                child.SetAttributeValue(u"y", point.y);
            }
        }
    }
    return true;
}

bool Mask::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMaskChange(this, true);
    }
    // Clear sends its own OnMaskChange pair, so listeners get that pair nested inside the one
    // opened here. It also means that a node without "Points" ends with no points instead of the
    // old ones.
    Clear();
    TimeLineDataObject::ReadXML(node);
    ReadInt(node, u"type", type_);
    XML::XMLNodeWrapper rect = node.GetNode(u"Rect");
    if (rect.IsValid()) {
        ReadDouble(rect, u"left", rect_.left);
        ReadDouble(rect, u"top", rect_.top);
        ReadDouble(rect, u"right", rect_.right);
        ReadDouble(rect, u"bottom", rect_.bottom);
    }
    XML::XMLNodeWrapper points = node.GetNode(u"Points");
    if (points.IsValid()) {
        for (const XML::XMLNodeWrapper& child : ElementChildren(points)) {
            // The writer always writes both coordinates; a missing one reads as 0.
            Structures::POINTD point{0.0, 0.0};
            ReadDouble(child, u"x", point.x);
            ReadDouble(child, u"y", point.y);
            points_.push_back(point);
        }
    }
    if (events) {
        events->OnMaskChange(this, false);
    }
    return true;
}

void Mask::ReadNative(const Mask& other)
{
    type_ = 0;
    points_.clear();
    ReadDataNative(other);
    type_ = other.type_;
    StoredReal(other.rect_.left, rect_.left);
    StoredReal(other.rect_.top, rect_.top);
    StoredReal(other.rect_.right, rect_.right);
    StoredReal(other.rect_.bottom, rect_.bottom);
    points_.reserve(other.points_.size());
    for (const Structures::POINTD& point : other.points_) {
        // The fallback of 0 matches the start value that ReadXML gives each coordinate.
        points_.push_back(Structures::POINTD{StoredRealOr(point.x, 0.0), StoredRealOr(point.y, 0.0)});
    }
}

void Mask::CopyFrom(TimeLineDataObject* other)
{
    // Only what WriteXML writes can come across this way, so the mask keeps its own owner.
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
