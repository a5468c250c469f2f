/*
 * Writes the character and depth as two words, then the matrix; the base class finds the length by
 * encoding the body.
 */
#pragma once

#include "platform/swf/FSCoordTransform.h"
#include "platform/swf/FSMovieObject.h"

namespace transform {

// PlaceObject (4): a character at a depth through a matrix.
class FSPlaceObject : public FSMovieObject
{
public:
    FSPlaceObject(int identifier, int depth, const FSCoordTransform& matrix)
        : FSMovieObject(4), identifier(identifier), depth(depth), matrix(matrix)
    {
    }
    const char* name() const override { return "FSPlaceObject"; }
    void EncodeBody(FSCoder& coder) const override
    {
        coder.WriteWord(identifier);
        coder.WriteWord(depth);
        // Written unconditionally, with no flag before it: a plain placement still carries a
        // matrix.
        matrix.Encode(coder);
    }

    int identifier;
    int depth;
    FSCoordTransform matrix;
};

} // namespace transform
