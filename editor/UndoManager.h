#pragma once

// The generic undo and redo stack. Each entry is one undo step: an action, or the group of
// actions recorded while an auto_multiaction guard lived. The position divides the steps that
// Undo takes back (before it) from those that Redo does again (after it); recording a new step
// drops the steps after the position.
//
// Recording is suspended while an auto_ignore guard lives and while the manager itself runs an
// action, so the changes an undo or redo makes are never recorded as new steps.
//
// Used on one thread, the user-interface thread; no lock.

#include "editor/IUndoAction.h"
#include "editor/UndoEventsDispatcher.h"

#include <memory>
#include <vector>

namespace Undo {

class UndoManager
{
public:
    UndoManager();
    // Deletes every action still held; receivers are not told.
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Takes the action as the next step, or into the open group. False for a null action and
    // while recording is suspended: the action is not taken, and the caller deletes it.
    bool AddAction(IUndoAction* action);
    // Takes back the step before the position, under the recording guard. False when there is
    // none, while a group is open, or when the action fails: the position is then unchanged.
    bool Undo();
    // Does the step after the position again, with the same rules as Undo.
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // Deletes the step before the position without taking it back (an edit the caller
    // withdraws). False when there is none or while a group is open.
    bool RemoveAction();
    // Deletes every step and clears the modified flag. A group that is open stays open, empty.
    void Clear();

    UndoEventsDispatcher* GetEventsDispatcher() { return &eventsDispatcher_; }
    // Set by every added, undone, redone or removed step; cleared by Clear and by the owner
    // (after saving). The setter tells the receivers when the value changes.
    bool GetModified() const { return modified_; }
    void SetModified(bool modified);

    // False while an auto_ignore guard lives or an action runs: what happens then is not kept.
    bool IsRecording() const { return ignoreDepth_ == 0 && !running_; }
    // The number of steps and the position (the number of steps Undo can take back).
    int GetCount() const { return static_cast<int>(steps_.size()); }
    int GetPosition() const { return position_; }

private:
    friend class auto_multiaction;
    friend class auto_ignore;
    class MultiAction;

    void BeginMultiAction();
    void EndMultiAction();
    void BeginIgnore() { ++ignoreDepth_; }
    void EndIgnore();
    // Drops the steps after the position, then appends the step.
    void Push(std::unique_ptr<IUndoAction> step);
    // Marks the stack modified and tells the receivers of the change.
    void Changed();

    std::vector<std::unique_ptr<IUndoAction>> steps_;
    int position_ = 0;
    std::unique_ptr<MultiAction> group_;
    int groupDepth_ = 0;
    int ignoreDepth_ = 0;
    bool running_ = false;
    bool modified_ = false;
    UndoEventsDispatcher eventsDispatcher_;
};

// Every action recorded while the guard lives joins one undo step. Guards nest: the step is
// recorded when the outermost one ends, and a group that received no action records nothing.
class auto_multiaction
{
public:
    explicit auto_multiaction(UndoManager* manager);
    ~auto_multiaction();
    auto_multiaction(const auto_multiaction&) = delete;
    auto_multiaction& operator=(const auto_multiaction&) = delete;

private:
    UndoManager* manager_;
};

// Nothing is recorded while the guard lives (AddAction answers false). Guards nest.
class auto_ignore
{
public:
    explicit auto_ignore(UndoManager* manager);
    ~auto_ignore();
    auto_ignore(const auto_ignore&) = delete;
    auto_ignore& operator=(const auto_ignore&) = delete;

private:
    UndoManager* manager_;
};

} // namespace Undo
