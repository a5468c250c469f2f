/*
 * Wraps a single DOM node that comes either from a caller or from a document the wrapper parses
 * itself. The three loaders first drop the old state, and the text and file loaders then create a
 * new document and take its first child as the node. Queries run from that node and pass what they
 * find to another CXmlNode or a CXmlNodes through its own loader. The getters copy their results
 * into strings, so these outlive the wrapper.
 */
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
    node_ = nullptr;
    document_ = nullptr;
}

// Takes the node from a document that has just been loaded. document_ must be set, as it is used
// without a test; both callers make sure of that.
bool CXmlNode::TakeFirstChild()
{
    Com::ComPtr<IXMLDOMNode> first;
    if (FAILED(document_->get_firstChild(first.Put())) || !first) {
        Clear();
        return false;
    }
    node_ = first;
    return true;
}

bool CXmlNode::FromNode(IXMLDOMNode* node)
{
    Clear();
    // A node taken over this way leaves document_ empty; only the text and file loaders fill it.
    node_ = Com::ComPtr<IXMLDOMNode>(node);
    return IsValid();
}

bool CXmlNode::FromXmlString(const std::u16string& xml)
{
    Clear();
    document_ = NewDocument();
    if (!document_ || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // A parse error shows in the loaded flag and not as a failed HRESULT, since loadXML then
    // returns S_FALSE.
    if (!text || FAILED(document_->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) {
        Clear();
        return false;
    }
    return TakeFirstChild();
}

bool CXmlNode::FromXmlFile(const std::u16string& path)
{
    Clear();
    document_ = NewDocument();
    if (!document_) {
        return false;
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document_->load(Com::Variant::FromText(path), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        Clear();
        return false;
    }
    return TakeFirstChild();
}

bool CXmlNode::GetNode(const std::u16string& xpath, CXmlNode& node) const
{
    if (!node_) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNode> found;
    if (FAILED(node_->selectSingleNode(query.Get(), found.Put())) || !found) {
        return false;
    }
    // found keeps its own reference during this call, so the wrapper itself may be passed as node
    // to step down the tree, although FromNode first releases the old node.
    return node.FromNode(found.Get());
}

bool CXmlNode::GetNodes(const std::u16string& xpath, CXmlNodes& nodes) const
{
    if (!node_) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNodeList> found;
    if (FAILED(node_->selectNodes(query.Get(), found.Put())) || !found) {
        return false;
    }
    return nodes.FromNodes(found.Get());
}

std::u16string CXmlNode::GetName() const
{
    if (!node_) {
        return {};
    }
    Com::Bstr name;
    if (FAILED(node_->get_nodeName(name.Out()))) {
        return {};
    }
    return name.Str();
}

std::u16string CXmlNode::GetText(const std::u16string& defaultValue) const
{
    if (!node_) {
        return defaultValue;
    }
    Com::Bstr text;
    if (FAILED(node_->get_text(text.Out()))) {
        return defaultValue;
    }
    return text.Str();
}

std::u16string CXmlNode::GetXml(const std::u16string& xpath) const
{
    if (!node_) {
        return {};
    }
    Com::ComPtr<IXMLDOMNode> target = node_;
    if (!xpath.empty()) {
        const Com::Bstr query(xpath);
        // The pointer still refers to this node, so it is emptied before the query writes into it;
        // a miss then cannot serialise the wrong node.
        target = nullptr;
        if (FAILED(node_->selectSingleNode(query.Get(), target.Put())) || !target) {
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
    if (!node_ || name.empty()) {
        return defaultValue;
    }
    Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
    // Nodes such as text and comments have no attributes: the call succeeds but gives a null map,
    // which counts as an absent attribute.
    if (FAILED(node_->get_attributes(attributes.Put())) || !attributes) {
        return defaultValue;
    }
    const Com::Bstr attributeName(name);
    Com::ComPtr<IXMLDOMNode> attribute;
    // A missing attribute is also a success code with a null pointer, so both tests are needed to
    // reach the default.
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
    // The marker serves as the default, so getting it back means that the attribute is absent. An
    // attribute id with an empty value therefore returns the empty text, and a sub-node id is not
    // looked at.
    std::u16string value = GetAttribute(name, AbsentMarker());
    if (value != AbsentMarker()) {
        return value;
    }
    CXmlNode child;
    // Here the name is run as an XPath, while the attribute lookup above takes it as a plain name.
    if (GetNode(name, child)) {
        return child.GetText(defaultValue);
    }
    return defaultValue;
}

} // namespace XmlUtils
