/*
 * Keeps the link to the owning clip, which is fixed once set, and announces changes through the
 * dispatcher GetTimeLineEvents finds, or not at all when there is none.
 */
#include "timeline/model/Source.h"

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

namespace TimeLineEditing {

TimeLineObject* Source::GetParent()
{
    return parent_;
}

bool Source::SetParent(BaseLineObject* clip)
{
    if (parent_) {
        return false;
    }
    parent_ = clip;
    return true;
}

void Source::FireSourceChange(bool before)
{
    if (TimeLineEventsDispatcher* events = GetTimeLineEvents(this)) {
        events->OnSourceChange(this, before);
    }
}

} // namespace TimeLineEditing
