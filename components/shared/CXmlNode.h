#pragma once

// The XML wrapper of the components: one node of an XML DOM document with attribute, text and
// sub-node access. Every DOM failure becomes an empty result or the caller's default, so that
// callers need no error paths. A wrapper belongs to one thread, which has initialised COM.

#include "components/shared/IXmlNode.h"

#include "platform/com/ComPtr.h"
#include "platform/msxml/MsXml.h"

#include <string>

namespace XmlUtils {

class CXmlNodes;

class CXmlNode : public IXmlNode
{
public:
    CXmlNode() = default;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;
    virtual ~CXmlNode() = default;

    // Each load drops what the wrapper held first and answers whether it holds a node now.
    bool FromNode(IXMLDOMNode* node) override;
    // Parses the text; the node becomes the document's first child (for a text that begins
    // with a declaration or a comment, that declaration or comment). An empty text holds nothing.
    bool FromXmlString(const std::u16string& xml) override;
    // The same for a file; a missing or malformed file holds nothing.
    bool FromXmlFile(const std::u16string& path) override;

    bool IsValid() const { return static_cast<bool>(node_); }

    // The first node the XPath selects from this node, loaded into node.
    bool GetNode(const std::u16string& xpath, CXmlNode& node) const;
    // The nodes the XPath selects from this node; true also for an empty list.
    bool GetNodes(const std::u16string& xpath, CXmlNodes& nodes) const;
    std::u16string GetName() const;
    // All descendant text joined; the default without a node.
    std::u16string GetText(const std::u16string& defaultValue) const;
    // The serialised node the XPath selects, or this node's for an empty XPath; empty otherwise.
    std::u16string GetXml(const std::u16string& xpath) const;
    // The attribute's value, also when it is empty; the default when it is absent.
    std::u16string GetAttribute(const std::u16string& name, const std::u16string& defaultValue) const;
    // The attribute when present, else the text of the sub-node of that name, else the default.
    std::u16string GetAttributeOrValue(const std::u16string& name, const std::u16string& defaultValue) const;

private:
    void Clear();
    bool TakeFirstChild();

    Com::ComPtr<IXMLDOMDocument> document_;
    Com::ComPtr<IXMLDOMNode> node_;
};

} // namespace XmlUtils
