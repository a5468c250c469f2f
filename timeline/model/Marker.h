#pragma once

// A named point in time on the timeline, held by the timeline's marker list. The time is
// always a whole, non-negative number of milliseconds; changing it moves the marker to its
// sorted place in the list. Changes announce OnMarkerChange when the list is in a timeline.

#include "timeline/model/TimeLineDataObject.h"

#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class MarkerList;

class Marker : public TimeLineDataObject
{
public:
    // Time 0, empty caption; the list is the one that creates the marker.
    explicit Marker(MarkerList* list);

    // "data", "time" (a real) and "caption".
    bool WriteXML(ElementWriter node) override;
    // A missing "time" reads as 0 and a missing "caption" as empty.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const Marker& other);
    ~Marker() override = default;
    // The list, or null.
    TimeLineObject* GetParent() override;
    virtual MarkerList* GetList() { return list_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    double GetTime() const { return time_; }
    // floor(t) for t >= 0, else 0 (also for a value that is not a number).
    void SetTime(double t);
    UnicodeString GetCaption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // Takes the marker out of its list, announced as OnMarkerRemove, then destroys it.
    void Delete();

private:
    friend class MarkerList;

    static double WholeTime(double t);
    // Stores the time and moves the marker to its sorted place; no events.
    void PlaceAt(double time);

    double time_ = 0.0;
    UnicodeString caption_;
    MarkerList* list_;
};

} // namespace TimeLineEditing
