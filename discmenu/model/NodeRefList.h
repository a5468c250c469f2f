#pragma once

// An ordered list of counted objects (nodes, pages, buttons, chapters) that holds one reference
// of each entry. Indexes outside the list are refused, never clamped.

#include <algorithm>
#include <vector>

namespace EditorBase {

template <class T> class NodeRefList
{
public:
    NodeRefList() = default;
    NodeRefList(const NodeRefList&) = delete;
    NodeRefList& operator=(const NodeRefList&) = delete;

    virtual ~NodeRefList() { Clear(); }
    // Appends with a reference; the new index, -1 for null.
    virtual int Add(T* item)
    {
        if (!item) {
            return -1;
        }
        items_.push_back(item);
        item->AddRef();
        return static_cast<int>(items_.size()) - 1;
    }
    // 0 <= index <= count; false otherwise or for null.
    virtual bool Insert(int index, T* item)
    {
        if (!item || index < 0 || index > Count()) {
            return false;
        }
        items_.insert(items_.begin() + index, item);
        item->AddRef();
        return true;
    }
    // Releases the entry, then removes it.
    virtual void Delete(int index)
    {
        if (index < 0 || index >= Count()) {
            return;
        }
        T* item = items_[static_cast<size_t>(index)];
        items_.erase(items_.begin() + index);
        item->Release();
    }
    // False when item is not listed.
    virtual bool Remove(T* item)
    {
        int index = IndexOf(item);
        if (index < 0) {
            return false;
        }
        Delete(index);
        return true;
    }
    // Both indexes in range.
    virtual bool Move(int from, int to)
    {
        if (from < 0 || from >= Count() || to < 0 || to >= Count()) {
            return false;
        }
        T* item = items_[static_cast<size_t>(from)];
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + to, item);
        return true;
    }
    // Null out of range.
    virtual T* Get(int index) const
    {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
    }
    // -1 when absent or null.
    virtual int IndexOf(const T* item) const
    {
        if (!item) {
            return -1;
        }
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }
    // Releases every entry, then empties the list.
    virtual void Clear()
    {
        std::vector<T*> items;
        items.swap(items_);
        for (T* item : items) {
            item->Release();
        }
    }
    // Clears, then adds every entry of other.
    virtual void Assign(const NodeRefList& other)
    {
        if (&other == this) {
            return;
        }
        Clear();
        for (T* item : other.items_) {
            Add(item);
        }
    }

    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<T*> items_;
};

} // namespace EditorBase
