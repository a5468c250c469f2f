#pragma once

// What every object of a timeline document can tell: the object that holds it and, through the
// chain of holders, the timeline it belongs to.

namespace TimeLineEditing {

class TimeLine;

class TimeLineObject
{
public:
    virtual ~TimeLineObject() = default;
    // The holder of this object; null for the timeline root and for an object not attached to
    // anything. The holder is never owned through this pointer.
    virtual TimeLineObject* GetParent() = 0;
    // Walks the holders up to the root; null when the chain ends before reaching a timeline.
    // Objects whose timeline is null change silently: they fire no events.
    virtual TimeLine* GetTimeLine();
};

} // namespace TimeLineEditing
