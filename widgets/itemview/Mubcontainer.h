#pragma once

// What the item sources and selections need of the container window: the collection it shows,
// the view laid over it, and the collection's change notifications. The window itself builds on
// this.

#include "widgets/itemview/Mubcollection.h"

class MubView;

class MubContainer : public TComponent, public MubCollectionEvents
{
public:
    explicit MubContainer(TComponent* AOwner) : TComponent(AOwner) {}

    // Called by the collection's AttachContainer and DetachContainer (none on detach); a
    // container given a collection attaches itself to it.
    virtual void SetCollection(MubCollection* ACollection) = 0;
    virtual MubCollection* GetCollection() = 0;
    virtual MubView* GetView() = 0;
};
