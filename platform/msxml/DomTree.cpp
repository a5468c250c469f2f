#include "platform/msxml/DomTree.h"

#include "platform/com/ComServer.h"
#include "platform/msxml/DomObjects.h"
#include "platform/win/WinString.h"

#include <atomic>
#include <new>
#include <vector>

namespace MsXml {

namespace {

// Asked by IdentityOf; answered only by the objects of this DOM, with their NodeIdentity.
constexpr GUID kIidNodeIdentity = Platform::GuidLiteral("{6C1D3B52-0F7E-4E0B-9E4A-3D1B2F7A9C11}");

uint64_t NextGeneration()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

} // namespace

const GUID& NodeIdentityIid()
{
    return kIidNodeIdentity;
}

// The state counts as one of the server's objects: every node object holds its document's state,
// so the server stays loaded while any node lives without a count per node object.
DocumentState::DocumentState(xmlDocPtr doc) : doc_(doc), generation_(NextGeneration())
{
    Com::ServerLock::ObjectCreated();
}

void DocumentState::Touch()
{
    generation_ = NextGeneration();
}

DocumentState* DocumentState::Create(xmlDocPtr doc)
{
    auto* state = new DocumentState(doc);
    doc->_private = state;
    return state;
}

void DocumentState::Release()
{
    if (--refs_ == 0) {
        delete this;
    }
}

DocumentState::~DocumentState()
{
    // Every object holds the state, so what is left here has no object.
    for (auto& [root, count] : orphans_) {
        FreeTree(root);
    }
    orphans_.clear();
    xmlFreeDoc(doc_);
    Com::ServerLock::ObjectDestroyed();
}

bool DocumentState::IsOrphanRoot(xmlNodePtr root) const
{
    return root->type != XML_DOCUMENT_NODE && root->type != XML_HTML_DOCUMENT_NODE;
}

void DocumentState::NodeWrapped(xmlNodePtr n)
{
    xmlNodePtr root = TreeRoot(n);
    if (IsOrphanRoot(root)) {
        ++orphans_[root];
    }
}

void DocumentState::NodeUnwrapped(xmlNodePtr n)
{
    // Without orphans every object's node is in the document's tree, which counts none: no
    // walk up to the root (the readers of a loaded document let go of an object per step).
    if (orphans_.empty()) {
        return;
    }
    xmlNodePtr root = TreeRoot(n);
    if (!IsOrphanRoot(root)) {
        return;
    }
    auto it = orphans_.find(root);
    if (it == orphans_.end()) {
        return;
    }
    if (--it->second <= 0) {
        orphans_.erase(it);
        ForgetCursors(root);
        FreeTree(root);
    }
}

void DocumentState::Detach(xmlNodePtr n)
{
    if (!n->parent) {
        return;
    }
    long count = CountWrapped(n);
    xmlNodePtr oldRoot = TreeRoot(n);
    ChildRemoving(n->parent, n);
    if (xmlDOMWrapRemoveNode(nullptr, doc_, n, 0) != 0) {
        xmlUnlinkNode(n);
    }
    n->parent = nullptr;
    n->next = nullptr;
    n->prev = nullptr;
    orphans_[n] = count;
    if (IsOrphanRoot(oldRoot)) {
        auto it = orphans_.find(oldRoot);
        if (it != orphans_.end()) {
            it->second -= count;
            Collect(oldRoot);
        }
    }
    Touch();
}

void DocumentState::Collect(xmlNodePtr root)
{
    auto it = orphans_.find(root);
    if (it != orphans_.end() && it->second <= 0) {
        orphans_.erase(it);
        ForgetCursors(root);
        FreeTree(root);
    }
}

long DocumentState::TakeOrphan(xmlNodePtr root)
{
    auto it = orphans_.find(root);
    if (it == orphans_.end()) {
        return 0;
    }
    long count = it->second;
    orphans_.erase(it);
    return count;
}

void DocumentState::AddToTreeOf(xmlNodePtr n, long count)
{
    xmlNodePtr root = TreeRoot(n);
    if (IsOrphanRoot(root)) {
        orphans_[root] += count;
    }
}

xmlNodePtr TreeRoot(xmlNodePtr n)
{
    while (n->parent) {
        n = n->parent;
    }
    return n;
}

bool ChildrenVisible(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        return true;
    default:
        return false;
    }
}

bool IsExposable(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_DTD_NODE:
        break;
    default:
        return false;
    }
    // Nodes inside an entity's replacement text, a DTD or an attribute's value belong to
    // libxml2's own structures.
    for (xmlNodePtr p = n->parent; p; p = p->parent) {
        if (!ChildrenVisible(p)) {
            return false;
        }
    }
    return true;
}

namespace {

// Visits n and its visible descendants and attributes, without recursion.
template <class F> void Walk(xmlNodePtr n, F&& visit)
{
    visit(n);
    if (!ChildrenVisible(n)) {
        return;
    }
    xmlNodePtr top = n;
    xmlNodePtr cur = n;
    for (;;) {
        if (cur->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = cur->properties; a; a = a->next) {
                visit(reinterpret_cast<xmlNodePtr>(a));
            }
        }
        if (ChildrenVisible(cur) && cur->children) {
            cur = cur->children;
            visit(cur);
            continue;
        }
        while (cur != top && !cur->next) {
            cur = cur->parent;
        }
        if (cur == top) {
            return;
        }
        cur = cur->next;
        visit(cur);
    }
}

} // namespace

long CountWrapped(xmlNodePtr n)
{
    long count = 0;
    Walk(n, [&](xmlNodePtr x) {
        if (x->_private) {
            ++count;
        }
    });
    return count;
}

void ClearMarks(xmlNodePtr n)
{
    Walk(n, [](xmlNodePtr x) { x->_private = nullptr; });
}

namespace {
// Children this close to the first are walked to without keeping a record of the parent.
constexpr LONG kWalkWithoutCursor = 16;
} // namespace

DocumentState::ChildCursor* DocumentState::CursorOf(xmlNodePtr parent) noexcept
{
    try {
        // A parent with many children is looked up again and again; bounds the records of
        // the many that are read once.
        if (cursors_.size() >= 4096 && cursors_.find(parent) == cursors_.end()) {
            cursors_.clear();
        }
        return &cursors_[parent];
    } catch (...) {
        return nullptr;
    }
}

xmlNodePtr DocumentState::ChildAt(xmlNodePtr parent, LONG index)
{
    if (index < 0) {
        return nullptr;
    }
    // Short walks near the first child need no record.
    ChildCursor* c = nullptr;
    if (auto it = cursors_.find(parent); it != cursors_.end()) {
        c = &it->second;
    } else if (index >= kWalkWithoutCursor) {
        c = CursorOf(parent);
    }
    LONG count = c ? c->count : -1;
    if (count >= 0 && index >= count) {
        return nullptr;
    }
    // Starts from the nearest of the first child, the last position and the last child.
    LONG at = 0;
    xmlNodePtr cur = parent->children;
    LONG distance = index;
    if (c && c->node) {
        LONG d = index >= c->index ? index - c->index : c->index - index;
        if (d < distance) {
            distance = d;
            at = c->index;
            cur = c->node;
        }
    }
    if (count > 0 && count - 1 - index < distance) {
        at = count - 1;
        cur = parent->last;
    }
    while (cur && at < index) {
        cur = cur->next;
        ++at;
    }
    while (cur && at > index) {
        cur = cur->prev;
        --at;
    }
    if (c) {
        if (cur) {
            c->index = index;
            c->node = cur;
        } else {
            // Walked forward off the end: at is the number of children.
            c->count = at;
        }
    }
    return cur;
}

LONG DocumentState::ChildCount(xmlNodePtr parent)
{
    auto it = cursors_.find(parent);
    if (it != cursors_.end() && it->second.count >= 0) {
        return it->second.count;
    }
    LONG count = 0;
    for (xmlNodePtr x = parent->children; x; x = x->next) {
        ++count;
    }
    ChildCursor* c = it != cursors_.end()          ? &it->second
                     : count >= kWalkWithoutCursor ? CursorOf(parent)
                                                   : nullptr;
    if (c) {
        c->count = count;
    }
    return count;
}

void DocumentState::ChildRemoving(xmlNodePtr parent, xmlNodePtr child)
{
    // Attributes hang off their element's attribute list, not its children.
    if (child->type == XML_ATTRIBUTE_NODE) {
        return;
    }
    auto it = cursors_.find(parent);
    if (it == cursors_.end()) {
        return;
    }
    ChildCursor& c = it->second;
    if (c.node == child) {
        if (child->prev) {
            c.node = child->prev;
            --c.index;
        } else {
            c.node = child->next;
        }
    } else if (c.node) {
        if (!child->prev) {
            --c.index; // the first child goes, the position was after it
        } else if (child->next) {
            c.node = nullptr; // somewhere in the middle: the position is no longer known
        }
    }
    if (!c.node) {
        c.index = -1;
    }
    if (c.count > 0) {
        --c.count;
    }
}

void DocumentState::ChildInserted(xmlNodePtr parent, xmlNodePtr child)
{
    if (child->type == XML_ATTRIBUTE_NODE) {
        return;
    }
    auto it = cursors_.find(parent);
    if (it == cursors_.end()) {
        return;
    }
    ChildCursor& c = it->second;
    if (c.node && child->next) {
        if (!child->prev || child->next == c.node) {
            ++c.index; // inserted before the position
        } else {
            c.node = nullptr;
            c.index = -1;
        }
    }
    if (c.count >= 0) {
        ++c.count;
    }
}

void DocumentState::ForgetCursors(xmlNodePtr root)
{
    if (cursors_.empty()) {
        return;
    }
    Walk(root, [&](xmlNodePtr x) { cursors_.erase(x); });
}

void FreeTree(xmlNodePtr n)
{
    if (n->type == XML_ATTRIBUTE_NODE) {
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
    } else {
        xmlFreeNode(n);
    }
}

void RebindTree(xmlNodePtr n, DocumentState* state)
{
    Walk(n, [&](xmlNodePtr x) {
        if (x->_private) {
            static_cast<CNode*>(static_cast<NodeIdentity*>(x->_private))->Rebind(state);
        }
    });
}

IXMLDOMNode* Wrap(DocumentState* state, xmlNodePtr n)
{
    if (!n) {
        return nullptr;
    }
    if (n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE) {
        IXMLDOMDocument* doc = DocumentObject(state);
        return doc;
    }
    if (n->_private) {
        auto* object = static_cast<CNode*>(static_cast<NodeIdentity*>(n->_private));
        object->AddRef();
        return object->AsNode();
    }
    auto* object = new (std::nothrow) CNode(state, n);
    return object ? object->AsNode() : nullptr;
}

IXMLDOMDocument* DocumentObject(DocumentState* state)
{
    if (state->owner) {
        state->owner->AddRef();
        return state->owner;
    }
    auto* doc = new (std::nothrow) CDocument(state);
    return doc;
}

NodeIdentity* IdentityOf(IUnknown* object)
{
    if (!object) {
        return nullptr;
    }
    void* found = nullptr;
    if (FAILED(object->QueryInterface(kIidNodeIdentity, &found)) || !found) {
        return nullptr;
    }
    // The caller holds the object; the identity answer added no reference.
    return static_cast<NodeIdentity*>(found);
}

std::string ToUtf8(BSTR s)
{
    if (!s) {
        return {};
    }
    return ToUtf8(std::u16string_view(s, SysStringLen(s)));
}

std::string ToUtf8(std::u16string_view s)
{
    // Names and numbers are ASCII, whose UTF-8 is one byte per unit: copied without the general
    // conversion, which costs far more than the copy for the short texts that pass here most.
    std::string ascii(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0x80) {
            return Platform::Utf16ToUtf8(s);
        }
        ascii[i] = static_cast<char>(s[i]);
    }
    return ascii;
}

namespace {

// Decodes one UTF-8 sequence at s[i]; malformed input gives U+FFFD for its first byte.
char32_t DecodeUtf8(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t value = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(length);
    return value;
}

// The number of UTF-16 units the UTF-8 text decodes to.
size_t Utf16Units(std::string_view utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        // ASCII, nearly all of a document's markup, is one unit per byte without decoding.
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        units += DecodeUtf8(utf8, i) >= 0x10000 ? 2 : 1;
    }
    return units;
}

// Decodes the UTF-8 text into out, which has room for Utf16Units(utf8) units.
void DecodeInto(std::string_view utf8, char16_t* out)
{
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *out++ = static_cast<char16_t>(utf8[i++]);
            continue;
        }
        char32_t c = DecodeUtf8(utf8, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(c);
        }
    }
}

} // namespace

BSTR ToBstr(std::string_view utf8)
{
    // Measured first, so the text is decoded straight into the BSTR: the texts of whole
    // documents pass here.
    size_t units = Utf16Units(utf8);
    if (units > 0x3FFFFFFFu) {
        return nullptr;
    }
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!text) {
        return nullptr;
    }
    DecodeInto(utf8, text);
    return text;
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string text(Utf16Units(utf8), u'\0');
    DecodeInto(utf8, text.data());
    return text;
}

void AssignUtf16(std::string_view utf8, std::u16string* text)
{
    // Into the string's own storage: a reader that keeps one string for its attribute reads
    // allocates nothing once the string is long enough. ASCII is copied in one pass.
    text->resize(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            text->resize(Utf16Units(utf8));
            DecodeInto(utf8, text->data());
            return;
        }
        (*text)[i] = c;
    }
}

BSTR ToBstr(const xmlChar* utf8)
{
    return ToBstr(std::string_view(utf8 ? reinterpret_cast<const char*>(utf8) : ""));
}

std::u16string BstrText(BSTR s)
{
    return s ? std::u16string(s, SysStringLen(s)) : std::u16string();
}

} // namespace MsXml
