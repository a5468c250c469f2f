#include "discmenu/model/Node.h"

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/TypedText.h"

namespace EditorBase {

AttributeChangeAction::AttributeChangeAction(HistoryObject* target, int mergeMode,
                                             const AttributeChangeInfo& change)
    : Action(target, mergeMode), name(change.GetName()), oldValue(change.GetOldValue()),
      newValue(change.GetNewValue())
{
}

bool AttributeChangeAction::TryMerge(Action* newer)
{
    auto* change = dynamic_cast<AttributeChangeAction*>(newer);
    if (!change || change->GetTarget() != target || !(change->name == name)) {
        return false;
    }
    newValue = change->newValue;
    return true;
}

Node::Node(const Node& prototype) : HistoryObject(), name_(prototype.name_), flags_(prototype.flags_) {}

void Node::SaveToXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/) {}

bool Node::LoadFromXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/)
{
    return true;
}

bool Node::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"NodeName") {
        if (value.vt == VT_BSTR) {
            name_ = BstrText(value.bstrVal);
        }
        return true;
    }
    if (name == u"flags") {
        VariantValue flags;
        if (SUCCEEDED(VariantChangeType(flags.Out(), &value, 0, VT_UI4))) {
            flags_ = flags.Get().ulVal;
        }
        return true;
    }
    return false;
}

void Node::SetName(const UnicodeString& name)
{
    if (name.IsEmpty()) {
        return;
    }
    VariantValue oldName;
    SetStringVariant(oldName.Out(), name_);
    AttributeChangeInfo* change = BeginAttributeChange(u"NodeName", oldName.Get());
    name_ = name;
    VariantValue newName;
    SetStringVariant(newName.Out(), name_);
    EndAttributeChange(change, newName.Get(), 0);
}

bool Node::ApplyAction(Action* action, bool undo)
{
    auto* change = dynamic_cast<AttributeChangeAction*>(action);
    if (!change) {
        return false;
    }
    return SetAttribute(change->GetName(), undo ? change->GetOldValue().Get() : change->GetNewValue().Get());
}

Node* Node::GetRoot()
{
    Node* node = this;
    while (node->parent_) {
        node = node->parent_;
    }
    return node;
}

History* Node::GetHistory()
{
    Node* root = GetRoot();
    return root != this ? root->GetHistory() : nullptr;
}

void Node::BeginUpdate(ChangeInfo* /*change*/)
{
    ++updateCount_;
}

void Node::EndUpdate(ChangeInfo* change, int mergeMode)
{
    if (updateCount_ > 0) {
        --updateCount_;
    }
    auto* attributeChange = dynamic_cast<AttributeChangeInfo*>(change);
    if (!attributeChange || mergeMode == -1 || !IsRecordingHistory()) {
        return;
    }
    History* history = GetHistory();
    if (!history || !history->HasOpenOperation()) {
        return;
    }
    auto* action = new AttributeChangeAction(this, mergeMode, *attributeChange);
    if (!history->AddAction(action)) {
        delete action;
    }
}

AttributeChangeInfo* Node::BeginAttributeChange(const UnicodeString& name, const VARIANT& oldValue)
{
    auto* change = new AttributeChangeInfo(name, oldValue);
    BeginUpdate(change);
    return change;
}

void Node::EndAttributeChange(AttributeChangeInfo* change, const VARIANT& newValue, int mergeMode)
{
    if (!change) {
        return;
    }
    change->SetNewValue(newValue);
    EndUpdate(change, mergeMode);
    change->Release();
}

} // namespace EditorBase
