#pragma once

// The fan-out of the recut driver's events to its receivers, in list order; a receiver may leave
// the list while an event is delivered.

#include "cutlane/IRecutterExEventsReceiver.h"
#include "timeline/model/EventsDispatcher.h"

class RecutterExEventsDispatcher : public TimeLineEditing::EventsDispatcher<IRecutterExEventsReceiver>,
                                   public IRecutterExEventsReceiver
{
public:
    void OnProgress(RecutterEx* sender, int percent) override
    {
        Deliver(&IRecutterExEventsReceiver::OnProgress, sender, percent);
    }
    void OnReserved(RecutterEx* sender, int a, int b) override
    {
        Deliver(&IRecutterExEventsReceiver::OnReserved, sender, a, b);
    }
    void OnError(RecutterEx* sender, int code) override
    {
        Deliver(&IRecutterExEventsReceiver::OnError, sender, code);
    }
    void OnAllDone(RecutterEx* sender) override { Deliver(&IRecutterExEventsReceiver::OnAllDone, sender); }
    void OnFileDone(RecutterEx* sender, const UnicodeString& path, double begin, double duration) override
    {
        Deliver(&IRecutterExEventsReceiver::OnFileDone, sender, path, begin, duration);
    }
};
