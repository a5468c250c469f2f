#pragma once

// The registry of prototype nodes by type id: every node read from XML and every default child
// is a clone of a prototype. Counted, starting at 1; every node made from it holds a reference,
// its prototypes do not (counting is suspended while the factory itself makes or drops them),
// so a factory lives as long as its owner or any node made from it.
//
// A concrete factory registers each prototype in its constructor: construct the node,
// SetFactory(factory), Initialize(), Register(node, 0), release the node.

#include <vector>

namespace EditorBase {

class Node;

class NodeFactory
{
public:
    NodeFactory() = default;
    NodeFactory(const NodeFactory&) = delete;
    NodeFactory& operator=(const NodeFactory&) = delete;

    // Stores a clone of node as the prototype of its type id. With a prototype of that id
    // already there: mode 0 keeps it (true), mode 1 replaces it, any other mode fails.
    // False for null.
    virtual bool Register(Node* node, int mode);
    // Drops the prototype; false when there is none.
    virtual bool Unregister(int typeId);
    // Null when none.
    virtual Node* FindPrototype(int typeId) const;
    // Register(prototype, mode) for every prototype of other, in its order.
    virtual void RegisterAll(const NodeFactory* other, int mode);
    // A clone of the prototype given this factory; the caller holds its one reference. Null
    // for an unknown type id.
    virtual Node* Create(int typeId);
    // Merges the prototypes of a drawings factory into factory with RegisterAll(mode): the menu
    // model's own factories take the drawing types over this way (mode 0 keeps what they hold).
    static void RegisterPrototype(NodeFactory* factory, int mode);
    virtual int AddRef();
    // Destroys the factory when the count was 1 (answering 0).
    virtual int Release();

    int GetRefCount() const { return refCount; }
    int GetPrototypeCount() const { return static_cast<int>(prototypes.size()); }
    Node* GetPrototype(int index) const;

protected:
    virtual ~NodeFactory();

private:
    // Sets registering for its lifetime and restores the state before.
    class Registering;

    int refCount = 1;
    bool registering = false;
    std::vector<Node*> prototypes;
};

} // namespace EditorBase
