#pragma once

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

namespace XmlUtils {

class CXmlNode;

// A node list selected by CXmlNode::GetNodes. Every DOM failure becomes 0 or false.
class CXmlNodes
{
public:
    // Replaces the list; true when a list is held now.
    bool FromNodes(IXMLDOMNodeList* nodes);
    // The number of nodes in the list; 0 without a list.
    int GetCount() const;
    // Loads the node at index into node; false for a negative index, a missing node or a failure.
    bool GetAt(int index, CXmlNode& node) const;

private:
    Com::ComPtr<IXMLDOMNodeList> nodes_;
};

} // namespace XmlUtils
