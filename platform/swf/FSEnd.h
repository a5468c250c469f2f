#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// End (0): the last tag of a movie.
class FSEnd : public FSMovieObject
{
public:
    FSEnd() : FSMovieObject(0) {}
    const char* name() const override { return "FSEnd"; }
    void EncodeBody(FSCoder&) const override {}
};

} // namespace transform
