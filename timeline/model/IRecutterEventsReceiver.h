#pragma once

// A receiver of a recut job's events, registered with the job's dispatcher. The events arrive on
// the recut component's worker thread, not on the thread that started the job: receivers post
// what they need to their own thread and return.

namespace TimeLineEditing {

class Recutter;

class IRecutterEventsReceiver
{
public:
    virtual ~IRecutterEventsReceiver() = default;
    // The component's progress, never above 100.
    virtual void OnProgress(Recutter* job, int percent) = 0;
    // The component's notice with its two integers, as the component passed them.
    virtual void OnNotify(Recutter* job, int a, int b) = 0;
    // The job failed with the component's error code; the job's progress is 0 again.
    virtual void OnError(Recutter* job, int code) = 0;
    // The job is done; the job's progress is 0 again.
    virtual void OnFinished(Recutter* job) = 0;
};

} // namespace TimeLineEditing
