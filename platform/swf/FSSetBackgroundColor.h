/*
 * Writes a single colour through EncodeRGB, without alpha, where the fill and line styles of a
 * shape use EncodeRGBA.
 */
#pragma once

#include "platform/swf/FSColor.h"
#include "platform/swf/FSMovieObject.h"

namespace transform {

// SetBackgroundColor (9).
class FSSetBackgroundColor : public FSMovieObject
{
public:
    explicit FSSetBackgroundColor(const FSColor& color) : FSMovieObject(9), color(color) {}
    const char* name() const override { return "FSSetBackgroundColor"; }
    void EncodeBody(FSCoder& coder) const override { color.EncodeRGB(coder); }

    FSColor color;
};

} // namespace transform
