/*
 * Registers the menu document types as prototypes and runs the life of a builder's project:
 * created through the factory, listened to for change batches, and released with the builder.
 * BeginUpdate and EndUpdate only pass the batch to the project; the count moves when the project's
 * events arrive.
 */
#include "discmenu/model/MenuBuilder.h"

#include "discmenu/model/MenuValues.h"

namespace MenuBase {

using EditorBase::Node;

Factory::Factory()
{
    NodeFactory::RegisterPrototype(this, 0);
    AddPrototype<TitleSet>(this);
    AddPrototype<DesignObject>(this);
    AddPrototype<MediaParams>(this);
    AddPrototype<DrawContent>(this);
    AddPrototype<VideoContent>(this);
    AddPrototype<ButtonStates>(this);
    AddPrototype<UniversalButton>(this);
    AddPrototype<PageObjectList>(this);
    AddPrototype<Page>(this);
    AddPrototype<PageList>(this);
    AddPrototype<Menu>(this);
    AddPrototype<TitleSetList>(this);
    AddPrototype<MenuProject>(this);
}

Builder::Builder(EditorBase::NodeFactory* nodeFactory) : factory(nodeFactory)
{
    if (!factory) {
        return;
    }
    factory->AddRef();
    Node* node = factory->Create(MenuProject::kTypeId);
    project = dynamic_cast<MenuProject*>(node);
    if (!project) {
        // The factory may have returned a node of another class; it is released here because the
        // destructor knows only the project.
        EditorBase::ReleaseObject(node);
        return;
    }
    project->GetEventsDispatcher()->AddReceiver(this);
}

Builder::~Builder()
{
    if (project) {
        // Unsubscribing comes first, because the project may outlive this reference and would
        // otherwise call a destroyed builder.
        project->GetEventsDispatcher()->RemoveReceiver(this);
        project->Release();
    }
    if (factory) {
        factory->Release();
    }
}

void Builder::OnNodeChanging(Node* /*node*/, EditorBase::ChangeInfo* /*change*/) {}

void Builder::OnNodeChanged(Node* /*node*/, EditorBase::ChangeInfo* /*change*/) {}

void Builder::OnBeginChanges()
{
    ++lockCount;
}

void Builder::OnEndChanges()
{
    // Ignores an end whose begin was never counted, such as one from before the builder was
    // registered.
    if (lockCount > 0) {
        --lockCount;
    }
}

void Builder::BeginUpdate()
{
    if (project) {
        project->BeginChanges();
    }
}

void Builder::EndUpdate()
{
    if (project) {
        project->EndChanges();
    }
}

} // namespace MenuBase
