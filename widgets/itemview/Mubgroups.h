#pragma once

// Grouped collections: the items of a collection also arranged in an ordered list of groups. A
// group holds references to items of the same collection in an order of its own; an item may
// stand in no group, in one or in several, even more than once in one group. A place is the pair
// (item index within the group, group index); the running position of a place counts the items
// of every group before it, hidden and collapsed groups included. Group and group-list changes
// travel the collection's ordinary change notification. User-interface thread only.

#include "widgets/itemview/Mubcollection.h"

#include <cstdint>

class MubGroup;
class MubGroups;

// The place of an item; (-1, -1) is no place.
struct MubGroupedItemInfo
{
    MubGroupedItemInfo() = default;
    MubGroupedItemInfo(int AItemIndex, int AGroupIndex) : ItemIndex(AItemIndex), GroupIndex(AGroupIndex) {}
    bool operator==(const MubGroupedItemInfo& Other) const = default;

    int32_t ItemIndex = -1;
    int32_t GroupIndex = -1;
};

// The group list changed: added or inserted (-1, new), deleted (old, -1), moved (old, new).
class MubGroupsEventDesc : public MubEventDescription
{
public:
    MubGroupsEventDesc(int AOldIndex, int ANewIndex) : OldIndex(AOldIndex), NewIndex(ANewIndex) {}

    int32_t OldIndex;
    int32_t NewIndex;
};

// The items of one group changed: added or inserted (group, -1, new), deleted (group, old, -1),
// moved (group, old, new).
class MubGroupEventDesc : public MubEventDescription
{
public:
    MubGroupEventDesc(int AGroupIndex, int AOldItemIndex, int ANewItemIndex)
        : GroupIndex(AGroupIndex), OldItemIndex(AOldItemIndex), NewItemIndex(ANewItemIndex)
    {
    }

    int32_t GroupIndex;
    int32_t OldItemIndex;
    int32_t NewItemIndex;
};

// A group was expanded or collapsed, shown or hidden.
class MubGroupStateEventDesc : public MubEventDescription
{
public:
    enum MubStateChangeKind : int32_t
    {
        gscExpanded = 0,
        gscVisible = 1,
    };

    MubGroupStateEventDesc(int AGroupIndex, MubStateChangeKind AKind) : GroupIndex(AGroupIndex), Kind(AKind)
    {
    }

    int32_t GroupIndex;
    MubStateChangeKind Kind;
};

class MubGroupedCollection : public MubCollection
{
public:
    explicit MubGroupedCollection(TComponent* AOwner) : MubCollection(AOwner) {}

    // The item at a running position over all groups in list order; none out of range.
    virtual MubItem* FindGroupedItem(int Position);
    // The number of places, hidden and collapsed groups included.
    virtual int ComputeGroupedItemsCount();
    // The running position of the item at or after From; only the first place of the item in
    // each group counts. -1 when there is none.
    virtual int IndexOfGroupedItem(MubItem* AItem, int From);
    // The first place of collection item Index in the groups at or after From; within each group
    // only the item's first place counts. (-1, -1) when there is none. Every place of an item is
    // enumerated from (-1, -1), continuing after (i, g) from (0, g + 1).
    virtual MubGroupedItemInfo TranslateIndexToGroup(int Index, MubGroupedItemInfo From);
    // The collection index of the item at a place; -1 when the place does not exist.
    virtual int TranslateIndexToGlobal(MubGroupedItemInfo Info);
    virtual MubGroups* GetGroups() = 0;
    virtual void OnGroupsChanged(MubEventDescription* Description);
    virtual void OnGroupChanged(MubEventDescription* Description);
    // Tells every group that the item leaves the collection; a concrete collection calls it while
    // it deletes an item, before it reports the deletion.
    virtual void CollectionRemoveItem(MubItem* AItem);

    MubSelectedItems* CreateSelectedItems() override;
};

class MubGroups : public TObject
{
public:
    explicit MubGroups(MubGroupedCollection* ACollection) : FCollection(ACollection) {}

    virtual int IndexOf(MubGroup* AGroup) = 0;
    virtual MubGroup* GetItem(int Index) = 0;
    virtual int GetCount() = 0;
    virtual void GroupChanged(MubEventDescription* Description);
    virtual void GroupsChanged(MubEventDescription* Description);

    MubGroupedCollection* GetCollection() const { return FCollection; }

protected:
    MubGroupedCollection* FCollection;
};

class MubGroup : public TObject
{
public:
    explicit MubGroup(MubGroups* AGroups) : FGroups(AGroups) {}

    virtual int IndexOf(MubItem* AItem) = 0;
    virtual int GetItemsCount() = 0;
    virtual MubItem* GetItem(int Index) = 0;
    // The list's IndexOf(this), -1 without a list.
    virtual int GetIndex();
    // Each reports one MubGroupStateEventDesc when the value really changes.
    virtual void SetExpanded(bool Value);
    virtual void SetVisible(bool Value);
    virtual void GroupChanged(MubEventDescription* Description);
    // The item leaves the collection; a concrete group removes it from itself.
    virtual void OnCollectionRemoveItem(MubItem* AItem);

    bool Expanded() const { return FExpanded; }
    bool Visible() const { return FVisible; }
    MubGroups* GetGroups() const { return FGroups; }

protected:
    MubGroups* FGroups;
    bool FExpanded = true;
    bool FVisible = true;
};
