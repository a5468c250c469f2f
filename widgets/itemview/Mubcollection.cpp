/*
 * Passes item changes from a collection to its listeners and keeps the links between items,
 * collection and containers. A change enters through an item's ItemChange or a direct
 * CollectionChange call, reaches the dispatcher selection first, then the attached containers and
 * last the OnChange handler. Update brackets take the same route without the handler.
 */
#include "widgets/itemview/Mubcollection.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"

void MubItem::ItemChange(MubEventDescription* Description)
{
    if (FCollection) {
        FCollection->CollectionChange(Description);
    }
}

void MubItem::SetCollection(MubCollection* ACollection)
{
    FCollection = ACollection;
}

int MubItem::GetIndex() const
{
    return FCollection ? FCollection->IndexOf(const_cast<MubItem*>(this)) : -1;
}

MubCollection::MubCollection(TComponent* AOwner) : TComponent(AOwner) {}

MubCollection::~MubCollection()
{
    // The selection stays reachable while it clears itself: a view told of the clearance may ask
    // the collection for it.
    delete FSelectedItems.get();
    (void)FSelectedItems.release();
    DetachAllContainers();
}

// Created on first use, and the first notification is such a use, so the selection exists before a
// container hears of a change. A derived class supplies its own kind by overriding
// CreateSelectedItems.
MubSelectedItems* MubCollection::GetSelectedItems()
{
    if (!FSelectedItems) {
        FSelectedItems.reset(CreateSelectedItems());
    }
    return FSelectedItems.get();
}

void MubCollection::SetSelectedItems(MubSelectedItems*) {}

void MubCollection::CollectionBeginUpdate()
{
    GetSelectedItems()->OnCollectionBeginUpdate();
    for (int i = 0; i < FContainers.Count(); ++i) {
        static_cast<MubCollectionEvents*>(GetContainer(i))->OnCollectionBeginUpdate();
    }
}

void MubCollection::CollectionEndUpdate()
{
    GetSelectedItems()->OnCollectionEndUpdate();
    for (int i = 0; i < FContainers.Count(); ++i) {
        static_cast<MubCollectionEvents*>(GetContainer(i))->OnCollectionEndUpdate();
    }
}

void MubCollection::CollectionChange(MubEventDescription* Description)
{
    GetSelectedItems()->OnCollectionChange(Description);
    for (int i = 0; i < FContainers.Count(); ++i) {
        static_cast<MubCollectionEvents*>(GetContainer(i))->OnCollectionChange(Description);
    }
    if (OnChange) {
        OnChange(this, Description);
    }
}

void MubCollection::OnSelectionChanged(MubEventDescription* Description)
{
    if (OnSelectionChange) {
        OnSelectionChange(this, Description);
    }
}

void MubCollection::OnViewIdle(MubContainer*) {}

void MubCollection::OnViewIdleReset(MubContainer*) {}

MubSelectedItems* MubCollection::CreateSelectedItems()
{
    return new MubSelectedItems(this);
}

void MubCollection::AttachContainer(MubContainer* AContainer)
{
    if (!AContainer || FContainers.IndexOf(AContainer) >= 0) {
        return;
    }
    // Listed before the container is told, so a nested AttachContainer for it returns early.
    FContainers.Add(AContainer);
    AContainer->SetCollection(this);
}

void MubCollection::DetachContainer(MubContainer* AContainer)
{
    if (!AContainer || FContainers.IndexOf(AContainer) < 0) {
        return;
    }
    FContainers.Remove(AContainer);
    AContainer->SetCollection(nullptr);
}

void MubCollection::DetachAllContainers()
{
    // DetachContainer removes the entry, so index 0 is a new container each time round.
    while (FContainers.Count() > 0) {
        DetachContainer(GetContainer(0));
    }
}

int MubCollection::IndexOfContainer(MubContainer* AContainer) const
{
    return AContainer ? FContainers.IndexOf(AContainer) : -1;
}

MubContainer* MubCollection::GetContainer(int Index) const
{
    return static_cast<MubContainer*>(FContainers.Items(Index));
}

int MubCollection::GetContainerCount() const
{
    return FContainers.Count();
}

void MubCollection::BeginUpdate()
{
    // The depth is already 1 while the notification goes out, so listeners see
    // IsCollectionUpdating as true.
    if (FUpdateCount++ == 0) {
        CollectionBeginUpdate();
    }
}

void MubCollection::EndUpdate()
{
    if (FUpdateCount == 1) {
        // The depth drops to 0 after the call, so listeners still see an update in progress. With
        // two nested pairs, the inner EndUpdate takes 2 to 1 silently and the outer one notifies.
        CollectionEndUpdate();
        FUpdateCount = 0;
    } else {
        --FUpdateCount;
    }
}

bool MubCollection::SetItemCollection(MubItem* AItem)
{
    if (!AItem || AItem->GetCollection()) {
        return false;
    }
    AItem->SetCollection(this);
    return true;
}

void MubCollection::ClearItemCollection(MubItem* AItem)
{
    // An item that belongs to another collection keeps its link.
    if (AItem && AItem->GetCollection() == this) {
        AItem->SetCollection(nullptr);
    }
}
