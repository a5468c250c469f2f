/*
 * Records document changes as operations and moves them between an undo and a redo list.
 * BeginOperation opens the current operation, AddAction fills it, and the outermost EndOperation
 * puts it on the undo list or discards it. Undo and Redo take the last entry of one list, apply
 * its actions and append it to the other. The busy flag keeps changes made by a replay from
 * opening operations.
 */
#include "discmenu/model/History.h"

namespace EditorBase {

Action::Action(HistoryObject* target, int mergeMode) : target(target), mergeMode(mergeMode)
{
    if (target) {
        target->AddRef();
    }
}

bool Action::TryMerge(Action* /*newer*/)
{
    return false;
}

// The target's result is ignored, so a replay continues when an object applies nothing.
void Action::Apply(bool undo)
{
    if (target) {
        target->ApplyAction(this, undo);
    }
}

Action::~Action()
{
    ReleaseObject(target);
}

History::Operation::~Operation()
{
    for (Action* action : actions) {
        delete action;
    }
}

Action* History::Operation::GetAction(int index) const
{
    return index >= 0 && index < GetActionCount() ? actions[static_cast<size_t>(index)] : nullptr;
}

// After a successful merge the newer action is deleted, so the caller must not touch it once it is
// handed over. An action that finds no partner is appended.
void History::Operation::Take(Action* action)
{
    if (!actions.empty()) {
        HistoryObject* target = action->GetTarget();
        int mode = action->GetMergeMode();
        if (mode == 1) {
            // Back over the run of actions of the same target that ends the operation.
            for (auto it = actions.rbegin(); it != actions.rend() && (*it)->GetTarget() == target; ++it) {
                // Actions of the same target with another mode are stepped over and do not end the
                // run; the first action of a different target does.
                if ((*it)->GetMergeMode() == 1 && (*it)->TryMerge(action)) {
                    delete action;
                    return;
                }
            }
        } else if (mode == 2) {
            // Searches from the oldest action on, across other targets: with X, Y, X recorded, a
            // new X change is offered to the first X.
            for (Action* older : actions) {
                if (older->GetMergeMode() == 2 && older->GetTarget() == target && older->TryMerge(action)) {
                    delete action;
                    return;
                }
            }
        } else {
            // The last action's own merge mode does not matter here, only its target.
            Action* last = actions.back();
            if (last->GetTarget() == target && last->TryMerge(action)) {
                delete action;
                return;
            }
        }
    }
    actions.push_back(action);
}

History::History() : events(std::make_unique<HistoryEventsDispatcher>()) {}

History::Operation* History::GetOperation(int index) const
{
    int undoCount = GetUndoCount();
    if (index < 0) {
        return nullptr;
    }
    if (index < undoCount) {
        return undoList[static_cast<size_t>(index)];
    }
    // The redo list is read from its end. With 3 undo and 2 redo steps, index 3 gives redoList[1],
    // the next redo, index 4 gives redoList[0], and index 5 gives null.
    int j = index - undoCount;
    int redoCount = GetRedoCount();
    return j < redoCount ? redoList[static_cast<size_t>(redoCount - j - 1)] : nullptr;
}

History::Operation* History::GetCurrentOperation() const
{
    return current;
}

int History::GetOperationCount() const
{
    return GetUndoCount() + GetRedoCount();
}

int History::GetUndoCount() const
{
    return static_cast<int>(undoList.size());
}

int History::GetRedoCount() const
{
    return static_cast<int>(redoList.size());
}

bool History::IsSuspended() const
{
    return suspendCount > 0;
}

void History::SetLimit(int n)
{
    if (n <= 0) {
        return;
    }
    limit = n;
    size_t keep = static_cast<size_t>(limit);
    while (undoList.size() > keep) {
        delete undoList.front();
        undoList.erase(undoList.begin());
    }
    // The front of the redo list is the step undone first, which redo would reach last.
    while (redoList.size() > keep) {
        delete redoList.front();
        redoList.erase(redoList.begin());
    }
}

History::~History()
{
    // Clearing busy and forcing the nesting to 1 makes EndOperation act as the outermost call,
    // however deep the nesting was.
    if (current) {
        busy = false;
        nesting = 1;
        EndOperation(true);
    }
    Clear(false);
}

void History::BeginOperation(int kind, const UnicodeString& name)
{
    if (busy) {
        return;
    }
    if (nesting++ == 0) {
        current = new Operation(kind, name);
        events->OnOperationBegun(this);
    }
}

void History::EndOperation(bool commit)
{
    // BeginOperation skips its count under the same busy flag, so pairs made during a replay leave
    // the nesting unchanged.
    if (busy || nesting <= 0) {
        return;
    }
    if (--nesting > 0) {
        return;
    }
    suspendCount = 0;
    // Happens for a discarded operation too, so opening and cancelling one also loses the redo
    // steps.
    DestroyAll(redoList);
    if (commit) {
        undoList.push_back(current);
    } else {
        delete current;
    }
    current = nullptr;
    events->OnOperationEnded(this);
}

bool History::Suspend()
{
    if (!current) {
        return false;
    }
    // Only counts; AddAction does not consult it, so code that records has to ask IsSuspended
    // itself.
    ++suspendCount;
    return true;
}

void History::Resume()
{
    if (current && suspendCount > 0) {
        --suspendCount;
    }
}

bool History::AddAction(Action* action)
{
    if (!current || !action) {
        return false;
    }
    current->Take(action);
    return true;
}

void History::Clear(bool keepUndo)
{
    if (!keepUndo) {
        DestroyAll(undoList);
    }
    DestroyAll(redoList);
}

bool History::Undo()
{
    if (undoList.empty()) {
        return false;
    }
    // Raised before the receivers are told and lowered before OnUndoRedoEnded, so a receiver can
    // open an operation only in the latter.
    busy = true;
    events->OnUndoRedoBegun(this);
    Operation* operation = undoList.back();
    // While its actions run, the operation is in neither list, so GetOperationCount is one lower.
    undoList.pop_back();
    for (auto it = operation->actions.rbegin(); it != operation->actions.rend(); ++it) {
        (*it)->Apply(true);
    }
    redoList.push_back(operation);
    busy = false;
    events->OnUndoRedoEnded(this);
    return true;
}

bool History::Redo()
{
    if (redoList.empty()) {
        return false;
    }
    busy = true;
    events->OnUndoRedoBegun(this);
    Operation* operation = redoList.back();
    redoList.pop_back();
    // Forwards, in recorded order, because a later action may build on an earlier one.
    for (Action* action : operation->actions) {
        action->Apply(false);
    }
    undoList.push_back(operation);
    busy = false;
    events->OnUndoRedoEnded(this);
    return true;
}

void History::DestroyAll(std::vector<Operation*>& list)
{
    // Taken out first, so a destructor that reaches the history sees the list empty.
    std::vector<Operation*> doomed;
    doomed.swap(list);
    for (Operation* operation : doomed) {
        delete operation;
    }
}

} // namespace EditorBase
