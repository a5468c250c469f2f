#pragma once

// A stretch of the timeline that is cut out of the output.

#include "timeline/model/BaseLineObject.h"

namespace TimeLineEditing {

class DeletionLineObject : public BaseLineObject
{
public:
    DeletionLineObject() = default;
    ~DeletionLineObject() override = default;

protected:
    BaseLineObject* NewEmpty() override { return new DeletionLineObject(); }
};

} // namespace TimeLineEditing
