#pragma once

// The XML wrappers in one include, and the pruning of empty elements that the writers apply
// before a document is handed on.

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeListWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"

namespace XML {

// True when the node has no child nodes of any kind, no attributes, and an empty text.
bool IsEmptyNode(XMLNodeWrapper node);
// Removes, depth first, every element below node that is empty or holds only empty elements;
// node itself stays.
void RemoveEmptyNodes(XMLNodeWrapper node);
// Prunes the whole document; a root element that ends up empty is removed as well.
void RemoveEmptyNodes(XMLDocumentWrapper& document);

} // namespace XML
