/*
 * Holds a DOM node list and hands out its nodes one by one, each loaded into a CXmlNode of the
 * caller.
 */
#include "components/shared/CXmlNodes.h"

#include "components/shared/CXmlNode.h"

namespace XmlUtils {

bool CXmlNodes::FromNodes(IXMLDOMNodeList* nodes)
{
    nodes_ = Com::ComPtr<IXMLDOMNodeList>(nodes);
    return static_cast<bool>(nodes_);
}

int CXmlNodes::GetCount() const
{
    if (!nodes_) {
        return 0;
    }
    LONG length = 0;
    if (FAILED(nodes_->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

bool CXmlNodes::GetAt(int index, CXmlNode& node) const
{
    if (index < 0 || !nodes_) {
        return false;
    }
    Com::ComPtr<IXMLDOMNode> item;
    // An index past the end gives S_FALSE and a null item, so the pointer test is what catches it.
    if (FAILED(nodes_->get_item(index, item.Put())) || !item) {
        return false;
    }
    return node.FromNode(item.Get());
}

} // namespace XmlUtils
