#pragma once

#include "platform/msxml/MsXml.h"

#include <string>

namespace XmlUtils {

// The loading operations of a node wrapper, in their slot order. Objects are never deleted
// through this base, so it has no virtual destructor.
class IXmlNode
{
public:
    virtual bool FromNode(IXMLDOMNode* node) = 0;
    virtual bool FromXmlString(const std::u16string& xml) = 0;
    virtual bool FromXmlFile(const std::u16string& path) = 0;

protected:
    ~IXmlNode() = default;
};

} // namespace XmlUtils
