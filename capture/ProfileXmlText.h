#pragma once

// Private to the profile units: the texts of DOM nodes as class-library strings.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/vcl/UnicodeString.h"

namespace PX3::Detail {

// The local name of the node; empty for an empty wrapper.
inline UnicodeString LocalName(const XML::XMLNodeWrapper& node)
{
    Com::Bstr name;
    if (!node.GetName(name.Out())) {
        return UnicodeString();
    }
    return UnicodeString(name.View());
}

// Exists and has exactly this local name.
inline bool IsNamed(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    return node.IsValid() && LocalName(node) == name;
}

inline UnicodeString NodeXml(const XML::XMLNodeWrapper& node)
{
    Com::Bstr xml;
    node.GetXML(xml.Out());
    return UnicodeString(xml.View());
}

inline UnicodeString NodeText(const XML::XMLNodeWrapper& node)
{
    Com::Bstr text;
    node.GetText(text.Out());
    return UnicodeString(text.View());
}

} // namespace PX3::Detail
