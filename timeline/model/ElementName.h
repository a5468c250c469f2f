#pragma once

// Whether a node of a document list is an element of the given (qualified) name: the lists of
// the timeline document take their items by this test, so comments and unknown elements among
// the items are passed over.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/OleAuto.h"

namespace TimeLineEditing {

inline bool IsElementNamed(const XML::XMLNodeWrapper& node, const WCHAR* name)
{
    return node.HasNodeName(name);
}

// The first child element of that name, found without an XPath query (which costs a query
// context per call); an empty wrapper when there is none.
inline XML::XMLNodeWrapper FirstChildNamed(const XML::XMLNodeWrapper& node, const WCHAR* name)
{
    return node.GetChildNamed(name);
}

} // namespace TimeLineEditing
