#include "platform/msxml/AttributeText.h"

#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomTree.h"

namespace MsXml {

namespace {

// The element behind the interface, or null for a foreign object.
NodeIdentity* Identity(IXMLDOMNode* element)
{
    return element ? IdentityOf(element) : nullptr;
}

HRESULT Store(NodeIdentity& self, std::u16string_view name, const std::string& utf8)
{
    if (self.Node()->type != XML_ELEMENT_NODE) {
        return E_FAIL;
    }
    std::string qualified = ToUtf8(name);
    if (!NodeOps::IsAttributeName(qualified)) {
        return E_INVALIDARG;
    }
    return NodeOps::StoreAttribute(self.State(), self.Node(), qualified, utf8);
}

} // namespace

HRESULT SetAttributeText(IXMLDOMNode* element, std::u16string_view name, std::u16string_view text)
{
    NodeIdentity* self = Identity(element);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&] { return Store(*self, name, ToUtf8(text)); });
}

HRESULT SetAttributeUtf8(IXMLDOMNode* element, std::u16string_view name, std::string_view utf8)
{
    NodeIdentity* self = Identity(element);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&] { return Store(*self, name, std::string(utf8)); });
}

HRESULT GetAttributeText(IXMLDOMNode* element, std::u16string_view name, std::u16string* text)
{
    if (!text) {
        return E_POINTER;
    }
    NodeIdentity* self = Identity(element);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        text->clear();
        if (self->Node()->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        std::string content;
        if (!NodeOps::AttributeContent(self->Node(), ToUtf8(name), &content)) {
            return S_FALSE;
        }
        *text = ToUtf16(content);
        return S_OK;
    });
}

} // namespace MsXml
