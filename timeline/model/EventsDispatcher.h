#pragma once

// The fan-out of an event interface I to registered receivers, in array order. A concrete
// dispatcher derives from this and implements I itself, each of its methods delivering the same
// call to every receiver. Receivers are not owned; they unregister themselves before they go.
// Used on one thread (the user-interface thread for the documents); no lock.

#include "timeline/model/EventsIterator.h"

#include <algorithm>
#include <new>
#include <vector>

namespace TimeLineEditing {

template <class I> class EventsDispatcher
{
public:
    EventsDispatcher() = default;
    EventsDispatcher(const EventsDispatcher&) = delete;
    EventsDispatcher& operator=(const EventsDispatcher&) = delete;
    virtual ~EventsDispatcher() = default;

    // False, changing nothing, for a null receiver, one already registered, or when memory
    // runs out. atFront puts the receiver before all others (the undo manager registers so,
    // to see every change before the views do).
    bool AddReceiver(I* receiver, bool atFront = false)
    {
        if (!receiver || std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end()) {
            return false;
        }
        try {
            size_t count = receivers_.size();
            if (count == receivers_.capacity()) {
                receivers_.reserve(atFront ? std::max(count * 2, count + 1) : (count == 0 ? 1 : count * 2));
            }
            if (atFront && count > 0) {
                receivers_.insert(receivers_.begin(), receiver);
            } else {
                receivers_.push_back(receiver);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Keeps the order of the others; nothing when the receiver is not registered.
    void RemoveReceiver(I* receiver)
    {
        auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
        if (it != receivers_.end()) {
            receivers_.erase(it);
        }
    }

    int GetReceiversCount() const { return static_cast<int>(receivers_.size()); }
    // Null outside 0..count-1.
    I* GetReceiver(int index) const
    {
        return index >= 0 && index < GetReceiversCount() ? receivers_[static_cast<size_t>(index)] : nullptr;
    }

protected:
    // Calls event on every receiver with the same arguments, through an EventsIterator.
    template <class... Params, class... Args>
    void Deliver(void (I::*event)(Params...), const Args&... args) const
    {
        // Nothing to deliver to: the common case of a document nobody watches (a private copy).
        if (receivers_.empty()) {
            return;
        }
        EventsIterator<I> iterator(this);
        while (I* receiver = iterator.Next()) {
            (receiver->*event)(args...);
        }
    }

private:
    std::vector<I*> receivers_;
};

} // namespace TimeLineEditing
