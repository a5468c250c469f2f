#include "components/shared/CXmlNodes.h"

#include "components/shared/CXmlNode.h"

namespace XmlUtils {

bool CXmlNodes::FromNodes(IXMLDOMNodeList* nodes)
{
    m_nodes = Com::ComPtr<IXMLDOMNodeList>(nodes);
    return static_cast<bool>(m_nodes);
}

int CXmlNodes::GetCount() const
{
    if (!m_nodes) {
        return 0;
    }
    LONG length = 0;
    if (FAILED(m_nodes->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

bool CXmlNodes::GetAt(int index, CXmlNode& node) const
{
    if (index < 0 || !m_nodes) {
        return false;
    }
    Com::ComPtr<IXMLDOMNode> item;
    if (FAILED(m_nodes->get_item(index, item.Put())) || !item) {
        return false;
    }
    return node.FromNode(item.Get());
}

} // namespace XmlUtils
