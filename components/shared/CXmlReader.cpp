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
    object->QueryInterface(__uuidof(IXMLDOMDocument), m_document.PutVoid());
}

bool CXmlReader::OpenFromXml(const std::u16string& xml)
{
    m_list = nullptr;
    m_root = nullptr;
    m_xml.clear();
    if (!m_document || xml.empty()) {
        return false;
    }
    const Com::Bstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (!text || FAILED(m_document->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) {
        return false;
    }
    if (FAILED(m_document->get_firstChild(m_root.Put())) || !m_root) {
        m_root = nullptr;
        return false;
    }
    m_xml = xml;
    return true;
}

bool CXmlReader::ReadNodeList(const std::u16string& xpath)
{
    m_list = nullptr;
    if (!m_root) {
        return false;
    }
    const Com::Bstr query(xpath);
    if (FAILED(m_root->selectNodes(query.Get(), m_list.Put())) || !m_list) {
        m_list = nullptr;
        return false;
    }
    return true;
}

int CXmlReader::GetLengthList() const
{
    LONG length = 0;
    if (!m_list || FAILED(m_list->get_length(&length)) || length < 0) {
        return 0;
    }
    return length;
}

std::u16string CXmlReader::ReadNodeXml(int index) const
{
    if (!m_list || index < 0) {
        return {};
    }
    Com::ComPtr<IXMLDOMNode> item;
    if (FAILED(m_list->get_item(index, item.Put())) || !item) {
        return {};
    }
    Com::Bstr xml;
    if (FAILED(item->get_xml(xml.Out()))) {
        return {};
    }
    return xml.Str();
}

} // namespace XmlUtils
