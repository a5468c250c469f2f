#pragma once

// Private to the DOM: the IXMLDOMNode methods, shared by the node objects and the document
// object. Each takes the object's identity and its IUnknown (for lists that keep it alive).

#include "platform/msxml/DomTree.h"
#include "platform/msxml/MsXml.h"

#include <libxml/xmlIO.h>

#include <string>
#include <string_view>

namespace MsXml::NodeOps {

HRESULT get_nodeName(NodeIdentity& self, BSTR* name);
HRESULT get_nodeValue(NodeIdentity& self, VARIANT* value);
HRESULT put_nodeValue(NodeIdentity& self, VARIANT value);
HRESULT get_nodeType(NodeIdentity& self, DOMNodeType* type);
HRESULT get_parentNode(NodeIdentity& self, IXMLDOMNode** parent);
HRESULT get_childNodes(NodeIdentity& self, IUnknown* holder, IXMLDOMNodeList** childList);
HRESULT get_firstChild(NodeIdentity& self, IXMLDOMNode** child);
HRESULT get_lastChild(NodeIdentity& self, IXMLDOMNode** child);
HRESULT get_previousSibling(NodeIdentity& self, IXMLDOMNode** sibling);
HRESULT get_nextSibling(NodeIdentity& self, IXMLDOMNode** sibling);
HRESULT get_attributes(NodeIdentity& self, IUnknown* holder, IXMLDOMNamedNodeMap** attributeMap);
HRESULT insertBefore(NodeIdentity& self, IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild);
HRESULT replaceChild(NodeIdentity& self, IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                     IXMLDOMNode** outOldChild);
HRESULT removeChild(NodeIdentity& self, IXMLDOMNode* childNode, IXMLDOMNode** oldChild);
HRESULT appendChild(NodeIdentity& self, IXMLDOMNode* newChild, IXMLDOMNode** outNewChild);
HRESULT hasChildNodes(NodeIdentity& self, VARIANT_BOOL* hasChild);
HRESULT get_ownerDocument(NodeIdentity& self, IXMLDOMDocument** document);
HRESULT cloneNode(NodeIdentity& self, VARIANT_BOOL deep, IXMLDOMNode** cloneRoot);
HRESULT get_nodeTypeString(NodeIdentity& self, BSTR* nodeType);
HRESULT get_text(NodeIdentity& self, BSTR* text);
HRESULT put_text(NodeIdentity& self, BSTR text);
HRESULT get_xml(NodeIdentity& self, BSTR* xmlString);
HRESULT selectNodes(NodeIdentity& self, BSTR queryString, IXMLDOMNodeList** resultList);
HRESULT selectSingleNode(NodeIdentity& self, BSTR queryString, IXMLDOMNode** resultNode);
HRESULT get_namespaceURI(NodeIdentity& self, BSTR* namespaceURI);
HRESULT get_prefix(NodeIdentity& self, BSTR* prefixString);
HRESULT get_baseName(NodeIdentity& self, BSTR* nameString);

// Element helpers shared with the attribute map.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName);
// Whether the C string (null counts as empty) is exactly the text, without measuring it first.
inline bool SameName(const xmlChar* name, std::string_view text)
{
    if (!name) {
        return text.empty();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (name[i] == 0 || name[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return name[text.size()] == 0;
}
std::string QualifiedName(xmlNodePtr n);
// Whether the text may name an attribute (a non-empty qualified name).
bool IsAttributeName(const std::string& qualifiedName);
// A new element of that name (no namespace) linked as the last child of parent, an element;
// null when memory runs out. The caller checks the name.
xmlNodePtr AppendNewElement(DocumentState* state, xmlNodePtr parent, const std::string& qualifiedName);
// Sets the attribute of element (created at the end when missing) to the text.
HRESULT StoreAttribute(DocumentState* state, xmlNodePtr element, const std::string& qualifiedName,
                       const std::string& utf8);
// The text of the attribute of element; false when it has none of that name.
bool AttributeContent(xmlNodePtr element, std::string_view qualifiedName, std::string* utf8);
// Inserts child (an object of this DOM) into parent before `before` (null: at the end), moving
// it out of wherever it was; checks the DOM's rules first. `replacing` names a child that the
// caller removes right after (so a document's root element can be replaced).
HRESULT InsertChild(DocumentState* state, xmlNodePtr parent, NodeIdentity& child, xmlNodePtr before,
                    xmlNodePtr replacing = nullptr);
// Links an attribute object to element, replacing the one of the same name; the replaced one is
// returned through replaced (a new reference) when asked for.
HRESULT SetAttributeNode(DocumentState* state, xmlNodePtr element, NodeIdentity& attribute,
                         IXMLDOMNode** replaced);
// Removes the attribute node from its element; the object (if any) keeps it alive.
void RemoveAttributeNode(DocumentState* state, xmlAttrPtr attribute);
// Replaces the text content of n (element: all children by one text node).
HRESULT SetContent(DocumentState* state, xmlNodePtr n, const std::string& utf8);
// The content text of n, as the DOM's text property gives it.
std::string Content(xmlNodePtr n);
// The characters that the references to the internal entities in the whole tree of doc add
// when every node is read once (each reference expanded as Content expands it; the entities'
// own declarations are not counted), counted up to limit + 1: more than limit means more than
// the document may expand to.
size_t EntityExpansion(xmlDocPtr doc, size_t limit);
// The most that the entity references of a parsed document of that many bytes may add, all
// its nodes together: 4 times its size, and at least 1 MiB. A load refuses a document whose
// references add more, so an entity named once in each of many attributes cannot turn a small
// file into a text of gigabytes; documents without entities are not affected.
constexpr size_t kLeastEntityExpansion = size_t{1} << 20;
constexpr size_t kEntityExpansionFactor = 4;
size_t EntityExpansionLimit(size_t sourceBytes);
enum class MarkupFor
{
    Text, // the xml property: an XML declaration names no encoding
    File, // save: UTF-8 with an XML declaration
};
// The markup of n (the document: its top-level nodes, each followed by CR LF).
void WriteMarkup(xmlOutputBufferPtr out, xmlDocPtr doc, xmlNodePtr n, MarkupFor use);
std::string Markup(xmlDocPtr doc, xmlNodePtr n);

// The markup of n in libxml2's buffer, without a copy.
class MarkupBuffer
{
public:
    MarkupBuffer(xmlDocPtr doc, xmlNodePtr n, MarkupFor use);
    MarkupBuffer(const MarkupBuffer&) = delete;
    MarkupBuffer& operator=(const MarkupBuffer&) = delete;
    ~MarkupBuffer();
    std::string_view Text() const { return text_; }

private:
    xmlOutputBufferPtr buffer_;
    std::string_view text_;
};

} // namespace MsXml::NodeOps

// The IXMLDOMNode methods of a class that has `NodeIdentity& Identity()` and `IUnknown* Self()`.
#define MSXML_NODE_METHODS                                                                                   \
    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* a) override                                                 \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nodeName(Identity(), a);                                                \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* a) override                                             \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nodeValue(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT a) override                                              \
    {                                                                                                        \
        return ::MsXml::NodeOps::put_nodeValue(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* a) override                                          \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nodeType(Identity(), a);                                                \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** a) override                                       \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_parentNode(Identity(), a);                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** a) override                                   \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_childNodes(Identity(), Self(), a);                                      \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** a) override                                       \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_firstChild(Identity(), a);                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** a) override                                        \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_lastChild(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** a) override                                  \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_previousSibling(Identity(), a);                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** a) override                                      \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nextSibling(Identity(), a);                                             \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** a) override                               \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_attributes(Identity(), Self(), a);                                      \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* a, VARIANT b, IXMLDOMNode** c) override              \
    {                                                                                                        \
        return ::MsXml::NodeOps::insertBefore(Identity(), a, b, c);                                          \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* a, IXMLDOMNode* b, IXMLDOMNode** c) override         \
    {                                                                                                        \
        return ::MsXml::NodeOps::replaceChild(Identity(), a, b, c);                                          \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* a, IXMLDOMNode** b) override                          \
    {                                                                                                        \
        return ::MsXml::NodeOps::removeChild(Identity(), a, b);                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* a, IXMLDOMNode** b) override                          \
    {                                                                                                        \
        return ::MsXml::NodeOps::appendChild(Identity(), a, b);                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* a) override                                        \
    {                                                                                                        \
        return ::MsXml::NodeOps::hasChildNodes(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** a) override                                \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_ownerDocument(Identity(), a);                                           \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL a, IXMLDOMNode** b) override                            \
    {                                                                                                        \
        return ::MsXml::NodeOps::cloneNode(Identity(), a, b);                                                \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* a) override                                           \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nodeTypeString(Identity(), a);                                          \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_text(BSTR* a) override                                                     \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_text(Identity(), a);                                                    \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_text(BSTR a) override                                                      \
    {                                                                                                        \
        return ::MsXml::NodeOps::put_text(Identity(), a);                                                    \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL* a) override                                        \
    {                                                                                                        \
        if (!a) {                                                                                            \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        *a = VARIANT_TRUE;                                                                                   \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode** a) override                                       \
    {                                                                                                        \
        if (!a) {                                                                                            \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        *a = nullptr;                                                                                        \
        return S_FALSE;                                                                                      \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* a) override                                        \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_nodeValue(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT a) override                                         \
    {                                                                                                        \
        return ::MsXml::NodeOps::put_nodeValue(Identity(), a);                                               \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_dataType(VARIANT* a) override                                              \
    {                                                                                                        \
        if (!a) {                                                                                            \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        a->vt = VT_NULL;                                                                                     \
        return S_FALSE;                                                                                      \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE put_dataType(BSTR) override                                                    \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_xml(BSTR* a) override                                                      \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_xml(Identity(), a);                                                     \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode*, BSTR*) override                                    \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE selectNodes(BSTR a, IXMLDOMNodeList** b) override                              \
    {                                                                                                        \
        return ::MsXml::NodeOps::selectNodes(Identity(), a, b);                                              \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR a, IXMLDOMNode** b) override                             \
    {                                                                                                        \
        return ::MsXml::NodeOps::selectSingleNode(Identity(), a, b);                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL* a) override                                           \
    {                                                                                                        \
        if (!a) {                                                                                            \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        *a = VARIANT_TRUE;                                                                                   \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* a) override                                             \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_namespaceURI(Identity(), a);                                            \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_prefix(BSTR* a) override                                                   \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_prefix(Identity(), a);                                                  \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE get_baseName(BSTR* a) override                                                 \
    {                                                                                                        \
        return ::MsXml::NodeOps::get_baseName(Identity(), a);                                                \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode*, VARIANT) override                          \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// IDispatch of objects without type information.
#define MSXML_NO_TYPEINFO_DISPATCH                                                                           \
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override                                         \
    {                                                                                                        \
        if (!count) {                                                                                        \
            return E_POINTER;                                                                                \
        }                                                                                                    \
        *count = 0;                                                                                          \
        return S_OK;                                                                                         \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override                                  \
    {                                                                                                        \
        return E_NOTIMPL;                                                                                    \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override                 \
    {                                                                                                        \
        return DISP_E_UNKNOWNNAME;                                                                           \
    }                                                                                                        \
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)   \
        override                                                                                             \
    {                                                                                                        \
        return DISP_E_MEMBERNOTFOUND;                                                                        \
    }
