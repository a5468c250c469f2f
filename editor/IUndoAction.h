#pragma once

// One recorded edit that can be taken back and done again. The undo manager owns the actions it
// accepted and deletes them when they leave its stack.

namespace Undo {

class IUndoAction
{
public:
    // Take the edit back; false when it could not be, and the document is then as it was before
    // the call (the manager leaves its position where it was).
    virtual bool Undo() = 0;
    // Do the edit again after Undo; false as above.
    virtual bool Redo() = 0;
    virtual ~IUndoAction() = default;
};

} // namespace Undo
