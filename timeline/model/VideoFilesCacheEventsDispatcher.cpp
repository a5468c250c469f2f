#include "timeline/model/VideoFilesCacheEventsDispatcher.h"

namespace TimeLineEditing {

void VideoFilesCacheEventsDispatcher::OnProgress(int item, int percent, SHORT* flag)
{
    Deliver(&IVideoFilesCacheEventsReceiver::OnProgress, item, percent, flag);
}

} // namespace TimeLineEditing
