/*
 * Writes a four-byte body, the identifier before the depth, which with the two-byte short header
 * makes a six-byte tag.
 */
#pragma once

#include "platform/swf/FSMovieObject.h"

namespace transform {

// RemoveObject (5): removes a character from a depth.
class FSRemoveObject : public FSMovieObject
{
public:
    FSRemoveObject(int identifier, int depth) : FSMovieObject(5), identifier(identifier), depth(depth) {}
    const char* name() const override { return "FSRemoveObject"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteWord(depth);
    }

    int identifier;
    int depth;
};

} // namespace transform
