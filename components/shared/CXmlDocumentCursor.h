#pragma once

// A document with a current node and a selection walked by index. Every DOM failure becomes
// false, 0 or the caller's default. Belongs to one thread, which has initialised COM.

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

#include <string>

namespace XmlUtils {

class CXmlDocumentCursor
{
public:
    // Creates the document; without it every operation fails.
    CXmlDocumentCursor();
    CXmlDocumentCursor(const CXmlDocumentCursor&) = delete;
    CXmlDocumentCursor& operator=(const CXmlDocumentCursor&) = delete;

    // Loads the text; the document element becomes current. On failure the kept text, the
    // selection and the current node are dropped.
    bool FromXmlString(const std::u16string& xml);
    bool SelectRoot();
    // The first element the XPath selects from the current node becomes current; without a
    // match there is no current node.
    bool SelectNode(const std::u16string& xpath);
    // The nodes the XPath selects from the current node; without a list the old one is dropped.
    bool SelectNodes(const std::u16string& xpath);
    int Count() const;

    std::u16string GetName(int index) const;
    std::u16string GetXml(int index, const std::u16string& defaultValue) const;
    std::u16string GetAttribute(int index, const std::u16string& name,
                                const std::u16string& defaultValue) const;
    std::u16string GetChildText(int index, const std::u16string& name,
                                const std::u16string& defaultValue) const;
    Com::ComPtr<IXMLDOMNamedNodeMap> GetAttributes(int index) const;
    std::u16string GetValue(int index, const std::u16string& name, const std::u16string& defaultValue) const;
    // The serialised current node.
    std::u16string GetXml(const std::u16string& defaultValue) const;

private:
    Com::ComPtr<IXMLDOMNode> Item(int index) const;

    std::u16string xml_;
    Com::ComPtr<IXMLDOMDocument> document_;
    Com::ComPtr<IXMLDOMNodeList> selection_;
    Com::ComPtr<IXMLDOMNode> current_;
};

} // namespace XmlUtils
