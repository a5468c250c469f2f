#pragma once

// An ordered, owning list of model objects with a factory slot: a concrete list supplies
// CreateItem and may override the operations to announce them. Out-of-range indexes make
// Remove, Move and Exchange do nothing and Insert return null.

#include <cstddef>
#include <utility>
#include <vector>

namespace TimeLineEditing {

template <class T> class List
{
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    virtual T* Add() { return List::Insert(GetCount()); }

    // index in 0..count (count appends).
    virtual T* Insert(int index)
    {
        if (index < 0 || index > GetCount()) {
            return nullptr;
        }
        T* item = CreateItem();
        if (!item) {
            return nullptr;
        }
        try {
            items_.insert(items_.begin() + index, item);
        } catch (...) {
            delete item;
            throw;
        }
        return item;
    }

    // Deletes the item, then takes it out of the array.
    virtual void Remove(int index)
    {
        if (!IsIndex(index)) {
            return;
        }
        delete items_[static_cast<size_t>(index)];
        items_.erase(items_.begin() + index);
    }

    // The item at from ends at index to; both must lie in 0..count-1.
    virtual void Move(int from, int to)
    {
        if (!IsIndex(from) || !IsIndex(to)) {
            return;
        }
        T* item = items_[static_cast<size_t>(from)];
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + to, item);
    }

    virtual void Exchange(int a, int b)
    {
        if (!IsIndex(a) || !IsIndex(b)) {
            return;
        }
        std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    }

    // Removes from the last index down to 0 through the virtual Remove, so an override's
    // events fire once per item.
    virtual void Clear()
    {
        for (int i = GetCount() - 1; i >= 0; --i) {
            Remove(i);
        }
    }

    // Deletes the items last to first with this class's own Remove: no override runs, so no
    // events fire during destruction.
    virtual ~List()
    {
        for (int i = GetCount() - 1; i >= 0; --i) {
            List::Remove(i);
        }
    }

    // A new item whose parent is the list, not yet in the array.
    virtual T* CreateItem() = 0;

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0..count-1.
    T* GetAt(int index) const { return IsIndex(index) ? items_[static_cast<size_t>(index)] : nullptr; }

protected:
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    // Takes the item out of the array without deleting it; null outside the array.
    T* TakeOut(int index)
    {
        if (!IsIndex(index)) {
            return nullptr;
        }
        T* item = items_[static_cast<size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }

private:
    std::vector<T*> items_;
};

} // namespace TimeLineEditing
