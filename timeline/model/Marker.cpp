/*
 * Keeps a marker's time and caption and has its list place it again whenever the time is set. The
 * setter, the XML reader and the native copy all pass the time through WholeTime first; the native
 * copy announces no marker change itself.
 */
#include "timeline/model/Marker.h"

#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <cmath>

namespace TimeLineEditing {

using namespace XMLReading;

Marker::Marker(MarkerList* list) : list_(list) {}

TimeLineObject* Marker::GetParent()
{
    return list_;
}

// Rounds down and clamps at zero: 12.9 gives 12 and -3.5 gives 0. A NaN fails the comparison and
// also gives 0.
double Marker::WholeTime(double t)
{
    return t >= 0 ? std::floor(t) : 0.0;
}

void Marker::PlaceAt(double time)
{
    // The time is stored before Place, so the list finds the new value in the marker.
    time_ = time;
    if (list_) {
        list_->Place(this);
    }
}

void Marker::SetTime(double t)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMarkerChange(this, true);
    }
    PlaceAt(WholeTime(t));
    if (events) {
        events->OnMarkerChange(this, false);
    }
}

void Marker::SetCaption(const UnicodeString& caption)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMarkerChange(this, true);
    }
    caption_ = caption;
    if (events) {
        events->OnMarkerChange(this, false);
    }
}

void Marker::Delete()
{
    // Leaves the list before the delete, so the list keeps no dangling pointer. The caller's
    // pointer is dead afterwards.
    if (list_) {
        list_->RemoveMarker(this);
    }
    delete this;
}

bool Marker::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"time", time_);
    node.SetAttributeValue(u"caption", caption_.c_str());
    return true;
}

bool Marker::ReadXML(const XML::XMLNodeWrapper& node)
{
    // Tested before the first event, so an empty node causes no unpaired announcement.
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnMarkerChange(this, true);
    }
    TimeLineDataObject::ReadXML(node);
    double value = 0.0;
    ReadDouble(node, u"time", value);
    PlaceAt(WholeTime(value));
    UnicodeString caption;
    ReadText(node, u"caption", caption);
    caption_ = caption;
    if (events) {
        events->OnMarkerChange(this, false);
    }
    return true;
}

void Marker::ReadNative(const Marker& other)
{
    ReadDataNative(other);
    PlaceAt(WholeTime(StoredRealOr(other.time_, 0.0)));
    caption_ = StoredText(other.caption_);
}

void Marker::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
