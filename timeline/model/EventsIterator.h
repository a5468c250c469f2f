#pragma once

// One delivery of one event over an EventsDispatcher. Each Next() rescans the dispatcher's
// live array, so receivers may register or unregister (themselves included) while the event is
// being delivered: one removed before its turn is not called, one added is called when it is
// reached, and none is called twice. Quadratic in the number of receivers, which is small.

#include <algorithm>
#include <vector>

namespace TimeLineEditing {

template <class I> class EventsDispatcher;

template <class I> class EventsIterator
{
public:
    explicit EventsIterator(const EventsDispatcher<I>* dispatcher) : dispatcher_(dispatcher) {}
    EventsIterator(const EventsIterator&) = delete;
    EventsIterator& operator=(const EventsIterator&) = delete;

    // The first current receiver not yet called in this delivery; null when all have been.
    I* Next()
    {
        int count = dispatcher_->GetReceiversCount();
        for (int i = 0; i < count; ++i) {
            I* receiver = dispatcher_->GetReceiver(i);
            if (std::find(called_.begin(), called_.end(), receiver) == called_.end()) {
                called_.push_back(receiver);
                return receiver;
            }
        }
        return nullptr;
    }

private:
    const EventsDispatcher<I>* dispatcher_;
    std::vector<I*> called_;
};

} // namespace TimeLineEditing
