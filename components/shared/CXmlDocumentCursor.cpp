#include "components/shared/CXmlDocumentCursor.h"

#include "components/shared/CXmlNode.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

namespace XmlUtils {

namespace {

std::u16string XmlOf(IXMLDOMNode* node, const std::u16string& defaultValue)
{
    Com::Bstr xml;
    if (!node || FAILED(node->get_xml(xml.Out()))) {
        return defaultValue;
    }
    return xml.Str();
}

} // namespace

CXmlDocumentCursor::CXmlDocumentCursor()
{
    Com::ComPtr<IUnknown> object;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_SERVER, __uuidof(IUnknown),
                                object.PutVoid()))) {
        return;
    }
    if (FAILED(OleRun(object.Get()))) {
        return;
    }
    object->QueryInterface(__uuidof(IXMLDOMDocument), m_document.PutVoid());
}

bool CXmlDocumentCursor::FromXmlString(const std::u16string& xml)
{
    if (!m_document || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(m_document->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE || !SelectRoot()) {
        m_xml.clear();
        m_selection = nullptr;
        m_current = nullptr;
        return false;
    }
    m_xml = xml;
    return true;
}

bool CXmlDocumentCursor::SelectRoot()
{
    m_current = nullptr;
    if (!m_document) {
        return false;
    }
    Com::ComPtr<IXMLDOMElement> root;
    if (FAILED(m_document->get_documentElement(root.Put())) || !root) {
        return false;
    }
    return SUCCEEDED(root->QueryInterface(__uuidof(IXMLDOMNode), m_current.PutVoid())) && m_current;
}

bool CXmlDocumentCursor::SelectNode(const std::u16string& xpath)
{
    if (!m_current) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNode> found;
    if (FAILED(m_current->selectSingleNode(query.Get(), found.Put())) || !found) {
        m_current = nullptr;
        return false;
    }
    m_current = found;
    return true;
}

bool CXmlDocumentCursor::SelectNodes(const std::u16string& xpath)
{
    m_selection = nullptr;
    if (!m_current) {
        return false;
    }
    const Com::Bstr query(xpath);
    if (FAILED(m_current->selectNodes(query.Get(), m_selection.Put())) || !m_selection) {
        m_selection = nullptr;
        return false;
    }
    return true;
}

int CXmlDocumentCursor::Count() const
{
    LONG length = 0;
    if (!m_selection || FAILED(m_selection->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

Com::ComPtr<IXMLDOMNode> CXmlDocumentCursor::Item(int index) const
{
    Com::ComPtr<IXMLDOMNode> item;
    if (!m_selection || index < 0 || index >= Count() || FAILED(m_selection->get_item(index, item.Put()))) {
        return {};
    }
    return item;
}

std::u16string CXmlDocumentCursor::GetName(int index) const
{
    CXmlNode node;
    node.FromNode(Item(index).Get());
    return node.GetName();
}

std::u16string CXmlDocumentCursor::GetXml(int index, const std::u16string& defaultValue) const
{
    return XmlOf(Item(index).Get(), defaultValue);
}

std::u16string CXmlDocumentCursor::GetAttribute(int index, const std::u16string& name,
                                                const std::u16string& defaultValue) const
{
    CXmlNode node;
    if (!node.FromNode(Item(index).Get())) {
        return defaultValue;
    }
    return node.GetAttribute(name, defaultValue);
}

std::u16string CXmlDocumentCursor::GetChildText(int index, const std::u16string& name,
                                                const std::u16string& defaultValue) const
{
    CXmlNode node;
    CXmlNode child;
    if (!node.FromNode(Item(index).Get()) || !node.GetNode(name, child)) {
        return defaultValue;
    }
    return child.GetText(defaultValue);
}

Com::ComPtr<IXMLDOMNamedNodeMap> CXmlDocumentCursor::GetAttributes(int index) const
{
    Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
    const Com::ComPtr<IXMLDOMNode> item = Item(index);
    if (!item || FAILED(item->get_attributes(attributes.Put()))) {
        return {};
    }
    return attributes;
}

std::u16string CXmlDocumentCursor::GetValue(int index, const std::u16string& name,
                                            const std::u16string& defaultValue) const
{
    CXmlNode node;
    if (!node.FromNode(Item(index).Get())) {
        return defaultValue;
    }
    return node.GetAttributeOrValue(name, defaultValue);
}

std::u16string CXmlDocumentCursor::GetXml(const std::u16string& defaultValue) const
{
    return XmlOf(m_current.Get(), defaultValue);
}

} // namespace XmlUtils
