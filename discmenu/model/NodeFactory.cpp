/*
 * Keeps one prototype per type id and hands out clones of it, while counting the references that
 * keep the factory alive. Register, Unregister and the destructor set the registering flag, under
 * which AddRef and Release leave the count alone; Create clones without it, so the nodes it
 * returns do count. The list owns one reference of each prototype and gives it up with Release.
 */
#include "discmenu/model/NodeFactory.h"

#include "discmenu/model/Node.h"

namespace EditorBase {

class NodeFactory::Registering
{
public:
    // Remembers the earlier state, so that a nested scope does not end the suspension of an outer
    // one.
    explicit Registering(NodeFactory* factory) : factory_(factory), before_(factory->registering)
    {
        factory_->registering = true;
    }
    Registering(const Registering&) = delete;
    Registering& operator=(const Registering&) = delete;
    ~Registering() { factory_->registering = before_; }

private:
    NodeFactory* factory_;
    bool before_;
};

NodeFactory::~NodeFactory()
{
    // Set before the prototypes go: a Release they send back would otherwise find the count at 1
    // and delete the factory again.
    registering = true;
    std::vector<Node*> list;
    list.swap(prototypes);
    for (Node* prototype : list) {
        prototype->Release();
    }
}

bool NodeFactory::Register(Node* node, int mode)
{
    if (!node) {
        return false;
    }
    Registering scope(this);
    int typeId = node->GetTypeId();
    for (auto it = prototypes.begin(); it != prototypes.end(); ++it) {
        if ((*it)->GetTypeId() != typeId) {
            continue;
        }
        if (mode == 0) {
            return true;
        }
        if (mode != 1) {
            return false;
        }
        Node* old = *it;
        prototypes.erase(it);
        old->Release();
        break;
    }
    Node* prototype = node->Clone();
    prototype->SetFactory(this);
    prototypes.push_back(prototype);
    return true;
}

bool NodeFactory::Unregister(int typeId)
{
    Registering scope(this);
    for (auto it = prototypes.begin(); it != prototypes.end(); ++it) {
        if ((*it)->GetTypeId() == typeId) {
            Node* old = *it;
            prototypes.erase(it);
            old->Release();
            return true;
        }
    }
    return false;
}

Node* NodeFactory::FindPrototype(int typeId) const
{
    for (Node* prototype : prototypes) {
        if (prototype->GetTypeId() == typeId) {
            return prototype;
        }
    }
    return nullptr;
}

void NodeFactory::RegisterAll(const NodeFactory* other, int mode)
{
    // Merging a factory into itself would change the vector while the loop below walks it.
    if (!other || other == this) {
        return;
    }
    for (Node* prototype : other->prototypes) {
        Register(prototype, mode);
    }
}

Node* NodeFactory::Create(int typeId)
{
    Node* prototype = FindPrototype(typeId);
    if (!prototype) {
        return nullptr;
    }
    Node* node = prototype->Clone();
    node->SetFactory(this);
    return node;
}

int NodeFactory::AddRef()
{
    if (!registering) {
        ++refCount;
    }
    return refCount;
}

int NodeFactory::Release()
{
    if (registering) {
        return refCount;
    }
    // With an owner and one node the count is 2: the first Release answers 1, the second finds 1
    // and destroys the factory, so no member may be touched after that.
    if (refCount == 1) {
        delete this;
        return 0;
    }
    return --refCount;
}

Node* NodeFactory::GetPrototype(int index) const
{
    return index >= 0 && index < GetPrototypeCount() ? prototypes[static_cast<size_t>(index)] : nullptr;
}

} // namespace EditorBase
