#pragma once

// The root of a timeline document. It ends every walk up the parents (its own timeline is
// itself) and owns the document's events dispatcher, the marker list and the subtitle
// settings. The line groups, the formats and the document XML of the root are added with the
// line classes that they hold.

#include "timeline/model/TimeLineDataObject.h"

#include <memory>

namespace TimeLineEditing {

class MarkerList;
class SubpictureFormat;
class TimeLineEventsDispatcher;

class TimeLine : public TimeLineDataObject
{
public:
    // The dispatcher exists before any part, so parts may fire events while they are built.
    TimeLine();
    // Parts are deleted before the dispatcher; each drops its link to the timeline first, so
    // none fires events. Receivers must have unregistered before.
    ~TimeLine() override;

    TimeLineObject* GetParent() override { return nullptr; }
    TimeLine* GetTimeLine() override { return this; }

    MarkerList* GetMarkers() const { return markers_; }
    SubpictureFormat* GetSubpictureFormat() const { return subpictureFormat_; }
    TimeLineEventsDispatcher* GetEventsDispatcher() const { return eventsDispatcher_; }

private:
    TimeLineEventsDispatcher* eventsDispatcher_ = nullptr;
    MarkerList* markers_ = nullptr;
    SubpictureFormat* subpictureFormat_ = nullptr;
};

} // namespace TimeLineEditing
