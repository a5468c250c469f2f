#pragma once

// The top of a menu document: it owns the document's undo history (made on first request) and
// the node-events dispatcher through which the document's receivers learn of every change.
// It listens to its history, so that all node events of one recorded operation, and of one
// undo or redo, reach the receivers inside one batch.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/History.h"
#include "discmenu/model/NodeEvents.h"

#include <memory>

namespace EditorBase {

class RootNode : public CompositeNode, public IHistoryEventsReceiver
{
public:
    RootNode();

    // A new history (undo limit 48); the caller owns it.
    virtual History* CreateHistory();
    // Made through CreateHistory on the first call.
    virtual History* GetHistory();
    virtual NodeEventsDispatcher* GetEventsDispatcher() { return events.get(); }
    virtual void BeginChanges();
    virtual void EndChanges();
    void OnOperationBegun(History* history) override;
    void OnOperationEnded(History* history) override;
    void OnUndoRedoBegun(History* history) override;
    void OnUndoRedoEnded(History* history) override;

    // The history when it was made; null before.
    History* FindHistory() const { return history.get(); }

protected:
    // No history of its own, a new events dispatcher.
    RootNode(const RootNode& prototype);
    ~RootNode() override;

private:
    std::unique_ptr<History> history;
    std::unique_ptr<NodeEventsDispatcher> events;
};

} // namespace EditorBase
