/*
 * Recursion through the holders: each object asks its parent, and a missing parent yields null.
 */
#include "timeline/model/TimeLineObject.h"

namespace TimeLineEditing {

TimeLine* TimeLineObject::GetTimeLine()
{
    TimeLineObject* parent = GetParent();
    return parent ? parent->GetTimeLine() : nullptr;
}

} // namespace TimeLineEditing
