#pragma once

// An audio clip of a mix line. Made with a timed source it loops, and its volume envelope is
// on; one made without a source (as when read from XML) takes both from its XML.

#include "timeline/model/BaseSourceLineObject.h"

namespace TimeLineEditing {

class MixLineObject : public BaseSourceLineObject
{
public:
    MixLineObject(Source* source, bool wholeMs);
    ~MixLineObject() override = default;

protected:
    BaseLineObject* NewEmpty() override { return new MixLineObject(nullptr, true); }
};

} // namespace TimeLineEditing
