#pragma once

// A node with an ordered list of children, holding one reference of each, and the link manager
// in which the children's local link ends are registered; and NodeList, the composite whose
// children are of one class and whose type id is its template number.
//
// Every change of the child list goes through the raw append, insert and detach below: each is
// bracketed by BeginUpdate / EndUpdate of this composite with a NodeChangeInfo (the child, its
// index before and after), so that it is announced and, while the history records, undoable.
// Refusals (null, a root as child, this composite or one of its ancestors as child, an index out
// of range, a node already in the list, a replacement refused by "no_polymorph") are answered
// by the result and change nothing.

#include "discmenu/model/Node.h"
#include "discmenu/model/NodeRefList.h"

namespace EditorBase {

class CompositeNode : public Node
{
public:
    CompositeNode() = default;

    bool ApplyAction(Action* action, bool undo) override;
    // Also for every descendant.
    void DetachGlobalTargets() override;
    void AttachGlobalTargets() override;
    // Writes one element for each child that is stored in XML, in child order.
    void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    // Removes the children that are not "invariable" (all of them with "clear_all"), then
    // loads every child element: an invariable child of the element's name is loaded in place
    // (or replaced when the element has another type id and the child is not "no_polymorph");
    // other elements become new nodes from the factory. Elements that make no node are skipped.
    bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    // Passes the translator to every child in order.
    void Translate(ITranslator* translator) override;

    virtual LinkManager* CreateLinkManager();
    // Made on first use.
    virtual LinkManager* GetLinkManager();
    // Puts node in the place of the child named name (the child is removed; node is appended
    // when there was none), with that name and, when given, those flags. A null node only
    // removes. When the child is node itself, only the flags are set.
    virtual void SetNamedChild(const UnicodeString& name, Node* node, const uint32_t* flags = nullptr);
    // Takes node from its old parent and appends it; -1 for null or a child of this composite.
    virtual int AddChild(Node* node);
    // Takes node from its old parent and inserts it at index (0 .. count). Nothing for null or
    // a child of this composite; at a wrong index the node is taken from its parent all the same.
    virtual void InsertChild(int index, Node* node);
    // newNode in oldNode's place with its flags and name; -1 when oldNode is not a child, for a
    // null newNode, or when oldNode is "no_polymorph" and the type ids differ.
    virtual int ReplaceChild(Node* oldNode, Node* newNode);
    virtual void RemoveChildAt(int index);
    // node when it was a child, null otherwise. The composite no longer holds the node: the
    // result stays valid only while someone else holds a reference of it.
    virtual Node* RemoveChild(Node* node);
    // Both indexes in range.
    virtual void MoveChild(int from, int to);
    // Null out of range.
    virtual Node* GetChild(int index) const;
    // The first child of exactly that name.
    virtual Node* FindChild(const UnicodeString& name) const;
    virtual Node* FindChildWithFlags(const UnicodeString& name, uint32_t mask) const;
    virtual int IndexOfChild(const Node* node) const;
    virtual void RemoveAllChildren();
    virtual int GetChildCount() const;
    // Called after a child-list change was undone or redone.
    virtual void OnActionApplied(Action* action, bool undo);

    // A node of typeId from this node's factory, with that name and flags (set directly),
    // appended as a child; null without factory or for a type id the factory does not know.
    Node* CreateNamedChild(int typeId, const UnicodeString& name, uint32_t flags);

protected:
    // A new, empty link manager when the prototype has one, and a clone of every child.
    explicit CompositeNode(const CompositeNode& prototype);
    // Detaches every child before the list and the link manager go.
    ~CompositeNode() override;

    // Detaches every child except, with keepFlagged, those having all bits of mask.
    void RemoveChildren(uint32_t mask, bool keepFlagged);

private:
    bool Encloses(const Node* node) const;
    int RawAppend(Node* node);
    bool RawInsert(int index, Node* node);
    bool RawDetach(Node* node);
    bool RawMove(int from, int to);
    NodeChangeInfo* BeginChildChange(Node* child);
    void EndChildChange(NodeChangeInfo* change);

    LinkManager* linkManager = nullptr;
    NodeRefList<Node> children;
};

// A composite of T children with its own type id (NodeList<DrawingBase::DrawObject, 513> is
// type 0x201).
template <class T, int Id> class NodeList : public CompositeNode
{
public:
    NodeList() = default;

    int GetTypeId() const override { return Id; }
    Node* Clone() const override { return new NodeList(*this); }

    // Ignored for null.
    virtual void Add(T* node) { AddChild(node); }
    virtual void Insert(int index, T* node) { InsertChild(index, node); }
    virtual void RemoveAt(int index) { RemoveChildAt(index); }
    virtual T* Remove(T* node) { return RemoveChild(node) ? node : nullptr; }
    virtual void Move(int from, int to) { MoveChild(from, to); }
    // Null out of range or for a child of another class.
    virtual T* GetAt(int index) const { return dynamic_cast<T*>(GetChild(index)); }
    virtual T* FindByName(const UnicodeString& name) const { return dynamic_cast<T*>(FindChild(name)); }
    virtual int IndexOf(const Node* node) const { return IndexOfChild(node); }
    virtual int Count() const { return GetChildCount(); }

    // The typed child operations by their list names. AddItem and IndexOfItem give -1 for null;
    // InsertItem ignores null; a child of another class comes back as null.
    virtual int AddItem(T* item) { return item ? AddChild(item) : -1; }
    virtual void InsertItem(int index, T* item)
    {
        if (item) {
            InsertChild(index, item);
        }
    }
    virtual void RemoveItemAt(int index) { RemoveChildAt(index); }
    virtual T* RemoveItem(T* item) { return item ? dynamic_cast<T*>(RemoveChild(item)) : nullptr; }
    virtual void MoveItem(int from, int to) { MoveChild(from, to); }
    virtual T* GetItem(int index) const { return dynamic_cast<T*>(GetChild(index)); }
    virtual T* FindItem(const UnicodeString& name) const { return dynamic_cast<T*>(FindChild(name)); }
    virtual int IndexOfItem(const T* item) const { return item ? IndexOfChild(item) : -1; }
    virtual void RemoveAllItems() { RemoveAllChildren(); }

protected:
    NodeList(const NodeList& prototype) : CompositeNode(prototype) {}
    ~NodeList() override = default;
};

} // namespace EditorBase
