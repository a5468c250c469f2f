/*
 * Asks for looping and an enabled volume envelope on every new clip.
 */
#include "timeline/model/MixLineObject.h"

namespace TimeLineEditing {

MixLineObject::MixLineObject(Source* source, bool wholeMs) : BaseSourceLineObject(source, wholeMs)
{
    GetAudioEnvelope().SetEnabled(true);
    SetLoop(true);
}

} // namespace TimeLineEditing
