#include "platform/msxml/AttributeText.h"

#include "platform/com/ComBstr.h"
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

// The name get_nodeName gives, as parts: prefix (may be empty) and local part. A prefix is
// joined to the local part with a colon.
void NameParts(xmlNodePtr n, std::string_view* prefix, std::string_view* local)
{
    *prefix = {};
    switch (n->type) {
    case XML_TEXT_NODE:
        *local = "#text";
        return;
    case XML_CDATA_SECTION_NODE:
        *local = "#cdata-section";
        return;
    case XML_COMMENT_NODE:
        *local = "#comment";
        return;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        *local = "#document";
        return;
    case XML_DOCUMENT_FRAG_NODE:
        *local = "#document-fragment";
        return;
    default:
        *local = n->name ? reinterpret_cast<const char*>(n->name) : "";
        if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix) {
            *prefix = reinterpret_cast<const char*>(n->ns->prefix);
        }
        return;
    }
}

bool IsAscii(std::u16string_view s)
{
    for (char16_t c : s) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// An ASCII name against UTF-8 parts: an ASCII character is one byte in UTF-8 and no byte of a
// longer sequence (nor a malformed byte, which reads as U+FFFD) equals one.
bool AsciiEquals(std::u16string_view name, std::string_view prefix, std::string_view local)
{
    const size_t length = prefix.empty() ? local.size() : prefix.size() + 1 + local.size();
    if (name.size() != length) {
        return false;
    }
    size_t i = 0;
    auto same = [&](std::string_view part) {
        for (char c : part) {
            if (name[i++] != static_cast<unsigned char>(c)) {
                return false;
            }
        }
        return true;
    };
    if (!prefix.empty()) {
        if (!same(prefix) || name[i++] != u':') {
            return false;
        }
    }
    return same(local);
}

// How many characters of the C string match the name from position `from` on. The count stops
// at the C string's NUL, so a NUL in the name never matches, as the stored names end there.
size_t AsciiPrefixLength(const xmlChar* text, std::u16string_view name, size_t from)
{
    size_t i = 0;
    while (from + i < name.size() && text[i] != 0 && text[i] == name[from + i]) {
        ++i;
    }
    return i;
}

// FindAttribute's answer for an ASCII name, compared with the stored UTF-8 names unit by unit
// (an ASCII character is one byte in UTF-8 and no byte of a longer sequence equals one), so the
// name needs no conversion per look-up. Most attributes already differ in their first
// character, which is tested before anything else.
xmlAttrPtr FindAsciiAttribute(xmlNodePtr element, std::u16string_view name)
{
    if (name.empty()) {
        return NodeOps::FindAttribute(element, {});
    }
    const char16_t first = name[0];
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        const xmlChar* local = a->name ? a->name : reinterpret_cast<const xmlChar*>("");
        if (!(a->ns && a->ns->prefix)) {
            if (local[0] != first) {
                continue;
            }
            const size_t same = AsciiPrefixLength(local, name, 0);
            if (same == name.size() && local[same] == 0) {
                return a;
            }
            continue;
        }
        // "prefix:name", the prefix and the name compared where they stand.
        const xmlChar* prefix = a->ns->prefix;
        const size_t inPrefix = AsciiPrefixLength(prefix, name, 0);
        if (prefix[inPrefix] != 0 || inPrefix >= name.size() || name[inPrefix] != u':') {
            continue;
        }
        const size_t inLocal = AsciiPrefixLength(local, name, inPrefix + 1);
        if (inPrefix + 1 + inLocal == name.size() && local[inLocal] == 0) {
            return a;
        }
    }
    return nullptr;
}

// Whether the C string stands in the name from position at on, every character of it ASCII;
// at moves past it. The caller makes sure the name is long enough.
bool SameAscii(const char* text, std::u16string_view name, size_t& at)
{
    for (; *text; ++text, ++at) {
        if (name[at] >= 0x80 || name[at] != static_cast<unsigned char>(*text)) {
            return false;
        }
    }
    return true;
}

// Whether the stored name parts are the qualified UTF-8 name, as FindAttribute compares them.
bool SameQualifiedName(std::string_view prefix, std::string_view local, std::string_view wanted)
{
    if (prefix.empty()) {
        return wanted == local;
    }
    if (wanted.size() <= prefix.size() || wanted.substr(0, prefix.size()) != prefix ||
        wanted[prefix.size()] != ':') {
        return false;
    }
    return wanted.substr(prefix.size() + 1) == local;
}

} // namespace

HRESULT NodeNameIs(IXMLDOMNode* node, std::u16string_view name)
{
    NodeIdentity* self = Identity(node);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        std::string_view prefix;
        std::string_view local;
        NameParts(self->Node(), &prefix, &local);
        if (IsAscii(name)) {
            return AsciiEquals(name, prefix, local) ? S_OK : S_FALSE;
        }
        std::string joined =
            prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
        return ToUtf16(joined) == name ? S_OK : S_FALSE;
    });
}

HRESULT FirstChildNamed(IXMLDOMNode* parent, std::u16string_view name, IXMLDOMNode** found)
{
    if (!found) {
        return E_POINTER;
    }
    *found = nullptr;
    NodeIdentity* self = Identity(parent);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self->Node();
        if (!ChildrenVisible(n)) {
            return S_FALSE;
        }
        const bool ascii = IsAscii(name);
        // An ASCII name is its own UTF-8, compared with an element's name in place.
        char bytes[64];
        const bool plain = ascii && name.size() <= sizeof bytes;
        if (plain) {
            for (size_t i = 0; i < name.size(); ++i) {
                bytes[i] = static_cast<char>(name[i]);
            }
        }
        const std::string_view utf8(bytes, plain ? name.size() : 0);
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (plain && c->type == XML_ELEMENT_NODE && !(c->ns && c->ns->prefix)) {
                if (NodeOps::SameName(c->name, utf8)) {
                    *found = Wrap(self->State(), c);
                    return *found ? S_OK : E_OUTOFMEMORY;
                }
                continue;
            }
            std::string_view prefix;
            std::string_view local;
            NameParts(c, &prefix, &local);
            bool same = false;
            if (ascii) {
                same = AsciiEquals(name, prefix, local);
            } else {
                std::string joined =
                    prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
                same = ToUtf16(joined) == name;
            }
            if (same) {
                *found = Wrap(self->State(), c);
                return *found ? S_OK : E_OUTOFMEMORY;
            }
        }
        return S_FALSE;
    });
}

HRESULT ElementChildren(IXMLDOMNode* parent, std::vector<IXMLDOMNode*>* children)
{
    if (!children) {
        return E_POINTER;
    }
    NodeIdentity* self = Identity(parent);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self->Node();
        if (!ChildrenVisible(n)) {
            return S_OK;
        }
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) {
                continue;
            }
            // Room first, so the reference is never lost to a failed push_back.
            if (children->size() == children->capacity()) {
                children->reserve(children->empty() ? 8 : 2 * children->size());
            }
            IXMLDOMNode* child = Wrap(self->State(), c);
            if (!child) {
                return E_OUTOFMEMORY;
            }
            children->push_back(child);
        }
        return S_OK;
    });
}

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

HRESULT GetNodeTextUtf8(IXMLDOMNode* node, std::string* text)
{
    if (!text) {
        return E_POINTER;
    }
    NodeIdentity* self = Identity(node);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        *text = NodeOps::Content(self->Node());
        return S_OK;
    });
}

HRESULT GetAttributeUtf8(IXMLDOMNode* element, std::u16string_view name, std::string_view* utf8,
                         std::string* scratch)
{
    if (!utf8 || !scratch) {
        return E_POINTER;
    }
    // Empty, yet followed by a NUL like every answer.
    *utf8 = std::string_view("", 0);
    NodeIdentity* self = Identity(element);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self->Node();
        if (n->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        // An ASCII name is its own UTF-8: looked up without making a string.
        xmlAttrPtr a = IsAscii(name) ? FindAsciiAttribute(n, name) : NodeOps::FindAttribute(n, ToUtf8(name));
        if (!a) {
            return S_FALSE;
        }
        // A value of one text node (no entity references), as parsed values mostly are, is
        // read where it stands; an attribute without children has the empty text.
        xmlNodePtr value = a->children;
        if (!value) {
            return S_OK;
        }
        if (!value->next && value->type == XML_TEXT_NODE) {
            *utf8 = value->content ? std::string_view(reinterpret_cast<const char*>(value->content))
                                   : std::string_view("", 0);
            return S_OK;
        }
        *scratch = NodeOps::Content(reinterpret_cast<xmlNodePtr>(a));
        *utf8 = *scratch;
        return S_OK;
    });
}

HRESULT AttributeTable::Read(IXMLDOMNode* element)
{
    count_ = 0;
    more_.clear();
    joined_.clear();
    NodeIdentity* self = Identity(element);
    if (!self) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        xmlNodePtr n = self->Node();
        if (n->type != XML_ELEMENT_NODE) {
            return E_FAIL;
        }
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            Entry entry;
            entry.local = a->name ? reinterpret_cast<const char*>(a->name) : "";
            entry.prefix = a->ns && a->ns->prefix ? reinterpret_cast<const char*>(a->ns->prefix) : nullptr;
            entry.size = std::char_traits<char>::length(entry.local);
            if (entry.prefix) {
                entry.size += std::char_traits<char>::length(entry.prefix) + 1;
            }
            // The same value GetAttributeUtf8 gives: one text node read where it stands, no
            // children the empty text, several nodes joined.
            xmlNodePtr value = a->children;
            if (!value) {
                entry.value = "";
            } else if (!value->next && value->type == XML_TEXT_NODE) {
                entry.value = value->content ? reinterpret_cast<const char*>(value->content) : "";
            } else {
                joined_.push_back(
                    std::make_unique<std::string>(NodeOps::Content(reinterpret_cast<xmlNodePtr>(a))));
                entry.value = joined_.back()->c_str();
            }
            if (count_ < kInline) {
                inline_[count_++] = entry;
                continue;
            }
            if (more_.empty()) {
                more_.assign(inline_, inline_ + count_);
            }
            more_.push_back(entry);
            ++count_;
        }
        return S_OK;
    });
}

HRESULT AttributeTable::Find(std::u16string_view name, std::string_view* utf8) const
{
    if (!utf8) {
        return E_POINTER;
    }
    *utf8 = std::string_view("", 0);
    const Entry* entries = Entries();
    const Entry* found = nullptr;
    // The ASCII comparison of FindAsciiAttribute, with the lengths compared first. A character
    // beyond ASCII never matches a byte here, so a name that is not ASCII is found only by the
    // comparison in UTF-8 below, which it needs.
    for (size_t i = 0; i < count_ && !found; ++i) {
        const Entry& e = entries[i];
        if (e.size != name.size() || name.empty()) {
            continue;
        }
        // The lengths agree, so the parts end where the name ends.
        size_t at = 0;
        if (e.prefix && !(SameAscii(e.prefix, name, at) && name[at++] == u':')) {
            continue;
        }
        if (SameAscii(e.local, name, at)) {
            found = &e;
        }
    }
    if (!found && (name.empty() || !IsAscii(name))) {
        HRESULT hr = Guarded([&]() -> HRESULT {
            const std::string wanted = ToUtf8(name);
            for (size_t i = 0; i < count_ && !found; ++i) {
                const Entry& e = entries[i];
                if (SameQualifiedName(e.prefix ? e.prefix : "", e.local, wanted)) {
                    found = &e;
                }
            }
            return S_OK;
        });
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (!found) {
        return S_FALSE;
    }
    *utf8 = std::string_view(found->value);
    return S_OK;
}

namespace {

// A look-up's answer as UTF-16: the text for S_OK, an empty one otherwise, and the answer.
HRESULT Utf16Answer(HRESULT hr, std::string_view utf8, std::u16string* text)
{
    return Guarded([&]() -> HRESULT {
        text->clear();
        if (hr == S_OK) {
            AssignUtf16(utf8, text);
        }
        return hr;
    });
}

} // namespace

HRESULT AttributeTable::FindText(std::u16string_view name, std::u16string* text) const
{
    if (!text) {
        return E_POINTER;
    }
    std::string_view utf8;
    return Utf16Answer(Find(name, &utf8), utf8, text);
}

HRESULT GetAttributeText(IXMLDOMNode* element, std::u16string_view name, std::u16string* text)
{
    if (!text) {
        return E_POINTER;
    }
    std::string_view utf8;
    std::string scratch;
    HRESULT hr = GetAttributeUtf8(element, name, &utf8, &scratch);
    if (hr == E_NOINTERFACE) {
        return hr;
    }
    return Utf16Answer(hr, utf8, text);
}

HRESULT AppendElement(IXMLDOMNode* parent, std::u16string_view name, IXMLDOMNode** appended)
{
    if (!appended) {
        return E_POINTER;
    }
    *appended = nullptr;
    NodeIdentity* self = Identity(parent);
    if (!self || self->Node()->type != XML_ELEMENT_NODE) {
        return E_NOINTERFACE;
    }
    return Guarded([&]() -> HRESULT {
        std::string qualified = ToUtf8(name);
        if (!NodeOps::IsAttributeName(qualified)) {
            return E_INVALIDARG;
        }
        DocumentState* state = self->State();
        xmlNodePtr n = NodeOps::AppendNewElement(state, self->Node(), qualified);
        if (!n) {
            return E_OUTOFMEMORY;
        }
        IXMLDOMNode* node = Wrap(state, n);
        if (!node) {
            // Without its object the element cannot be handed out: it leaves the tree again.
            state->Detach(n);
            state->Collect(n);
            return E_OUTOFMEMORY;
        }
        *appended = node;
        return S_OK;
    });
}

std::u16string StoredText(std::u16string_view text)
{
    // ASCII without a NUL is stored as it stands: the common case skips both conversions.
    bool plain = true;
    for (char16_t c : text) {
        if (c == 0 || c >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return std::u16string(text);
    }
    std::string utf8 = ToUtf8(text);
    // The element keeps the text as a C string.
    utf8.resize(std::char_traits<char>::length(utf8.c_str()));
    return ToUtf16(utf8);
}

HRESULT StoredVariantText(const VARIANT& value, std::u16string* text)
{
    if (!text) {
        return E_POINTER;
    }
    return Guarded([&]() -> HRESULT {
        text->clear();
        if (value.vt == VT_BSTR) {
            *text = StoredText(BstrText(value.bstrVal));
            return S_OK;
        }
        Com::Variant converted;
        HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
        if (FAILED(hr)) {
            return hr;
        }
        *text = StoredText(BstrText(converted.bstrVal));
        return S_OK;
    });
}

bool IsAttributeName(std::u16string_view name)
{
    return NodeOps::IsAttributeName(ToUtf8(name));
}

} // namespace MsXml
