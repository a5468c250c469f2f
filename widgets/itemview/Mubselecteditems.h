#pragma once

// Which items of a collection are selected and which one has the focus. A selection is either
// the dispatcher of a collection (shared by every view that shows it with a global selection)
// or the selection of one view: private to it (Global false) or a window onto the dispatcher
// (Global true), in which case every command and most queries go to the dispatcher reached
// through view, container and collection. The focused index is always the view's own.
// User-interface thread only.

#include "widgets/itemview/Mubcollection.h"

#include <cstdint>
#include <vector>

class MubView;

enum MubSelectionChangeKind : int32_t
{
    sckSelect = 0,    // the index added
    sckDeselect = 1,  // the index removed
    sckClear = 2,     // -1
    sckSelectAll = 3, // -1
    sckFocus = 4,     // the new focused index
};

class MubSelectionChangeEventDesc : public MubEventDescription
{
public:
    MubSelectionChangeEventDesc(int AItemIndex, MubSelectionChangeKind AKind)
        : ItemIndex(AItemIndex), Kind(AKind)
    {
    }

    int32_t ItemIndex;
    MubSelectionChangeKind Kind;
};

class MubSelectedItems : public TPersistent, public MubCollectionEvents
{
public:
    // The selection of a view: Global false.
    explicit MubSelectedItems(MubView* AView);
    // The dispatcher selection of a collection: Global true (which means nothing there).
    explicit MubSelectedItems(MubCollection* ACollection);
    // A selection on its own list (the dispatcher included) clears itself, with notification.
    ~MubSelectedItems() override;

    // Ignores negative and already selected indices; without MultiSelect the first selected
    // index is deselected first (with its own notification).
    virtual void Select(int Index);
    virtual void Deselect(int Index);
    virtual bool IsSelected(int Index);
    // Only with MultiSelect and a collection: every index of the collection, in order.
    virtual void SelectAll();
    // An empty selection notifies nothing.
    virtual void Clear();
    // The dispatcher tells the global selections of its collection's views; a view's selection
    // fires OnChange and tells its view.
    virtual void DoOnChange(MubEventDescription* Description);
    virtual void SelectionBeginChange();
    virtual void SelectionEndChange();
    // A view given another collection: a private selection clears itself.
    virtual void OnCollectionConnected();
    void OnCollectionBeginUpdate() override;
    void OnCollectionEndUpdate() override;
    // Follows the collection's moves, insertions and removals (own list only); a removed index
    // is deselected with notification, the shifts notify nothing.
    void OnCollectionChange(MubEventDescription* Description) override;
    // The index at a position of the selection order; -1 out of range.
    virtual int GetItemIndex(int Position);
    virtual MubItem* GetItem(int Position);
    // The selected item with the lowest index, none when nothing is selected.
    virtual MubItem* GetFirstSelectedItem();
    virtual int GetCount();
    // Position of the index in the selection order; always -1 when forwarding.
    virtual int Find(int Index);
    // Own list only, no notification.
    virtual void RemoveAt(int Position);
    virtual bool IsDispatcher();
    virtual bool GetMultiSelect();
    // Switched off with two or more selected: deselects from the last down to the second.
    virtual void SetMultiSelect(bool Value);
    virtual void SetGlobal(bool Value);
    virtual void SetFocusedItemIndex(int Index);

    bool Global() const { return FGlobal; }
    int GetFocusedItemIndex() const { return FFocusedItemIndex; }
    MubView* GetView() const { return FView; }
    MubCollection* GetCollection() const { return FCollection; }

    void BeginChange();
    void EndChange();
    bool IsChanging() const { return FChangeCount != 0; }

    // Fired for every change of a view's selection, with the view as sender.
    MubChangeEvent OnChange;

protected:
    // Own lists: the dispatcher, or a selection that is not global.
    bool IsLocal() const { return FCollection != nullptr || !FGlobal; }
    // The collection the indices refer to: the dispatcher's own, or the view's container's.
    MubCollection* OwnerCollection() const;
    // The dispatcher reached through view, container and collection; none when a link is
    // missing. Used in forwarding mode.
    MubSelectedItems* Dispatcher() const;
    void Report(int Index, MubSelectionChangeKind Kind);
    // Removes Index from the list without notification; whether it was listed.
    bool RemoveIndex(int Index);

    bool FGlobal;
    bool FMultiSelect = false;
    int32_t FFocusedItemIndex = -1;
    std::vector<int32_t> FItems;
    int32_t FChangeCount = 0;
    MubView* FView = nullptr;
    MubCollection* FCollection = nullptr;
};
