#pragma once

// The reference-counted base of the menu document's nodes, links and history entries. A new
// object has count 1; the last Release destroys it. Used from one thread at a time (the document
// belongs to the user-interface thread), so the count is a plain integer.

namespace EditorBase {

class Action;

class HistoryObject
{
public:
    HistoryObject() = default;
    HistoryObject(const HistoryObject&) = delete;
    HistoryObject& operator=(const HistoryObject&) = delete;

    // Puts a recorded change back (undo true) or makes it again (undo false); the nodes
    // override it, other objects have nothing to apply.
    virtual bool ApplyAction(Action* action, bool undo);
    // The new count.
    virtual int AddRef();
    // The new count; at 0 the object is destroyed.
    virtual int Release();

    int GetRefCount() const { return refCount_; }
    // False: changes of this object are not recorded in the history.
    bool IsRecordingHistory() const { return recordHistory_; }
    void SetRecordHistory(bool record) { recordHistory_ = record; }

protected:
    virtual ~HistoryObject() = default;

private:
    int refCount_ = 1;
    bool recordHistory_ = true;
};

// Releases obj when not null.
inline void ReleaseObject(HistoryObject* obj)
{
    if (obj) {
        obj->Release();
    }
}

} // namespace EditorBase
