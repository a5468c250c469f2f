#include "widgets/itemview/Mubstandardlistcollection.h"

#include "widgets/itemview/Mubselecteditems.h"

MubStandardListCollection::MubStandardListCollection(TComponent* AOwner) : MubGroupedCollection(AOwner) {}

MubStandardListCollection::~MubStandardListCollection()
{
    Clear();
    // The dispatcher selection follows the groups and the views ask for them while they are
    // told of the clearance or detached: both go while the group list still exists. The
    // selection stays reachable while it clears itself, as in the base class.
    delete FSelectedItems.get();
    (void)FSelectedItems.release();
    DetachAllContainers();
    FGroups.reset();
}

MubItem* MubStandardListCollection::GetFirstItem()
{
    return FItems.Count() > 0 ? static_cast<MubItem*>(FItems[0]) : nullptr;
}

MubItem* MubStandardListCollection::GetNextItem(MubItem* AItem)
{
    if (!AItem) {
        return nullptr;
    }
    const int index = FItems.IndexOf(AItem);
    if (index < 0 || index + 1 >= FItems.Count()) {
        return nullptr;
    }
    return static_cast<MubItem*>(FItems[index + 1]);
}

int MubStandardListCollection::IndexOf(MubItem* AItem)
{
    return FItems.IndexOf(AItem);
}

MubItem* MubStandardListCollection::GetItem(int Index)
{
    if (Index < 0 || Index >= FItems.Count()) {
        return nullptr;
    }
    return static_cast<MubItem*>(FItems[Index]);
}

int MubStandardListCollection::GetCount()
{
    return FItems.Count();
}

MubGroups* MubStandardListCollection::CreateGroups()
{
    return new MubStandardGroups(this);
}

MubGroups* MubStandardListCollection::GetGroups()
{
    if (!FGroups) {
        FGroups.reset(CreateGroups());
    }
    return FGroups.get();
}

int MubStandardListCollection::Add(MubItem* AItem)
{
    if (!AItem || !SetItemCollection(AItem)) {
        return -1;
    }
    const int index = FItems.Add(AItem);
    MubCollectionEventDesc d(-1, index);
    CollectionChange(&d);
    return index;
}

void MubStandardListCollection::Insert(int Index, MubItem* AItem)
{
    if (Index < 0 || Index > FItems.Count() || !AItem || !SetItemCollection(AItem)) {
        return;
    }
    FItems.Insert(Index, AItem);
    MubCollectionEventDesc d(-1, Index);
    CollectionChange(&d);
}

void MubStandardListCollection::Move(int CurIndex, int NewIndex)
{
    const int count = FItems.Count();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count) {
        return;
    }
    FItems.Move(CurIndex, NewIndex);
    MubCollectionEventDesc d(CurIndex, NewIndex);
    CollectionChange(&d);
}

MubItem* MubStandardListCollection::Extract(int Index)
{
    // The plain list's item: a derived collection's GetItem may count another list.
    MubItem* item = MubStandardListCollection::GetItem(Index);
    if (!item) {
        return nullptr;
    }
    FItems.Delete(Index);
    ClearItemCollection(item);
    MubCollectionEventDesc d(Index, -1);
    CollectionChange(&d);
    return item;
}

void MubStandardListCollection::Delete(int Index)
{
    MubItem* item = MubStandardListCollection::GetItem(Index);
    if (!item) {
        return;
    }
    FItems.Delete(Index);
    CollectionRemoveItem(item);
    ClearItemCollection(item);
    MubCollectionEventDesc d(Index, -1);
    CollectionChange(&d);
    if (FOwnsItems) {
        delete item;
    }
}

void MubStandardListCollection::Clear()
{
    if (FItems.Count() == 0) {
        return;
    }
    CollectionBeginUpdate();
    // From the end: each removal then moves no other entry of the list.
    while (FItems.Count() > 0) {
        Delete(FItems.Count() - 1);
    }
    CollectionEndUpdate();
}
