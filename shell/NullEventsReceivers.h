/*
 * Supplies empty overrides for the timeline document's event interface, so that a derived receiver
 * writes just the slots it cares about. The bodies keep no state and call nothing, so events may
 * come in whatever order.
 */
#pragma once

// Receivers whose every slot does nothing, for a window that listens to a few slots of the player
// (editor/NullPlayerEventsReceiver.h) and of the timeline document and must still answer the others.

#include "editor/NullPlayerEventsReceiver.h"

#include "timeline/model/ITimeLineEventsReceiver.h"

// A derived receiver should mark its own slots override as well: one with a differing signature,
// say without the bool, would otherwise hide the empty slot instead of replacing it, and the event
// would end here unseen.
class NullTimeLineEventsReceiver : public TimeLineEditing::ITimeLineEventsReceiver
{
public:
    using TimeLineObject = TimeLineEditing::TimeLineObject;

    void OnDataChange(TimeLineObject*, bool) override {}
    void OnMaskChange(TimeLineObject*, bool) override {}
    void OnEffectInsert(TimeLineObject*, bool) override {}
    void OnEffectRemove(TimeLineObject*, bool) override {}
    void OnEffectMove(TimeLineObject*, bool) override {}
    void OnEffectExchange(TimeLineObject*, TimeLineObject*, bool) override {}
    void OnEffectChange(TimeLineObject*, bool) override {}
    void OnComposeChange(TimeLineObject*, bool) override {}
    // The int sits between the object and the flag in the point slots. Since override is given, a
    // changed signature in the interface stops the build here.
    void OnEnvelopePointAdd(TimeLineObject*, int, bool) override {}
    void OnEnvelopePointDelete(TimeLineObject*, int, bool) override {}
    void OnEnvelopePointChange(TimeLineObject*, int, bool) override {}
    void OnEnvelopeChange(TimeLineObject*, bool) override {}
    void OnTrajectoryPointAdd(TimeLineObject*, int, bool) override {}
    void OnTrajectoryPointDelete(TimeLineObject*, int, bool) override {}
    void OnTrajectoryPointChange(TimeLineObject*, int, bool) override {}
    void OnTrajectoryChange(TimeLineObject*, bool) override {}
    void OnChromokeyChange(TimeLineObject*, bool) override {}
    void OnSourceChange(TimeLineObject*, bool) override {}
    void OnObjectInsert(TimeLineObject*, bool) override {}
    void OnObjectRemove(TimeLineObject*, bool) override {}
    void OnObjectMove(TimeLineObject*, bool) override {}
    void OnObjectBeginChange(TimeLineObject*, bool) override {}
    void OnObjectEndChange(TimeLineObject*, bool) override {}
    void OnObjectChange(TimeLineObject*, bool) override {}
    void OnLineInsert(TimeLineObject*, bool) override {}
    void OnLineRemove(TimeLineObject*, bool) override {}
    void OnLineMove(TimeLineObject*, bool) override {}
    void OnLineExchange(TimeLineObject*, TimeLineObject*, bool) override {}
    void OnLineChange(TimeLineObject*, bool) override {}
    void OnGroupChange(TimeLineObject*, bool) override {}
    void OnMarkerInsert(TimeLineObject*, bool) override {}
    void OnMarkerRemove(TimeLineObject*, bool) override {}
    void OnMarkerChange(TimeLineObject*, bool) override {}
    // A receiver that overrides just the specific slots above hears nothing of a change announced
    // through this one.
    void OnMultiChange(TimeLineObject*, bool) override {}
};
