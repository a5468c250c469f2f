#pragma once

// The undo and redo store of a menu document. Edits are grouped into operations: a caller opens
// one (BeginOperation), changes nodes, and closes it (EndOperation); every recorded node change
// made meanwhile becomes an action of that operation. Undo reverts the newest operation by
// applying its actions backwards, redo applies them forwards again. Consecutive changes of one
// node can merge into one action, so a drag records one change and not hundreds. Receivers learn
// when operations open and close and when undo or redo runs.
//
// While undo or redo runs, BeginOperation and EndOperation do nothing, so the changes they make
// start no operation of their own. The undo limit (48) is applied by SetLimit only: committing
// never trims. One thread (the document's).

#include "discmenu/model/HistoryObject.h"

#include "platform/vcl/UnicodeString.h"
#include "timeline/model/EventsDispatcher.h"

#include <memory>
#include <vector>

namespace EditorBase {

// One recorded change of a target object; holds a reference to the target.
class Action
{
public:
    Action(HistoryObject* target, int mergeMode);
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Takes a newer change into this one; true when it did (the newer one is then destroyed).
    virtual bool TryMerge(Action* newer);
    // Asks the target to put the change back (undo) or to make it again.
    virtual void Apply(bool undo);
    virtual ~Action();

    HistoryObject* GetTarget() const { return target; }
    int GetMergeMode() const { return mergeMode; }

protected:
    HistoryObject* target;
    // 1: merges backwards over the directly preceding actions of the same target; 2: with any
    // mode-2 action of the same target in the operation; other: with the last action only.
    int mergeMode;
};

class History;

class IHistoryEventsReceiver
{
public:
    virtual void OnOperationBegun(History* history) = 0;
    virtual void OnOperationEnded(History* history) = 0;
    virtual void OnUndoRedoBegun(History* history) = 0;
    virtual void OnUndoRedoEnded(History* history) = 0;

protected:
    ~IHistoryEventsReceiver() = default;
};

class HistoryEventsDispatcher : public TimeLineEditing::EventsDispatcher<IHistoryEventsReceiver>
{
public:
    ~HistoryEventsDispatcher() override = default;
    void OnOperationBegun(History* history) { Deliver(&IHistoryEventsReceiver::OnOperationBegun, history); }
    void OnOperationEnded(History* history) { Deliver(&IHistoryEventsReceiver::OnOperationEnded, history); }
    void OnUndoRedoBegun(History* history) { Deliver(&IHistoryEventsReceiver::OnUndoRedoBegun, history); }
    void OnUndoRedoEnded(History* history) { Deliver(&IHistoryEventsReceiver::OnUndoRedoEnded, history); }
};

class History
{
public:
    // One undoable step: its actions in the order they were recorded, owned.
    class Operation
    {
    public:
        Operation(int kind, const UnicodeString& name) : kind(kind), name(name) {}
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        ~Operation();

        int GetKind() const { return kind; }
        const UnicodeString& GetName() const { return name; }
        int GetActionCount() const { return static_cast<int>(actions.size()); }
        // Null outside 0..count-1.
        Action* GetAction(int index) const;

    private:
        friend class History;
        // Merges action into the operation or appends it (see History.cpp); takes ownership.
        void Take(Action* action);

        std::vector<Action*> actions;
        int kind;
        UnicodeString name;
    };

    History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Indexes run in time order: 0 .. undo count - 1 are the past steps, oldest first, then the
    // undone ones in the order redo would replay them; null outside.
    virtual Operation* GetOperation(int index) const;
    virtual Operation* GetCurrentOperation() const;
    virtual int GetOperationCount() const;
    virtual int GetUndoCount() const;
    virtual int GetRedoCount() const;
    virtual bool IsSuspended() const;
    // Nothing for n <= 0; otherwise the lists are trimmed to n, the oldest steps going first.
    virtual void SetLimit(int n);
    // An open operation is committed first.
    virtual ~History();
    // Inner calls only count; the outermost one opens the operation and tells the receivers.
    virtual void BeginOperation(int kind, const UnicodeString& name);
    // The outermost call empties the redo list and commits the operation (or, with commit
    // false, discards it); inner calls only count down.
    virtual void EndOperation(bool commit);
    // Counts while an operation is open; true when one is. The outermost EndOperation resets it.
    virtual bool Suspend();
    virtual void Resume();
    // False without an open operation: the caller keeps the action and destroys it. Otherwise
    // the operation takes it (merged, and so destroyed, or appended).
    virtual bool AddAction(Action* action);
    // Destroys the undo steps (unless keepUndo) and the redo steps.
    virtual void Clear(bool keepUndo);
    // False, with no events, when there is nothing to undo (redo).
    virtual bool Undo();
    virtual bool Redo();

    bool HasOpenOperation() const { return current != nullptr; }
    int GetLimit() const { return limit; }
    HistoryEventsDispatcher* GetEventsDispatcher() const { return events.get(); }

private:
    static void DestroyAll(std::vector<Operation*>& list);

    std::vector<Operation*> undoList;
    std::vector<Operation*> redoList;
    Operation* current = nullptr;
    int nesting = 0;
    int limit = 48;
    int suspendCount = 0;
    std::unique_ptr<HistoryEventsDispatcher> events;
    bool busy = false;
};

} // namespace EditorBase
