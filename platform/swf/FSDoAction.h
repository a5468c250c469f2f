#pragma once

#include "platform/swf/FSActionObject.h"
#include "platform/swf/FSMovieObject.h"

namespace transform {

// DoAction (12): actions run when the frame is shown.
class FSDoAction : public FSMovieObject
{
public:
    FSDoAction() : FSMovieObject(12) {}
    const char* name() const override { return "FSDoAction"; }
    void EncodeBody(FSCoder& coder) const override { EncodeActions(coder, actions); }
    void add(std::unique_ptr<FSActionObject> action) { actions.push_back(std::move(action)); }

    FSActionList actions;
};

} // namespace transform
