#include "platform/msxml/MarkupTree.h"

#include "platform/com/ComBstr.h"
#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomTree.h"
#include "platform/msxml/XmlEscape.h"
#include "platform/win/WinString.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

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
constexpr const char* AsciiEscape(unsigned char c)
{
    return XmlEscapeOf(c, XmlEscaping::Attribute);
}

// The bytes an attribute value holds as they stand: ASCII other than the escaped ones.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c) {
        plain[static_cast<size_t>(c)] = AsciiEscape(static_cast<unsigned char>(c)) == nullptr;
    }
    return plain;
}();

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
        // The plain run first: most values are digits and names.
        while (cur < size && kPlain[static_cast<unsigned char>(value[cur])]) {
            ++cur;
        }
        if (cur == size) {
            break;
        }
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

// The text of an attribute value escaped by AppendEscapedValue.
std::string UnescapedValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            out.push_back(value[i++]);
            continue;
        }
        const size_t end = value.find(';', i);
        std::string_view entity =
            value.substr(i, end == std::string_view::npos ? value.size() - i : end - i + 1);
        if (entity == "&quot;") {
            out.push_back('"');
        } else if (entity == "&lt;") {
            out.push_back('<');
        } else if (entity == "&gt;") {
            out.push_back('>');
        } else if (entity == "&amp;") {
            out.push_back('&');
        } else if (entity.size() > 3 && entity.substr(0, 2) == "&#") {
            const bool hex = entity[2] == 'x';
            uint32_t code = 0;
            for (char c : entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3))) {
                const int digit = c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                         : 0;
                code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            }
            Platform::AppendUtf8(out, static_cast<char32_t>(code));
        } else {
            out.append(entity);
        }
        i += entity.size();
    }
    return out;
}

// The text as UTF-16 into out (room for all its bytes) when it is all ASCII; false, with out
// partly written, when it is not. Many bytes at a time: a job's markup runs to megabytes.
bool WidenAscii(std::string_view text, char16_t* __restrict out)
{
    const auto* __restrict in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) != 0) {
            return false;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, in + i, 8);
        if (word & 0x8080808080808080ull) {
            return false;
        }
        for (size_t k = 0; k < 8; ++k) {
            out[i + k] = in[i + k];
        }
    }
    for (; i < n; ++i) {
        if (in[i] >= 0x80) {
            return false;
        }
        out[i] = in[i];
    }
    return true;
}

} // namespace

struct MarkupTree::Name
{
    std::u16string key;
    std::string utf8;
    // ' name="', the start of the name's attribute markup.
    std::string attributeStart;
    uint32_t index = 0;
    bool valid = false;
    // The text holds no NUL (it can be compared with a NUL-ended text in place).
    bool terminated = false;
    // It is also all ASCII: its UTF-8, held in the entry itself for a short name, is the same
    // characters, so a comparison reads no further memory than the entry's.
    bool ascii = false;
};

struct MarkupTree::NameSlot
{
    const char16_t* data = nullptr;
    size_t size = 0;
    // The name's entry in the table (an entry of the table never moves).
    const Name* entry = nullptr;
};

struct MarkupTree::Names
{
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
    };
    std::unordered_map<std::u16string, uint32_t, Hash, std::equal_to<>> index;
    // The names by index; an entry never moves once made. Reached with one load rather than a
    // deque's division, since every element and attribute reads its name's entry.
    struct Table
    {
        std::vector<std::unique_ptr<Name>> entries;
        Name& operator[](size_t i) const { return *entries[i]; }
        size_t size() const { return entries.size(); }
        Name& back() const { return *entries.back(); }
        void push_back(Name&& name) { entries.push_back(std::make_unique<Name>(std::move(name))); }
        void clear() { entries.clear(); }
    };
    Table table;
    // The names a writer passes again and again are the same few constants: the last index
    // found for a text at an address, checked against the name's text before use. The slot is
    // taken from all bits of the address: constants of several sources lie far apart with the
    // same low bits, and a writer of one element uses dozens of them.
    using Recent = NameSlot;
    static constexpr unsigned kRecentBits = 10;
    std::array<Recent, size_t{1} << kRecentBits> recent;
    Recent& RecentSlot(const char16_t* data)
    {
        const uint64_t mixed =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)) * 0x9E3779B97F4A7C15ull;
        return recent[static_cast<size_t>(mixed >> (64 - kRecentBits))];
    }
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
    Element* parent = nullptr;
    uint32_t childCount = 0;
    uint32_t attributeCount = 0;
    // The document element, or a child of an element.
    bool linked = false;
};

struct MarkupTree::Kept
{
    // Block b, where one is kept, holds BlockSize(b) elements.
    std::vector<std::unique_ptr<Element[]>> blocks;
    size_t blockBytes = 0;
    // Empty, with its room.
    std::string text;
    // Empty.
    std::unique_ptr<Names> names;
    std::string piece;

    // The thread's writing piece (empty, with room for a piece), to be given back.
    static std::string TakePiece()
    {
        std::string piece;
        if (Kept* kept = ThreadKept()) {
            piece.swap(kept->piece);
        }
        piece.clear();
        piece.reserve(kPieceSize + 4096);
        return piece;
    }
    static void GiveBack(std::string& piece)
    {
        Kept* kept = ThreadKept();
        if (kept && piece.capacity() > kept->piece.capacity() && piece.capacity() <= 2 * kPieceSize) {
            piece.clear();
            kept->piece.swap(piece);
        }
    }
};

namespace {

// Set when the thread's kept store is destroyed: a tree released after it keeps nothing.
thread_local bool keptGone = false;

} // namespace

MarkupTree::Kept* MarkupTree::ThreadKept()
{
    struct Owner
    {
        Kept kept;
        ~Owner() { keptGone = true; }
    };
    if (keptGone) {
        return nullptr;
    }
    thread_local Owner owner;
    return &owner.kept;
}

size_t MarkupTree::BlockSize(size_t index)
{
    return index >= 16 ? kMaxBlock : std::min(kMaxBlock, kFirstBlock << index);
}

MarkupTree::MarkupTree()
{
    if (Kept* kept = ThreadKept()) {
        names_ = std::move(kept->names);
        attributes_.swap(kept->text);
    }
    if (!names_) {
        names_ = std::make_unique<Names>();
    }
}

MarkupTree::~MarkupTree()
{
    Kept* kept = ThreadKept();
    if (!kept) {
        return;
    }
    if (!kept->names) {
        names_->index.clear();
        names_->table.clear();
        names_->recent.fill({});
        kept->names = std::move(names_);
    }
    if (attributes_.capacity() > kept->text.capacity() && attributes_.capacity() <= kKeptBytes / 2) {
        attributes_.clear();
        kept->text.swap(attributes_);
    }
    const size_t other = kept->text.capacity() + kept->piece.capacity();
    const size_t budget = other < kKeptBytes ? kKeptBytes - other : 0;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t bytes = BlockSize(b) * sizeof(Element);
        if (kept->blockBytes + bytes > budget) {
            break;
        }
        if (kept->blocks.size() <= b) {
            kept->blocks.resize(b + 1);
        }
        if (!kept->blocks[b]) {
            kept->blocks[b] = std::move(blocks_[b]);
            kept->blockBytes += bytes;
        }
    }
}

void MarkupTree::AddRef()
{
    ++references_;
}

void MarkupTree::Release()
{
    if (--references_ == 0) {
        delete this;
    }
}

uint32_t MarkupTree::NameIndex(std::u16string_view name)
{
    return NameEntry(name).index;
}

const MarkupTree::Name& MarkupTree::NameEntry(std::u16string_view name)
{
    Names::Recent& recent = names_->RecentSlot(name.data());
    // The text is compared whole: a caller's buffer at the same address may hold another name.
    if (recent.data == name.data() && recent.size == name.size() && recent.data &&
        std::memcmp(recent.entry->key.data(), name.data(), name.size() * sizeof(char16_t)) == 0) {
        return *recent.entry;
    }
    return NewNameEntry(name, recent);
}

const MarkupTree::Name& MarkupTree::NameEntry(const char16_t* name)
{
    if (!name) {
        return NameEntry(std::u16string_view());
    }
    Names::Recent& recent = names_->RecentSlot(name);
    if (recent.data == name) {
        // The entry's text holds no NUL, so each walk stops at the first difference or at the
        // entry's end and reads nothing past the caller's terminator.
        const Name& entry = *recent.entry;
        size_t i = 0;
        if (entry.ascii) {
            const char* key = entry.utf8.data();
            while (i < recent.size && static_cast<unsigned char>(key[i]) == name[i]) {
                ++i;
            }
        } else if (entry.terminated) {
            const char16_t* key = entry.key.data();
            while (i < recent.size && key[i] == name[i]) {
                ++i;
            }
        }
        if ((entry.ascii || entry.terminated) && i == recent.size && name[i] == 0) {
            return entry;
        }
    }
    return NewNameEntry(std::u16string_view(name), recent);
}

const MarkupTree::Name& MarkupTree::NewNameEntry(std::u16string_view name, NameSlot& recent)
{
    if (auto found = names_->index.find(name); found != names_->index.end()) {
        const Name& entry = names_->table[found->second];
        recent = {name.data(), name.size(), &entry};
        return entry;
    }
    Name entry;
    entry.key = std::u16string(name);
    entry.utf8 = ToUtf8(name);
    entry.valid = NodeOps::IsAttributeName(entry.utf8);
    entry.attributeStart = " " + entry.utf8 + "=\"";
    auto index = static_cast<uint32_t>(names_->table.size());
    entry.index = index;
    entry.terminated = entry.key.find(u'\0') == std::u16string::npos;
    entry.ascii = entry.terminated &&
                  std::all_of(entry.key.begin(), entry.key.end(), [](char16_t c) { return c < 0x80; });
    names_->table.push_back(std::move(entry));
    names_->index.emplace(std::u16string(name), index);
    nameUses_.push_back(0);
    recent = {name.data(), name.size(), &names_->table.back()};
    return names_->table.back();
}

void MarkupTree::Link(Element* parent, Element* child)
{
    if (parent->lastChild) {
        parent->lastChild->next = child;
    } else {
        parent->firstChild = child;
    }
    parent->lastChild = child;
    child->parent = parent;
    child->next = nullptr;
    child->linked = true;
    ++parent->childCount;
}

MarkupTree::Element* MarkupTree::NewChild(Element* parent)
{
    if (lastBlockUsed_ == lastBlockSize_) {
        const size_t b = blocks_.size();
        lastBlockSize_ = BlockSize(b);
        Kept* kept = ThreadKept();
        if (kept && b < kept->blocks.size() && kept->blocks[b]) {
            blocks_.push_back(std::move(kept->blocks[b]));
            kept->blockBytes -= lastBlockSize_ * sizeof(Element);
        } else {
            blocks_.push_back(std::make_unique<Element[]>(lastBlockSize_));
        }
        lastBlockUsed_ = 0;
    }
    Element& element = blocks_.back()[lastBlockUsed_++];
    // A kept block still holds the elements of the tree before.
    element = Element{};
    if (parent) {
        Link(parent, &element);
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
    root_->linked = true;
    ++nameUses_[index];
    markupEstimate_ += 2 * names_->table[index].utf8.size() + 5;
    return root_;
}

MarkupTree::Element* MarkupTree::CreateElement(std::u16string_view name)
{
    uint32_t index = NameIndex(name);
    if (!names_->table[index].valid) {
        return nullptr;
    }
    Element* element = NewChild(nullptr);
    element->name = index;
    ++nameUses_[index];
    markupEstimate_ += 2 * names_->table[index].utf8.size() + 5;
    return element;
}

bool MarkupTree::AppendChild(Element* parent, Element* child)
{
    if (!parent || !child || parent->name == kNoName || child->name == kNoName ||
        (child->linked && child != root_)) {
        return false;
    }
    // Not into its own inside: the parent's chain of parents must not reach the child.
    for (const Element* up = parent; up; up = up->parent) {
        if (up == child) {
            return false;
        }
    }
    if (child == root_) {
        root_ = nullptr;
    }
    Link(parent, child);
    return true;
}

bool MarkupTree::SetRoot(Element* element)
{
    if (root_ || !element || element->name == kNoName || element->linked) {
        return false;
    }
    root_ = element;
    element->linked = true;
    return true;
}

MarkupTree::Element* MarkupTree::CopyOf(const MarkupTree& from, const Element* element)
{
    Element* copy = NewChild(nullptr);
    copy->begin = attributes_.size();
    copy->length = element->length;
    if (element->view) {
        attributes_.append(element->view, element->length);
    } else if (element->length > 0) {
        // The source may be this tree's own text: room first, then the bytes are taken.
        attributes_.reserve(attributes_.size() + element->length);
        attributes_.append(from.attributes_.data() + element->begin, element->length);
    }
    if (element->name != kNoName) {
        const Name& name = from.names_->table[element->name];
        if (&from == this) {
            copy->name = element->name;
        } else {
            // The other tree's indexes mapped once each.
            if (copyNames_.size() <= element->name) {
                copyNames_.resize(element->name + 1, kNoName);
            }
            uint32_t& mapped = copyNames_[element->name];
            if (mapped == kNoName) {
                mapped = NameIndex(name.key);
            }
            copy->name = mapped;
        }
        ++nameUses_[copy->name];
        // The bits follow the name indexes of the tree they were made in.
        copy->nameBits = &from == this ? element->nameBits : ~uint64_t{0};
        copy->attributeCount = element->attributeCount;
        markupEstimate_ += 2 * name.utf8.size() + 5;
    }
    for (const Element* child = element->firstChild; child; child = child->next) {
        Link(copy, CopyOf(from, child));
    }
    return copy;
}

MarkupTree::Element* MarkupTree::AppendCopy(Element* parent, const MarkupTree& from, const Element* element)
{
    if (!parent || !element || parent->name == kNoName) {
        return nullptr;
    }
    // Copied whole before it is linked, so a copy of the parent's own ancestor ends.
    copyNames_.clear();
    Element* copy = CopyOf(from, element);
    Link(parent, copy);
    return copy;
}

bool MarkupTree::AppendCopiesOfChildren(Element* parent, const MarkupTree& from, const Element* of)
{
    if (!parent || !of || parent->name == kNoName || &from == this) {
        return false;
    }
    copyNames_.clear();
    for (const Element* child = of->firstChild; child; child = child->next) {
        Link(parent, CopyOf(from, child));
    }
    return true;
}

void MarkupTree::RemoveChildren(Element* element)
{
    if (!element) {
        return;
    }
    for (Element* child = element->firstChild; child;) {
        Element* next = child->next;
        child->parent = nullptr;
        child->next = nullptr;
        child->linked = false;
        child = next;
    }
    element->firstChild = nullptr;
    element->lastChild = nullptr;
    element->childCount = 0;
}

MarkupTree::Element* MarkupTree::Parent(const Element* element)
{
    return element ? element->parent : nullptr;
}

MarkupTree::Element* MarkupTree::FirstChild(const Element* element)
{
    return element ? element->firstChild : nullptr;
}

MarkupTree::Element* MarkupTree::NextSibling(const Element* element)
{
    return element ? element->next : nullptr;
}

bool MarkupTree::IsFragment(const Element* element)
{
    return element && element->name == kNoName;
}

size_t MarkupTree::ChildCount(const Element* element)
{
    return element ? element->childCount : 0;
}

size_t MarkupTree::AttributeCount(const Element* element)
{
    return element ? element->attributeCount : 0;
}

std::string_view MarkupTree::ElementNameUtf8(const Element* element) const
{
    return element && element->name != kNoName ? std::string_view(names_->table[element->name].utf8)
                                               : std::string_view();
}

std::u16string_view MarkupTree::ElementName(const Element* element) const
{
    return element && element->name != kNoName ? std::u16string_view(names_->table[element->name].key)
                                               : std::u16string_view();
}

HRESULT MarkupTree::FindAttribute(const Element* element, std::u16string_view name, std::string* text) const
{
    if (!element || element->name == kNoName) {
        return E_FAIL;
    }
    auto found = names_->index.find(name);
    if (found == names_->index.end()) {
        return S_FALSE;
    }
    // Attribute by attribute: a value may end in what reads as the start of another one
    // (' a="b c="' holds ' c="').
    const std::string& utf8 = names_->table[found->second].utf8;
    std::vector<AttributeView> views(element->attributeCount);
    const size_t count = AttributeViews(element, views.data(), views.size());
    if (count > views.size()) {
        views.resize(count);
        AttributeViews(element, views.data(), count);
    }
    views.resize(count);
    for (const AttributeView& view : views) {
        if (view.name == utf8) {
            if (text) {
                *text = UnescapedValue(view.stored);
            }
            return S_OK;
        }
    }
    return S_FALSE;
}

bool MarkupTree::AttributeAt(const Element* element, size_t index, std::string* name, std::string* text) const
{
    if (!element || element->name == kNoName || index >= element->attributeCount) {
        return false;
    }
    std::string_view markup(attributes_.data() + element->begin, element->length);
    size_t at = 0;
    for (size_t i = 0;; ++i) {
        // ' name="value"'
        const size_t equals = markup.find("=\"", at);
        const size_t end = equals == std::string_view::npos ? equals : markup.find('"', equals + 2);
        if (end == std::string_view::npos) {
            return false;
        }
        if (i == index) {
            if (name) {
                *name = std::string(markup.substr(at + 1, equals - at - 1));
            }
            if (text) {
                *text = UnescapedValue(markup.substr(equals + 2, end - equals - 2));
            }
            return true;
        }
        at = end + 1;
    }
}

size_t MarkupTree::AttributeViews(const Element* element, AttributeView* views, size_t room) const
{
    if (!element || element->name == kNoName) {
        return 0;
    }
    // ' name="value"' each: a quote inside a value is always escaped, so the quotes pair up,
    // and the name runs from after the blank to the '=' before its opening quote. Names and
    // values are short: a plain walk to each quote beats a call per quote.
    const char* markup = attributes_.data() + element->begin;
    const size_t length = element->length;
    auto quote = [&](size_t from) {
        while (from < length && markup[from] != '"') {
            ++from;
        }
        return from;
    };
    size_t count = 0;
    for (size_t at = 0; at < length;) {
        const size_t value = quote(at) + 1;
        const size_t end = quote(value);
        if (end >= length || value < at + 3) {
            break;
        }
        if (count < room) {
            views[count] = {std::string_view(markup + at + 1, value - at - 3),
                            std::string_view(markup + value, end - value)};
        }
        ++count;
        at = end + 1;
    }
    return count;
}

std::string MarkupTree::UnescapeAttribute(std::string_view stored)
{
    return UnescapedValue(stored);
}

MarkupTree::Element* MarkupTree::FirstChildNamed(const Element* parent, std::u16string_view name) const
{
    if (!parent) {
        return nullptr;
    }
    auto found = names_->index.find(name);
    if (found == names_->index.end()) {
        return nullptr;
    }
    for (Element* child = parent->firstChild; child; child = child->next) {
        if (child->name == found->second) {
            return child;
        }
    }
    return nullptr;
}

MarkupTree::Element* MarkupTree::Select(std::u16string_view path) const
{
    if (!root_ || path.size() < 3 || path.substr(0, 2) != u"//") {
        return nullptr;
    }
    // The steps as name indexes; a step that names no element of this tree selects nothing.
    std::vector<uint32_t> steps;
    for (std::u16string_view rest = path.substr(2);;) {
        const size_t slash = rest.find(u'/');
        std::u16string_view step = rest.substr(0, slash);
        if (step.empty() || step == u"." || step == u".." ||
            step.find_first_of(u"[]@*()|=!<>$\"' :\t\r\n,") != std::u16string_view::npos) {
            return nullptr;
        }
        auto found = names_->index.find(step);
        if (found == names_->index.end() || !names_->table[found->second].valid) {
            return nullptr;
        }
        steps.push_back(found->second);
        if (slash == std::u16string_view::npos) {
            break;
        }
        rest = rest.substr(slash + 1);
    }
    // Below the only element of the first step's name, the document element, the first match in
    // document order is the first path of children in order.
    if (nameUses_[steps[0]] == 1 && root_->name == steps[0]) {
        std::function<Element*(Element*, size_t)> down = [&](Element* at, size_t k) -> Element* {
            if (k == steps.size()) {
                return at;
            }
            for (Element* child = at->firstChild; child; child = child->next) {
                if (child->name == steps[k]) {
                    if (Element* found = down(child, k + 1)) {
                        return found;
                    }
                }
            }
            return nullptr;
        };
        return down(root_, 1);
    }
    // Otherwise every element in document order, its own and its ancestors' names checked.
    auto matches = [&](const Element* e) {
        for (size_t k = steps.size(); k-- > 0; e = e->parent) {
            if (!e || e->name != steps[k]) {
                return false;
            }
        }
        return true;
    };
    std::vector<Element*> pending{root_};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        if (e->name == kNoName) {
            continue;
        }
        if (matches(e)) {
            return e;
        }
        const size_t at = pending.size();
        for (Element* child = e->firstChild; child; child = child->next) {
            pending.push_back(child);
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
    }
    return nullptr;
}

std::string MarkupTree::Markup(const Element* element) const
{
    std::string out;
    if (element) {
        Write(element, out, nullptr);
    }
    return out;
}

std::string MarkupTree::DocumentMarkup() const
{
    std::string out;
    if (root_) {
        out.reserve(attributes_.size() + markupEstimate_ + 8);
        Write(root_, out, nullptr);
        out.append("\r\n");
    }
    return out;
}

MarkupTree::Element* MarkupTree::AppendElement(Element* parent, std::u16string_view name)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    return AppendNamed(parent, NameEntry(name));
}

MarkupTree::Element* MarkupTree::AppendElement(Element* parent, const char16_t* name)
{
    if (!parent || parent->name == kNoName) {
        return nullptr;
    }
    return AppendNamed(parent, NameEntry(name));
}

MarkupTree::Element* MarkupTree::AppendNamed(Element* parent, const Name& entry)
{
    if (!entry.valid) {
        return nullptr;
    }
    Element* element = NewChild(parent);
    element->name = entry.index;
    ++nameUses_[entry.index];
    markupEstimate_ += 2 * entry.utf8.size() + 5;
    return element;
}

namespace {

// Unlinks the empty children of the element, deepest first; true when the element is then
// empty itself. A fragment is never empty.
bool PruneEmpty(MarkupTree::Element* element);
void PruneChildren(MarkupTree::Element* element);

} // namespace

void MarkupTree::RemoveEmptyElements()
{
    if (root_ && PruneEmpty(root_)) {
        root_->linked = false;
        root_ = nullptr;
    }
}

void MarkupTree::RemoveEmptyChildren(Element* element)
{
    if (element && element->name != kNoName) {
        PruneChildren(element);
    }
}

bool MarkupTree::HasFragments() const
{
    size_t size = kFirstBlock;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t used = b + 1 == blocks_.size() ? lastBlockUsed_ : size;
        for (size_t i = 0; i < used; ++i) {
            if (blocks_[b][i].name == kNoName) {
                return true;
            }
        }
        size = std::min(2 * size, kMaxBlock);
    }
    return false;
}

namespace {

void PruneChildren(MarkupTree::Element* element)
{
    MarkupTree::Element* first = nullptr;
    MarkupTree::Element* last = nullptr;
    uint32_t kept = 0;
    for (MarkupTree::Element* child = element->firstChild; child;) {
        MarkupTree::Element* next = child->next;
        if (!PruneEmpty(child)) {
            (last ? last->next : first) = child;
            last = child;
            ++kept;
        } else {
            child->parent = nullptr;
            child->next = nullptr;
            child->linked = false;
        }
        child = next;
    }
    if (last) {
        last->next = nullptr;
    }
    element->firstChild = first;
    element->lastChild = last;
    element->childCount = kept;
}

bool PruneEmpty(MarkupTree::Element* element)
{
    if (element->name == kNoName) {
        return false;
    }
    PruneChildren(element);
    return !element->firstChild && element->length == 0;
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

void MarkupTree::ReserveAttributes(size_t bytes)
{
    if (bytes > attributes_.capacity()) {
        attributes_.reserve(bytes);
    }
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
    return Store(element, NameEntry(name), utf8);
}

HRESULT MarkupTree::Store(Element* element, const Name& entry, std::string_view utf8)
{
    if (!entry.valid) {
        return E_INVALIDARG;
    }
    const uint32_t index = entry.index;
    // The element keeps the value as a C string.
    std::string_view value = utf8.substr(0, utf8.find('\0'));
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (element->nameBits & bit) {
        // Attribute by attribute: a value may end in what reads as the start of another one
        // (' a="b c="' holds ' c="'), so a search of the markup for ' name="' could land inside
        // an earlier value. A quote inside a value is always escaped, so the quotes pair up.
        std::string_view markup(attributes_.data() + element->begin, element->length);
        size_t at = std::string_view::npos;
        size_t valueEnd = std::string_view::npos;
        for (size_t from = 0; from < markup.size();) {
            const size_t open = markup.find('"', from);
            const size_t close = open == std::string_view::npos ? open : markup.find('"', open + 1);
            if (close == std::string_view::npos) {
                break;
            }
            if (markup.substr(from, open + 1 - from) == entry.attributeStart) {
                at = from;
                valueEnd = close;
                break;
            }
            from = close + 1;
        }
        if (at != std::string_view::npos) {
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
    ++element->attributeCount;
    size_t before = attributes_.size();
    attributes_.append(entry.attributeStart);
    AppendEscapedValue(attributes_, value);
    attributes_.push_back('"');
    element->length += attributes_.size() - before;
    element->nameBits |= bit;
    return S_OK;
}

HRESULT MarkupTree::StoreText(Element* element, const Name& entry, std::u16string_view text)
{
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
        return Store(element, entry, scratch_);
    }
    return Store(element, entry, ToUtf8(text));
}

HRESULT MarkupTree::SetAttributeText(Element* element, std::u16string_view name, std::u16string_view text)
{
    return Guarded([&]() -> HRESULT {
        if (!element || element->name == kNoName) {
            return E_FAIL;
        }
        return StoreText(element, NameEntry(name), text);
    });
}

HRESULT MarkupTree::SetAttributeText(Element* element, const char16_t* name, std::u16string_view text)
{
    return Guarded([&]() -> HRESULT {
        if (!element || element->name == kNoName) {
            return E_FAIL;
        }
        return StoreText(element, NameEntry(name), text);
    });
}

HRESULT MarkupTree::SetAttributeUtf8(Element* element, std::u16string_view name, std::string_view utf8)
{
    return Guarded([&] { return Store(element, name, utf8); });
}

HRESULT MarkupTree::SetAttributeUtf8(Element* element, const char16_t* name, std::string_view utf8)
{
    return Guarded([&]() -> HRESULT {
        if (!element || element->name == kNoName) {
            return E_FAIL;
        }
        return Store(element, NameEntry(name), utf8);
    });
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

size_t MarkupTree::MarkupSize(const Element* element) const
{
    if (element->name == kNoName) {
        return element->length;
    }
    const size_t name = names_->table[element->name].utf8.size();
    if (!element->firstChild) {
        return name + 3 + element->length; // <name attributes/>
    }
    size_t size = 2 * name + 5 + element->length; // <name attributes>...</name>
    for (const Element* child = element->firstChild; child; child = child->next) {
        size += MarkupSize(child);
    }
    return size;
}

HRESULT MarkupTree::DocumentXml(BSTR* xml) const
{
    if (!xml) {
        return E_POINTER;
    }
    *xml = nullptr;
    return Guarded([&]() -> HRESULT {
        const size_t size = root_ ? MarkupSize(root_) + 2 : 0;
        if (size > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) {
            return E_OUTOFMEMORY;
        }
        Com::Bstr text = Com::Bstr::Attach(SysAllocStringLen(nullptr, static_cast<UINT>(size)));
        if (!text) {
            return E_OUTOFMEMORY;
        }
        size_t at = 0;
        bool ascii = true;
        auto widen = [&](const std::string& piece) {
            ascii = ascii && at + piece.size() <= size && WidenAscii(piece, text.Get() + at);
            at += piece.size();
        };
        if (root_) {
            std::string piece = Kept::TakePiece();
            Write(root_, piece, [&](std::string& out) {
                widen(out);
                out.clear();
            });
            piece.append("\r\n");
            widen(piece);
            Kept::GiveBack(piece);
        }
        if (!ascii || at != size) {
            text.Reset();
            text = Com::Bstr(Platform::Utf8ToUtf16(DocumentMarkup()));
            if (!text) {
                return E_OUTOFMEMORY;
            }
        }
        *xml = text.Detach();
        return S_OK;
    });
}

std::string MarkupTree::Text() const
{
    std::string out;
    out.reserve(attributes_.size() + markupEstimate_ + 64);
    WriteDocument(out, nullptr);
    return out;
}

MarkupTree::StagedSave::StagedSave() = default;
MarkupTree::StagedSave::~StagedSave() = default;

HRESULT MarkupTree::StagedSave::Begin(const MarkupTree& tree, std::u16string_view location)
{
    began_ = Guarded([&]() -> HRESULT {
        file_ = std::make_unique<MarkupFile>();
        if (const HRESULT opened = file_->Open(std::u16string(location)); FAILED(opened)) {
            file_.reset();
            return opened;
        }
        root_ = tree.root_;
        std::string piece = Kept::TakePiece();
        piece.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        bool written = true;
        const Flush flush = [&](std::string& out) {
            written = written && file_->Write(out);
            out.clear();
        };
        if (root_) {
            // As Write gives the document element, without what may still come after the
            // children present now.
            piece.push_back('<');
            piece.append(tree.names_->table[root_->name].utf8);
            piece.append(tree.attributes_, root_->begin, root_->length);
            if (root_->firstChild) {
                piece.push_back('>');
                opened_ = true;
                for (const Element* child = root_->firstChild; child; child = child->next) {
                    tree.Write(child, piece, flush);
                }
            }
            last_ = root_->lastChild;
        }
        // What is written is put on disc now, so that Finish, which its caller waits for, has
        // only the rest to sync.
        written = written && file_->Write(piece) && file_->SyncWritten();
        Kept::GiveBack(piece);
        return written ? S_OK : file_->Failure();
    });
    return began_;
}

HRESULT MarkupTree::StagedSave::Finish(const MarkupTree& tree, const MarkupTree* last,
                                       const Element* lastChild)
{
    if (FAILED(began_) || !file_) {
        return began_;
    }
    if (tree.root_ != root_) {
        file_.reset();
        return E_UNEXPECTED;
    }
    const HRESULT result = Guarded([&]() -> HRESULT {
        std::string piece = Kept::TakePiece();
        bool written = true;
        const Flush flush = [&](std::string& out) {
            written = written && file_->Write(out);
            out.clear();
        };
        if (root_) {
            auto open = [&] {
                if (!opened_) {
                    piece.push_back('>');
                    opened_ = true;
                }
            };
            for (const Element* child = last_ ? last_->next : root_->firstChild; child; child = child->next) {
                open();
                tree.Write(child, piece, flush);
            }
            if (last && lastChild) {
                open();
                last->Write(lastChild, piece, flush);
            }
            if (opened_) {
                piece.append("</");
                piece.append(tree.names_->table[root_->name].utf8);
                piece.append(">\r\n");
            } else {
                piece.append("/>\r\n");
            }
        }
        written = written && file_->Write(piece);
        Kept::GiveBack(piece);
        return written ? file_->Commit() : file_->Failure();
    });
    file_.reset();
    began_ = E_UNEXPECTED;
    return result;
}

HRESULT MarkupTree::Save(std::u16string_view location) const
{
    // Written in pieces as it is made: the text of a large project is never held whole.
    return Guarded([&] {
        return SaveMarkupPieces(std::u16string(location), [&](const MarkupSink& sink) {
            std::string piece = Kept::TakePiece();
            bool written = true;
            WriteDocument(piece, [&](std::string& out) {
                written = written && sink(out);
                out.clear();
            });
            written = written && sink(piece);
            Kept::GiveBack(piece);
            return written;
        });
    });
}

} // namespace MsXml
