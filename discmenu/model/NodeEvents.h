#pragma once

// The events a document root sends to its receivers (the menu builder, the page editor, the
// menu frames): a node is about to change, has changed, and a batch of changes begins or ends.
// Batches nest; receivers see one begin at the outermost BeginChanges and one end at the
// outermost EndChanges, and refresh what they show there.

#include "timeline/model/EventsDispatcher.h"

namespace EditorBase {

class ChangeInfo;
class Node;

class INodeEventsReceiver
{
public:
    // The record may be null.
    virtual void OnNodeChanging(Node* node, ChangeInfo* change) = 0;
    virtual void OnNodeChanged(Node* node, ChangeInfo* change) = 0;
    virtual void OnBeginChanges() = 0;
    virtual void OnEndChanges() = 0;

protected:
    ~INodeEventsReceiver() = default;
};

class NodeEventsDispatcher : public TimeLineEditing::EventsDispatcher<INodeEventsReceiver>
{
public:
    // Begins and ends are paired by the caller: an end without a begin makes the depth
    // negative, and the next begin then tells nobody.
    void BeginChanges()
    {
        if (batchDepth++ == 0) {
            Deliver(&INodeEventsReceiver::OnBeginChanges);
        }
    }
    void EndChanges()
    {
        if (batchDepth == 1) {
            Deliver(&INodeEventsReceiver::OnEndChanges);
        }
        --batchDepth;
    }
    void NotifyChanging(Node* node, ChangeInfo* change)
    {
        Deliver(&INodeEventsReceiver::OnNodeChanging, node, change);
    }
    void NotifyChanged(Node* node, ChangeInfo* change)
    {
        Deliver(&INodeEventsReceiver::OnNodeChanged, node, change);
    }

    int GetBatchDepth() const { return batchDepth; }

private:
    int batchDepth = 0;
};

} // namespace EditorBase
