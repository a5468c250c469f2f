#pragma once

// An object that writes itself into, and reads itself from, an XML element that its parent has
// already created and named.

#include "foundation/XMLNodeWrapper.h"

namespace TimeLineEditing {

class IState
{
public:
    // Writes the object's attributes and child elements into the element; false for an empty
    // node, which is left untouched.
    virtual bool WriteXML(XML::XMLNodeWrapper node) = 0;
    // Replaces the object's content by what the element holds; false for an empty node, and the
    // object is then unchanged.
    virtual bool ReadXML(XML::XMLNodeWrapper node) = 0;
    virtual ~IState() = default;
};

} // namespace TimeLineEditing
