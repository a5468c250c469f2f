#pragma once

// References between the nodes of one document, kept as numeric ids so that they survive
// saving, loading and cloning. Every node has two link ends (LinkTarget): one of local scope,
// registered with the link manager of its parent, and one of global scope, registered with the
// link manager of its root. A link (BaseLink, Link<T,n>) stores the id of its target and finds
// the node again through the manager of its scope. Ids are handed out when a link is first
// pointed at a node.
//
// Ids are drawn from a generator of this unit's own, so that drawing them leaves the C
// library's random sequence alone.

#include "discmenu/model/HistoryObject.h"

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/SyncObjs.h"

#include <cstdint>
#include <vector>

namespace EditorBase {

class CompositeNode;
class LinkManager;
class Node;

// One link end of a node; owned by the node, not counted.
class LinkTarget
{
public:
    // Scope 0: the manager of the node's parent; -1: the manager of its root; other scopes find
    // no manager. With a prototype, takes its id and tries to register.
    LinkTarget(Node* node, int scope, const LinkTarget* prototype = nullptr);
    LinkTarget(const LinkTarget&) = delete;
    LinkTarget& operator=(const LinkTarget&) = delete;
    ~LinkTarget();

    // The id while registered, 0 otherwise.
    int GetId() const { return registered ? id : 0; }
    // The id even when not registered (0 = none).
    int GetStoredId() const { return id; }
    // True at once for the current id; otherwise unregisters, stores the id and registers.
    bool SetId(int newId);
    // False when already registered, without id, without manager, or when the manager refuses.
    bool Register();
    void Unregister();
    LinkManager* FindManager() const;

    Node* GetNode() const { return node; }
    int GetScope() const { return scope; }
    bool IsRegistered() const { return registered; }

private:
    friend class LinkManager;

    Node* node;
    int id = 0;
    int scope;
    bool registered = false;
};

// The registered link ends of one composite (its children's local ends, or, for a root, the
// global ends of the whole document). Guarded by a lock of its own.
class LinkManager : public HistoryObject
{
public:
    explicit LinkManager(CompositeNode* owner) : owner(owner) {}

    // Nothing to apply.
    bool ApplyAction(Action* action, bool undo) override;
    // A new, empty manager for another composite.
    virtual LinkManager* CloneFor(CompositeNode* newOwner) const;

    // False when the target is registered already or, unless an id is being assigned, when a
    // registered target of another node holds the same id.
    bool AddTarget(LinkTarget* target);
    // False when the target is not registered or not listed.
    bool RemoveTarget(LinkTarget* target);
    // The node of the first registered target with that id; null when none.
    Node* FindNode(int id);
    // The registered id of node's end of that scope, or a new one. 0 for null, a manager
    // without owner, a node that is not in this manager's reach (scope >= 0: a child of the
    // owner; -1: in the owner's document), or when no id is free.
    int GetOrAssignId(Node* node, int scope);
    // A free id in 255 .. 0x7FFFFFFE (after ten random collisions, counting upward from the
    // last drawn); 0 when none is left.
    int NewId();

    CompositeNode* GetOwner() const { return owner; }
    int GetTargetCount();

protected:
    ~LinkManager() override = default;

private:
    CompositeNode* owner;
    std::vector<LinkTarget*> targets;
    TCriticalSection lock;
    bool assigning = false;
};

// A reference from an owner node to another node of its document by id.
class BaseLink : public HistoryObject
{
public:
    // Scope 0: a sibling (the parent's manager); -1: anywhere in the document (the root's);
    // n > 0: a child of the ancestor n + 1 levels above the owner.
    BaseLink(Node* owner, int scope) : owner(owner), scope(scope) {}
    // The prototype's target id and scope, for a new owner.
    BaseLink(Node* newOwner, const BaseLink& prototype)
        : owner(newOwner), targetId(prototype.targetId), scope(prototype.scope)
    {
    }

    bool ApplyAction(Action* action, bool undo) override;
    virtual void SetTargetId(int id) { targetId = id; }
    // The id now stored; 0, the link unchanged, when node is not in the link's scope.
    virtual int SetTarget(Node* node);
    virtual int GetTargetId() const { return targetId; }
    // Null for an empty link, without manager, or when no registered target holds the id.
    virtual Node* GetTarget() const;
    virtual LinkManager* GetManager() const;

    bool IsEmpty() const { return targetId == 0; }
    int GetScope() const { return scope; }
    Node* GetOwner() const { return owner; }
    // "nodeid" = "#" and the id in lowercase hexadecimal ("#0" for an empty link).
    void SaveToXml(const XML::XMLNodeWrapper& element) const;
    // False, the id unchanged, when "nodeid" is missing, shorter than two characters or not
    // hexadecimal.
    bool LoadFromXml(const XML::XMLNodeWrapper& element);

protected:
    ~BaseLink() override = default;

private:
    Node* owner;
    int targetId = 0;
    int scope;
};

template <class T, int Scope> class Link : public BaseLink
{
public:
    explicit Link(Node* owner) : BaseLink(owner, Scope) {}
    Link(Node* newOwner, const Link& prototype) : BaseLink(newOwner, prototype) {}

    // The target as T; null when there is none or it is of another class.
    T* GetTyped() const { return dynamic_cast<T*>(GetTarget()); }

protected:
    ~Link() override = default;
};

// "#" and value in lowercase hexadecimal.
UnicodeString HexIdText(uint32_t value);
// Skips the first character, whatever it is, and reads the rest as hexadecimal (either case,
// any leading zeros). False when nothing follows it, a character is not hexadecimal, or the
// value does not fit 32 bits.
bool ReadHexId(const UnicodeString& text, uint32_t& value);

} // namespace EditorBase
