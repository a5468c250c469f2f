#pragma once

// The one receiver interface of every change of a timeline document. Each change is announced
// twice: with before true just before the model changes and with before false just after, with
// the same objects unless noted. Objects are given through their TimeLineObject interface; all but
// media sources are also TimeLineDataObjects. Only objects attached to a timeline fire events.

#include "timeline/model/TimeLineObject.h"

namespace TimeLineEditing {

class ITimeLineEventsReceiver
{
public:
    // The base "data" text of an object is being read from XML.
    virtual void OnDataChange(TimeLineObject* object, bool before) = 0;
    virtual void OnMaskChange(TimeLineObject* mask, bool before) = 0;
    // An effect is added to a list: null with before true, the new effect after.
    virtual void OnEffectInsert(TimeLineObject* effect, bool before) = 0;
    // An effect leaves its list; it is deleted after the second call.
    virtual void OnEffectRemove(TimeLineObject* effect, bool before) = 0;
    virtual void OnEffectMove(TimeLineObject* effect, bool before) = 0;
    virtual void OnEffectExchange(TimeLineObject* effect1, TimeLineObject* effect2, bool before) = 0;
    virtual void OnEffectChange(TimeLineObject* effect, bool before) = 0;
    virtual void OnComposeChange(TimeLineObject* compose, bool before) = 0;
    // A point is added: index -1 before, the new point's index after.
    virtual void OnEnvelopePointAdd(TimeLineObject* envelope, int index, bool before) = 0;
    virtual void OnEnvelopePointDelete(TimeLineObject* envelope, int index, bool before) = 0;
    virtual void OnEnvelopePointChange(TimeLineObject* envelope, int index, bool before) = 0;
    virtual void OnEnvelopeChange(TimeLineObject* envelope, bool before) = 0;
    // A key is added: index -1 before, the new key's index after.
    virtual void OnTrajectoryPointAdd(TimeLineObject* trajectory, int index, bool before) = 0;
    virtual void OnTrajectoryPointDelete(TimeLineObject* trajectory, int index, bool before) = 0;
    virtual void OnTrajectoryPointChange(TimeLineObject* trajectory, int index, bool before) = 0;
    virtual void OnTrajectoryChange(TimeLineObject* trajectory, bool before) = 0;
    virtual void OnChromokeyChange(TimeLineObject* chromokey, bool before) = 0;
    // A media source changed; its parent is the clip that holds it.
    virtual void OnSourceChange(TimeLineObject* source, bool before) = 0;
    virtual void OnObjectInsert(TimeLineObject* object, bool before) = 0;
    virtual void OnObjectRemove(TimeLineObject* object, bool before) = 0;
    // A line object is shifted in time (one pair per shifted object).
    virtual void OnObjectMove(TimeLineObject* object, bool before) = 0;
    virtual void OnObjectBeginChange(TimeLineObject* object, bool before) = 0;
    virtual void OnObjectEndChange(TimeLineObject* object, bool before) = 0;
    // A line object changed (also when a clip's stabilization settings are read).
    virtual void OnObjectChange(TimeLineObject* object, bool before) = 0;
    virtual void OnLineInsert(TimeLineObject* line, bool before) = 0;
    virtual void OnLineRemove(TimeLineObject* line, bool before) = 0;
    virtual void OnLineMove(TimeLineObject* line, bool before) = 0;
    virtual void OnLineExchange(TimeLineObject* line1, TimeLineObject* line2, bool before) = 0;
    virtual void OnLineChange(TimeLineObject* line, bool before) = 0;
    virtual void OnGroupChange(TimeLineObject* group, bool before) = 0;
    virtual void OnMarkerInsert(TimeLineObject* marker, bool before) = 0;
    virtual void OnMarkerRemove(TimeLineObject* marker, bool before) = 0;
    virtual void OnMarkerChange(TimeLineObject* marker, bool before) = 0;
    // A compound change begins (before true) or ends (before false), with the
    // timeline root as object; the finer events come in between. Brackets nest.
    virtual void OnMultiChange(TimeLineObject* timeLine, bool before) = 0;

protected:
    ~ITimeLineEventsReceiver() = default;
};

} // namespace TimeLineEditing
