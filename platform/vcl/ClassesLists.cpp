// The pointer lists and collections of the class library's Classes unit.

#include "platform/vcl/Classes.h"

#include "platform/win/WinString.h"

#include <algorithm>

namespace {

[[noreturn]] void ListIndexError(int Index)
{
    throw EListError(u"List index out of bounds (" + UnicodeString(Platform::FormatInt(Index)) + u")");
}

// Hoare partitioning around the middle element, as the class library sorts its lists. The scans
// are bounded by the range, so a comparison that contradicts itself cannot run them off the
// list. The smaller side recurses and the larger one loops, which keeps the stack shallow and
// gives the same order as recursing on the left side first (the two sides are disjoint).
void QuickSort(std::vector<void*>& list, int lo, int hi, const TListSortCompare& compare)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        void* pivot = list[static_cast<size_t>(lo + (hi - lo) / 2)];
        do {
            while (i < hi && compare(list[static_cast<size_t>(i)], pivot) < 0) {
                ++i;
            }
            while (j > lo && compare(list[static_cast<size_t>(j)], pivot) > 0) {
                --j;
            }
            if (i <= j) {
                std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) {
                QuickSort(list, lo, j, compare);
            }
            lo = i;
        } else {
            if (i < hi) {
                QuickSort(list, i, hi, compare);
            }
            hi = j;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TList

TList::~TList() = default;

void TList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        ListIndexError(Index);
    }
}

void TList::Notify(void*, TListNotification) {}

void TList::SetCount(int NewCount)
{
    if (NewCount < 0) {
        throw EListError(u"List count out of bounds (" + UnicodeString(Platform::FormatInt(NewCount)) + u")");
    }
    if (NewCount > Count()) {
        items_.resize(static_cast<size_t>(NewCount), nullptr);
        return;
    }
    while (Count() > NewCount) {
        Delete(Count() - 1);
    }
}

void TList::SetCapacity(int NewCapacity)
{
    if (NewCapacity < Count()) {
        throw EListError(u"List capacity out of bounds (" + UnicodeString(Platform::FormatInt(NewCapacity)) +
                         u")");
    }
    items_.reserve(static_cast<size_t>(NewCapacity));
}

void* TList::Items(int Index) const
{
    CheckIndex(Index);
    return items_[static_cast<size_t>(Index)];
}

void TList::SetItems(int Index, void* Item)
{
    CheckIndex(Index);
    void* old = items_[static_cast<size_t>(Index)];
    if (old == Item) {
        return;
    }
    items_[static_cast<size_t>(Index)] = Item;
    if (old) {
        Notify(old, lnDeleted);
    }
    if (Item) {
        Notify(Item, lnAdded);
    }
}

void* TList::First() const
{
    return Items(0);
}

void* TList::Last() const
{
    return Items(Count() - 1);
}

int TList::Add(void* Item)
{
    items_.push_back(Item);
    if (Item) {
        Notify(Item, lnAdded);
    }
    return Count() - 1;
}

void TList::Insert(int Index, void* Item)
{
    if (Index < 0 || Index > Count()) {
        ListIndexError(Index);
    }
    items_.insert(items_.begin() + Index, Item);
    if (Item) {
        Notify(Item, lnAdded);
    }
}

void TList::Delete(int Index)
{
    CheckIndex(Index);
    void* item = items_[static_cast<size_t>(Index)];
    items_.erase(items_.begin() + Index);
    if (item) {
        Notify(item, lnDeleted);
    }
}

int TList::Remove(void* Item)
{
    int index = IndexOf(Item);
    if (index >= 0) {
        Delete(index);
    }
    return index;
}

void* TList::Extract(void* Item)
{
    int index = IndexOf(Item);
    if (index < 0) {
        return nullptr;
    }
    items_.erase(items_.begin() + index);
    if (Item) {
        Notify(Item, lnExtracted);
    }
    return Item;
}

int TList::IndexOf(void* Item) const
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex) {
        return;
    }
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    void* item = items_[static_cast<size_t>(CurIndex)];
    items_.erase(items_.begin() + CurIndex);
    items_.insert(items_.begin() + NewIndex, item);
}

void TList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
}

void TList::Pack()
{
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

void TList::Clear()
{
    SetCount(0);
    items_.shrink_to_fit();
}

void TList::Sort(const TListSortCompare& Compare)
{
    if (Count() > 1 && Compare) {
        QuickSort(items_, 0, Count() - 1, Compare);
    }
}

// ---------------------------------------------------------------------------------------------
// TThreadList

TThreadList::~TThreadList() = default;

void TThreadList::Add(void* Item)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (duplicates_ == dupAccept || list_.IndexOf(Item) < 0) {
        list_.Add(Item);
    } else if (duplicates_ == dupError) {
        throw EListError(u"List does not allow duplicates");
    }
}

void TThreadList::Remove(void* Item)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    list_.Remove(Item);
}

void TThreadList::Clear()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    list_.Clear();
}

TList* TThreadList::LockList()
{
    lock_.lock();
    return &list_;
}

void TThreadList::UnlockList()
{
    lock_.unlock();
}

// ---------------------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    // No class check here: while the base part is being built the item is of no derived class
    // yet.
    if (Collection) {
        Collection->InsertItem(this);
    }
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (collection_ == Value) {
        return;
    }
    if (Value && Value->itemClass_.IsInstance && !Value->itemClass_.IsInstance(this)) {
        throw EListError(u"Invalid property value");
    }
    if (collection_) {
        collection_->RemoveItem(this);
    }
    if (Value) {
        Value->InsertItem(this);
    }
}

int TCollectionItem::Index() const
{
    if (!collection_) {
        return -1;
    }
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    int current = Index();
    if (current < 0 || current == Value) {
        return;
    }
    auto& items = collection_->items_;
    if (Value < 0 || Value >= static_cast<int>(items.size())) {
        ListIndexError(Value);
    }
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

UnicodeString TCollectionItem::DisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const UnicodeString&)
{
    Changed(false);
}

void TCollectionItem::Changed(bool AllItems)
{
    if (collection_ && collection_->updateCount_ == 0) {
        collection_->Update(AllItems ? nullptr : this);
    }
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TCollectionItemClass ItemClass) : itemClass_(ItemClass) {}

TCollection::~TCollection()
{
    // Nobody is told: the overrides of a derived class are gone by now.
    std::vector<TCollectionItem*> items;
    items.swap(items_);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->collection_ = nullptr;
        delete *it;
    }
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        ListIndexError(Index);
    }
    return items_[static_cast<size_t>(Index)];
}

void TCollection::SetItems(int Index, TCollectionItem* Value)
{
    Items(Index)->Assign(Value);
}

TCollectionItem* TCollection::Add()
{
    if (!itemClass_.Create) {
        throw EListError(u"Invalid property value");
    }
    TCollectionItem* item = itemClass_.Create();
    try {
        item->SetCollection(this);
    } catch (...) {
        if (item->collection_ != this) {
            delete item;
        }
        throw;
    }
    return item;
}

TCollectionItem* TCollection::Insert(int Index)
{
    if (Index < 0 || Index > Count()) {
        ListIndexError(Index);
    }
    TCollectionItem* item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index)
{
    TCollectionItem* item = Items(Index);
    Notify(item, cnDeleting);
    // The item leaves while it is still whole, then goes.
    if (item->collection_ == this) {
        item->SetCollection(nullptr);
    }
    delete item;
}

void TCollection::Clear()
{
    if (items_.empty()) {
        return;
    }
    BeginUpdate();
    try {
        while (!items_.empty()) {
            TCollectionItem* item = items_.back();
            item->SetCollection(nullptr);
            delete item;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    for (TCollectionItem* item : items_) {
        if (item->id_ == ID) {
            return item;
        }
    }
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++updateCount_;
}

void TCollection::EndUpdate()
{
    if (updateCount_ > 0) {
        --updateCount_;
    }
    Changed();
}

void TCollection::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TCollection*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this) {
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < source->Count(); ++i) {
            Add()->Assign(source->Items(i));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    if (Action == cnAdded) {
        Added(Item);
    } else if (Action == cnDeleting) {
        Deleting(Item);
    }
}

void TCollection::Added(TCollectionItem*) {}

void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed()
{
    if (updateCount_ == 0) {
        Update(nullptr);
    }
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    items_.push_back(Item);
    Item->collection_ = this;
    Item->id_ = nextId_++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    Notify(Item, cnExtracting);
    auto it = std::find(items_.begin(), items_.end(), Item);
    if (it != items_.end()) {
        items_.erase(it);
    }
    Item->collection_ = nullptr;
    Changed();
}
