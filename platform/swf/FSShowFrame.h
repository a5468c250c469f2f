#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// ShowFrame (1): ends the current frame.
class FSShowFrame : public FSMovieObject
{
public:
    FSShowFrame() : FSMovieObject(1) {}
    const char* name() const override { return "FSShowFrame"; }
    void EncodeBody(FSCoder&) const override {}
};

} // namespace transform
