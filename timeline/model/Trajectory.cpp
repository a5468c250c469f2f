/*
 * Brackets edits of the path's keys, aspect and stored content with a before and an after event,
 * and carries the content to and from XML. The edits look up the dispatcher first, fire the before
 * event, let the array base do the work under its qualified name, then fire the after event.
 * ReadXML goes through the announcing Clear and AddPoint, so their events nest inside its own
 * bracket. ReadNative follows the same reading steps in memory but adds keys through the base
 * directly, which keeps it silent.
 */
#include "timeline/model/Trajectory.h"

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

// The owner is kept as a plain pointer and followed whenever the dispatcher is looked up, so it
// must stay alive as long as the trajectory is edited.
Trajectory::Trajectory(TimeLineObject* owner) : owner_(owner) {}

int Trajectory::AddPoint(double time, TrajectoryPoint point)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        // The position is unknown until the search has run, hence -1 here. A key equal in time to
        // existing ones lands after them: with keys at 0, 100 and 100, adding 100 returns index 3.
        events->OnTrajectoryPointAdd(this, -1, true);
    }
    int index = TimeValueArray::AddPoint(time, point);
    if (events) {
        events->OnTrajectoryPointAdd(this, index, false);
    }
    return index;
}

void Trajectory::RemovePoint(int index)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        // Announced before the index is checked: an index outside the array removes nothing, yet
        // both events still fire with it.
        events->OnTrajectoryPointDelete(this, index, true);
    }
    TimeValueArray::RemovePoint(index);
    if (events) {
        events->OnTrajectoryPointDelete(this, index, false);
    }
}

void Trajectory::Clear()
{
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    // The base loop calls the virtual RemovePoint, so it comes back to this class's override for
    // each key: three keys give delete pairs for 2, 1 and 0. An empty path gives just the outer
    // pair.
    TimeValueArray::Clear();
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
}

bool Trajectory::SetPoint(int index, TrajectoryPoint point)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnTrajectoryPointChange(this, index, true);
    }
    // The qualified name matters: this class's own SetValue forwards to SetPoint, so an
    // unqualified call would recurse without end.
    bool changed = TimeValueArray::SetValue(index, point);
    if (events) {
        events->OnTrajectoryPointChange(this, index, false);
    }
    return changed;
}

bool Trajectory::SetTime(int index, double time)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnTrajectoryPointChange(this, index, true);
    }
    // A key may reach its neighbours' times but not pass them, so its index stays valid. With keys
    // at 0, 100 and 200, moving index 1 to 200 succeeds, while 201 returns false and leaves it at
    // 100.
    bool changed = ChangeTime(index, time);
    if (events) {
        events->OnTrajectoryPointChange(this, index, false);
    }
    return changed;
}

void Trajectory::SetAspect(double aspect)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnTrajectoryChange(this, true);
    }
    aspect_ = aspect;
    if (events) {
        events->OnTrajectoryChange(this, false);
    }
}

bool Trajectory::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"type", type_);
    node.SetAttributeValue(u"aspect", aspect_);
    // The static placement's control points are not written.
    ElementWriter placement = node.AppendNode(u"Static");
    if (placement.IsValid()) {
        placement.SetAttributeValue(u"x", static_.x);
        placement.SetAttributeValue(u"y", static_.y);
        placement.SetAttributeValue(u"scale", static_.scale);
        placement.SetAttributeValue(u"angle", static_.angle);
    }
    ElementWriter points = node.AppendNode(u"Points");
    if (points.IsValid()) {
        // Keys go out in index order; since AddPoint puts a key after those of equal time, reading
        // them back keeps the order of keys that share a time.
        for (int i = 0; i < GetCount(); ++i) {
            ElementWriter child = points.AppendNode(u"Point");
            if (!child.IsValid()) {
                continue;
            }
            const TimeValue<TrajectoryPoint>& key = GetPoint(i);
            child.SetAttributeValue(u"time", key.time);
            child.SetAttributeValue(u"x", key.value.x);
            child.SetAttributeValue(u"y", key.value.y);
            child.SetAttributeValue(u"x1", key.value.x1);
            child.SetAttributeValue(u"y1", key.value.y1);
            child.SetAttributeValue(u"x2", key.value.x2);
            child.SetAttributeValue(u"y2", key.value.y2);
            child.SetAttributeValue(u"scale", key.value.scale);
            child.SetAttributeValue(u"angle", key.value.angle);
        }
    }
    return true;
}

bool Trajectory::ReadXML(const XML::XMLNodeWrapper& node)
{
    // Refused before the first event, so receivers don't get a before without its after, and the
    // present keys survive.
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnTrajectoryChange(this, true);
    }
    // AddPoint only inserts, so the old keys must go first or the read ones would mix with them.
    Clear();
    TimeLineDataObject::ReadXML(node);
    ReadInt(node, u"type", type_);
    ReadDouble(node, u"aspect", aspect_);
    XML::XMLNodeWrapper placement = node.GetNode(u"Static");
    if (placement.IsValid()) {
        ReadDouble(placement, u"x", static_.x);
        ReadDouble(placement, u"y", static_.y);
        ReadDouble(placement, u"scale", static_.scale);
        ReadDouble(placement, u"angle", static_.angle);
    }
    XML::XMLNodeWrapper points = node.GetNode(u"Points");
    if (points.IsValid()) {
        // One record for all keys: a key without "scale" or "angle" takes the previous key's.
        TrajectoryPoint record;
        for (const XML::XMLNodeWrapper& child : ElementChildren(points)) {
            // The writer always writes the time; a missing one reads as 0.
            double time = 0.0;
            ReadDouble(child, u"time", time);
            ReadDouble(child, u"x", record.x);
            ReadDouble(child, u"y", record.y);
            // Must stand between reading x, y and reading the control points. A key with x 0.3 and
            // no x1 or x2 gets 0.3 for both, instead of the previous key's control points left in
            // the shared record.
            record.x1 = record.x2 = record.x;
            record.y1 = record.y2 = record.y;
            ReadDouble(child, u"x1", record.x1);
            ReadDouble(child, u"y1", record.y1);
            ReadDouble(child, u"x2", record.x2);
            ReadDouble(child, u"y2", record.y2);
            ReadDouble(child, u"scale", record.scale);
            ReadDouble(child, u"angle", record.angle);
            // Sorted by time on entry, so elements at 200 and then 100 end up as 100, 200. Each
            // key announces its own add pair.
            AddPoint(time, record);
        }
    }
    if (events) {
        events->OnTrajectoryChange(this, false);
    }
    return true;
}

void Trajectory::ReadNative(const Trajectory& other)
{
    // Finds nothing to remove on a fresh object. With keys present it would reach the overridden
    // RemovePoint and fire delete events, so the silence of this method depends on that
    // precondition.
    TimeValueArray::Clear();
    ReadDataNative(other);
    type_ = other.type_;
    StoredReal(other.aspect_, aspect_);
    StoredReal(other.static_.x, static_.x);
    StoredReal(other.static_.y, static_.y);
    StoredReal(other.static_.scale, static_.scale);
    StoredReal(other.static_.angle, static_.angle);
    // One record for all keys, as the reader keeps it.
    TrajectoryPoint record;
    for (int i = 0; i < other.GetCount(); ++i) {
        const TimeValue<TrajectoryPoint>& key = other.GetPoint(i);
        StoredReal(key.value.x, record.x);
        StoredReal(key.value.y, record.y);
        // Same order as in ReadXML: the control points first fall back to the key's position, then
        // take their own values.
        record.x1 = record.x2 = record.x;
        record.y1 = record.y2 = record.y;
        StoredReal(key.value.x1, record.x1);
        StoredReal(key.value.y1, record.y1);
        StoredReal(key.value.x2, record.x2);
        StoredReal(key.value.y2, record.y2);
        StoredReal(key.value.scale, record.scale);
        StoredReal(key.value.angle, record.angle);
        // The base version is named to bypass the announcing override. The 0.0 matches the value
        // ReadXML starts each time from.
        TimeValueArray::AddPoint(StoredRealOr(key.time, 0.0), record);
    }
}

void Trajectory::CopyFrom(TimeValueArray<TrajectoryPoint>* other)
{
    // The array base knows nothing of XML, so the copy needs the full type. A null pointer fails
    // the cast as well and leaves this path unchanged.
    if (auto* trajectory = dynamic_cast<Trajectory*>(other)) {
        CopyThroughXML(this, trajectory);
    }
}

} // namespace TimeLineEditing
