/*
 * Keeps time and value points in the array base and reports edits to the timeline's dispatcher,
 * when there is one, in pairs: before and after the change. ReadXML goes through the reporting
 * methods and so sends nested events, while ReadNative calls the base directly to stay out of
 * them.
 */
#include "timeline/model/Envelope.h"

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

Envelope::Envelope(TimeLineObject* owner) : owner_(owner) {}

int Envelope::AddPoint(double time, double value)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopePointAdd(this, -1, true);
    }
    // The position is known only once the base has placed the point by time, hence the -1 in the
    // first event.
    int index = TimeValueArray::AddPoint(time, value);
    if (events) {
        events->OnEnvelopePointAdd(this, index, false);
    }
    return index;
}

void Envelope::RemovePoint(int index)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopePointDelete(this, index, true);
    }
    TimeValueArray::RemovePoint(index);
    if (events) {
        // Here the index is the place the point had; a later point may now stand there.
        events->OnEnvelopePointDelete(this, index, false);
    }
}

void Envelope::Clear()
{
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    TimeValueArray::Clear();
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
}

bool Envelope::SetValue(int index, double value)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopePointChange(this, index, true);
    }
    bool changed = TimeValueArray::SetValue(index, value);
    if (events) {
        events->OnEnvelopePointChange(this, index, false);
    }
    return changed;
}

bool Envelope::SetTime(int index, double time)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopePointChange(this, index, true);
    }
    // A time that would break the order is refused, so the index names the same point in both
    // events: with times 1, 2 and 3, setting index 1 to 5 returns false and changes nothing.
    bool changed = ChangeTime(index, time);
    if (events) {
        events->OnEnvelopePointChange(this, index, false);
    }
    return changed;
}

void Envelope::SetEnabled(bool enabled)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopeChange(this, true);
    }
    // Both events are sent even if the flag already had this value.
    enabled_ = enabled;
    if (events) {
        events->OnEnvelopeChange(this, false);
    }
}

bool Envelope::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"type", type_);
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    // Made for an envelope without points as well, which leaves an empty Points element.
    ElementWriter points = node.AppendNode(u"Points");
    if (points.IsValid()) {
        for (int i = 0; i < GetCount(); ++i) {
            ElementWriter child = points.AppendNode(u"Point");
            if (child.IsValid()) {
                child.SetAttributeValue(u"time", GetPoint(i).time);
                child.SetAttributeValue(u"value", GetPoint(i).value);
            }
        }
    }
    return true;
}

bool Envelope::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEnvelopeChange(this, true);
    }
    // Comes after the first event, so a listener can still see the old points there. For a
    // document with two points the order is: change true, the bracket with its deletes, two
    // point-add pairs, change false.
    Clear();
    {
        const XML::XMLAttributes attributes(node);
        ReadDataXML(attributes);
        ReadInt(attributes, u"type", type_);
        ReadFlag(attributes, u"enabled", enabled_);
    }
    XML::XMLNodeWrapper points = node.GetNode(u"Points");
    if (points.IsValid()) {
        for (const XML::XMLNodeWrapper& child : ElementChildren(points)) {
            // The writer always writes both; a missing one reads as 0.
            double time = 0.0;
            double value = 0.0;
            ReadDouble(child, u"time", time);
            ReadDouble(child, u"value", value);
            AddPoint(time, value);
        }
    }
    if (events) {
        events->OnEnvelopeChange(this, false);
    }
    return true;
}

void Envelope::ReadNative(const Envelope& other)
{
    // The qualified calls go past this class's own Clear and AddPoint, which leaves out the
    // OnMultiChange bracket and the point-add pairs.
    TimeValueArray::Clear();
    ReadDataNative(other);
    type_ = other.type_;
    enabled_ = other.enabled_;
    for (int i = 0; i < other.GetCount(); ++i) {
        const TimeValue<double>& point = other.GetPoint(i);
        // The fallback 0.0 matches ReadXML, where both variables start at that value.
        TimeValueArray::AddPoint(StoredRealOr(point.time, 0.0), StoredRealOr(point.value, 0.0));
    }
}

void Envelope::CopyFrom(TimeValueArray<double>* other)
{
    // The cast gives null for a null argument as well as for another kind of array, and then
    // nothing changes.
    if (auto* envelope = dynamic_cast<Envelope*>(other)) {
        CopyThroughXML(this, envelope);
    }
}

} // namespace TimeLineEditing
