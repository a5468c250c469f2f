#pragma once

// The base of the objects that sit on a line of the timeline (clips, effect objects, deleted
// stretches). Settings objects held by a clip recognise their holder by this class.

#include "timeline/model/TimeLineDataObject.h"

namespace TimeLineEditing {

class BaseLineObject : public TimeLineDataObject
{
public:
    ~BaseLineObject() override = default;
};

} // namespace TimeLineEditing
