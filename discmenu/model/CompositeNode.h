#pragma once

// A node with an ordered list of children, holding one reference per child; and NodeList, the
// composite node of one child class with its own type id (the translation list is one).

#include "discmenu/model/Node.h"

#include <vector>

namespace EditorBase {

class CompositeNode : public Node
{
public:
    CompositeNode() = default;

    // Takes a reference to node and becomes its parent; nothing for null or a node that has a
    // parent already.
    void Append(Node* node);
    void Insert(int index, Node* node);
    // Releases the child's reference; nothing when node is not a child.
    void Remove(Node* node);
    int Count() const { return static_cast<int>(children_.size()); }
    // Null outside 0..count-1.
    Node* GetAt(int index) const;
    int IndexOf(const Node* node) const;
    Node* FindByName(const UnicodeString& name) const;

protected:
    // Clones the prototype's children.
    explicit CompositeNode(const CompositeNode& prototype);
    ~CompositeNode() override;

private:
    std::vector<Node*> children_;
};

template <class T, int Id> class NodeList : public CompositeNode
{
public:
    NodeList() = default;

    int GetTypeId() const override { return Id; }
    Node* Clone() const override { return new NodeList(*this); }

    void Add(T* node) { Append(node); }
    // Null when out of range or not a T.
    T* GetAt(int index) const { return dynamic_cast<T*>(CompositeNode::GetAt(index)); }

protected:
    NodeList(const NodeList& prototype) : CompositeNode(prototype) {}
    ~NodeList() override = default;
};

} // namespace EditorBase
