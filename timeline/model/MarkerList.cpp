/*
 * Keeps owned marker pointers in a vector sorted by time and, when the timeline has an event
 * dispatcher, sends it a before and an after event around changes. Add puts a fresh marker at the
 * front, and Place then moves a marker whenever its time changes. Deletion goes through the marker
 * itself, while RemoveMarker only takes the pointer out. Clear, InsertSpace and RemoveSpace wrap
 * many such single changes in one OnMultiChange pair.
 */
#include "timeline/model/MarkerList.h"

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace TimeLineEditing {

MarkerList::MarkerList(TimeLine* timeLine) : timeLine_(timeLine) {}

MarkerList::~MarkerList()
{
    timeLine_ = nullptr;
    while (!markers_.empty()) {
        Marker* marker = markers_.back();
        // Popped before the delete, so the vector never holds a pointer to a destroyed marker.
        markers_.pop_back();
        delete marker;
    }
}

TimeLineObject* MarkerList::GetParent()
{
    return timeLine_;
}

Marker* MarkerList::GetAt(int index) const
{
    // The sign is tested before the cast, as a negative index would become a huge size_t.
    return index >= 0 && index < GetCount() ? markers_[static_cast<size_t>(index)] : nullptr;
}

int MarkerList::IndexOf(const Marker* marker) const
{
    auto it = std::find(markers_.begin(), markers_.end(), marker);
    return it == markers_.end() ? -1 : static_cast<int>(it - markers_.begin());
}

Marker* MarkerList::Add()
{
    auto marker = std::make_unique<Marker>(this);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMarkerInsert(marker.get(), true);
    }
    // The front is the sorted place for time 0, because no marker time is negative. The unique_ptr
    // keeps ownership until the insert has succeeded, so an exception up to then frees the marker.
    markers_.insert(markers_.begin(), marker.get());
    Marker* added = marker.release();
    if (events) {
        events->OnMarkerInsert(added, false);
    }
    return added;
}

void MarkerList::Remove(int index)
{
    if (Marker* marker = GetAt(index)) {
        marker->Delete();
    }
}

void MarkerList::Clear()
{
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    // Going backwards keeps the indexes still to be visited valid after each erase.
    for (int i = GetCount() - 1; i >= 0; --i) {
        Remove(i);
    }
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
}

void MarkerList::RemoveMarker(Marker* marker)
{
    // The index is taken before the first event, so a handler of that event must leave the list
    // unchanged.
    int index = IndexOf(marker);
    if (index < 0) {
        return;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMarkerRemove(marker, true);
    }
    markers_.erase(markers_.begin() + index);
    if (events) {
        events->OnMarkerRemove(marker, false);
    }
}

void MarkerList::Place(Marker* marker)
{
    int index = IndexOf(marker);
    if (index < 0) {
        return;
    }
    // With the marker out, the rest is sorted and can be searched. If the first of 100, 200, 200,
    // 300 changes to 200, it lands after both other 200s and before 300.
    markers_.erase(markers_.begin() + index);
    auto after = std::find_if(markers_.begin(), markers_.end(),
                              [marker](const Marker* other) { return other->GetTime() > marker->GetTime(); });
    markers_.insert(after, marker);
}

bool MarkerList::InsertSpace(double t, double length)
{
    t = std::floor(t);
    length = std::floor(length);
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    // The markers to move are chosen before any of them moves, so a marker is moved once.
    std::vector<Marker*> moving;
    for (Marker* marker : markers_) {
        if (marker->GetTime() >= t) {
            moving.push_back(marker);
        }
    }
    // The latest marker moves first, so none overtakes one still waiting: with length 50, 120 goes
    // to 170 before 100 goes to 150.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        (*it)->SetTime((*it)->GetTime() + length);
    }
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
    return true;
}

bool MarkerList::RemoveSpace(double t, double length)
{
    t = std::floor(t);
    length = std::floor(length);
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    // The walk uses a copy because Delete and SetTime both alter markers_.
    std::vector<Marker*> walk = markers_;
    for (Marker* marker : walk) {
        double time = marker->GetTime();
        // With t 1000 and length 500, markers at 1000 and 1499 are deleted, 1500 moves to 1000 and
        // 999 stays.
        if (time >= t && time < t + length) {
            marker->Delete();
        } else if (time >= t + length) {
            marker->SetTime(time - length);
        }
    }
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
    return true;
}

bool MarkerList::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    for (Marker* marker : markers_) {
        ElementWriter child = node.AppendNode(u"Marker");
        if (child.IsValid()) {
            marker->WriteXML(child);
        }
    }
    return true;
}

bool MarkerList::ReadXML(const XML::XMLNodeWrapper& node)
{
    // Tested before Clear, so an invalid node leaves the present markers in place.
    if (!node.IsValid()) {
        return false;
    }
    Clear();
    TimeLineDataObject::ReadXML(node);
    for (const XML::XMLNodeWrapper& child : XMLReading::ElementChildren(node)) {
        Add()->ReadXML(child);
    }
    return true;
}

void MarkerList::ReadNative(const MarkerList& other)
{
    ReadDataNative(other);
    for (const Marker* marker : other.markers_) {
        Add()->ReadNative(*marker);
    }
}

} // namespace TimeLineEditing
