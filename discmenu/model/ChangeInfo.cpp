/*
 * Keeps what is needed to undo or redo one change of a node, and folds a newer record into an
 * older one where the two can stand as one. A history action owns a clone of the record, so the
 * caller can delete the original as soon as the update ends.
 */
#include "discmenu/model/ChangeInfo.h"

#include "discmenu/model/Node.h"

namespace EditorBase {

bool ChangeInfo::Merge(const ChangeInfo* /*newer*/)
{
    return false;
}

NodeChangeInfo::NodeChangeInfo(Node* child, int oldIndex, int newIndex)
    : child(child), oldIndex(oldIndex), newIndex(newIndex)
{
    // This reference keeps a removed child alive, so that undo can insert it again.
    if (child) {
        child->AddRef();
    }
}

NodeChangeInfo::~NodeChangeInfo()
{
    ReleaseObject(child);
}

bool NodeChangeInfo::Merge(const ChangeInfo* newer)
{
    auto* change = dynamic_cast<const NodeChangeInfo*>(newer);
    if (!change || change->child != child || change->newIndex != oldIndex) {
        return false;
    }
    // Removing a child from 2 (2 to -1) and inserting it there again (-1 to 2) leaves one record,
    // 2 to 2.
    newIndex = change->newIndex;
    return true;
}

ChangeInfo* NodeChangeInfo::Clone() const
{
    return new NodeChangeInfo(child, oldIndex, newIndex);
}

bool AttributeChangeInfo::Merge(const ChangeInfo* newer)
{
    auto* change = dynamic_cast<const AttributeChangeInfo*>(newer);
    if (!change || !(change->name == name)) {
        return false;
    }
    // A change from A to B followed by B to C becomes A to C, so one undo goes back to A.
    newValue = change->newValue;
    return true;
}

ChangeInfo* AttributeChangeInfo::Clone() const
{
    // The constructor takes only the old value, so the new one is copied separately.
    auto* copy = new AttributeChangeInfo(name, oldValue.Get());
    copy->newValue = newValue;
    return copy;
}

ChangeInfoAction::ChangeInfoAction(Node* node, const ChangeInfo& record, int mergeMode)
    : Action(node, mergeMode), record(record.Clone())
{
}

ChangeInfoAction::~ChangeInfoAction()
{
    delete record;
}

bool ChangeInfoAction::TryMerge(Action* newer)
{
    auto* action = dynamic_cast<ChangeInfoAction*>(newer);
    return action && record->Merge(action->record);
}

Node* ChangeInfoAction::GetNode() const
{
    // The cast holds because the constructor accepts only a Node as target.
    return static_cast<Node*>(target);
}

} // namespace EditorBase
