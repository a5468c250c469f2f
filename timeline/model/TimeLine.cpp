#include "timeline/model/TimeLine.h"

#include "timeline/model/MarkerList.h"
#include "timeline/model/SubpictureFormat.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

namespace TimeLineEditing {

TimeLine::TimeLine()
{
    auto eventsDispatcher = std::make_unique<TimeLineEventsDispatcher>();
    auto markers = std::make_unique<MarkerList>(this);
    auto subpictureFormat = std::make_unique<SubpictureFormat>();
    eventsDispatcher_ = eventsDispatcher.release();
    markers_ = markers.release();
    subpictureFormat_ = subpictureFormat.release();
}

TimeLine::~TimeLine()
{
    delete markers_;
    delete subpictureFormat_;
    delete eventsDispatcher_;
}

} // namespace TimeLineEditing
