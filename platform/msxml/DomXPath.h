#pragma once

// Private to the DOM: selections by XPath and by tag name.

#include "platform/msxml/DomTree.h"

#include <string>
#include <vector>

namespace MsXml {

// The nodes that an XPath expression selects relative to n, in document order (only nodes
// that the DOM may hand out). E_FAIL for an expression that does not parse or gives no node
// set. With firstOnly, at most one node is given.
HRESULT SelectXPath(DocumentState* state, xmlNodePtr n, const std::string& expression, bool firstOnly,
                    std::vector<xmlNodePtr>* nodes);

// The elements below n (n excluded) whose qualified name is name, or all for "*", in document
// order.
void ElementsByTagName(xmlNodePtr n, const std::string& name, std::vector<xmlNodePtr>* nodes);

} // namespace MsXml
