#include "editor/UndoEventsDispatcher.h"

void UndoEventsDispatcher::OnModifiedChange(Undo::UndoManager* manager, bool modified)
{
    Deliver(&Undo::IUndoEventsReceiver::OnModifiedChange, manager, modified);
}

void UndoEventsDispatcher::OnStateChange(Undo::UndoManager* manager)
{
    Deliver(&Undo::IUndoEventsReceiver::OnStateChange, manager);
}
