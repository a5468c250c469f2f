/*
 * Stores marker changes and reports them through callbacks: a setter given the value already held
 * stays silent, and the list changes its contents before it notifies, so a callback sees the new
 * state.
 */
#include "widgets/controls/TJEXMTMarker.h"

#include <algorithm>

void TJEXMTMarker::SetValue(int v)
{
    if (v == Value) {
        return;
    }
    Value = v;
    if (OnChange) {
        OnChange();
    }
}

void TJEXMTMarker::SetFixed(bool b)
{
    if (b == Fixed) {
        return;
    }
    Fixed = b;
    if (OnChange) {
        OnChange();
    }
}

void TJEXMTMarkers::Notify()
{
    if (OnChange) {
        OnChange();
    }
}

TJEXMTMarker* TJEXMTMarkers::GetMarker(int i) const
{
    return i >= 0 && i < GetCount() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

TJEXMTMarker* TJEXMTMarkers::Insert(int i)
{
    i = std::clamp(i, 0, GetCount());
    auto m = std::make_unique<TJEXMTMarker>();
    // The marker gets its own copy of the callback, so replacing the list's OnChange later does
    // not reach markers already inserted.
    m->OnChange = OnChange;
    TJEXMTMarker* raw = m.get();
    items_.insert(items_.begin() + i, std::move(m));
    Notify();
    return raw;
}

void TJEXMTMarkers::Delete(int i)
{
    if (i < 0 || i >= GetCount()) {
        return;
    }
    items_.erase(items_.begin() + i);
    Notify();
}

void TJEXMTMarkers::Clear()
{
    items_.clear();
    Notify();
}
