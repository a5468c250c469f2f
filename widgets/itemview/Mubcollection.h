#pragma once

// Item sources of the item-view framework: the change notifications, the base of every item and
// the abstract collection that tells its dispatcher selection and its attached containers about
// every change. User-interface thread only; nothing is locked.

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

class MubCollection;
class MubContainer;
class MubSelectedItems;

// The base of the change notifications; receivers tell the kinds apart by run-time type test.
// The creator of a description frees it once the notifying call returns; listeners never keep it.
class MubEventDescription : public TObject
{
};

// One item changed: (-1, i) added or inserted at i; (i, -1) removed from i; (i, j) moved from i
// to j, the items between shifting by one; (i, i) changed in place; (-1, -1) no index known.
class MubCollectionEventDesc : public MubEventDescription
{
public:
    MubCollectionEventDesc(int AFromIndex, int AToIndex) : FromIndex(AFromIndex), ToIndex(AToIndex) {}

    int32_t FromIndex;
    int32_t ToIndex;
};

using MubChangeEvent = std::function<void(TObject* Sender, MubEventDescription* Description)>;

// What containers, views and selection sets hear of a collection.
class MubCollectionEvents
{
public:
    virtual void OnCollectionBeginUpdate() = 0;
    virtual void OnCollectionEndUpdate() = 0;
    virtual void OnCollectionChange(MubEventDescription* Description) = 0;

protected:
    ~MubCollectionEvents() = default;
};

class MubItem : public TObject
{
public:
    // Reports the item's change through its collection; nothing happens without one. Items whose
    // own content changed pass no description: anything may have changed.
    virtual void ItemChange(MubEventDescription* Description);
    // Stores the back-pointer only; the collection's SetItemCollection does the checks.
    virtual void SetCollection(MubCollection* ACollection);

    MubCollection* GetCollection() const { return FCollection; }
    // The collection's IndexOf(this), -1 without a collection.
    int GetIndex() const;
    // What assistive technologies call the item (its shown caption); empty by default.
    virtual UnicodeString AccessibleName() const { return UnicodeString(); }

protected:
    MubCollection* FCollection = nullptr;
};

class MubCollection : public TComponent
{
public:
    explicit MubCollection(TComponent* AOwner);
    // Frees the dispatcher selection (which clears itself), then detaches every container.
    // Items are the concrete collection's business.
    ~MubCollection() override;

    virtual MubItem* GetFirstItem() = 0;
    virtual MubItem* GetNextItem(MubItem* AItem) = 0;
    virtual int IndexOf(MubItem* AItem) = 0;
    virtual MubItem* GetItem(int Index) = 0;
    virtual int GetCount() = 0;
    // The dispatcher selection, made by CreateSelectedItems on first request and owned here.
    virtual MubSelectedItems* GetSelectedItems();
    // The dispatcher selection cannot be replaced: the value is ignored.
    virtual void SetSelectedItems(MubSelectedItems* Value);
    virtual void CollectionBeginUpdate();
    virtual void CollectionEndUpdate();
    // The dispatcher selection first, then every attached container in attach order, then
    // OnChange.
    virtual void CollectionChange(MubEventDescription* Description);
    virtual void OnSelectionChanged(MubEventDescription* Description);
    virtual void OnViewIdle(MubContainer* AContainer);
    virtual void OnViewIdleReset(MubContainer* AContainer);
    virtual MubSelectedItems* CreateSelectedItems();

    // None and containers already attached are ignored.
    void AttachContainer(MubContainer* AContainer);
    // None and containers that are not attached are ignored.
    void DetachContainer(MubContainer* AContainer);
    void DetachAllContainers();
    int IndexOfContainer(MubContainer* AContainer) const;
    MubContainer* GetContainer(int Index) const;
    int GetContainerCount() const;

    // A counted bracket: only the outermost pair notifies. An EndUpdate at depth 0 drives the
    // depth negative and notifies nothing.
    void BeginUpdate();
    void EndUpdate();
    bool IsCollectionUpdating() const { return FUpdateCount != 0; }

    // Gives an item without a collection this one; false for none or an item that already
    // belongs to a collection (concrete Add and Insert then refuse it).
    bool SetItemCollection(MubItem* AItem);
    void ClearItemCollection(MubItem* AItem);

    MubChangeEvent OnSelectionChange;
    MubChangeEvent OnChange;

protected:
    TList FContainers;
    std::unique_ptr<MubSelectedItems> FSelectedItems;
    int32_t FUpdateCount = 0;
    // Read by the concrete collections' delete: a deleted item is also freed.
    bool FOwnsItems = false;
};
