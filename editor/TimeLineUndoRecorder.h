#pragma once

// Records every change a timeline announces as undo steps of an undo manager. The recorder is a
// receiver of the timeline's events, registered before every other receiver, so it sees each
// change before the views do. A change outside any bracket is one step; a compound change (an
// OnMultiChange bracket, brackets nested in it included) is one step; an auto_multiaction guard
// on the manager joins several of them into one.
//
// A step keeps the document as XML before and after the change (without the target formats and
// subtitle settings, which change without events and so are never part of a step) and takes
// the change back or does it again by reading the document from that text inside one
// compound-change bracket: the views see one OnMultiChange around the whole restore. A change
// that leaves the document as it was records nothing.
//
// Nothing is recorded while the manager's recording is suspended (auto_ignore, or the manager
// running a step). Both objects are used on the user-interface thread; the recorder must go
// before the timeline and the manager.

#include "timeline/model/ITimeLineEventsReceiver.h"

#include <memory>
#include <string>

namespace TimeLineEditing {
class TimeLine;
}

namespace Undo {
class UndoManager;
}

class TimeLineUndoRecorder : public TimeLineEditing::ITimeLineEventsReceiver
{
public:
    // Registers with the timeline's events dispatcher, at its front. Null arguments make a
    // recorder that records nothing.
    TimeLineUndoRecorder(TimeLineEditing::TimeLine* timeLine, Undo::UndoManager* manager);
    ~TimeLineUndoRecorder();
    TimeLineUndoRecorder(const TimeLineUndoRecorder&) = delete;
    TimeLineUndoRecorder& operator=(const TimeLineUndoRecorder&) = delete;

    // The document text a step keeps: empty when the document cannot be written.
    static std::u16string Snapshot(TimeLineEditing::TimeLine* timeLine);
    // Reads the document back from a snapshot, keeping the target formats and subtitle
    // settings; false when the text does not parse (the document is then unchanged).
    static bool Restore(TimeLineEditing::TimeLine* timeLine, const std::u16string& snapshot);

    void OnDataChange(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnMaskChange(TimeLineEditing::TimeLineObject* mask, bool before) override;
    void OnEffectInsert(TimeLineEditing::TimeLineObject* effect, bool before) override;
    void OnEffectRemove(TimeLineEditing::TimeLineObject* effect, bool before) override;
    void OnEffectMove(TimeLineEditing::TimeLineObject* effect, bool before) override;
    void OnEffectExchange(TimeLineEditing::TimeLineObject* effect1, TimeLineEditing::TimeLineObject* effect2,
                          bool before) override;
    void OnEffectChange(TimeLineEditing::TimeLineObject* effect, bool before) override;
    void OnComposeChange(TimeLineEditing::TimeLineObject* compose, bool before) override;
    void OnEnvelopePointAdd(TimeLineEditing::TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopePointDelete(TimeLineEditing::TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopePointChange(TimeLineEditing::TimeLineObject* envelope, int index, bool before) override;
    void OnEnvelopeChange(TimeLineEditing::TimeLineObject* envelope, bool before) override;
    void OnTrajectoryPointAdd(TimeLineEditing::TimeLineObject* trajectory, int index, bool before) override;
    void OnTrajectoryPointDelete(TimeLineEditing::TimeLineObject* trajectory, int index,
                                 bool before) override;
    void OnTrajectoryPointChange(TimeLineEditing::TimeLineObject* trajectory, int index,
                                 bool before) override;
    void OnTrajectoryChange(TimeLineEditing::TimeLineObject* trajectory, bool before) override;
    void OnChromokeyChange(TimeLineEditing::TimeLineObject* chromokey, bool before) override;
    void OnSourceChange(TimeLineEditing::TimeLineObject* source, bool before) override;
    void OnObjectInsert(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnObjectRemove(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnObjectMove(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnObjectBeginChange(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnObjectEndChange(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnObjectChange(TimeLineEditing::TimeLineObject* object, bool before) override;
    void OnLineInsert(TimeLineEditing::TimeLineObject* line, bool before) override;
    void OnLineRemove(TimeLineEditing::TimeLineObject* line, bool before) override;
    void OnLineMove(TimeLineEditing::TimeLineObject* line, bool before) override;
    void OnLineExchange(TimeLineEditing::TimeLineObject* line1, TimeLineEditing::TimeLineObject* line2,
                        bool before) override;
    void OnLineChange(TimeLineEditing::TimeLineObject* line, bool before) override;
    void OnGroupChange(TimeLineEditing::TimeLineObject* group, bool before) override;
    void OnMarkerInsert(TimeLineEditing::TimeLineObject* marker, bool before) override;
    void OnMarkerRemove(TimeLineEditing::TimeLineObject* marker, bool before) override;
    void OnMarkerChange(TimeLineEditing::TimeLineObject* marker, bool before) override;
    void OnMultiChange(TimeLineEditing::TimeLineObject* timeLine, bool before) override;

private:
    // Every event comes here: a before opens a level, an after closes one; the outermost pair
    // frames one step.
    void Announced(bool before);

    TimeLineEditing::TimeLine* timeLine_;
    Undo::UndoManager* manager_;
    int depth_ = 0;
    // The document when the open step began; none while no step is open or while the step
    // began with recording suspended.
    std::unique_ptr<std::u16string> before_;
};
