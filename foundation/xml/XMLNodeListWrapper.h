#pragma once

// A list of XML nodes (a selection) behind the same forgiving interface as XMLNodeWrapper:
// an empty wrapper counts 0 and gives empty nodes. A shared reference, never a deep copy.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/msxml/MsXml.h"

namespace XML {

class XMLNodeListWrapper
{
public:
    XMLNodeListWrapper() = default;
    // addRef true takes a reference of its own; false adopts the caller's.
    XMLNodeListWrapper(IXMLDOMNodeList* list, bool addRef);
    XMLNodeListWrapper(const XMLNodeListWrapper& other);
    XMLNodeListWrapper& operator=(const XMLNodeListWrapper& other);
    // Releases the old reference and adopts the given one.
    XMLNodeListWrapper& operator=(IXMLDOMNodeList* list);
    virtual ~XMLNodeListWrapper();

    bool IsValid() const { return list_ != nullptr; }

    int GetCount() const;
    // Empty outside the list.
    XMLNodeWrapper GetNode(int index) const;
    // Restarts the list's own iteration; false when empty or failing.
    bool Start();
    // The next node of that iteration; empty at the end.
    XMLNodeWrapper Next();

private:
    IXMLDOMNodeList* list_ = nullptr;
};

} // namespace XML
