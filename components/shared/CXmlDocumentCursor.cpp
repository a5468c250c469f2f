/*
 * Loads XML text into one DOM document and reads it through two separate positions: a current
 * node, from which XPath queries start, and a selected list, which the getters with an index read.
 * Loading makes the document element current, SelectNode moves on from there, and SelectNodes
 * fills the list without moving. The indexed getters fetch their node through Item, and several
 * lend it to a temporary CXmlNode that does the attribute and child lookups.
 */
#include "components/shared/CXmlDocumentCursor.h"

#include "components/shared/CXmlNode.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

namespace XmlUtils {

namespace {

// Serves both GetXml overloads. An index out of range arrives here as a null node and takes the
// same way out as a failed call.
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
    // The result needs no check: on failure document_ stays null, which loading and SelectRoot
    // test for.
    object->QueryInterface(__uuidof(IXMLDOMDocument), document_.PutVoid());
}

bool CXmlDocumentCursor::FromXmlString(const std::u16string& xml)
{
    if (!document_ || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed text makes loadXML return S_FALSE, which FAILED does not catch, so the loaded flag
    // has to be tested as well.
    if (FAILED(document_->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE || !SelectRoot()) {
        xml_.clear();
        selection_ = nullptr;
        current_ = nullptr;
        return false;
    }
    xml_ = xml;
    return true;
}

bool CXmlDocumentCursor::SelectRoot()
{
    // Cleared first, so that a failed call cannot leave the previous position in place.
    current_ = nullptr;
    if (!document_) {
        return false;
    }
    Com::ComPtr<IXMLDOMElement> root;
    if (FAILED(document_->get_documentElement(root.Put())) || !root) {
        return false;
    }
    return SUCCEEDED(root->QueryInterface(__uuidof(IXMLDOMNode), current_.PutVoid())) && current_;
}

bool CXmlDocumentCursor::SelectNode(const std::u16string& xpath)
{
    if (!current_) {
        return false;
    }
    const Com::Bstr query(xpath);
    Com::ComPtr<IXMLDOMNode> found;
    // An XPath without a match is a success code with a null pointer, hence the second test. After
    // a miss, further queries fail until SelectRoot or a load sets a current node again.
    if (FAILED(current_->selectSingleNode(query.Get(), found.Put())) || !found) {
        current_ = nullptr;
        return false;
    }
    current_ = found;
    return true;
}

bool CXmlDocumentCursor::SelectNodes(const std::u16string& xpath)
{
    selection_ = nullptr;
    if (!current_) {
        return false;
    }
    const Com::Bstr query(xpath);
    if (FAILED(current_->selectNodes(query.Get(), selection_.Put())) || !selection_) {
        selection_ = nullptr;
        return false;
    }
    return true;
}

int CXmlDocumentCursor::Count() const
{
    LONG length = 0;
    if (!selection_ || FAILED(selection_->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

Com::ComPtr<IXMLDOMNode> CXmlDocumentCursor::Item(int index) const
{
    Com::ComPtr<IXMLDOMNode> item;
    // With three nodes selected, indexes 0 to 2 reach get_item; 3 and -1 end here with a null
    // pointer, which the getters turn into their default or an empty result.
    if (!selection_ || index < 0 || index >= Count() || FAILED(selection_->get_item(index, item.Put()))) {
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
    // The name is run as an XPath from the item, so a path such as a/b reaches a grandchild.
    if (!node.FromNode(Item(index).Get()) || !node.GetNode(name, child)) {
        return defaultValue;
    }
    return child.GetText(defaultValue);
}

Com::ComPtr<IXMLDOMNamedNodeMap> CXmlDocumentCursor::GetAttributes(int index) const
{
    Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
    const Com::ComPtr<IXMLDOMNode> item = Item(index);
    // For a node that is not an element the call succeeds with a null map, so callers must test
    // the returned pointer.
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
    return XmlOf(current_.Get(), defaultValue);
}

} // namespace XmlUtils
