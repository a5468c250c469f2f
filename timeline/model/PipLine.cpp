/*
 * Decides which clips a picture-in-picture line takes, makes its empty clips and hands space
 * changes to the shared splitting helpers.
 */
#include "timeline/model/PipLine.h"

#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/SplittingLineSpace.h"
#include "timeline/model/VideoSource.h"

namespace TimeLineEditing {

bool PipLine::CanAdd(BaseLineObject* obj)
{
    PipLineObject* clip = As(obj);
    if (!BaseLine::CanAdd(obj) || !clip) {
        return false;
    }
    Source* source = clip->GetSource();
    // A clip with no source passes, which lets in the clips that NewObject makes; a source of any
    // other kind, such as a purely audio one, is refused.
    return !source || dynamic_cast<VideoSource*>(source) || dynamic_cast<ImageSource*>(source) ||
           dynamic_cast<ColorSource*>(source);
}

PipLineObject* PipLine::NewObject()
{
    return new PipLineObject(nullptr);
}

bool PipLine::InsertSpace(double time, double length)
{
    return SplittingLineSpace::InsertSpace(*this, time, length);
}

bool PipLine::RemoveSpace(double time, double length)
{
    return SplittingLineSpace::RemoveSpace(*this, time, length);
}

} // namespace TimeLineEditing
