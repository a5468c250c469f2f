/*
 * Fills a node factory with one prototype of each node type a drawing needs and passes that set on
 * to a caller's factory. The constructor creates, initialises and registers the prototypes one
 * after another. NodeFactory::RegisterPrototype builds such a factory for a moment, hands it to
 * RegisterAll and lets it go.
 */
#include "discmenu/model/DrawingsFactory.h"

#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/PropertyList.h"
#include "discmenu/model/Shapes.h"
#include "discmenu/model/Texts.h"
#include "discmenu/model/Translation.h"

#include <new>

namespace Drawings {

namespace {

template <class T> void RegisterNew(EditorBase::NodeFactory* factory)
{
    T* node = new (std::nothrow) T;
    // Without memory this one type stays unregistered and the constructor goes on with the next.
    if (!node) {
        return;
    }
    // Set before Initialize, so the node already has its factory while it initialises.
    node->SetFactory(factory);
    node->Initialize();
    factory->Register(node, 0);
    // Gives up the creating reference; from here the prototype lives on references held elsewhere.
    EditorBase::ReleaseObject(node);
}

} // namespace

Factory::Factory()
{
    // The lists, translations and DrawingBase::Rect come first, so they are registered before a
    // concrete drawing initialises.
    RegisterNew<EditorBase::PropertyList>(this);
    RegisterNew<EditorBase::Translation>(this);
    RegisterNew<EditorBase::TranslationList>(this);
    RegisterNew<DrawingBase::Rect>(this);
    RegisterNew<DrawingBase::Effect>(this);
    RegisterNew<DrawingBase::EffectList>(this);
    RegisterNew<DrawingBase::DrawObjectList>(this);
    RegisterNew<DrawingBase::GroupDrawObject>(this);
    RegisterNew<Rect>(this);
    RegisterNew<Line>(this);
    RegisterNew<Ellipse>(this);
    RegisterNew<Sector>(this);
    RegisterNew<Polyline>(this);
    RegisterNew<Polygon>(this);
    RegisterNew<SimpleImage>(this);
    RegisterNew<SimpleText>(this);
    RegisterNew<StoredImage>(this);
    RegisterNew<AdvancedImage>(this);
    RegisterNew<RoundText>(this);
}

} // namespace Drawings

namespace EditorBase {

void NodeFactory::RegisterPrototype(NodeFactory* factory, int mode)
{
    if (!factory) {
        return;
    }
    Drawings::Factory* drawings = new (std::nothrow) Drawings::Factory;
    if (!drawings) {
        return;
    }
    factory->RegisterAll(drawings, mode);
    drawings->Release();
}

} // namespace EditorBase
