#include "platform/msxml/MarkupTree.h"

#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomTree.h"

#include <array>
#include <unordered_map>

namespace MsXml {

namespace {

constexpr uint32_t kNoName = 0xFFFFFFFFu;

// A character reference with upper-case hex digits and no leading zeros ("&#xE9;"), as the
// DOM's writer makes them.
void AppendHexReference(std::string& out, uint32_t value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out.append("&#x");
    while (count > 0) {
        out.push_back(digits[--count]);
    }
    out.push_back(';');
}

bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The escape of one ASCII character in an attribute value, or null when it stands as it is.
const char* AsciiEscape(unsigned char c)
{
    switch (c) {
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    case '\t':
        return "&#9;";
    case '"':
        return "&quot;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    default:
        return nullptr;
    }
}

// An attribute value (already cut at its first NUL) as the DOM's writer escapes it for a
// document that names no encoding: the markup characters and white space other than a blank by
// entities, every character beyond ASCII by a character reference; bytes that are no UTF-8, or
// decode to no XML character, each by a reference of their own, a last byte as it stands.
void AppendEscapedValue(std::string& out, std::string_view value)
{
    const size_t size = value.size();
    // The byte at i, 0 past the end (the writer reads a C string).
    auto at = [&](size_t i) { return i < size ? static_cast<unsigned char>(value[i]) : 0u; };
    size_t base = 0;
    size_t cur = 0;
    auto flush = [&] { out.append(value.data() + base, cur - base); };
    while (cur < size) {
        unsigned int c = at(cur);
        if (c < 0x80) {
            if (const char* escape = AsciiEscape(static_cast<unsigned char>(c))) {
                flush();
                out.append(escape);
                base = ++cur;
            } else {
                ++cur;
            }
            continue;
        }
        if (at(cur + 1) == 0) {
            ++cur;
            continue;
        }
        flush();
        uint32_t code = 0;
        size_t length = 1;
        if (c < 0xC0) {
            AppendHexReference(out, c);
            base = ++cur;
            continue;
        }
        if (c < 0xE0) {
            code = ((c & 0x1F) << 6) | (at(cur + 1) & 0x3F);
            length = 2;
        } else if (c < 0xF0 && at(cur + 2) != 0) {
            code = ((c & 0x0F) << 12) | ((at(cur + 1) & 0x3F) << 6) | (at(cur + 2) & 0x3F);
            length = 3;
        } else if (c < 0xF8 && at(cur + 2) != 0 && at(cur + 3) != 0) {
            code = ((c & 0x07) << 18) | ((at(cur + 1) & 0x3F) << 12) | ((at(cur + 2) & 0x3F) << 6) |
                   (at(cur + 3) & 0x3F);
            length = 4;
        }
        if (length == 1 || !IsXmlChar(code)) {
            AppendHexReference(out, c);
            base = ++cur;
            continue;
        }
        AppendHexReference(out, code);
        cur += length;
        base = cur;
    }
    flush();
}

} // namespace

struct MarkupTree::Name
{
    std::u16string key;
    std::string utf8;
    // ' name="', the start of the name's attribute markup.
    std::string attributeStart;
    bool valid = false;
};

struct MarkupTree::Names
{
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
    };
    std::unordered_map<std::u16string, uint32_t, Hash, std::equal_to<>> index;
    std::deque<Name> table;
    // The names a writer passes again and again are the same few constants: the last index
    // found for a text at an address, checked against the name's text before use.
    struct Recent
    {
        const char16_t* data = nullptr;
        uint32_t index = 0;
    };
    std::array<Recent, 128> recent;
};

struct MarkupTree::Element
{
    uint32_t name = kNoName; // kNoName: a copied fragment, whose markup is the span
    // A bit for each attribute name index modulo 64 that the element has: a name whose bit is
    // clear is certainly new.
    uint64_t nameBits = 0;
    size_t begin = 0;
    size_t length = 0;
    // A fragment's markup held by the caller (AppendMarkupView), else null: the span holds it.
    const char* view = nullptr;
    Element* firstChild = nullptr;
    Element* lastChild = nullptr;
    Element* next = nullptr;
};

MarkupTree::MarkupTree() : names_(std::make_unique<Names>()) {}

MarkupTree::~MarkupTree() = default;

uint32_t MarkupTree::NameIndex(std::u16string_view name)
{
    Names::Recent& recent = names_->recent[(reinterpret_cast<uintptr_t>(name.data()) >> 1) % 128];
    if (recent.data && recent.data == name.data() && names_->table[recent.index].key == name) {
        return recent.index;
    }
    if (auto found = names_->index.find(name); found != names_->index.end()) {
        recent = {name.data(), found->second};
        return found->second;
    }
    Name entry;
    entry.key = std::u16string(name);
    entry.utf8 = ToUtf8(name);
    entry.valid = NodeOps::IsAttributeName(entry.utf8);
    entry.attributeStart = " " + entry.utf8 + "=\"";
    auto index = static_cast<uint32_t>(names_->table.size());
    names_->table.push_back(std::move(entry));
    names_->index.emplace(std::u16string(name), index);
    recent = {name.data(), index};
    return index;
}

MarkupTree::Element* MarkupTree::NewChild(Element* parent)
{
    Element& element = elements_.emplace_back();
    if (parent) {
        if (parent->lastChild) {
            parent->lastChild->next = &element;
        } else {
            parent->firstChild = &element;
        }
        parent->lastChild = &element;
    }
    return &element;
}

MarkupTree::Element* MarkupTree::AppendRoot(std::u16string_view name)
{
    uint32_t index = NameIndex(name);
    if (root_ || !names_->table[index].valid) {
        return nullptr;
    }
    root_ = NewChild(nullptr);
    root_->name = index;
    markupEstimate_ += 2 * names_->table[index].utf8.size() + 5;
    return root_;
}

MarkupTree::Element* MarkupTree::AppendElement(Element* parent, std::u16string_view name)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    uint32_t index = NameIndex(name);
    if (!names_->table[index].valid) {
        return nullptr;
    }
    Element* element = NewChild(parent);
    element->name = index;
    markupEstimate_ += 2 * names_->table[index].utf8.size() + 5;
    return element;
}

namespace {

// Unlinks the empty children of the element, deepest first; true when the element is then
// empty itself. A fragment is never empty.
bool PruneEmpty(MarkupTree::Element* element);

} // namespace

void MarkupTree::RemoveEmptyElements()
{
    if (root_ && PruneEmpty(root_)) {
        root_ = nullptr;
    }
}

bool MarkupTree::HasFragments() const
{
    for (const Element& element : elements_) {
        if (element.name == kNoName) {
            return true;
        }
    }
    return false;
}

namespace {

bool PruneEmpty(MarkupTree::Element* element)
{
    if (element->name == kNoName) {
        return false;
    }
    MarkupTree::Element* first = nullptr;
    MarkupTree::Element* last = nullptr;
    for (MarkupTree::Element* child = element->firstChild; child;) {
        MarkupTree::Element* next = child->next;
        if (!PruneEmpty(child)) {
            (last ? last->next : first) = child;
            last = child;
        }
        child = next;
    }
    if (last) {
        last->next = nullptr;
    }
    element->firstChild = first;
    element->lastChild = last;
    return !first && element->length == 0;
}

} // namespace

MarkupTree::Element* MarkupTree::AppendMarkup(Element* parent, std::u16string_view markup)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    return AppendMarkupUtf8(parent, ToUtf8(markup));
}

MarkupTree::Element* MarkupTree::AppendMarkupUtf8(Element* parent, std::string_view markup)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    Element* element = NewChild(parent);
    element->begin = attributes_.size();
    element->length = markup.size();
    attributes_.append(markup);
    return element;
}

MarkupTree::Element* MarkupTree::AppendMarkupView(Element* parent, std::string_view markup)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    Element* element = NewChild(parent);
    element->view = markup.data();
    element->length = markup.size();
    markupEstimate_ += markup.size();
    return element;
}

void MarkupTree::MoveAttributesToEnd(Element* element)
{
    if (element->length == 0) {
        element->begin = attributes_.size();
        return;
    }
    if (element->begin + element->length == attributes_.size()) {
        return;
    }
    // The old span stays behind unused: an element whose attributes are set between those of
    // others is rare (the document element's last ones).
    size_t begin = attributes_.size();
    attributes_.reserve(begin + element->length);
    attributes_.append(attributes_.data() + element->begin, element->length);
    element->begin = begin;
}

HRESULT MarkupTree::Store(Element* element, std::u16string_view name, std::string_view utf8)
{
    if (!element || element->name == kNoName) {
        return E_FAIL;
    }
    uint32_t index = NameIndex(name);
    const Name& entry = names_->table[index];
    if (!entry.valid) {
        return E_INVALIDARG;
    }
    // The element keeps the value as a C string.
    std::string_view value = utf8.substr(0, utf8.find('\0'));
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (element->nameBits & bit) {
        // A quote inside a value is always escaped, so ' name="' starts an attribute wherever
        // it occurs in the element's markup.
        std::string_view markup(attributes_.data() + element->begin, element->length);
        size_t at = markup.find(entry.attributeStart);
        if (at != std::string_view::npos) {
            size_t valueEnd = markup.find('"', at + entry.attributeStart.size());
            std::string replaced(markup.substr(0, at));
            replaced.append(entry.attributeStart);
            AppendEscapedValue(replaced, value);
            replaced.append(markup.substr(valueEnd));
            element->begin = attributes_.size();
            element->length = replaced.size();
            attributes_.append(replaced);
            return S_OK;
        }
    }
    MoveAttributesToEnd(element);
    size_t before = attributes_.size();
    attributes_.append(entry.attributeStart);
    AppendEscapedValue(attributes_, value);
    attributes_.push_back('"');
    element->length += attributes_.size() - before;
    element->nameBits |= bit;
    return S_OK;
}

HRESULT MarkupTree::SetAttributeText(Element* element, std::u16string_view name, std::u16string_view text)
{
    return Guarded([&]() -> HRESULT {
        // ASCII texts, the common case, need no conversion.
        size_t ascii = 0;
        while (ascii < text.size() && text[ascii] < 0x80) {
            ++ascii;
        }
        if (ascii == text.size()) {
            scratch_.resize(text.size());
            for (size_t i = 0; i < text.size(); ++i) {
                scratch_[i] = static_cast<char>(text[i]);
            }
            return Store(element, name, scratch_);
        }
        return Store(element, name, ToUtf8(text));
    });
}

HRESULT MarkupTree::SetAttributeUtf8(Element* element, std::u16string_view name, std::string_view utf8)
{
    return Guarded([&] { return Store(element, name, utf8); });
}

void MarkupTree::Write(const Element* element, std::string& out, const Flush& flush) const
{
    if (flush && out.size() >= kPieceSize) {
        flush(out);
    }
    if (element->name == kNoName) {
        if (element->view) {
            out.append(element->view, element->length);
        } else {
            out.append(attributes_, element->begin, element->length);
        }
        return;
    }
    const std::string& name = names_->table[element->name].utf8;
    out.push_back('<');
    out.append(name);
    out.append(attributes_, element->begin, element->length);
    if (!element->firstChild) {
        out.append("/>");
        return;
    }
    out.push_back('>');
    for (const Element* child = element->firstChild; child; child = child->next) {
        Write(child, out, flush);
    }
    out.append("</");
    out.append(name);
    out.push_back('>');
}

void MarkupTree::WriteDocument(std::string& out, const Flush& flush) const
{
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    if (root_) {
        Write(root_, out, flush);
        out.append("\r\n");
    }
}

std::string MarkupTree::Text() const
{
    std::string out;
    out.reserve(attributes_.size() + markupEstimate_ + 64);
    WriteDocument(out, nullptr);
    return out;
}

HRESULT MarkupTree::Save(std::u16string_view location) const
{
    // Written in pieces as it is made: the text of a large project is never held whole.
    return Guarded([&] {
        return SaveMarkupPieces(std::u16string(location), [&](const MarkupSink& sink) {
            std::string piece;
            piece.reserve(kPieceSize + 4096);
            bool written = true;
            WriteDocument(piece, [&](std::string& out) {
                written = written && sink(out);
                out.clear();
            });
            return written && sink(piece);
        });
    });
}

} // namespace MsXml
