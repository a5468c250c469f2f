#pragma once

// What an undo manager tells its receivers. Calls come on the thread that uses the manager (the
// user-interface thread), after the change is complete, so a receiver may ask the manager
// anything (CanUndo, CanRedo, GetModified) but must not change its stack from inside the call.

namespace Undo {

class UndoManager;

class IUndoEventsReceiver
{
public:
    // The modified flag took the given value.
    virtual void OnModifiedChange(UndoManager* manager, bool modified) = 0;
    // The stack, the position in it or the modified flag changed.
    virtual void OnStateChange(UndoManager* manager) = 0;

protected:
    ~IUndoEventsReceiver() = default;
};

} // namespace Undo
