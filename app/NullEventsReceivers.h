/*
 * Gives two base classes an empty body for the slots of the player's and the timeline's event
 * interfaces, so that a derived window overrides just those it needs. The classes add no data and
 * call nothing, so an event that is not overridden ends here. Neither depends on the other, and a
 * window may derive from one or both.
 */
#pragma once

// Receivers whose every slot does nothing, for a window that listens to a few slots of the player
// and of the timeline document and must still answer the others.

#include "editor/IPlayerEventsReceiver.h"

#include "timeline/model/ITimeLineEventsReceiver.h"

// An override has to repeat the slot's exact parameter list. With a different list it would be a
// new function, and the player would go on calling the empty body here.
class NullPlayerEventsReceiver : public IPlayerEventsReceiver
{
public:
    void OnPlay(TFramePlayer*) override {}
    void OnPause(TFramePlayer*) override {}
    void OnStop(TFramePlayer*) override {}
    void OnSourceChange(TFramePlayer*) override {}
    void OnControlsResize(TFramePlayer*) override {}
    void OnFullScreenChange(TFramePlayer*, bool) override {}
    void OnSnapshot(TFramePlayer*, const UnicodeString&) override {}
    void OnPositionChange(TFramePlayer*) override {}
    void OnInsertSelection(int) override {}
    void OnDeleteSelection(int) override {}
    void OnChangeSelection(int) override {}
    // The last parameter is a reference through which a receiver can answer. This body leaves it
    // as the caller set it, so it neither allows nor refuses the change.
    void OnChangingSelection(int, TQivTLSelChanging, long, long, long, long, bool&) override {}
    void OnSpeedChange(TFramePlayer*, double) override {}
    void OnMuteChange(TFramePlayer*, bool) override {}
    void OnVolumeChange(TFramePlayer*, int) override {}
    void OnPlayEnd(TFramePlayer*) override {}
    void OnFrameStep(TFramePlayer*, int) override {}
    void OnSceneDetectChange(TFramePlayer*, bool) override {}
    void OnScreenModeChange(TFramePlayer*, int) override {}
    void OnButtonsLayoutChange(TFramePlayer*, int) override {}
    // The numbered slots need bodies too: one left pure virtual would make every window derived
    // from this class abstract.
    void OnReserved20() override {}
    void OnReserved21() override {}
    void OnReserved22() override {}
    void OnReserved23() override {}
    void OnReserved24() override {}
    void OnReserved25() override {}
    void OnReserved26() override {}
    void OnReserved27() override {}
    void OnReserved28() override {}
    void OnReserved29() override {}
    void OnReserved30() override {}
    void OnReserved31() override {}
    void OnReserved32() override {}
    void OnReserved33() override {}
    void OnReserved34() override {}
    void OnReserved35() override {}
    void OnReserved36() override {}
    void OnReserved37() override {}
    void OnReserved38() override {}
    void OnReserved39() override {}
    void OnReserved40() override {}
    void OnReserved41() override {}

protected:
    // Protected, so outside code can neither destroy a window through a pointer to this class nor
    // create an object of this class alone.
    ~NullPlayerEventsReceiver() = default;
};

// The public alias lets the slots here, and the overrides in derived classes, name TimeLineObject
// without its namespace.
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
    // TFileCollectionFrame calls this flag "before" in its insert and remove slots: it returns
    // when the flag is true and acts when it is false. An override should expect both calls for
    // one change.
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
    void OnMultiChange(TimeLineObject*, bool) override {}
};
