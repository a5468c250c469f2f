/*
 * Turns each kind of timeline change into a call of the matching method on the registered
 * receivers. Model objects find the dispatcher through GetTimeLineEvents, then call an event
 * method with true before the change and false after it. Each event method names one receiver
 * method and leaves the calling to Deliver. Many of these methods share one signature, so a wrong
 * member pointer would still compile and send the wrong notice; the name in each body has to be
 * checked by eye.
 */
#include "timeline/model/TimeLineEventsDispatcher.h"

#include "timeline/model/TimeLine.h"

namespace TimeLineEditing {

// Asks the object for its timeline at the time of the call, so an object that is in no timeline
// gives null, as does a null object. Callers test the answer and make their change silently when
// it is null. An object can therefore be built or read outside a document with the same code.
TimeLineEventsDispatcher* GetTimeLineEvents(TimeLineObject* object)
{
    TimeLine* timeLine = object ? object->GetTimeLine() : nullptr;
    return timeLine ? timeLine->GetEventsDispatcher() : nullptr;
}

void TimeLineEventsDispatcher::OnDataChange(TimeLineObject* object, bool before)
{
    // The member pointer selects the receiver's method, and the other arguments follow in that
    // method's parameter order. ReadData sends this pair around its assignment, so a receiver
    // still finds the old text in the first call and the new text in the second.
    Deliver(&ITimeLineEventsReceiver::OnDataChange, object, before);
}

void TimeLineEventsDispatcher::OnMaskChange(TimeLineObject* mask, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnMaskChange, mask, before);
}

void TimeLineEventsDispatcher::OnEffectInsert(TimeLineObject* effect, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEffectInsert, effect, before);
}

void TimeLineEventsDispatcher::OnEffectRemove(TimeLineObject* effect, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEffectRemove, effect, before);
}

void TimeLineEventsDispatcher::OnEffectMove(TimeLineObject* effect, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEffectMove, effect, before);
}

void TimeLineEventsDispatcher::OnEffectExchange(TimeLineObject* effect1, TimeLineObject* effect2, bool before)
{
    // Both effects travel in one notice, in the order the caller gave them, so a receiver does not
    // have to match up two separate calls.
    Deliver(&ITimeLineEventsReceiver::OnEffectExchange, effect1, effect2, before);
}

void TimeLineEventsDispatcher::OnEffectChange(TimeLineObject* effect, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEffectChange, effect, before);
}

void TimeLineEventsDispatcher::OnComposeChange(TimeLineObject* compose, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnComposeChange, compose, before);
}

void TimeLineEventsDispatcher::OnEnvelopePointAdd(TimeLineObject* envelope, int index, bool before)
{
    // The index goes out as given, with no range check in this method, so the caller has to pass
    // one that suits the receivers in both the before and the after call.
    Deliver(&ITimeLineEventsReceiver::OnEnvelopePointAdd, envelope, index, before);
}

void TimeLineEventsDispatcher::OnEnvelopePointDelete(TimeLineObject* envelope, int index, bool before)
{
    // Takes the same arguments as the add and change notices, so the member pointer alone tells
    // receivers which of the three happened.
    Deliver(&ITimeLineEventsReceiver::OnEnvelopePointDelete, envelope, index, before);
}

void TimeLineEventsDispatcher::OnEnvelopePointChange(TimeLineObject* envelope, int index, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEnvelopePointChange, envelope, index, before);
}

void TimeLineEventsDispatcher::OnEnvelopeChange(TimeLineObject* envelope, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnEnvelopeChange, envelope, before);
}

void TimeLineEventsDispatcher::OnTrajectoryPointAdd(TimeLineObject* trajectory, int index, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnTrajectoryPointAdd, trajectory, index, before);
}

void TimeLineEventsDispatcher::OnTrajectoryPointDelete(TimeLineObject* trajectory, int index, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnTrajectoryPointDelete, trajectory, index, before);
}

void TimeLineEventsDispatcher::OnTrajectoryPointChange(TimeLineObject* trajectory, int index, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnTrajectoryPointChange, trajectory, index, before);
}

void TimeLineEventsDispatcher::OnTrajectoryChange(TimeLineObject* trajectory, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnTrajectoryChange, trajectory, before);
}

void TimeLineEventsDispatcher::OnChromokeyChange(TimeLineObject* chromokey, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnChromokeyChange, chromokey, before);
}

void TimeLineEventsDispatcher::OnSourceChange(TimeLineObject* source, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnSourceChange, source, before);
}

void TimeLineEventsDispatcher::OnObjectInsert(TimeLineObject* object, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnObjectInsert, object, before);
}

void TimeLineEventsDispatcher::OnObjectRemove(TimeLineObject* object, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnObjectRemove, object, before);
}

void TimeLineEventsDispatcher::OnObjectMove(TimeLineObject* object, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnObjectMove, object, before);
}

void TimeLineEventsDispatcher::OnObjectBeginChange(TimeLineObject* object, bool before)
{
    // Begin and end changes are separate notices with equal signatures; swapping the two pointers
    // would compile and report the wrong edge of the object.
    Deliver(&ITimeLineEventsReceiver::OnObjectBeginChange, object, before);
}

void TimeLineEventsDispatcher::OnObjectEndChange(TimeLineObject* object, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnObjectEndChange, object, before);
}

void TimeLineEventsDispatcher::OnObjectChange(TimeLineObject* object, bool before)
{
    // The object passed need not be the one whose fields change: Stabilization::ReadXML passes its
    // clip. Receivers then get OnObjectChange with true for the clip, OnDataChange with true and
    // false for the settings object, and OnObjectChange with false, so they have to cope with one
    // pair nested inside another.
    Deliver(&ITimeLineEventsReceiver::OnObjectChange, object, before);
}

void TimeLineEventsDispatcher::OnLineInsert(TimeLineObject* line, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnLineInsert, line, before);
}

void TimeLineEventsDispatcher::OnLineRemove(TimeLineObject* line, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnLineRemove, line, before);
}

void TimeLineEventsDispatcher::OnLineMove(TimeLineObject* line, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnLineMove, line, before);
}

void TimeLineEventsDispatcher::OnLineExchange(TimeLineObject* line1, TimeLineObject* line2, bool before)
{
    // As with effects, one notice carries both lines, and their order is kept.
    Deliver(&ITimeLineEventsReceiver::OnLineExchange, line1, line2, before);
}

void TimeLineEventsDispatcher::OnLineChange(TimeLineObject* line, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnLineChange, line, before);
}

void TimeLineEventsDispatcher::OnGroupChange(TimeLineObject* group, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnGroupChange, group, before);
}

void TimeLineEventsDispatcher::OnMarkerInsert(TimeLineObject* marker, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnMarkerInsert, marker, before);
}

void TimeLineEventsDispatcher::OnMarkerRemove(TimeLineObject* marker, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnMarkerRemove, marker, before);
}

void TimeLineEventsDispatcher::OnMarkerChange(TimeLineObject* marker, bool before)
{
    Deliver(&ITimeLineEventsReceiver::OnMarkerChange, marker, before);
}

void TimeLineEventsDispatcher::OnMultiChange(TimeLineObject* timeLine, bool before)
{
    // The argument has the general TimeLineObject type like the others, so nothing here checks
    // that it really is a timeline.
    Deliver(&ITimeLineEventsReceiver::OnMultiChange, timeLine, before);
}

} // namespace TimeLineEditing
