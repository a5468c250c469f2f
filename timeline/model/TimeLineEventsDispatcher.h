#pragma once

// The events dispatcher of a timeline document: each event called on it reaches every registered
// receiver in array order. Created empty by the timeline and deleted with it, without telling the
// receivers, which unregister before the timeline goes.

#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/ITimeLineEventsReceiver.h"

namespace TimeLineEditing {

class TimeLineEventsDispatcher : public EventsDispatcher<ITimeLineEventsReceiver>,
                                 public ITimeLineEventsReceiver
{
public:
    TimeLineEventsDispatcher() = default;
    ~TimeLineEventsDispatcher() override = default;

    void OnDataChange(TimeLineObject* object, bool before) override;
    void OnMaskChange(TimeLineObject* mask, bool before) override;
    void OnEffectInsert(TimeLineObject* effect, bool before) override;
    void OnEffectRemove(TimeLineObject* effect, bool before) override;
    void OnEffectMove(TimeLineObject* effect, bool before) override;
    void OnEffectExchange(TimeLineObject* effect1, TimeLineObject* effect2, bool before) override;
    void OnEffectChange(TimeLineObject* effect, bool before) override;
    void OnComposeChange(TimeLineObject* compose, bool before) override;
    void OnEnvelopePointAdd(TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopePointDelete(TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopePointChange(TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopeChange(TimeLineObject* envelope, bool before) override;
    void OnTrajectoryPointAdd(TimeLineObject* trajectory, int index, bool before) override;
    void OnTrajectoryPointDelete(TimeLineObject* trajectory, int index, bool before) override;
    void OnTrajectoryPointChange(TimeLineObject* trajectory, int index, bool before) override;
    void OnTrajectoryChange(TimeLineObject* trajectory, bool before) override;
    void OnChromokeyChange(TimeLineObject* chromokey, bool before) override;
    void OnSourceChange(TimeLineObject* source, bool before) override;
    void OnObjectInsert(TimeLineObject* object, bool before) override;
    void OnObjectRemove(TimeLineObject* object, bool before) override;
    void OnObjectMove(TimeLineObject* object, bool before) override;
    void OnObjectBeginChange(TimeLineObject* object, bool before) override;
    void OnObjectEndChange(TimeLineObject* object, bool before) override;
    void OnObjectChange(TimeLineObject* object, bool before) override;
    void OnLineInsert(TimeLineObject* line, bool before) override;
    void OnLineRemove(TimeLineObject* line, bool before) override;
    void OnLineMove(TimeLineObject* line, bool before) override;
    void OnLineExchange(TimeLineObject* line1, TimeLineObject* line2, bool before) override;
    void OnLineChange(TimeLineObject* line, bool before) override;
    void OnGroupChange(TimeLineObject* group, bool before) override;
    void OnMarkerInsert(TimeLineObject* marker, bool before) override;
    void OnMarkerRemove(TimeLineObject* marker, bool before) override;
    void OnMarkerChange(TimeLineObject* marker, bool before) override;
    void OnMultiChange(TimeLineObject* timeLine, bool before) override;
};

// The dispatcher of the timeline that object belongs to; null when the object is not attached
// to a timeline, whose changes are then silent.
TimeLineEventsDispatcher* GetTimeLineEvents(TimeLineObject* object);

} // namespace TimeLineEditing
