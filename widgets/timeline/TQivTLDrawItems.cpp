/*
 * Keeps the items of a line sorted by begin, so that a lookup by time can start with a binary
 * search. The line owns its items, and an item whose bounds change has its line reinsert it
 * through Resort. Additions, removals and moves report to the owning control through Changed, and
 * removals announce the item beforehand.
 */
#include "widgets/timeline/TQivTLDrawItems.h"

#include "widgets/timeline/TQivTimeLine3.h"

#include <algorithm>

TQivTLDrawItem::TQivTLDrawItem(TQivTLLine* line, TQivTLItemKind kind, double begin, double end)
    : line_(line), kind_(kind), begin_(begin), end_(std::max(begin, end))
{
}

// An end before the begin collapses to zero length. The new bounds must be stored before Resort,
// which reads them to find the new place.
void TQivTLDrawItem::SetBounds(double begin, double end)
{
    end = std::max(begin, end);
    if (begin == begin_ && end == end_) {
        return;
    }
    begin_ = begin;
    end_ = end;
    if (line_) {
        line_->Resort(this);
    }
}

TQivTLLine::TQivTLLine(TQivTimeLine3* owner, int kind) : owner_(owner), kind_(kind) {}

TQivTLDrawItem* TQivTLLine::Item(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int TQivTLLine::IndexOf(const TQivTLDrawItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The returned pointer stays valid while other items come and go, since the vector moves only the
// owning pointers; it ends with DeleteItem or Clear.
TQivTLDrawItem* TQivTLLine::AddItem(TQivTLItemKind kind, double begin, double end)
{
    auto item = std::make_unique<TQivTLDrawItem>(this, kind, begin, end);
    TQivTLDrawItem* raw = item.get();
    // After the items of an equal begin: insertion order among them.
    auto at =
        std::upper_bound(items_.begin(), items_.end(), raw->Begin(),
                         [](double t, const std::unique_ptr<TQivTLDrawItem>& i) { return t < i->Begin(); });
    items_.insert(at, std::move(item));
    longest_ = std::max(longest_, raw->Length());
    Changed();
    return raw;
}

void TQivTLLine::DeleteItem(TQivTLDrawItem* item)
{
    const int index = IndexOf(item);
    if (index < 0) {
        return;
    }
    if (owner_) {
        // The owner is told while the item still exists, so it can drop its references to it.
        owner_->ItemRemoving(item);
    }
    // The longest length is left as it was: too large a value only makes FirstReaching start
    // earlier.
    items_.erase(items_.begin() + index);
    Changed();
}

void TQivTLLine::Clear()
{
    if (items_.empty()) {
        return;
    }
    if (owner_) {
        for (auto& item : items_) {
            owner_->ItemRemoving(item.get());
        }
    }
    items_.clear();
    longest_ = 0;
    Changed();
}

// With items 0 to 10000, 12000 to 13000 and 14000 to 15000, time 14500 starts the search at 4500,
// skips the second item and returns 2. Count is returned when nothing reaches the time. Later
// items may still end before it, so callers test each one.
int TQivTLLine::FirstReaching(double time) const
{
    // Every item that ends at or after time begins at or after time - longest_.
    auto at =
        std::lower_bound(items_.begin(), items_.end(), time - longest_,
                         [](const std::unique_ptr<TQivTLDrawItem>& i, double t) { return i->Begin() < t; });
    while (at != items_.end() && (*at)->End() < time) {
        // Only items of the longest length reach back that far; skip those that end before.
        if ((*at)->Begin() > time) {
            break;
        }
        ++at;
    }
    return static_cast<int>(at - items_.begin());
}

TQivTLDrawItem* TQivTLLine::ItemAt(double time) const
{
    TQivTLDrawItem* found = nullptr;
    for (int i = FirstReaching(time); i < Count(); ++i) {
        TQivTLDrawItem* item = items_[static_cast<size_t>(i)].get();
        if (item->Begin() > time) {
            break;
        }
        // The end is exclusive, so a time where two clips meet belongs to the later one, and an
        // item of zero length is never hit.
        if (time >= item->Begin() && time < item->End()) {
            if (item->Kind() == tikTransition) {
                return item;
            }
            if (!found) {
                found = item;
            }
        }
    }
    return found;
}

double TQivTLLine::Duration() const
{
    double end = 0;
    // Items are ordered by begin, so the last one need not end last.
    for (const auto& item : items_) {
        end = std::max(end, item->End());
    }
    return end;
}

void TQivTLLine::Resort(TQivTLDrawItem* item)
{
    const int index = IndexOf(item);
    if (index < 0) {
        return;
    }
    std::unique_ptr<TQivTLDrawItem> held = std::move(items_[static_cast<size_t>(index)]);
    // The emptied slot has to go before the search, whose comparison dereferences the entries it
    // visits.
    items_.erase(items_.begin() + index);
    auto at =
        std::upper_bound(items_.begin(), items_.end(), held->Begin(),
                         [](double t, const std::unique_ptr<TQivTLDrawItem>& i) { return t < i->Begin(); });
    longest_ = std::max(longest_, held->Length());
    items_.insert(at, std::move(held));
    Changed();
}

void TQivTLLine::Changed()
{
    if (owner_) {
        owner_->ItemsChanged();
    }
}
