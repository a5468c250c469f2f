/*
 * Passes each of the four job events on through the inherited Deliver, giving it the matching
 * receiver method as a member pointer, with the job and the event's values unchanged.
 */
#include "timeline/model/RecutterEventsDispatcher.h"

namespace TimeLineEditing {

void RecutterEventsDispatcher::OnProgress(Recutter* job, int percent)
{
    Deliver(&IRecutterEventsReceiver::OnProgress, job, percent);
}

void RecutterEventsDispatcher::OnNotify(Recutter* job, int a, int b)
{
    Deliver(&IRecutterEventsReceiver::OnNotify, job, a, b);
}

void RecutterEventsDispatcher::OnError(Recutter* job, int code)
{
    Deliver(&IRecutterEventsReceiver::OnError, job, code);
}

void RecutterEventsDispatcher::OnFinished(Recutter* job)
{
    Deliver(&IRecutterEventsReceiver::OnFinished, job);
}

} // namespace TimeLineEditing
