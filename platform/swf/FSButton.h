#pragma once

// A button record of DefineButton2: which states show a character, at what depth, placed how.

#include "platform/swf/FSColorTransform.h"
#include "platform/swf/FSCoordTransform.h"

namespace transform {

class FSButton
{
public:
    enum State
    {
        Up = 1,
        Over = 2,
        Down = 4,
        Active = 8, // the hit test area
    };

    FSButton(int states, int identifier, int depth) : states(states), identifier(identifier), depth(depth) {}
    void Encode(FSCoder& coder) const
    {
        coder.WriteByte(states & 0x0F);
        coder.WriteWord(identifier);
        coder.WriteWord(depth);
        matrix.Encode(coder);
        colorTransform.Encode(coder);
    }

    int states;
    int identifier;
    int depth;
    FSCoordTransform matrix;
    FSColorTransform colorTransform;
};

} // namespace transform
