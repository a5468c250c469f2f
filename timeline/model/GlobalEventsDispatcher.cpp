/*
 * Passes the same name slot to each registered receiver in turn, so a later one sees an earlier
 * one's replacement.
 */
#include "timeline/model/GlobalEventsDispatcher.h"

namespace TimeLineEditing {

void GlobalEventsDispatcher::OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType)
{
    EventsIterator<IGlobalEventsReceiver> iterator(this);
    while (IGlobalEventsReceiver* receiver = iterator.Next()) {
        receiver->OnResolveSourceFile(fileName, sourceType);
    }
}

} // namespace TimeLineEditing
