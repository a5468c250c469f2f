#pragma once

// Hands the video files cache's progress to every registered receiver.

#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/IVideoFilesCacheEventsReceiver.h"

namespace TimeLineEditing {

class VideoFilesCacheEventsDispatcher : public EventsDispatcher<IVideoFilesCacheEventsReceiver>,
                                        public IVideoFilesCacheEventsReceiver
{
public:
    void OnProgress(int item, int percent, SHORT* flag) override;
};

} // namespace TimeLineEditing
