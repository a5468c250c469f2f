#pragma once

// The node factory of the menu document types, and the base of the menu builders: a builder
// owns one menu project made by its factory and follows the project's change batches.

#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/NodeEvents.h"
#include "discmenu/model/NodeFactory.h"

namespace MenuBase {

// The drawing types first (a page object's "Rect", a content's "DrawObject" come from them),
// then one initialised prototype of each menu document type; prototypes already registered
// are kept.
class Factory : public EditorBase::NodeFactory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

class Builder : public EditorBase::INodeEventsReceiver
{
public:
    // Holds a reference of the factory and makes the project (type 0x800) through it; without a
    // factory there is no project.
    explicit Builder(EditorBase::NodeFactory* factory);
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void OnNodeChanging(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    void OnNodeChanged(EditorBase::Node* node, EditorBase::ChangeInfo* change) override;
    // Count the open batches of the project; never below 0.
    void OnBeginChanges() override;
    void OnEndChanges() override;
    virtual ~Builder();
    // A batch of the project; nothing without a project.
    virtual void BeginUpdate();
    virtual void EndUpdate();

    MenuProject* GetProject() const { return project; }
    EditorBase::NodeFactory* GetFactory() const { return factory; }
    int GetLockCount() const { return lockCount; }

private:
    MenuProject* project = nullptr;
    EditorBase::NodeFactory* factory = nullptr;
    int lockCount = 0;
};

} // namespace MenuBase
