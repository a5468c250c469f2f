#pragma once

// A document parsed from an XML text, with a node list selected from its root node. Every DOM
// failure becomes false, 0 or an empty text. Belongs to one thread, which has initialised COM.

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

#include <string>

namespace XmlUtils {

class CXmlReader
{
public:
    // Creates the document; without it every operation fails.
    CXmlReader();
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    // Parses the text (never opens it as a file); the root node becomes the document's first
    // child. On failure the kept text, the node and the list are dropped.
    bool OpenFromXml(const std::u16string& xml);
    // Selects the nodes of the XPath from the root node into the current list.
    bool ReadNodeList(const std::u16string& xpath);
    int GetLengthList() const;
    // The serialised node at the index of the current list; empty on failure.
    std::u16string ReadNodeXml(int index) const;

    const std::u16string& GetXmlText() const { return xml_; }

private:
    std::u16string xml_;
    Com::ComPtr<IXMLDOMDocument> document_;
    Com::ComPtr<IXMLDOMNodeList> list_;
    Com::ComPtr<IXMLDOMNode> root_;
};

} // namespace XmlUtils
