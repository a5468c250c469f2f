#pragma once

// Hands a recut job's events to every receiver registered with the job. Receivers register
// before the job starts and unregister after it ended (the dispatcher takes no lock of its own:
// events arrive on the component's worker thread).

#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/IRecutterEventsReceiver.h"

namespace TimeLineEditing {

class RecutterEventsDispatcher : public EventsDispatcher<IRecutterEventsReceiver>,
                                 public IRecutterEventsReceiver
{
public:
    void OnProgress(Recutter* job, int percent) override;
    void OnNotify(Recutter* job, int a, int b) override;
    void OnError(Recutter* job, int code) override;
    void OnFinished(Recutter* job) override;
};

} // namespace TimeLineEditing
