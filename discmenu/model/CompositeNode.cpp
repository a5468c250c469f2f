#include "discmenu/model/CompositeNode.h"

#include <algorithm>

namespace EditorBase {

CompositeNode::CompositeNode(const CompositeNode& prototype) : Node(prototype)
{
    for (Node* child : prototype.children_) {
        Node* copy = child->Clone();
        Append(copy);
        copy->Release();
    }
}

CompositeNode::~CompositeNode()
{
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->Release();
    }
}

void CompositeNode::Append(Node* node)
{
    Insert(Count(), node);
}

void CompositeNode::Insert(int index, Node* node)
{
    if (!node || node->parent_ || node == this) {
        return;
    }
    index = std::clamp(index, 0, Count());
    node->AddRef();
    node->parent_ = this;
    children_.insert(children_.begin() + index, node);
}

void CompositeNode::Remove(Node* node)
{
    auto it = std::find(children_.begin(), children_.end(), node);
    if (it == children_.end()) {
        return;
    }
    children_.erase(it);
    node->parent_ = nullptr;
    node->Release();
}

Node* CompositeNode::GetAt(int index) const
{
    return index >= 0 && index < Count() ? children_[static_cast<size_t>(index)] : nullptr;
}

int CompositeNode::IndexOf(const Node* node) const
{
    auto it = std::find(children_.begin(), children_.end(), node);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

Node* CompositeNode::FindByName(const UnicodeString& name) const
{
    for (Node* child : children_) {
        if (child->GetName() == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace EditorBase
