/*
 * Decides which clips a mix line takes, makes its empty clips and hands space changes to the
 * splitting helpers shared with other lines.
 */
#include "timeline/model/MixLine.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/SplittingLineSpace.h"

namespace TimeLineEditing {

bool MixLine::CanAdd(BaseLineObject* obj)
{
    MixLineObject* clip = As(obj);
    // The cast gives null for a null object or another kind of clip, and both are refused.
    if (!BaseLine::CanAdd(obj) || !clip) {
        return false;
    }
    // A video source is an audio source too.
    return !clip->GetSource() || dynamic_cast<AudioSource*>(clip->GetSource());
}

MixLineObject* MixLine::NewObject()
{
    return new MixLineObject(nullptr, true);
}

bool MixLine::InsertSpace(double time, double length)
{
    return SplittingLineSpace::InsertSpace(*this, time, length);
}

bool MixLine::RemoveSpace(double time, double length)
{
    return SplittingLineSpace::RemoveSpace(*this, time, length);
}

} // namespace TimeLineEditing
