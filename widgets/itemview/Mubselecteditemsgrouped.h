#pragma once

// The selection of a grouped collection: beside the selected collection indices it keeps the
// selected places and a focused place, and holds the two consistent. Selecting an item by index
// selects all its places (the first place of the item in each group); selecting a place selects
// its item; deselecting the last selected place of an item deselects the item. Where both lists
// change, one plain and one grouped description is reported. User-interface thread only.

#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditems.h"

#include <vector>

class MubSelectionChangeEventDescGrouped : public MubEventDescription
{
public:
    MubSelectionChangeEventDescGrouped(MubGroupedItemInfo AItemInfo, MubSelectionChangeKind AKind)
        : ItemInfo(AItemInfo), Kind(AKind)
    {
    }

    MubGroupedItemInfo ItemInfo;
    MubSelectionChangeKind Kind;
};

class MubSelectedItemsGrouped : public MubSelectedItems
{
public:
    explicit MubSelectedItemsGrouped(MubView* AView);
    explicit MubSelectedItemsGrouped(MubCollection* ACollection);
    // Clears both lists (reporting it) when the selection works on its own lists.
    ~MubSelectedItemsGrouped() override;

    void Select(int Index) override;
    void Deselect(int Index) override;
    bool IsSelected(int Index) override;
    // SelectAll(false).
    void SelectAll() override;
    // Reports a plain and a grouped clearance, also when only one of the lists held entries.
    void Clear() override;
    // The base's index shifts, then the places follow group and group-list changes (without
    // reports). Selected places of collapsed or hidden groups stay selected.
    void OnCollectionChange(MubEventDescription* Description) override;
    int Find(int Index) override;
    // Switched off with several places selected: deselects them from the last down to the
    // second.
    void SetMultiSelect(bool Value) override;
    void SetGlobal(bool Value) override;
    void SetFocusedItemIndex(int Index) override;

    virtual void Select(MubGroupedItemInfo ItemInfo);
    virtual void Deselect(MubGroupedItemInfo ItemInfo);
    virtual bool IsSelected(MubGroupedItemInfo ItemInfo);
    // The places of visible groups that are expanded (or of every visible group when
    // OnlyExpanded is false); every index of the collection.
    virtual void SelectAll(bool OnlyExpanded);
    virtual int Find(MubGroupedItemInfo ItemInfo);
    // Own lists only, no report.
    virtual void RemoveGroupedAt(int Position);
    virtual int GetCountGrouped();
    virtual void SetFocusedItemIndexGrouped(MubGroupedItemInfo ItemInfo);
    virtual MubGroupedItemInfo GetItemIndexGrouped(int Position);
    virtual MubItem* GetItemGrouped(int Position);
    // The item of the selected place first in group order (group index, then item index).
    virtual MubItem* GetFirstSelectedItemGrouped();

    MubGroupedCollection* GetGroupedCollection() const;
    MubGroupedItemInfo GetFocusedItemIndexGrouped() const { return FFocusedItemInfo; }

private:
    MubSelectedItemsGrouped* GroupedDispatcher() const;
    void ReportGrouped(MubGroupedItemInfo ItemInfo, MubSelectionChangeKind Kind);
    std::vector<MubGroupedItemInfo> PlacesOf(MubGroupedCollection* Collection, int Index) const;
    void DeselectAllPlacesFromLast();
    void FollowGroupChange(const MubGroupEventDesc& Change);
    void FollowGroupsChange(const MubGroupsEventDesc& Change);

    MubGroupedItemInfo FFocusedItemInfo;
    std::vector<MubGroupedItemInfo> FItemsGrouped;
    // Set while a removal report is followed: the index deselected then belongs to the item that
    // moved into the freed index, whose places must stay selected.
    bool FFollowingRemoval = false;
};
