#pragma once

// A receiver of the video files cache's progress, registered with the cache's dispatcher.

#include "platform/win/WinTypes.h"

namespace TimeLineEditing {

class IVideoFilesCacheEventsReceiver
{
public:
    virtual ~IVideoFilesCacheEventsReceiver() = default;
    // The cache is parsing a file: item (not used by the program's receivers), percent, and a
    // flag a receiver may set. May arrive on a worker thread: receivers check the thread.
    virtual void OnProgress(int item, int percent, SHORT* flag) = 0;
};

} // namespace TimeLineEditing
