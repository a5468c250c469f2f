/*
 * Parses XML text into a DOM document, selects a node list from its first child and gives back
 * each listed node as serialised text. The calls build on each other: OpenFromXml sets the root,
 * ReadNodeList needs it to fill the list, and the length and node reads work on that list.
 */
#include "components/shared/CXmlReader.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

namespace XmlUtils {

CXmlReader::CXmlReader()
{
    Com::ComPtr<IUnknown> object;
    if (FAILED(
            CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IUnknown), object.PutVoid()))) {
        return;
    }
    if (FAILED(OleRun(object.Get()))) {
        return;
    }
    object->QueryInterface(__uuidof(IXMLDOMDocument), document_.PutVoid());
}

bool CXmlReader::OpenFromXml(const std::u16string& xml)
{
    // The old list and root go before anything can fail, so no result of an earlier text survives
    // a failed load.
    list_ = nullptr;
    root_ = nullptr;
    xml_.clear();
    if (!document_ || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (!text || FAILED(document_->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) {
        return false;
    }
    // The first child may be a declaration or a comment, and relative XPaths then start from that
    // node.
    if (FAILED(document_->get_firstChild(root_.Put())) || !root_) {
        root_ = nullptr;
        return false;
    }
    xml_ = xml;
    return true;
}

bool CXmlReader::ReadNodeList(const std::u16string& xpath)
{
    list_ = nullptr;
    if (!root_) {
        return false;
    }
    const Com::Bstr query(xpath);
    if (FAILED(root_->selectNodes(query.Get(), list_.Put())) || !list_) {
        list_ = nullptr;
        return false;
    }
    return true;
}

int CXmlReader::GetLengthList() const
{
    LONG length = 0;
    if (!list_ || FAILED(list_->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

std::u16string CXmlReader::ReadNodeXml(int index) const
{
    if (!list_ || index < 0) {
        return {};
    }
    Com::ComPtr<IXMLDOMNode> item;
    // No upper bound is tested before the call: an index past the end comes back as a null item
    // and gives an empty text.
    if (FAILED(list_->get_item(index, item.Put())) || !item) {
        return {};
    }
    Com::Bstr xml;
    if (FAILED(item->get_xml(xml.Out()))) {
        return {};
    }
    return xml.Str();
}

} // namespace XmlUtils
