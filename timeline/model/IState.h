#pragma once

// An object that writes itself into, and reads itself from, an XML element that its parent has
// already created and named.

#include "timeline/model/ElementWriter.h"

#include "foundation/xml/XMLNodeWrapper.h"

namespace TimeLineEditing {

class IState
{
public:
    // Writes the object's attributes and child elements into the element (of a DOM document,
    // or of a document written out as text); false for an empty node, which is left untouched.
    virtual bool WriteXML(ElementWriter node) = 0;
    // Replaces the object's content by what the element holds; false for an empty node, and the
    // object is then unchanged.
    virtual bool ReadXML(const XML::XMLNodeWrapper& node) = 0;
    virtual ~IState() = default;
};

} // namespace TimeLineEditing
