/*
 * Keeps the selected item indexes in the order they were selected, either for one view or shared
 * by the views of a collection. Where IsLocal holds, an object works on its own FItems; otherwise
 * calls are passed to the selection that belongs to the collection, found through Dispatcher.
 * Changes leave through Report and DoOnChange, and the collection's selection spreads them to the
 * views whose selection is global. OnCollectionChange renumbers the stored indexes so that they
 * follow their items through removals, moves and insertions.
 */
#include "widgets/itemview/Mubselecteditems.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubview.h"

#include <algorithm>

MubSelectedItems::MubSelectedItems(MubView* AView) : FGlobal(false), FView(AView) {}

MubSelectedItems::MubSelectedItems(MubCollection* ACollection) : FGlobal(true), FCollection(ACollection) {}

MubSelectedItems::~MubSelectedItems()
{
    if (IsLocal()) {
        // Reports a clear if items are still selected, so the view and the OnChange handler must
        // still be usable when this object is destroyed.
        MubSelectedItems::Clear();
    }
}

MubCollection* MubSelectedItems::OwnerCollection() const
{
    if (FCollection) {
        return FCollection;
    }
    MubContainer* container = FView ? FView->GetContainer() : nullptr;
    return container ? container->GetCollection() : nullptr;
}

MubSelectedItems* MubSelectedItems::Dispatcher() const
{
    // The collection's own selection has nobody to forward to; null here keeps it from calling
    // itself.
    if (FCollection) {
        return nullptr;
    }
    MubCollection* collection = OwnerCollection();
    return collection ? collection->GetSelectedItems() : nullptr;
}

void MubSelectedItems::Report(int Index, MubSelectionChangeKind Kind)
{
    // The description lives only for this call, so listeners must not keep the pointer.
    MubSelectionChangeEventDesc description(Index, Kind);
    DoOnChange(&description);
}

bool MubSelectedItems::RemoveIndex(int Index)
{
    auto it = std::find(FItems.begin(), FItems.end(), Index);
    if (it == FItems.end()) {
        return false;
    }
    FItems.erase(it);
    return true;
}

void MubSelectedItems::Select(int Index)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Select(Index);
        }
        return;
    }
    // A repeated index is ignored, which keeps the entries unique and lets Deselect remove just
    // one.
    if (Index < 0 || Find(Index) >= 0) {
        return;
    }
    if (!FMultiSelect && !FItems.empty()) {
        // In single selection the old item goes first: with 3 selected, Select(7) reports the
        // deselection of 3 and then the selection of 7.
        Deselect(FItems.front());
    }
    FItems.push_back(Index);
    Report(Index, sckSelect);
}

void MubSelectedItems::Deselect(int Index)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Deselect(Index);
        }
        return;
    }
    if (Index < 0 || !RemoveIndex(Index)) {
        return;
    }
    Report(Index, sckDeselect);
}

bool MubSelectedItems::IsSelected(int Index)
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher && dispatcher->IsSelected(Index);
    }
    return Index >= 0 && std::find(FItems.begin(), FItems.end(), Index) != FItems.end();
}

void MubSelectedItems::SelectAll()
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->SelectAll();
        }
        return;
    }
    MubCollection* collection = OwnerCollection();
    if (!FMultiSelect || !collection) {
        return;
    }
    const int count = collection->GetCount();
    // The list is rewritten as 0 to count - 1, losing the earlier selection order, and one report
    // with index -1 stands for the whole change. Single selection never gets here.
    FItems.resize(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        FItems[i] = i;
    }
    Report(-1, sckSelectAll);
}

void MubSelectedItems::Clear()
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Clear();
        }
        return;
    }
    // Clearing an empty selection sends no report.
    if (FItems.empty()) {
        return;
    }
    FItems.clear();
    Report(-1, sckClear);
}

void MubSelectedItems::DoOnChange(MubEventDescription* Description)
{
    if (FCollection) {
        for (int i = 0; i < FCollection->GetContainerCount(); ++i) {
            MubView* view = FCollection->GetContainer(i)->GetView();
            MubSelectedItems* selection = view ? view->GetSelectedItems() : nullptr;
            // Views with a selection of their own are skipped, since the shared change does not
            // concern them. The selections reached here have no FCollection, so their call takes
            // the branch below and notifies their own handler and view.
            if (selection && selection != this && selection->Global()) {
                selection->DoOnChange(Description);
            }
        }
        return;
    }
    if (OnChange) {
        OnChange(FView, Description);
    }
    if (FView) {
        FView->OnSelectionChanged(Description);
    }
}

void MubSelectedItems::SelectionBeginChange() {}

void MubSelectedItems::SelectionEndChange() {}

void MubSelectedItems::OnCollectionConnected()
{
    // Indexes kept for one view mean nothing in a newly connected collection, so they are dropped.
    // Global selections leave the shared list alone.
    if (!FCollection && !FGlobal) {
        Clear();
    }
}

void MubSelectedItems::OnCollectionBeginUpdate() {}

void MubSelectedItems::OnCollectionEndUpdate() {}

void MubSelectedItems::OnCollectionChange(MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubCollectionEventDesc*>(Description);
    if (!IsLocal() || !change) {
        return;
    }
    const int from = change->FromIndex;
    const int to = change->ToIndex;
    if (from >= 0 && to < 0) {
        // Removal. Deselect runs before the shift, so its report carries the old index and no
        // entry can slide onto the removed one. With 2, 5 and 7 selected, removing 5 leaves 2 and
        // 6.
        Deselect(from);
        for (int32_t& entry : FItems) {
            entry -= static_cast<int32_t>(entry > from);
        }
    } else if (from >= 0 && to >= 0 && from < to) {
        // A move towards the end: the items passed over slip back by one. Moving 1 to 4 turns 1,
        // 3, 6 into 4, 2, 6. No report is sent, as the same items stay selected.
        for (int32_t& entry : FItems) {
            if (entry == from) {
                entry = to;
            } else if (entry > from && entry <= to) {
                --entry;
            }
        }
    } else if (from >= 0 && to >= 0 && from > to) {
        // A move towards the start, the mirror case: moving 4 to 1 turns 4, 1, 5 into 1, 2, 5.
        for (int32_t& entry : FItems) {
            if (entry == from) {
                entry = to;
            } else if (entry >= to && entry < from) {
                ++entry;
            }
        }
    } else if (from < 0 && to >= 0) {
        // An insertion pushes entries at or after the new index up by one: inserting at 2 turns 1,
        // 2 into 1, 3.
        for (int32_t& entry : FItems) {
            if (entry >= to) {
                ++entry;
            }
        }
    }
}

int MubSelectedItems::GetItemIndex(int Position)
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher ? dispatcher->GetItemIndex(Position) : -1;
    }
    // Position counts in selection order, not in collection order; out of range gives -1.
    if (Position < 0 || Position >= static_cast<int>(FItems.size())) {
        return -1;
    }
    return FItems[Position];
}

MubItem* MubSelectedItems::GetItem(int Position)
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher ? dispatcher->GetItem(Position) : nullptr;
    }
    const int index = GetItemIndex(Position);
    MubCollection* collection = OwnerCollection();
    return index >= 0 && collection ? collection->GetItem(index) : nullptr;
}

MubItem* MubSelectedItems::GetFirstSelectedItem()
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher ? dispatcher->GetFirstSelectedItem() : nullptr;
    }
    MubCollection* collection = OwnerCollection();
    if (FItems.empty() || !collection) {
        return nullptr;
    }
    // The lowest index, not the earliest selected: with 7, 2, 5 this is item 2.
    return collection->GetItem(*std::min_element(FItems.begin(), FItems.end()));
}

int MubSelectedItems::GetCount()
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher ? dispatcher->GetCount() : 0;
    }
    return static_cast<int>(FItems.size());
}

int MubSelectedItems::Find(int Index)
{
    // Not forwarded, so -1 from a selection that is not local does not mean the item is
    // unselected; IsSelected does forward.
    if (!IsLocal()) {
        return -1;
    }
    auto it = std::find(FItems.begin(), FItems.end(), Index);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void MubSelectedItems::RemoveAt(int Position)
{
    if (!IsLocal() || Position < 0 || Position >= static_cast<int>(FItems.size())) {
        return;
    }
    // Unlike Deselect, this removes the entry without a report.
    FItems.erase(FItems.begin() + Position);
}

bool MubSelectedItems::IsDispatcher()
{
    return FCollection != nullptr;
}

bool MubSelectedItems::GetMultiSelect()
{
    if (!IsLocal()) {
        MubSelectedItems* dispatcher = Dispatcher();
        return dispatcher && dispatcher->GetMultiSelect();
    }
    return FMultiSelect;
}

void MubSelectedItems::SetMultiSelect(bool Value)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->SetMultiSelect(Value);
        }
        return;
    }
    FMultiSelect = Value;
    if (!Value) {
        // Trims from the back, so the earliest selected item survives: 4, 9, 2 reports the
        // deselection of 2, then of 9, and keeps 4.
        while (FItems.size() >= 2) {
            Deselect(FItems.back());
        }
    }
}

void MubSelectedItems::SetGlobal(bool Value)
{
    if (FCollection || Value == FGlobal) {
        return;
    }
    if (Value) {
        // Must precede the switch: once FGlobal is set, Clear would be forwarded and empty the
        // selection shared by the other views.
        Clear();
        FGlobal = true;
        return;
    }
    FGlobal = false;
    if (MubSelectedItems* dispatcher = Dispatcher()) {
        // Going local starts from a copy of the shared items and mode, so the view keeps what it
        // showed, and no report is sent. Without a dispatcher the own list and mode stay as they
        // are.
        FItems.clear();
        for (int i = 0; i < dispatcher->GetCount(); ++i) {
            FItems.push_back(dispatcher->GetItemIndex(i));
        }
        FMultiSelect = dispatcher->GetMultiSelect();
    }
}

void MubSelectedItems::SetFocusedItemIndex(int Index)
{
    // Focus belongs to each view and is not forwarded, even when the selected items are shared;
    // the collection's own selection has none.
    if (FCollection || Index == FFocusedItemIndex) {
        return;
    }
    FFocusedItemIndex = Index;
    Report(Index, sckFocus);
}

void MubSelectedItems::BeginChange()
{
    // Only the outermost pair runs the hooks: two nested pairs count 1, 2, 1, 0. Every BeginChange
    // needs its EndChange.
    if (FChangeCount++ == 0) {
        SelectionBeginChange();
    }
}

void MubSelectedItems::EndChange()
{
    if (FChangeCount == 1) {
        // The count is still 1 during the hook, so a pair opened inside it counts as nested and
        // does not run the hooks again.
        SelectionEndChange();
        FChangeCount = 0;
    } else {
        --FChangeCount;
    }
}
