/*
 * Implements the COM objects through which a caller walks child nodes, reads and changes an
 * element's attributes, and inspects a parse error. A node list is either live, asking the tree
 * anew on each call, or fixed, serving the items it was built with; an attribute map always works
 * on the element's current property list. Look-ups find a libxml2 node first and then pass it to
 * one shared helper, which wraps it and picks the HRESULT. Both collections keep a cursor that is
 * a plain index, advanced by nextNode and cleared by reset.
 */
#include "platform/com/ComServer.h"
#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomObjects.h"

#include <new>

namespace MsXml {

namespace {

// The one QueryInterface body for the classes here: a single pointer answers for IUnknown,
// IDispatch and the class's own interface I. The out pointer is null for a refused IID, and a
// granted one carries a reference the caller must release.
template <class I> HRESULT AnswerSelf(I* self, REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(I)) {
        self->AddRef();
        *object = self;
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Turns a look-up's result into a COM answer. A null node means "nothing there" and gives S_FALSE
// with a null out pointer, so index and name look-ups need no error path of their own; a null from
// Wrap for a real node is reported as E_OUTOFMEMORY.
HRESULT OutNode(DocumentState* state, xmlNodePtr n, IXMLDOMNode** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!n) {
        return S_FALSE;
    }
    *out = Wrap(state, n);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// ---- CNodeList ------------------------------------------------------------------------------

CNodeList::CNodeList(IUnknown* holder, NodeIdentity& parent) : holder_(holder), parent_(&parent), live_(true)
{
    Com::ServerLock::ObjectCreated();
}

// The fixed form: the ComPtrs are moved in, so the list takes over their references without
// touching the counts. It has no parent node, so the methods must test live_ before they use
// parent_.
CNodeList::CNodeList(std::vector<Com::ComPtr<IXMLDOMNode>> items) : items_(std::move(items))
{
    Com::ServerLock::ObjectCreated();
}

CNodeList::~CNodeList()
{
    Com::ServerLock::ObjectDestroyed();
}

ULONG CNodeList::Release()
{
    // The count is copied to a local because the object, and refs_ with it, is gone after the
    // delete.
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CNodeList::QueryInterface(REFIID riid, void** object)
{
    return AnswerSelf<IXMLDOMNodeList>(this, riid, object);
}

// For the live form only, as it reads parent_ unchecked. A negative index, or a parent whose
// children are not to be shown, gives null, which get_item reports as S_FALSE.
xmlNodePtr CNodeList::Child(LONG index)
{
    xmlNodePtr parent = parent_->Node();
    if (index < 0 || !ChildrenVisible(parent)) {
        return nullptr;
    }
    return parent_->State()->ChildAt(parent, index);
}

HRESULT CNodeList::get_item(LONG index, IXMLDOMNode** listItem)
{
    if (!listItem) {
        return E_POINTER;
    }
    *listItem = nullptr;
    if (!live_) {
        // With three items, index 2 gives the last one, while 3 and -1 give S_FALSE and a null
        // item.
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
            return S_FALSE;
        }
        *listItem = items_[static_cast<size_t>(index)].Get();
        (*listItem)->AddRef();
        return S_OK;
    }
    return OutNode(parent_->State(), Child(index), listItem);
}

HRESULT CNodeList::get_length(LONG* listLength)
{
    if (!listLength) {
        return E_POINTER;
    }
    if (!live_) {
        *listLength = static_cast<LONG>(items_.size());
        return S_OK;
    }
    xmlNodePtr parent = parent_->Node();
    *listLength = ChildrenVisible(parent) ? parent_->State()->ChildCount(parent) : 0;
    return S_OK;
}

HRESULT CNodeList::nextNode(IXMLDOMNode** nextItem)
{
    HRESULT hr = get_item(cursor_, nextItem);
    // Only a delivered node moves the cursor. At the end, repeated calls keep answering S_FALSE
    // from the same index, so a live list that gains a child there can still deliver it on a later
    // call.
    if (hr == S_OK) {
        ++cursor_;
    }
    return hr;
}

HRESULT CNodeList::reset()
{
    cursor_ = 0;
    return S_OK;
}

HRESULT CNodeList::get__newEnum(IUnknown** enumerator)
{
    if (enumerator) {
        *enumerator = nullptr;
    }
    return E_NOTIMPL;
}

// ---- CAttributeMap --------------------------------------------------------------------------

CAttributeMap::CAttributeMap(IUnknown* holder, NodeIdentity& element) : holder_(holder), element_(&element)
{
    Com::ServerLock::ObjectCreated();
}

CAttributeMap::~CAttributeMap()
{
    Com::ServerLock::ObjectDestroyed();
}

ULONG CAttributeMap::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CAttributeMap::QueryInterface(REFIID riid, void** object)
{
    return AnswerSelf<IXMLDOMNamedNodeMap>(this, riid, object);
}

// Walks the linked list from its head, so the cost grows with the index. With two attributes,
// index 1 takes one step to the second; index 2 takes two steps and ends at null.
xmlAttrPtr CAttributeMap::Item(LONG index)
{
    xmlNodePtr element = element_->Node();
    if (index < 0 || element->type != XML_ELEMENT_NODE) {
        return nullptr;
    }
    xmlAttrPtr a = element->properties;
    for (LONG i = 0; a && i < index; ++i) {
        a = a->next;
    }
    return a;
}

// Matches on namespace URI and local name; the prefix plays no part, so a:x and b:x are the same
// attribute when both prefixes are bound to one URI. The first match in list order wins.
xmlAttrPtr CAttributeMap::Qualified(BSTR baseName, BSTR namespaceURI)
{
    std::string local = ToUtf8(baseName);
    std::string uri = ToUtf8(namespaceURI);
    xmlNodePtr element = element_->Node();
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        std::string href = a->ns && a->ns->href ? reinterpret_cast<const char*>(a->ns->href) : "";
        if (href == uri && a->name && local == reinterpret_cast<const char*>(a->name)) {
            return a;
        }
    }
    return nullptr;
}

HRESULT CAttributeMap::getNamedItem(BSTR name, IXMLDOMNode** namedItem)
{
    return Guarded([&]() -> HRESULT {
        xmlAttrPtr a = NodeOps::FindAttribute(element_->Node(), ToUtf8(name));
        // libxml2's xmlAttr begins with the same fields as xmlNode, which is what allows the cast.
        // A null attribute stays null through it and becomes S_FALSE.
        return OutNode(element_->State(), reinterpret_cast<xmlNodePtr>(a), namedItem);
    });
}

HRESULT CAttributeMap::setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem)
{
    if (nameItem) {
        *nameItem = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        // Only a node of this DOM has an identity; a foreign implementation of IXMLDOMNode is
        // refused with E_INVALIDARG.
        NodeIdentity* id = IdentityOf(newItem);
        if (!id) {
            return E_INVALIDARG;
        }
        IXMLDOMNode* replaced = nullptr;
        HRESULT hr = NodeOps::SetAttributeNode(element_->State(), element_->Node(), *id, &replaced);
        // The attribute that was displaced comes back with a reference. This method does not
        // report it, so the reference is dropped here, whatever hr says.
        if (replaced) {
            replaced->Release();
        }
        // The caller gets back the node it passed in, not the replaced one, with a reference of
        // its own.
        if (SUCCEEDED(hr) && nameItem) {
            newItem->AddRef();
            *nameItem = newItem;
        }
        return hr;
    });
}

HRESULT CAttributeMap::removeNamedItem(BSTR name, IXMLDOMNode** namedItem)
{
    if (namedItem) {
        *namedItem = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        xmlAttrPtr a = NodeOps::FindAttribute(element_->Node(), ToUtf8(name));
        if (!a) {
            return S_FALSE;
        }
        // The object is made while the attribute is still in the tree; after RemoveAttributeNode
        // this method no longer touches a. A caller that passes null for namedItem still gets the
        // removal.
        if (namedItem) {
            *namedItem = Wrap(element_->State(), reinterpret_cast<xmlNodePtr>(a));
        }
        NodeOps::RemoveAttributeNode(element_->State(), a);
        return S_OK;
    });
}

HRESULT CAttributeMap::get_item(LONG index, IXMLDOMNode** listItem)
{
    return OutNode(element_->State(), reinterpret_cast<xmlNodePtr>(Item(index)), listItem);
}

HRESULT CAttributeMap::get_length(LONG* listLength)
{
    if (!listLength) {
        return E_POINTER;
    }
    // Counts the same list Item walks, so the valid indexes are 0 to count - 1. A node that is not
    // an element has length 0, matching Item's null for it.
    LONG count = 0;
    xmlNodePtr element = element_->Node();
    if (element->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr a = element->properties; a; a = a->next) {
            ++count;
        }
    }
    *listLength = count;
    return S_OK;
}

HRESULT CAttributeMap::getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem)
{
    return Guarded([&]() -> HRESULT {
        return OutNode(element_->State(), reinterpret_cast<xmlNodePtr>(Qualified(baseName, namespaceURI)),
                       qualifiedItem);
    });
}

HRESULT CAttributeMap::removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem)
{
    if (qualifiedItem) {
        *qualifiedItem = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        xmlAttrPtr a = Qualified(baseName, namespaceURI);
        if (!a) {
            return S_FALSE;
        }
        // Same order as in removeNamedItem: wrap first, then remove.
        if (qualifiedItem) {
            *qualifiedItem = Wrap(element_->State(), reinterpret_cast<xmlNodePtr>(a));
        }
        NodeOps::RemoveAttributeNode(element_->State(), a);
        return S_OK;
    });
}

HRESULT CAttributeMap::nextNode(IXMLDOMNode** nextItem)
{
    // Each step looks up the index from the first attribute again, so no attribute pointer is held
    // between calls and a removal cannot leave the cursor dangling.
    HRESULT hr = get_item(cursor_, nextItem);
    if (hr == S_OK) {
        ++cursor_;
    }
    return hr;
}

HRESULT CAttributeMap::reset()
{
    cursor_ = 0;
    return S_OK;
}

HRESULT CAttributeMap::get__newEnum(IUnknown** enumerator)
{
    if (enumerator) {
        *enumerator = nullptr;
    }
    return E_NOTIMPL;
}

// ---- CParseError ----------------------------------------------------------------------------

CParseError::CParseError(ParseErrorInfo info) : info_(std::move(info))
{
    // The error details were moved into this object, so the getters read its own info_ and need no
    // document.
    Com::ServerLock::ObjectCreated();
}

CParseError::~CParseError()
{
    Com::ServerLock::ObjectDestroyed();
}

ULONG CParseError::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CParseError::QueryInterface(REFIID riid, void** object)
{
    return AnswerSelf<IXMLDOMParseError>(this, riid, object);
}

namespace {
HRESULT OutLong(LONG value, LONG* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}
// Allocates by length, so a NUL inside the text is kept and an empty text gives a zero-length BSTR
// rather than null. A null result therefore means the allocation failed. The caller owns the
// string and frees it with SysFreeString.
HRESULT OutString(const std::u16string& text, BSTR* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}
} // namespace

HRESULT CParseError::get_errorCode(LONG* errorCode)
{
    return OutLong(info_.errorCode, errorCode);
}
HRESULT CParseError::get_url(BSTR* urlString)
{
    return OutString(info_.url, urlString);
}
HRESULT CParseError::get_reason(BSTR* reasonString)
{
    return OutString(info_.reason, reasonString);
}
HRESULT CParseError::get_srcText(BSTR* sourceString)
{
    // The source text is not among the details reported: the answer is S_OK with an empty BSTR,
    // which the caller frees like the others.
    return OutString(std::u16string(), sourceString);
}
HRESULT CParseError::get_line(LONG* lineNumber)
{
    return OutLong(info_.line, lineNumber);
}
HRESULT CParseError::get_linepos(LONG* linePosition)
{
    return OutLong(info_.linepos, linePosition);
}
HRESULT CParseError::get_filepos(LONG* filePosition)
{
    return OutLong(info_.filepos, filePosition);
}

} // namespace MsXml
