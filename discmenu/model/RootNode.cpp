#include "discmenu/model/RootNode.h"

namespace EditorBase {

RootNode::RootNode() : events(std::make_unique<NodeEventsDispatcher>()) {}

RootNode::RootNode(const RootNode& prototype)
    : CompositeNode(prototype), IHistoryEventsReceiver(), events(std::make_unique<NodeEventsDispatcher>())
{
}

RootNode::~RootNode()
{
    // The history's actions hold references of this document's nodes; they go first. Then the
    // children leave while this is still a root, so their global link ends leave its manager.
    if (history) {
        history->GetEventsDispatcher()->RemoveReceiver(this);
        history.reset();
    }
    RemoveChildren(0, false);
}

History* RootNode::CreateHistory()
{
    return new History();
}

History* RootNode::GetHistory()
{
    if (!history) {
        history.reset(CreateHistory());
        if (history) {
            history->GetEventsDispatcher()->AddReceiver(this);
        }
    }
    return history.get();
}

void RootNode::BeginChanges()
{
    events->BeginChanges();
}

void RootNode::EndChanges()
{
    events->EndChanges();
}

void RootNode::OnOperationBegun(History* /*history*/)
{
    BeginChanges();
}

void RootNode::OnOperationEnded(History* /*history*/)
{
    EndChanges();
}

void RootNode::OnUndoRedoBegun(History* /*history*/)
{
    BeginChanges();
}

void RootNode::OnUndoRedoEnded(History* /*history*/)
{
    EndChanges();
}

} // namespace EditorBase
