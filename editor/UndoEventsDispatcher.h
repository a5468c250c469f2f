#pragma once

// The fan-out of an undo manager's events to its receivers, in the order they were added. A
// receiver may remove itself while an event is delivered.

#include "editor/IUndoEventsReceiver.h"

#include "timeline/model/EventsDispatcher.h"

class UndoEventsDispatcher : public TimeLineEditing::EventsDispatcher<Undo::IUndoEventsReceiver>,
                             public Undo::IUndoEventsReceiver
{
public:
    UndoEventsDispatcher() = default;
    ~UndoEventsDispatcher() override = default;

    void OnModifiedChange(Undo::UndoManager* manager, bool modified) override;
    void OnStateChange(Undo::UndoManager* manager) override;
};
