#include "components/shared/CXmlNode.h"

#include "components/shared/CXmlNodes.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

namespace XmlUtils {

namespace {

// Cannot occur as an attribute value of a real document: it tells an absent attribute from an
// empty one.
const std::u16string& AbsentMarker()
{
    static const std::u16string marker = u"\x01\x02<absent attribute marker of the node wrapper>\x02\x01";
    return marker;
}

Com::ComPtr<IXMLDOMDocument> NewDocument()
{
    Com::ComPtr<IXMLDOMDocument> document;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                document.PutVoid()))) {
        return {};
    }
    return document;
}

} // namespace

void CXmlNode::Clear()
{
    m_node = nullptr;
    m_document = nullptr;
}

bool CXmlNode::TakeFirstChild()
{
    Com::ComPtr<IXMLDOMNode> first;
    if (FAILED(m_document->get_firstChild(first.Put())) || !first) {
        Clear();
        return false;
    }
    m_node = first;
    return true;
}

bool CXmlNode::FromNode(IXMLDOMNode* node)
{
    Clear();
    m_node = Com::ComPtr<IXMLDOMNode>(node);
    return IsValid();
}

bool CXmlNode::FromXmlString(const std::u16string& xml)
{
    Clear();
    m_document = NewDocument();
    if (!m_document || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (!text || FAILED(m_document->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) {
        Clear();
        return false;
    }
    return TakeFirstChild();
}

bool CXmlNode::FromXmlFile(const std::u16string& path)
{
    Clear();
    m_document = NewDocument();
    if (!m_document) {
        return false;
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m_document->load(Com::Variant::FromText(path), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        Clear();
        return false;
    }
    return TakeFirstChild();
}

bool CXmlNode::GetNode(const std::u16string& xpath, CXmlNode& node) const
{
    if (!m_node) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNode> found;
    if (FAILED(m_node->selectSingleNode(query.Get(), found.Put())) || !found) {
        return false;
    }
    return node.FromNode(found.Get());
}

bool CXmlNode::GetNodes(const std::u16string& xpath, CXmlNodes& nodes) const
{
    if (!m_node) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNodeList> found;
    if (FAILED(m_node->selectNodes(query.Get(), found.Put())) || !found) {
        return false;
    }
    return nodes.FromNodes(found.Get());
}

std::u16string CXmlNode::GetName() const
{
    if (!m_node) {
        return {};
    }
    Com::Bstr name;
    if (FAILED(m_node->get_nodeName(name.Out()))) {
        return {};
    }
    return name.Str();
}

std::u16string CXmlNode::GetText(const std::u16string& defaultValue) const
{
    if (!m_node) {
        return defaultValue;
    }
    Com::Bstr text;
    if (FAILED(m_node->get_text(text.Out()))) {
        return defaultValue;
    }
    return text.Str();
}

std::u16string CXmlNode::GetXml(const std::u16string& xpath) const
{
    if (!m_node) {
        return {};
    }
    Com::ComPtr<IXMLDOMNode> target = m_node;
    if (!xpath.empty()) {
        const Com::Bstr query(xpath);
        target = nullptr;
        if (FAILED(m_node->selectSingleNode(query.Get(), target.Put())) || !target) {
            return {};
        }
    }
    Com::Bstr xml;
    if (FAILED(target->get_xml(xml.Out()))) {
        return {};
    }
    return xml.Str();
}

std::u16string CXmlNode::GetAttribute(const std::u16string& name, const std::u16string& defaultValue) const
{
    if (!m_node || name.empty()) {
        return defaultValue;
    }
    Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(m_node->get_attributes(attributes.Put())) || !attributes) {
        return defaultValue;
    }
    const Com::Bstr attributeName(name);
    Com::ComPtr<IXMLDOMNode> attribute;
    if (FAILED(attributes->getNamedItem(attributeName.Get(), attribute.Put())) || !attribute) {
        return defaultValue;
    }
    Com::Bstr text;
    if (FAILED(attribute->get_text(text.Out()))) {
        return defaultValue;
    }
    return text.Str();
}

std::u16string CXmlNode::GetAttributeOrValue(const std::u16string& name,
                                             const std::u16string& defaultValue) const
{
    std::u16string value = GetAttribute(name, AbsentMarker());
    if (value != AbsentMarker()) {
        return value;
    }
    CXmlNode child;
    if (GetNode(name, child)) {
        return child.GetText(defaultValue);
    }
    return defaultValue;
}

} // namespace XmlUtils
