/*
 * Admits an object only when the base line accepts it and it is an EffectLineObject.
 */
#include "timeline/model/EffectLine.h"

namespace TimeLineEditing {

bool EffectLine::CanAdd(BaseLineObject* obj)
{
    return BaseLine::CanAdd(obj) && As(obj);
}

EffectLineObject* EffectLine::NewObject()
{
    return new EffectLineObject();
}

} // namespace TimeLineEditing
