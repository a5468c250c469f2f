#pragma once

// The in-memory item source of the framework: an ordered list of items with add, insert, move,
// extract, delete and clear, each reported through the collection's change notification, and a
// standard group list made on first use. It owns its items only while AllowItemsDestroying is
// set; otherwise whoever added an item frees it after deleting or extracting it.
// User-interface thread only.

#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubstandardgroups.h"

#include "platform/vcl/Classes.h"

#include <memory>

class MubStandardListCollection : public MubGroupedCollection
{
public:
    explicit MubStandardListCollection(TComponent* AOwner);
    // Clears (so owned items are freed), then frees the group list it made.
    ~MubStandardListCollection() override;

    MubItem* GetFirstItem() override;
    MubItem* GetNextItem(MubItem* AItem) override;
    int IndexOf(MubItem* AItem) override;
    MubItem* GetItem(int Index) override;
    int GetCount() override;
    // Made with CreateGroups on the first call and kept.
    MubGroups* GetGroups() override;

    // -1 for none or an item of a collection (this one included); else appended and reported.
    virtual int Add(MubItem* AItem);
    // Nothing unless 0 <= Index <= count and the item can be attached.
    virtual void Insert(int Index, MubItem* AItem);
    // Extract and Delete count Index in the plain list, also in a derived collection whose item
    // operations count another one.
    // Detaches and returns the item without freeing it; the groups keep it (a caller that frees
    // it removes it from the groups first). Null for a bad index.
    virtual MubItem* Extract(int Index);
    // The groups drop the item, then the collection reports; the item is freed last, after every
    // report, when the collection owns its items.
    virtual void Delete(int Index);
    virtual void Move(int CurIndex, int NewIndex);
    // One update bracket around the deletions; nothing at all when already empty.
    virtual void Clear();
    virtual MubGroups* CreateGroups();

    bool GetAllowItemsDestroying() const { return FOwnsItems; }
    void SetAllowItemsDestroying(bool Value) { FOwnsItems = Value; }

private:
    std::unique_ptr<MubGroups> FGroups;
    TList FItems;
};
