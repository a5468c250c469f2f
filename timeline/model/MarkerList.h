#pragma once

// The timeline's markers, sorted by time; markers with equal times keep the order in which they
// reached that time. Written by the timeline as its "Markers" element.

#include "timeline/model/Marker.h"
#include "timeline/model/TimeLineDataObject.h"

#include <vector>

namespace TimeLineEditing {

class MarkerList : public TimeLineDataObject
{
public:
    explicit MarkerList(TimeLine* timeLine);

    // "data" and one "Marker" child per marker, in list order.
    bool WriteXML(ElementWriter node) override;
    // Clears the list, then adds one marker per element child, whatever its name, read from
    // that child; equal times keep their document order.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const MarkerList& other);
    // Drops its link to the timeline first, then deletes the markers last to first, so no
    // event fires.
    ~MarkerList() override;
    // The timeline.
    TimeLineObject* GetParent() override;

    // A new marker (time 0, empty caption) at index 0, announced by OnMarkerInsert with the new
    // marker both times.
    Marker* Add();
    // Deletes the marker at the index; nothing outside 0..count-1.
    void Remove(int index);
    // Removes every marker, last first, inside an OnMultiChange bracket.
    void Clear();
    int GetCount() const { return static_cast<int>(markers_.size()); }
    // Null outside 0..count-1.
    Marker* GetAt(int index) const;
    int IndexOf(const Marker* marker) const;
    // Takes the marker out without deleting it, announced as OnMarkerRemove; nothing when it
    // is not in the list.
    void RemoveMarker(Marker* marker);
    // Moves every marker at or after t (whole milliseconds) later by length, inside an
    // OnMultiChange bracket.
    bool InsertSpace(double t, double length);
    // Deletes the markers in [t, t + length) and moves those after it earlier by length, inside
    // an OnMultiChange bracket.
    bool RemoveSpace(double t, double length);

private:
    friend class Marker;

    // Takes the marker out and puts it before the first marker with a strictly greater time;
    // nothing for a marker that is not in the list.
    void Place(Marker* marker);

    std::vector<Marker*> markers_;
    TimeLine* timeLine_;
};

} // namespace TimeLineEditing
