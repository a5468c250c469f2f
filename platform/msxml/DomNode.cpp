#include "platform/msxml/DomNodeOps.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComServer.h"
#include "platform/msxml/DomObjects.h"
#include "platform/msxml/DomXPath.h"
#include "platform/win/WinString.h"

#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace MsXml {

namespace {

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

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

HRESULT OutText(std::string_view utf8, BSTR* out, HRESULT ok = S_OK)
{
    if (!out) {
        return E_POINTER;
    }
    *out = ToBstr(utf8);
    return *out ? ok : E_OUTOFMEMORY;
}

HRESULT OutText(const char16_t* text, BSTR* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = SysAllocString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsDocument(xmlNodePtr n)
{
    return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

// The text a VARIANT turns into (VariantChangeType to VT_BSTR).
HRESULT VariantText(const VARIANT& value, std::string* utf8)
{
    if (value.vt == VT_BSTR) {
        *utf8 = ToUtf8(value.bstrVal);
        return S_OK;
    }
    Com::Variant text;
    HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (FAILED(hr)) {
        return hr;
    }
    *utf8 = ToUtf8(text.bstrVal);
    return S_OK;
}

void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    child->parent = parent;
    if (before) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev) {
            before->prev->next = child;
        } else {
            parent->children = child;
        }
        before->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last) {
            parent->last->next = child;
        } else {
            parent->children = child;
        }
        parent->last = child;
    }
}

// xmlDOMWrapAdoptNode leaves the names of entity references where they are, so a name kept in
// the source document's dictionary would be freed by the destination as its own. Gives such
// names to the destination first (attribute values hold entity references too).
void AdoptEntityReferenceNames(xmlDocPtr source, xmlNodePtr n, xmlDocPtr destination)
{
    if (!source || !source->dict || source->dict == destination->dict) {
        return;
    }
    std::vector<xmlNodePtr> pending{n};
    while (!pending.empty()) {
        xmlNodePtr cur = pending.back();
        pending.pop_back();
        if (cur->type == XML_ENTITY_REF_NODE) {
            if (cur->name && xmlDictOwns(source->dict, cur->name)) {
                cur->name = destination->dict ? xmlDictLookup(destination->dict, cur->name, -1)
                                              : xmlStrdup(cur->name);
            }
            continue; // its children belong to the entity
        }
        if (cur->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = cur->properties; a; a = a->next) {
                pending.push_back(reinterpret_cast<xmlNodePtr>(a));
            }
        }
        if (cur->type == XML_ELEMENT_NODE || cur->type == XML_ATTRIBUTE_NODE ||
            cur->type == XML_DOCUMENT_FRAG_NODE) {
            for (xmlNodePtr c = cur->children; c; c = c->next) {
                pending.push_back(c);
            }
        }
    }
}

bool HasNamespaces(xmlNodePtr n)
{
    bool found = false;
    for (xmlNodePtr cur = n; cur && !found;) {
        if (cur->type == XML_ELEMENT_NODE) {
            if (cur->ns || cur->nsDef) {
                found = true;
                break;
            }
            for (xmlAttrPtr a = cur->properties; a; a = a->next) {
                if (a->ns) {
                    found = true;
                }
            }
        }
        if (cur->type == XML_ELEMENT_NODE && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != n && !cur->next) {
            cur = cur->parent;
        }
        if (cur == n) {
            break;
        }
        cur = cur->next;
    }
    return found;
}

std::string LocalPart(const std::string& qualified)
{
    size_t colon = qualified.rfind(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// Removes the encoding pseudo-attribute from the data of an XML declaration: the xml property
// is a text, not bytes, so it names no encoding.
std::string WithoutEncoding(const std::string& data)
{
    size_t p = data.find("encoding");
    if (p == std::string::npos) {
        return data;
    }
    size_t q = data.find_first_of("\"'", p);
    if (q == std::string::npos) {
        return data;
    }
    size_t end = data.find(data[q], q + 1);
    if (end == std::string::npos) {
        return data;
    }
    size_t start = p;
    while (start > 0 && (data[start - 1] == ' ' || data[start - 1] == '\t')) {
        --start;
    }
    return data.substr(0, start) + data.substr(end + 1);
}

} // namespace

namespace NodeOps {

std::string QualifiedName(xmlNodePtr n)
{
    std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix) {
        return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
    }
    return name;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName)
{
    if (element->type != XML_ELEMENT_NODE) {
        return nullptr;
    }
    // Compared piece by piece ("prefix:name"), so a lookup makes no string per attribute.
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (!(a->ns && a->ns->prefix)) {
            if (SameName(a->name, qualifiedName)) {
                return a;
            }
            continue;
        }
        std::string_view name = a->name ? reinterpret_cast<const char*>(a->name) : "";
        std::string_view wanted = qualifiedName;
        if (a->ns && a->ns->prefix) {
            std::string_view prefix = reinterpret_cast<const char*>(a->ns->prefix);
            if (wanted.size() <= prefix.size() || wanted.substr(0, prefix.size()) != prefix ||
                wanted[prefix.size()] != ':') {
                continue;
            }
            wanted.remove_prefix(prefix.size() + 1);
        }
        if (wanted == name) {
            return a;
        }
    }
    return nullptr;
}

bool IsAttributeName(const std::string& qualifiedName)
{
    return !qualifiedName.empty() && xmlValidateQName(X(qualifiedName), 0) == 0;
}

xmlNodePtr AppendNewElement(DocumentState* state, xmlNodePtr parent, const std::string& qualifiedName)
{
    // What createNode and appendChild do for a new element under an element, without the
    // detour through the orphan list: the element is never outside the tree.
    xmlNodePtr n = xmlNewDocNode(state->Doc(), nullptr, X(qualifiedName), nullptr);
    if (!n) {
        return nullptr;
    }
    LinkChild(parent, n, nullptr);
    state->ChildInserted(parent, n);
    state->Touch();
    return n;
}

HRESULT StoreAttribute(DocumentState* state, xmlNodePtr element, const std::string& qualifiedName,
                       const std::string& utf8)
{
    if (xmlAttrPtr a = FindAttribute(element, qualifiedName)) {
        return SetContent(state, reinterpret_cast<xmlNodePtr>(a), utf8);
    }
    return xmlNewProp(element, X(qualifiedName), X(utf8)) ? S_OK : E_OUTOFMEMORY;
}

bool AttributeContent(xmlNodePtr element, std::string_view qualifiedName, std::string* utf8)
{
    xmlAttrPtr a = FindAttribute(element, qualifiedName);
    if (!a) {
        return false;
    }
    *utf8 = Content(reinterpret_cast<xmlNodePtr>(a));
    return true;
}

// Appends the text of the children of n: text and CDATA, the texts of elements below, and the
// replacement texts of entity references. What entities add is taken from budget; once it is
// spent, further references add nothing, so nested entities that double at every level cannot
// turn a small document into a text of millions of characters.
void AppendChildText(xmlDocPtr doc, xmlNodePtr n, std::string& out, size_t& budget, int depth)
{
    for (xmlNodePtr c = n->children; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (c->content) {
                std::string_view text(reinterpret_cast<const char*>(c->content));
                if (depth > 0) {
                    text = text.substr(0, budget);
                    budget -= text.size();
                }
                out.append(text);
            }
            break;
        case XML_ELEMENT_NODE:
            AppendChildText(doc, c, out, budget, depth);
            break;
        case XML_ENTITY_REF_NODE: {
            // An entity's replacement is parsed once, under its declaration; references to
            // entities nest no deeper than libxml2 itself lets them when parsing.
            xmlEntityPtr entity = doc ? xmlGetDocEntity(doc, c->name) : nullptr;
            if (entity && budget > 0 && depth < 40) {
                AppendChildText(doc, reinterpret_cast<xmlNodePtr>(entity), out, budget, depth + 1);
            }
            break;
        }
        default:
            break;
        }
    }
}

namespace {

// The characters the entity's replacement text adds where it is referenced, as AppendChildText
// expands it (nested references too, to the same depth), counted at most up to limit + 1; the
// count of each entity at each depth is kept in sizes, so an entity named many times is
// measured once.
using EntitySizes = std::map<std::pair<xmlEntityPtr, int>, size_t>;
size_t EntitySize(xmlDocPtr doc, xmlEntityPtr entity, int depth, size_t limit, EntitySizes& sizes)
{
    if (auto known = sizes.find({entity, depth}); known != sizes.end()) {
        return known->second;
    }
    size_t total = 0;
    auto add = [&](size_t n) { total = n > limit - total ? limit + 1 : total + n; };
    // The entity's own nodes, walked without recursion for its elements.
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(entity);
    xmlNodePtr c = root->children;
    while (c && total <= limit) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            add(std::strlen(reinterpret_cast<const char*>(c->content)));
        } else if (c->type == XML_ENTITY_REF_NODE && depth < 40) {
            if (xmlEntityPtr nested = xmlGetDocEntity(doc, c->name)) {
                add(EntitySize(doc, nested, depth + 1, limit, sizes));
            }
        }
        if (c->type == XML_ELEMENT_NODE && c->children) {
            c = c->children;
            continue;
        }
        while (c && c != root && !c->next) {
            c = c->parent;
        }
        c = !c || c == root ? nullptr : c->next;
    }
    sizes[{entity, depth}] = total;
    return total;
}

} // namespace

size_t EntityExpansion(xmlDocPtr doc, size_t limit)
{
    // Without declared entities there is no reference to expand: nothing is walked.
    if (!doc || !doc->intSubset || !doc->intSubset->entities) {
        return 0;
    }
    EntitySizes sizes;
    size_t total = 0;
    auto add = [&](size_t n) { total = n > limit - total ? limit + 1 : total + n; };
    auto reference = [&](xmlNodePtr r) {
        if (xmlEntityPtr entity = xmlGetDocEntity(doc, r->name)) {
            add(EntitySize(doc, entity, 1, limit, sizes));
        }
    };
    // Every node of the document's tree, the values of the attributes included: an entity named
    // in each of many attributes counts once for each of them.
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr c = root->children;
    while (c && total <= limit) {
        if (c->type == XML_ENTITY_REF_NODE) {
            reference(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = c->properties; a && total <= limit; a = a->next) {
                for (xmlNodePtr v = a->children; v; v = v->next) {
                    if (v->type == XML_ENTITY_REF_NODE) {
                        reference(v);
                    }
                }
            }
        }
        // The children of an entity reference are the entity's, counted above; a DTD's are
        // declarations.
        if (c->type != XML_ENTITY_REF_NODE && c->type != XML_DTD_NODE && c->children) {
            c = c->children;
            continue;
        }
        while (c && c != root && !c->next) {
            c = c->parent;
        }
        c = !c || c == root ? nullptr : c->next;
    }
    return total;
}

size_t EntityExpansionLimit(size_t sourceBytes)
{
    return std::max(kLeastEntityExpansion, kEntityExpansionFactor * sourceBytes);
}

std::string Content(xmlNodePtr n)
{
    switch (n->type) {
    case XML_DTD_NODE:
        return {};
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_ENTITY_REF_NODE: {
        const auto* state = n->doc ? static_cast<const DocumentState*>(n->doc->_private) : nullptr;
        size_t budget = state ? state->sourceBytes : 0;
        std::string text;
        if (n->type == XML_ENTITY_REF_NODE) {
            xmlEntityPtr entity = n->doc ? xmlGetDocEntity(n->doc, n->name) : nullptr;
            if (entity) {
                AppendChildText(n->doc, reinterpret_cast<xmlNodePtr>(entity), text, budget, 1);
            }
        } else {
            AppendChildText(n->doc, n, text, budget, 0);
        }
        return text;
    }
    default: {
        std::unique_ptr<xmlChar, XmlCharDeleter> text(xmlNodeGetContent(n));
        return text ? std::string(reinterpret_cast<const char*>(text.get())) : std::string();
    }
    }
}

void WriteMarkup(xmlOutputBufferPtr out, xmlDocPtr doc, xmlNodePtr n, MarkupFor use)
{
    if (!IsDocument(n)) {
        xmlNodeDumpOutput(out, n->doc ? n->doc : doc, n, 0, 0, nullptr);
        return;
    }
    if (use == MarkupFor::File) {
        xmlOutputBufferWriteString(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    }
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type == XML_PI_NODE && xmlStrEqual(c->name, BAD_CAST "xml")) {
            if (use == MarkupFor::File) {
                continue; // replaced by the declaration above
            }
            std::string data = WithoutEncoding(Content(c));
            xmlOutputBufferWriteString(out, "<?xml ");
            xmlOutputBufferWriteString(out, data.c_str());
            xmlOutputBufferWriteString(out, "?>");
        } else {
            xmlNodeDumpOutput(out, doc, c, 0, 0, nullptr);
        }
        xmlOutputBufferWriteString(out, "\r\n");
    }
}

MarkupBuffer::MarkupBuffer(xmlDocPtr doc, xmlNodePtr n, MarkupFor use)
    : buffer_(xmlAllocOutputBuffer(nullptr))
{
    if (!buffer_) {
        throw std::bad_alloc();
    }
    WriteMarkup(buffer_, doc, n, use);
    xmlOutputBufferFlush(buffer_);
    if (buffer_->error) {
        xmlOutputBufferClose(buffer_);
        buffer_ = nullptr;
        throw std::bad_alloc();
    }
    const char* bytes = reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer_));
    size_t size = bytes ? xmlOutputBufferGetSize(buffer_) : 0;
    text_ = std::string_view(bytes ? bytes : "", size);
    // An attribute's markup begins with the space that separates it from its element.
    if (n->type == XML_ATTRIBUTE_NODE && !text_.empty() && text_[0] == ' ') {
        text_.remove_prefix(1);
    }
}

MarkupBuffer::~MarkupBuffer()
{
    if (buffer_) {
        xmlOutputBufferClose(buffer_);
    }
}

std::string Markup(xmlDocPtr doc, xmlNodePtr n)
{
    return std::string(MarkupBuffer(doc, n, MarkupFor::Text).Text());
}

HRESULT SetContent(DocumentState* state, xmlNodePtr n, const std::string& utf8)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        while (xmlNodePtr child = n->children) {
            state->Detach(child);
            state->Collect(child);
        }
        if (!utf8.empty()) {
            xmlNodePtr text = xmlNewDocText(n->doc, X(utf8));
            if (!text) {
                return E_OUTOFMEMORY;
            }
            LinkChild(n, text, nullptr);
            state->ChildInserted(n, text);
        }
        state->Touch();
        return S_OK;
    }
    case XML_ATTRIBUTE_NODE: {
        xmlNodePtr text = xmlNewDocText(n->doc, X(utf8));
        if (!text) {
            return E_OUTOFMEMORY;
        }
        // The value's own text nodes are never handed out, so they can go at once.
        xmlFreeNodeList(n->children);
        n->children = nullptr;
        n->last = nullptr;
        LinkChild(n, text, nullptr);
        return S_OK;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(n, X(utf8));
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT InsertChild(DocumentState* state, xmlNodePtr parent, NodeIdentity& child, xmlNodePtr before,
                    xmlNodePtr replacing)
{
    xmlNodePtr cn = child.Node();
    DocumentState* source = child.State();
    if (!ChildrenVisible(parent)) {
        return E_FAIL;
    }
    switch (cn->type) {
    case XML_ELEMENT_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
        if (IsDocument(parent)) {
            return E_FAIL;
        }
        break;
    default:
        return E_FAIL;
    }
    if (IsDocument(parent) && cn->type == XML_ELEMENT_NODE) {
        xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
        if (root && root != cn && root != replacing) {
            return E_FAIL; // a document has one root element
        }
    }
    if (before && before->parent != parent) {
        return E_INVALIDARG;
    }
    for (xmlNodePtr p = parent; p; p = p->parent) {
        if (p == cn) {
            return E_FAIL; // a node cannot go inside itself
        }
    }
    if (before == cn) {
        return S_OK;
    }
    source->AddRef();
    struct Hold
    {
        DocumentState* s;
        ~Hold() { s->Release(); }
    } hold{source};

    if (cn->parent) {
        source->Detach(cn);
    }
    long count = source->TakeOrphan(cn);
    if (source != state) {
        source->ForgetCursors(cn);
        AdoptEntityReferenceNames(source->Doc(), cn, state->Doc());
        if (xmlDOMWrapAdoptNode(nullptr, source->Doc(), cn, state->Doc(), parent, 0) != 0) {
            source->AddOrphan(cn);
            source->AddToTreeOf(cn, count);
            return E_FAIL;
        }
        RebindTree(cn, state);
    }
    LinkChild(parent, cn, before);
    state->ChildInserted(parent, cn);
    if (cn->type == XML_ELEMENT_NODE && HasNamespaces(cn)) {
        xmlDOMWrapReconcileNamespaces(nullptr, cn, 0);
    }
    state->AddToTreeOf(parent, count);
    state->Touch();
    return S_OK;
}

void RemoveAttributeNode(DocumentState* state, xmlAttrPtr attribute)
{
    auto* n = reinterpret_cast<xmlNodePtr>(attribute);
    state->Detach(n);
    state->Collect(n);
}

HRESULT SetAttributeNode(DocumentState* state, xmlNodePtr element, NodeIdentity& attribute,
                         IXMLDOMNode** replaced)
{
    if (replaced) {
        *replaced = nullptr;
    }
    xmlNodePtr an = attribute.Node();
    DocumentState* source = attribute.State();
    if (element->type != XML_ELEMENT_NODE || an->type != XML_ATTRIBUTE_NODE) {
        return E_INVALIDARG;
    }
    if (an->parent == element) {
        return S_OK;
    }
    if (an->parent) {
        return E_FAIL; // still the attribute of another element
    }
    source->AddRef();
    struct Hold
    {
        DocumentState* s;
        ~Hold() { s->Release(); }
    } hold{source};

    if (xmlAttrPtr existing = FindAttribute(element, QualifiedName(an))) {
        if (replaced) {
            *replaced = Wrap(state, reinterpret_cast<xmlNodePtr>(existing));
        }
        RemoveAttributeNode(state, existing);
    }
    long count = source->TakeOrphan(an);
    if (source != state) {
        AdoptEntityReferenceNames(source->Doc(), an, state->Doc());
        if (xmlDOMWrapAdoptNode(nullptr, source->Doc(), an, state->Doc(), element, 0) != 0) {
            source->AddOrphan(an);
            source->AddToTreeOf(an, count);
            return E_FAIL;
        }
        RebindTree(an, state);
    }
    auto* attr = reinterpret_cast<xmlAttrPtr>(an);
    attr->parent = element;
    attr->next = nullptr;
    attr->prev = nullptr;
    if (!element->properties) {
        element->properties = attr;
    } else {
        xmlAttrPtr last = element->properties;
        while (last->next) {
            last = last->next;
        }
        last->next = attr;
        attr->prev = last;
    }
    state->AddToTreeOf(element, count);
    return S_OK;
}

HRESULT get_nodeName(NodeIdentity& self, BSTR* name)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        switch (n->type) {
        case XML_TEXT_NODE:
            return OutText(u"#text", name);
        case XML_CDATA_SECTION_NODE:
            return OutText(u"#cdata-section", name);
        case XML_COMMENT_NODE:
            return OutText(u"#comment", name);
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return OutText(u"#document", name);
        case XML_DOCUMENT_FRAG_NODE:
            return OutText(u"#document-fragment", name);
        default:
            return OutText(QualifiedName(n), name);
        }
    });
}

HRESULT get_nodeValue(NodeIdentity& self, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    return Guarded([&]() -> HRESULT {
        VariantInit(value);
        xmlNodePtr n = self.Node();
        switch (n->type) {
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: {
            BSTR text = ToBstr(Content(n));
            if (!text) {
                return E_OUTOFMEMORY;
            }
            value->vt = VT_BSTR;
            value->bstrVal = text;
            return S_OK;
        }
        default:
            value->vt = VT_NULL;
            return S_FALSE;
        }
    });
}

HRESULT put_nodeValue(NodeIdentity& self, VARIANT value)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        switch (n->type) {
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: {
            std::string text;
            HRESULT hr = VariantText(value, &text);
            if (FAILED(hr)) {
                return hr;
            }
            return SetContent(self.State(), n, text);
        }
        default:
            return E_FAIL;
        }
    });
}

HRESULT get_nodeType(NodeIdentity& self, DOMNodeType* type)
{
    if (!type) {
        return E_POINTER;
    }
    switch (self.Node()->type) {
    case XML_ELEMENT_NODE:
        *type = NODE_ELEMENT;
        break;
    case XML_ATTRIBUTE_NODE:
        *type = NODE_ATTRIBUTE;
        break;
    case XML_TEXT_NODE:
        *type = NODE_TEXT;
        break;
    case XML_CDATA_SECTION_NODE:
        *type = NODE_CDATA_SECTION;
        break;
    case XML_ENTITY_REF_NODE:
        *type = NODE_ENTITY_REFERENCE;
        break;
    case XML_PI_NODE:
        *type = NODE_PROCESSING_INSTRUCTION;
        break;
    case XML_COMMENT_NODE:
        *type = NODE_COMMENT;
        break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        *type = NODE_DOCUMENT;
        break;
    case XML_DTD_NODE:
        *type = NODE_DOCUMENT_TYPE;
        break;
    case XML_DOCUMENT_FRAG_NODE:
        *type = NODE_DOCUMENT_FRAGMENT;
        break;
    default:
        *type = NODE_INVALID;
        break;
    }
    return S_OK;
}

HRESULT get_parentNode(NodeIdentity& self, IXMLDOMNode** parent)
{
    xmlNodePtr n = self.Node();
    return OutNode(self.State(), n->type == XML_ATTRIBUTE_NODE ? nullptr : n->parent, parent);
}

HRESULT get_childNodes(NodeIdentity& self, IUnknown* holder, IXMLDOMNodeList** childList)
{
    if (!childList) {
        return E_POINTER;
    }
    *childList = new (std::nothrow) CNodeList(holder, self);
    return *childList ? S_OK : E_OUTOFMEMORY;
}

HRESULT get_firstChild(NodeIdentity& self, IXMLDOMNode** child)
{
    xmlNodePtr n = self.Node();
    return OutNode(self.State(), ChildrenVisible(n) ? n->children : nullptr, child);
}

HRESULT get_lastChild(NodeIdentity& self, IXMLDOMNode** child)
{
    xmlNodePtr n = self.Node();
    return OutNode(self.State(), ChildrenVisible(n) ? n->last : nullptr, child);
}

HRESULT get_previousSibling(NodeIdentity& self, IXMLDOMNode** sibling)
{
    xmlNodePtr n = self.Node();
    return OutNode(self.State(), n->type == XML_ATTRIBUTE_NODE || IsDocument(n) ? nullptr : n->prev, sibling);
}

HRESULT get_nextSibling(NodeIdentity& self, IXMLDOMNode** sibling)
{
    xmlNodePtr n = self.Node();
    return OutNode(self.State(), n->type == XML_ATTRIBUTE_NODE || IsDocument(n) ? nullptr : n->next, sibling);
}

HRESULT get_attributes(NodeIdentity& self, IUnknown* holder, IXMLDOMNamedNodeMap** attributeMap)
{
    if (!attributeMap) {
        return E_POINTER;
    }
    *attributeMap = nullptr;
    if (self.Node()->type != XML_ELEMENT_NODE) {
        return S_FALSE;
    }
    *attributeMap = new (std::nothrow) CAttributeMap(holder, self);
    return *attributeMap ? S_OK : E_OUTOFMEMORY;
}

namespace {

// The node a refChild variant names; null for an empty variant.
HRESULT ReferenceNode(const VARIANT& ref, xmlNodePtr* node)
{
    *node = nullptr;
    switch (ref.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
        return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* p = ref.vt == VT_DISPATCH ? static_cast<IUnknown*>(ref.pdispVal) : ref.punkVal;
        if (!p) {
            return S_OK;
        }
        NodeIdentity* id = IdentityOf(p);
        if (!id) {
            return E_INVALIDARG;
        }
        *node = id->Node();
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

} // namespace

HRESULT insertBefore(NodeIdentity& self, IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild)
{
    if (outNewChild) {
        *outNewChild = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        NodeIdentity* child = IdentityOf(newChild);
        if (!child) {
            return E_INVALIDARG;
        }
        xmlNodePtr before = nullptr;
        HRESULT hr = ReferenceNode(refChild, &before);
        if (FAILED(hr)) {
            return hr;
        }
        hr = InsertChild(self.State(), self.Node(), *child, before);
        if (SUCCEEDED(hr) && outNewChild) {
            newChild->AddRef();
            *outNewChild = newChild;
        }
        return hr;
    });
}

HRESULT appendChild(NodeIdentity& self, IXMLDOMNode* newChild, IXMLDOMNode** outNewChild)
{
    VARIANT none;
    VariantInit(&none);
    return insertBefore(self, newChild, none, outNewChild);
}

HRESULT replaceChild(NodeIdentity& self, IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                     IXMLDOMNode** outOldChild)
{
    if (outOldChild) {
        *outOldChild = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        NodeIdentity* fresh = IdentityOf(newChild);
        NodeIdentity* old = IdentityOf(oldChild);
        if (!fresh || !old) {
            return E_INVALIDARG;
        }
        xmlNodePtr on = old->Node();
        if (on->parent != self.Node() || on->type == XML_ATTRIBUTE_NODE || on->type == XML_DTD_NODE) {
            return E_INVALIDARG;
        }
        if (fresh->Node() != on) {
            HRESULT hr = InsertChild(self.State(), self.Node(), *fresh, on, on);
            if (FAILED(hr)) {
                return hr;
            }
            self.State()->Detach(on);
        }
        if (outOldChild) {
            oldChild->AddRef();
            *outOldChild = oldChild;
        }
        return S_OK;
    });
}

HRESULT removeChild(NodeIdentity& self, IXMLDOMNode* childNode, IXMLDOMNode** oldChild)
{
    if (oldChild) {
        *oldChild = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        NodeIdentity* child = IdentityOf(childNode);
        if (!child) {
            return E_INVALIDARG;
        }
        xmlNodePtr cn = child->Node();
        if (cn->parent != self.Node() || cn->type == XML_ATTRIBUTE_NODE) {
            return E_INVALIDARG;
        }
        if (cn->type == XML_DTD_NODE) {
            return E_FAIL;
        }
        // The caller's reference keeps the removed tree alive.
        self.State()->Detach(cn);
        if (oldChild) {
            childNode->AddRef();
            *oldChild = childNode;
        }
        return S_OK;
    });
}

HRESULT hasChildNodes(NodeIdentity& self, VARIANT_BOOL* hasChild)
{
    if (!hasChild) {
        return E_POINTER;
    }
    xmlNodePtr n = self.Node();
    bool any = ChildrenVisible(n) && n->children;
    *hasChild = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
}

HRESULT get_ownerDocument(NodeIdentity& self, IXMLDOMDocument** document)
{
    if (!document) {
        return E_POINTER;
    }
    *document = nullptr;
    if (IsDocument(self.Node())) {
        return S_FALSE;
    }
    *document = DocumentObject(self.State());
    return *document ? S_OK : E_OUTOFMEMORY;
}

HRESULT cloneNode(NodeIdentity& self, VARIANT_BOOL deep, IXMLDOMNode** cloneRoot)
{
    if (!cloneRoot) {
        return E_POINTER;
    }
    *cloneRoot = nullptr;
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        DocumentState* state = self.State();
        if (IsDocument(n)) {
            xmlDocPtr copy = xmlCopyDoc(state->Doc(), deep ? 1 : 0);
            if (!copy) {
                return E_OUTOFMEMORY;
            }
            for (xmlNodePtr c = copy->children; c; c = c->next) {
                ClearMarks(c);
            }
            DocumentState* copyState = DocumentState::Create(copy);
            IXMLDOMDocument* doc = DocumentObject(copyState);
            copyState->Release();
            if (!doc) {
                return E_OUTOFMEMORY;
            }
            *cloneRoot = doc;
            return S_OK;
        }
        if (n->type == XML_DTD_NODE) {
            return E_NOTIMPL;
        }
        xmlNodePtr copy = xmlDocCopyNode(n, state->Doc(), deep ? 1 : 2);
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        ClearMarks(copy);
        state->AddOrphan(copy);
        *cloneRoot = Wrap(state, copy);
        if (!*cloneRoot) {
            state->Collect(copy);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

HRESULT get_nodeTypeString(NodeIdentity& self, BSTR* nodeType)
{
    const char16_t* text = u"";
    switch (self.Node()->type) {
    case XML_ELEMENT_NODE:
        text = u"element";
        break;
    case XML_ATTRIBUTE_NODE:
        text = u"attribute";
        break;
    case XML_TEXT_NODE:
        text = u"text";
        break;
    case XML_CDATA_SECTION_NODE:
        text = u"cdatasection";
        break;
    case XML_ENTITY_REF_NODE:
        text = u"entityreference";
        break;
    case XML_PI_NODE:
        text = u"processinginstruction";
        break;
    case XML_COMMENT_NODE:
        text = u"comment";
        break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        text = u"document";
        break;
    case XML_DTD_NODE:
        text = u"documenttype";
        break;
    case XML_DOCUMENT_FRAG_NODE:
        text = u"documentfragment";
        break;
    default:
        break;
    }
    return OutText(text, nodeType);
}

HRESULT get_text(NodeIdentity& self, BSTR* text)
{
    return Guarded([&]() -> HRESULT { return OutText(Content(self.Node()), text); });
}

HRESULT put_text(NodeIdentity& self, BSTR text)
{
    return Guarded([&]() -> HRESULT { return SetContent(self.State(), self.Node(), ToUtf8(text)); });
}

HRESULT get_xml(NodeIdentity& self, BSTR* xmlString)
{
    return Guarded([&]() -> HRESULT {
        MarkupBuffer markup(self.State()->Doc(), self.Node(), MarkupFor::Text);
        return OutText(markup.Text(), xmlString);
    });
}

HRESULT selectNodes(NodeIdentity& self, BSTR queryString, IXMLDOMNodeList** resultList)
{
    if (!resultList) {
        return E_POINTER;
    }
    *resultList = nullptr;
    return Guarded([&]() -> HRESULT {
        std::vector<xmlNodePtr> nodes;
        HRESULT hr = SelectXPath(self.State(), self.Node(), ToUtf8(queryString), false, &nodes);
        if (FAILED(hr)) {
            return hr;
        }
        std::vector<Com::ComPtr<IXMLDOMNode>> items;
        items.reserve(nodes.size());
        for (xmlNodePtr n : nodes) {
            IXMLDOMNode* object = Wrap(self.State(), n);
            if (!object) {
                return E_OUTOFMEMORY;
            }
            items.push_back(Com::ComPtr<IXMLDOMNode>::Adopt(object));
        }
        *resultList = new CNodeList(std::move(items));
        return S_OK;
    });
}

HRESULT selectSingleNode(NodeIdentity& self, BSTR queryString, IXMLDOMNode** resultNode)
{
    if (!resultNode) {
        return E_POINTER;
    }
    *resultNode = nullptr;
    return Guarded([&]() -> HRESULT {
        std::vector<xmlNodePtr> nodes;
        HRESULT hr = SelectXPath(self.State(), self.Node(), ToUtf8(queryString), true, &nodes);
        if (FAILED(hr)) {
            return hr;
        }
        return OutNode(self.State(), nodes.empty() ? nullptr : nodes.front(), resultNode);
    });
}

HRESULT get_namespaceURI(NodeIdentity& self, BSTR* namespaceURI)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
        if (named && n->ns && n->ns->href) {
            return OutText(reinterpret_cast<const char*>(n->ns->href), namespaceURI);
        }
        return OutText("", namespaceURI, S_FALSE);
    });
}

HRESULT get_prefix(NodeIdentity& self, BSTR* prefixString)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) {
            return OutText("", prefixString, S_FALSE);
        }
        std::string qualified = QualifiedName(n);
        size_t colon = qualified.rfind(':');
        if (colon == std::string::npos) {
            return OutText("", prefixString, S_FALSE);
        }
        return OutText(qualified.substr(0, colon), prefixString);
    });
}

HRESULT get_baseName(NodeIdentity& self, BSTR* nameString)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self.Node();
        switch (n->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            return OutText(LocalPart(QualifiedName(n)), nameString);
        case XML_PI_NODE:
        case XML_ENTITY_REF_NODE:
        case XML_DTD_NODE:
            return OutText(QualifiedName(n), nameString);
        default:
            return OutText("", nameString, S_FALSE);
        }
    });
}

} // namespace NodeOps

// ---- CNode ----------------------------------------------------------------------------------

CNode::CNode(DocumentState* state, xmlNodePtr n) : state_(state), node_(n)
{
    // The state it holds keeps the server's count.
    state_->AddRef();
    node_->_private = static_cast<NodeIdentity*>(this);
    state_->NodeWrapped(node_);
}

CNode::~CNode()
{
    node_->_private = nullptr;
    DocumentState* state = state_;
    state->NodeUnwrapped(node_);
    state->Release();
}

void CNode::Rebind(DocumentState* state)
{
    state->AddRef();
    std::swap(state_, state);
    state->Release();
}

ULONG CNode::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CNode::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    xmlElementType type = node_->type;
    bool text = type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE;
    void* found = nullptr;
    // The identity first: the DOM's own direct calls ask for it on every node they are given,
    // through IdentityOf, whose caller holds the object: no reference of its own.
    if (IsNodeIdentityIid(riid)) {
        *object = static_cast<NodeIdentity*>(this);
        return S_OK;
    }
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IXMLDOMNode)) {
        found = AsNode();
    } else if (riid == __uuidof(IXMLDOMElement)) {
        found = type == XML_ELEMENT_NODE ? static_cast<IXMLDOMElement*>(this) : nullptr;
    } else if (riid == __uuidof(IXMLDOMAttribute)) {
        found = type == XML_ATTRIBUTE_NODE ? static_cast<IXMLDOMAttribute*>(this) : nullptr;
    } else if (riid == __uuidof(IXMLDOMCharacterData)) {
        if (text) {
            found = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMCDATASection*>(this));
        } else if (type == XML_COMMENT_NODE) {
            found = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMComment*>(this));
        }
    } else if (riid == __uuidof(IXMLDOMText)) {
        found = text ? static_cast<IXMLDOMText*>(static_cast<IXMLDOMCDATASection*>(this)) : nullptr;
    } else if (riid == __uuidof(IXMLDOMCDATASection)) {
        found = type == XML_CDATA_SECTION_NODE ? static_cast<IXMLDOMCDATASection*>(this) : nullptr;
    } else if (riid == __uuidof(IXMLDOMComment)) {
        found = type == XML_COMMENT_NODE ? static_cast<IXMLDOMComment*>(this) : nullptr;
    } else if (riid == __uuidof(IXMLDOMProcessingInstruction)) {
        found = type == XML_PI_NODE ? static_cast<IXMLDOMProcessingInstruction*>(this) : nullptr;
    }
    if (!found) {
        return E_NOINTERFACE;
    }
    AddRef();
    *object = found;
    return S_OK;
}

HRESULT CNode::get_tagName(BSTR* tagName)
{
    if (node_->type != XML_ELEMENT_NODE) {
        return E_FAIL;
    }
    return get_nodeName(tagName);
}

HRESULT CNode::getAttribute(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    return Guarded([&]() -> HRESULT {
        VariantInit(value);
        if (node_->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        std::string content;
        if (!NodeOps::AttributeContent(node_, ToUtf8(name), &content)) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        BSTR text = ToBstr(content);
        if (!text) {
            return E_OUTOFMEMORY;
        }
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    });
}

HRESULT CNode::setAttribute(BSTR name, VARIANT value)
{
    return Guarded([&]() -> HRESULT {
        if (node_->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        std::string qualified = ToUtf8(name);
        if (!NodeOps::IsAttributeName(qualified)) {
            return E_INVALIDARG;
        }
        std::string text;
        HRESULT hr = VariantText(value, &text);
        if (FAILED(hr)) {
            return hr;
        }
        return NodeOps::StoreAttribute(state_, node_, qualified, text);
    });
}

HRESULT CNode::removeAttribute(BSTR name)
{
    return Guarded([&]() -> HRESULT {
        if (node_->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        xmlAttrPtr a = NodeOps::FindAttribute(node_, ToUtf8(name));
        if (!a) {
            return S_FALSE;
        }
        NodeOps::RemoveAttributeNode(state_, a);
        return S_OK;
    });
}

HRESULT CNode::getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode)
{
    if (!attributeNode) {
        return E_POINTER;
    }
    *attributeNode = nullptr;
    return Guarded([&]() -> HRESULT {
        if (node_->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        xmlAttrPtr a = NodeOps::FindAttribute(node_, ToUtf8(name));
        if (!a) {
            return S_FALSE;
        }
        Com::ComPtr<IXMLDOMNode> node =
            Com::ComPtr<IXMLDOMNode>::Adopt(Wrap(state_, reinterpret_cast<xmlNodePtr>(a)));
        if (!node) {
            return E_OUTOFMEMORY;
        }
        return node->QueryInterface(__uuidof(IXMLDOMAttribute), reinterpret_cast<void**>(attributeNode));
    });
}

HRESULT CNode::setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** attributeNode)
{
    if (attributeNode) {
        *attributeNode = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        NodeIdentity* id = IdentityOf(attribute);
        if (!id || node_->type != XML_ELEMENT_NODE) {
            return E_INVALIDARG;
        }
        IXMLDOMNode* replaced = nullptr;
        HRESULT hr = NodeOps::SetAttributeNode(state_, node_, *id, attributeNode ? &replaced : nullptr);
        if (replaced) {
            hr =
                replaced->QueryInterface(__uuidof(IXMLDOMAttribute), reinterpret_cast<void**>(attributeNode));
            replaced->Release();
        }
        return hr;
    });
}

HRESULT CNode::removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** attributeNode)
{
    if (attributeNode) {
        *attributeNode = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        NodeIdentity* id = IdentityOf(attribute);
        if (!id || id->Node()->type != XML_ATTRIBUTE_NODE || id->Node()->parent != node_) {
            return E_INVALIDARG;
        }
        NodeOps::RemoveAttributeNode(state_, reinterpret_cast<xmlAttrPtr>(id->Node()));
        if (attributeNode) {
            attribute->AddRef();
            *attributeNode = attribute;
        }
        return S_OK;
    });
}

HRESULT CNode::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList)
{
    if (!resultList) {
        return E_POINTER;
    }
    *resultList = nullptr;
    return Guarded([&]() -> HRESULT {
        std::vector<xmlNodePtr> nodes;
        ElementsByTagName(node_, ToUtf8(tagName), &nodes);
        std::vector<Com::ComPtr<IXMLDOMNode>> items;
        for (xmlNodePtr n : nodes) {
            IXMLDOMNode* object = Wrap(state_, n);
            if (!object) {
                return E_OUTOFMEMORY;
            }
            items.push_back(Com::ComPtr<IXMLDOMNode>::Adopt(object));
        }
        *resultList = new CNodeList(std::move(items));
        return S_OK;
    });
}

HRESULT CNode::get_name(BSTR* attributeName)
{
    if (node_->type != XML_ATTRIBUTE_NODE) {
        return E_FAIL;
    }
    return get_nodeName(attributeName);
}

HRESULT CNode::get_value(VARIANT* attributeValue)
{
    return get_nodeValue(attributeValue);
}

HRESULT CNode::put_value(VARIANT attributeValue)
{
    return put_nodeValue(attributeValue);
}

bool CNode::IsCharacterData() const
{
    return node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE ||
           node_->type == XML_COMMENT_NODE;
}

HRESULT CNode::get_data(BSTR* data)
{
    if (!IsCharacterData() && node_->type != XML_PI_NODE) {
        return E_FAIL;
    }
    return get_text(data);
}

HRESULT CNode::put_data(BSTR data)
{
    if (!IsCharacterData() && node_->type != XML_PI_NODE) {
        return E_FAIL;
    }
    return Guarded([&]() -> HRESULT { return NodeOps::SetContent(state_, node_, ToUtf8(data)); });
}

HRESULT CNode::get_length(LONG* dataLength)
{
    if (!dataLength) {
        return E_POINTER;
    }
    return Guarded([&]() -> HRESULT {
        *dataLength = static_cast<LONG>(Platform::Utf8ToUtf16(NodeOps::Content(node_)).size());
        return S_OK;
    });
}

HRESULT CNode::substringData(LONG offset, LONG count, BSTR* data)
{
    if (!data) {
        return E_POINTER;
    }
    return Guarded([&]() -> HRESULT {
        std::u16string text = Platform::Utf8ToUtf16(NodeOps::Content(node_));
        if (offset < 0 || count < 0 || static_cast<size_t>(offset) > text.size()) {
            return E_INVALIDARG;
        }
        std::u16string part = text.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
        *data = SysAllocStringLen(part.data(), static_cast<UINT>(part.size()));
        return *data ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CNode::EditData(LONG offset, LONG count, BSTR insert)
{
    if (!IsCharacterData()) {
        return E_FAIL;
    }
    return Guarded([&]() -> HRESULT {
        std::u16string text = Platform::Utf8ToUtf16(NodeOps::Content(node_));
        if (offset < 0 || count < 0 || static_cast<size_t>(offset) > text.size()) {
            return E_INVALIDARG;
        }
        text.replace(static_cast<size_t>(offset), static_cast<size_t>(count), BstrText(insert));
        return NodeOps::SetContent(state_, node_, ToUtf8(text));
    });
}

HRESULT CNode::appendData(BSTR data)
{
    LONG length = 0;
    HRESULT hr = get_length(&length);
    return FAILED(hr) ? hr : EditData(length, 0, data);
}

HRESULT CNode::insertData(LONG offset, BSTR data)
{
    return EditData(offset, 0, data);
}

HRESULT CNode::deleteData(LONG offset, LONG count)
{
    return EditData(offset, count, nullptr);
}

HRESULT CNode::replaceData(LONG offset, LONG count, BSTR data)
{
    return EditData(offset, count, data);
}

HRESULT CNode::splitText(LONG, IXMLDOMText** rightHandTextNode)
{
    if (rightHandTextNode) {
        *rightHandTextNode = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CNode::get_target(BSTR* name)
{
    if (node_->type != XML_PI_NODE) {
        return E_FAIL;
    }
    return get_nodeName(name);
}

} // namespace MsXml
