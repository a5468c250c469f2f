#include "timeline/model/DeletionLine.h"

namespace TimeLineEditing {

bool DeletionLine::CanAdd(BaseLineObject* obj)
{
    return BaseLine::CanAdd(obj) && As(obj);
}

DeletionLineObject* DeletionLine::NewObject()
{
    return new DeletionLineObject();
}

} // namespace TimeLineEditing
