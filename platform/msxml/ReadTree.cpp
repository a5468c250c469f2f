#include "platform/msxml/ReadTree.h"

#include "platform/msxml/DomLoad.h"
#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomTree.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstring>

namespace MsXml {

namespace {

// A name asked for, as the UTF-8 the stored names are compared with: an ASCII name narrowed unit
// by unit (no byte of a longer UTF-8 sequence equals an ASCII character), any other converted.
class WantedName
{
public:
    explicit WantedName(std::u16string_view name)
    {
        bool ascii = name.size() <= sizeof narrow_;
        for (size_t i = 0; ascii && i < name.size(); ++i) {
            ascii = name[i] < 0x80;
            narrow_[i] = static_cast<char>(name[i]);
        }
        if (ascii) {
            utf8_ = std::string_view(narrow_, name.size());
        } else {
            converted_ = ToUtf8(name);
            utf8_ = converted_;
        }
    }
    WantedName(const WantedName&) = delete;
    WantedName& operator=(const WantedName&) = delete;

    bool Is(const char* name, uint32_t size) const
    {
        return size == utf8_.size() && std::memcmp(name, utf8_.data(), size) == 0;
    }

private:
    char narrow_[64];
    std::string converted_;
    std::string_view utf8_;
};

const ReadTree::Node* FirstElementNamed(const ReadTree::Node* node, const WantedName& name)
{
    if (!node->element) {
        return nullptr;
    }
    if (name.Is(node->name, node->size)) {
        return node;
    }
    for (const ReadTree::Node* c = node->first; c; c = c->next) {
        if (const ReadTree::Node* found = FirstElementNamed(c, name)) {
            return found;
        }
    }
    return nullptr;
}

// Whether the text is an XML name without a colon, as a plain step of a query is.
bool IsPlainName(std::u16string_view name)
{
    if (name.empty()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool start = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0xC0;
        const bool more = start || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
        if (!(i == 0 ? start : more)) {
            return false;
        }
    }
    return true;
}

void AppendText(const ReadTree::Node* node, std::string& text)
{
    if (!node->element) {
        text.append(node->name, node->size);
        return;
    }
    for (const ReadTree::Node* c = node->first; c; c = c->next) {
        AppendText(c, text);
    }
}

// A copy of the node and its descendants as DOM nodes of doc, for the DOM's writer.
xmlNodePtr CopyToDom(xmlDocPtr doc, const ReadTree::Node* node)
{
    const auto* name = reinterpret_cast<const xmlChar*>(node->name);
    if (!node->element) {
        return xmlNewDocTextLen(doc, name, static_cast<int>(node->size));
    }
    xmlNodePtr element = xmlNewDocNode(doc, nullptr, name, nullptr);
    if (!element) {
        return nullptr;
    }
    for (uint32_t i = 0; i < node->attributeCount; ++i) {
        const ReadTree::Attribute& a = node->attributes[i];
        if (!xmlNewProp(element, reinterpret_cast<const xmlChar*>(a.name),
                        reinterpret_cast<const xmlChar*>(a.value))) {
            xmlFreeNode(element);
            return nullptr;
        }
    }
    for (const ReadTree::Node* c = node->first; c; c = c->next) {
        xmlNodePtr child = CopyToDom(doc, c);
        if (!child) {
            xmlFreeNode(element);
            return nullptr;
        }
        xmlAddChild(element, child);
    }
    return element;
}

} // namespace

// The parser's events made into the tree. Anything the tree does not take stops the parse.
class ReadTree::Builder
{
public:
    Builder(ReadTree* tree, xmlParserCtxtPtr parser) : tree_(tree), parser_(parser) {}

    bool Refused() const { return refused_; }

    static void Install(xmlSAXHandler* sax)
    {
        // The document's start and end as the DOM's, for the encoding its document keeps; the
        // document made for that stays empty.
        sax->startDocument = xmlSAX2StartDocument;
        sax->endDocument = xmlSAX2EndDocument;
        sax->startElementNs = StartElement;
        sax->endElementNs = EndElement;
        sax->characters = Characters;
        sax->ignorableWhitespace = Characters;
        sax->resolveEntity = RefuseExternal;
        sax->internalSubset = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
            Of(c)->Refuse();
        };
        sax->externalSubset = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
            Of(c)->Refuse();
        };
        sax->reference = [](void* c, const xmlChar*) { Of(c)->Refuse(); };
        sax->cdataBlock = [](void* c, const xmlChar*, int) { Of(c)->Refuse(); };
        sax->comment = [](void* c, const xmlChar*) { Of(c)->Refuse(); };
        sax->processingInstruction = [](void* c, const xmlChar*, const xmlChar*) { Of(c)->Refuse(); };
    }

private:
    static Builder* Of(void* context)
    {
        return static_cast<Builder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    void Refuse()
    {
        if (!refused_) {
            refused_ = true;
            xmlStopParser(parser_);
        }
    }

    // Runs one event; memory running out stops the parse as a refusal (the DOM then tries).
    template <class F> void Guard(F&& f)
    {
        if (refused_) {
            return;
        }
        try {
            f();
        } catch (...) {
            Refuse();
        }
    }

    Node* NewNode()
    {
        auto* n = static_cast<Node*>(tree_->Allocate(sizeof(Node)));
        *n = Node{};
        return n;
    }

    const char* Copy(const char* text, size_t size)
    {
        auto* copy = static_cast<char*>(tree_->Allocate(size + 1));
        std::memcpy(copy, text, size);
        copy[size] = 0;
        return copy;
    }

    void Link(Node* n)
    {
        n->parent = current_;
        if (!current_) {
            return;
        }
        if (current_->last) {
            current_->last->next = n;
            n->previous = current_->last;
        } else {
            current_->first = n;
        }
        current_->last = n;
    }

    // The text since the last element's start or end, as one node (the DOM joins the parser's
    // pieces of a text the same way); a text of white space only is dropped, as the load does.
    void EndText()
    {
        if (text_.empty()) {
            return;
        }
        if (current_ && !IsWhiteSpace(text_)) {
            Node* t = NewNode();
            t->name = Copy(text_.data(), text_.size());
            t->size = static_cast<uint32_t>(text_.size());
            Link(t);
        }
        text_.clear();
    }

    // The parser hands a value with its ampersands written as "&#38;" (the predefined entities
    // and character references are otherwise replaced already), which the DOM's tree builder
    // turns back into "&". Any other reference would be an entity the DOM keeps as a node.
    bool Value(const char* begin, const char* end, Attribute& a)
    {
        const auto size = static_cast<size_t>(end - begin);
        if (!std::memchr(begin, '&', size)) {
            a.value = Copy(begin, size);
            a.valueSize = static_cast<uint32_t>(size);
            return true;
        }
        static constexpr std::string_view kAmpersand = "&#38;";
        std::string value;
        value.reserve(size);
        for (const char* p = begin; p < end;) {
            if (*p != '&') {
                value.push_back(*p++);
                continue;
            }
            if (std::string_view(p, static_cast<size_t>(end - p)).substr(0, kAmpersand.size()) !=
                kAmpersand) {
                return false;
            }
            value.push_back('&');
            p += kAmpersand.size();
        }
        a.value = Copy(value.data(), value.size());
        a.valueSize = static_cast<uint32_t>(value.size());
        return true;
    }

    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                             int namespaceCount, const xmlChar**, int attributeCount, int defaulted,
                             const xmlChar** attributes)
    {
        Builder* self = Of(context);
        self->Guard([&] {
            // A name with a colon but no prefix (a namespace error the parser lets through) too.
            if (prefix || namespaceCount > 0 || defaulted > 0 || (!self->current_ && self->tree_->root_) ||
                std::strchr(reinterpret_cast<const char*>(localName), ':')) {
                self->Refuse();
                return;
            }
            self->EndText();
            Node* n = self->NewNode();
            n->name = reinterpret_cast<const char*>(localName);
            n->size = static_cast<uint32_t>(std::strlen(n->name));
            n->element = true;
            if (attributeCount > 0) {
                auto* list = static_cast<Attribute*>(
                    self->tree_->Allocate(sizeof(Attribute) * static_cast<size_t>(attributeCount)));
                for (int i = 0; i < attributeCount; ++i) {
                    const xmlChar* const* a = attributes + i * 5;
                    if (a[1] || std::strchr(reinterpret_cast<const char*>(a[0]), ':')) {
                        self->Refuse();
                        return;
                    }
                    list[i].name = reinterpret_cast<const char*>(a[0]);
                    list[i].nameSize = static_cast<uint32_t>(std::strlen(list[i].name));
                    if (!self->Value(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]),
                                     list[i])) {
                        self->Refuse();
                        return;
                    }
                }
                n->attributes = list;
                n->attributeCount = static_cast<uint32_t>(attributeCount);
            }
            self->Link(n);
            if (!self->current_) {
                self->tree_->root_ = n;
            }
            self->current_ = n;
        });
    }

    static void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Builder* self = Of(context);
        self->Guard([&] {
            self->EndText();
            if (self->current_) {
                self->current_ = self->current_->parent;
            }
        });
    }

    static void Characters(void* context, const xmlChar* text, int length)
    {
        Builder* self = Of(context);
        self->Guard([&] {
            if (!self->current_ || length <= 0) {
                return;
            }
            const std::string_view piece(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
            // The DOM's load drops a piece of white space that stands before a carriage return
            // in the file, also inside a longer text: such a file is left to the DOM. The byte
            // after the piece is the file's where the parser hands out its input, and a NUL where
            // it hands out a copy; its position in the input is then the next byte.
            const xmlParserInputPtr input = self->parser_->input;
            const bool beforeReturn = text[length] == '\r' || (input && input->cur && *input->cur == '\r');
            if (beforeReturn && IsWhiteSpace(piece)) {
                self->Refuse();
                return;
            }
            self->text_.append(piece);
        });
    }

    ReadTree* tree_;
    xmlParserCtxtPtr parser_;
    Node* current_ = nullptr;
    std::string text_;
    bool refused_ = false;
};

ReadTree::ReadTree() = default;

ReadTree::~ReadTree()
{
    if (dict_) {
        xmlDictFree(static_cast<xmlDictPtr>(dict_));
    }
}

void ReadTree::AddRef()
{
    ++references_;
}

void ReadTree::Release()
{
    if (--references_ == 0) {
        delete this;
    }
}

void* ReadTree::Allocate(size_t n)
{
    constexpr size_t kAlign = alignof(Node) > alignof(Attribute) ? alignof(Node) : alignof(Attribute);
    // Blocks below the C library's threshold for mapping memory of their own come from the heap,
    // which keeps them for the next document instead of handing them back to the system.
    constexpr size_t kBlock = 64 * 1024;
    n = (n + kAlign - 1) & ~(kAlign - 1);
    if (n > left_) {
        const size_t size = n > kBlock ? n : kBlock;
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        free_ = blocks_.back().get();
        left_ = size;
    }
    void* p = free_;
    free_ += n;
    left_ -= n;
    return p;
}

HRESULT ReadTree::Load(std::u16string_view path, ReadTree** tree)
{
    if (!tree) {
        return E_POINTER;
    }
    *tree = nullptr;
    return Guarded([&]() -> HRESULT {
        const std::string file = ToUtf8(path);
        // A location the DOM's load takes apart (a URL) is left to it.
        if (file.empty() || file.find("://") != std::string::npos) {
            return S_FALSE;
        }
        FileReader reader;
        if (!reader.Open(file) || reader.Size() > static_cast<size_t>(INT_MAX)) {
            return S_FALSE;
        }
        std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(xmlNewParserCtxt(),
                                                                          xmlFreeParserCtxt);
        if (!parser || !parser->dict) {
            return E_OUTOFMEMORY;
        }
        std::unique_ptr<ReadTree, void (*)(ReadTree*)> made(new ReadTree, [](ReadTree* t) { t->Release(); });
        Builder builder(made.get(), parser.get());
        Builder::Install(parser->sax);
        parser->_private = &builder;
        // As the DOM's load: never the network, no messages; entity references are not replaced.
        const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
            xmlCtxtReadIO(parser.get(), FileReader::Read, nullptr, &reader, file.c_str(), nullptr, options),
            xmlFreeDoc);
        if (builder.Refused() || !parser->wellFormed || reader.Failed() || !made->root_ || !doc) {
            return S_FALSE;
        }
        if (doc->encoding) {
            made->encoding_ = reinterpret_cast<const char*>(doc->encoding);
            made->declaredEncoding_ = true;
        }
        xmlDictReference(parser->dict);
        made->dict_ = parser->dict;
        *tree = made.release();
        return S_OK;
    });
}

std::string_view ReadTree::NodeName(const Node* node)
{
    return node->element ? std::string_view(node->name, node->size) : std::string_view("#text");
}

std::string_view ReadTree::BaseName(const Node* node)
{
    return node->element ? std::string_view(node->name, node->size) : std::string_view();
}

bool ReadTree::NameIs(const Node* node, std::u16string_view name)
{
    if (!node->element) {
        return name == u"#text";
    }
    return WantedName(name).Is(node->name, node->size);
}

const ReadTree::Node* ReadTree::FirstChildNamed(const Node* parent, std::u16string_view name)
{
    const WantedName wanted(name);
    const bool text = name == u"#text";
    for (const Node* c = parent->first; c; c = c->next) {
        if (c->element ? wanted.Is(c->name, c->size) : text) {
            return c;
        }
    }
    return nullptr;
}

const ReadTree::Node* ReadTree::Select(const Node* context, std::u16string_view query)
{
    // A name beyond ASCII only where the DOM's XPath takes it (it knows fewer letters than the
    // parser); an ASCII name is taken as it stands.
    auto takenByXPath = [](std::u16string_view name) {
        for (char16_t c : name) {
            if (c >= 0x80) {
                const std::string utf8 = ToUtf8(name);
                xmlXPathCompExprPtr compiled =
                    xmlXPathCompile(reinterpret_cast<const xmlChar*>(utf8.c_str()));
                xmlXPathFreeCompExpr(compiled);
                return compiled != nullptr;
            }
        }
        return true;
    };
    if (IsPlainName(query)) {
        if (!takenByXPath(query)) {
            return nullptr;
        }
        const WantedName wanted(query);
        for (const Node* c = context->first; c; c = c->next) {
            if (c->element && wanted.Is(c->name, c->size)) {
                return c;
            }
        }
        return nullptr;
    }
    if (query.size() > 2 && query.substr(0, 2) == u"//" && IsPlainName(query.substr(2)) &&
        takenByXPath(query)) {
        const Node* root = context;
        while (root->parent) {
            root = root->parent;
        }
        return FirstElementNamed(root, WantedName(query.substr(2)));
    }
    return nullptr;
}

size_t ReadTree::ChildCount(const Node* node)
{
    size_t count = 0;
    for (const Node* c = node->first; c; c = c->next) {
        ++count;
    }
    return count;
}

const ReadTree::Node* ReadTree::Child(const Node* node, size_t index)
{
    const Node* c = node->first;
    for (; c && index > 0; c = c->next) {
        --index;
    }
    return c;
}

HRESULT ReadTree::FindAttribute(const Node* node, std::u16string_view name, std::string_view* utf8)
{
    *utf8 = std::string_view("", 0);
    if (!node->element) {
        return E_FAIL;
    }
    const WantedName wanted(name);
    for (uint32_t i = 0; i < node->attributeCount; ++i) {
        const Attribute& a = node->attributes[i];
        if (wanted.Is(a.name, a.nameSize)) {
            *utf8 = std::string_view(a.value, a.valueSize);
            return S_OK;
        }
    }
    return S_FALSE;
}

std::string ReadTree::Text(const Node* node)
{
    std::string text;
    AppendText(node, text);
    return text;
}

HRESULT ReadTree::Markup(const Node* node, std::string* utf8) const
{
    return Guarded([&]() -> HRESULT {
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")),
                                                         xmlFreeDoc);
        // The copy stands in a document element of its own, as a node of a parsed document does.
        xmlNodePtr holder =
            doc ? xmlNewDocNode(doc.get(), nullptr, reinterpret_cast<const xmlChar*>("r"), nullptr) : nullptr;
        if (!holder) {
            return E_OUTOFMEMORY;
        }
        if (declaredEncoding_) {
            doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(encoding_.c_str()));
        }
        xmlDocSetRootElement(doc.get(), holder);
        xmlNodePtr copy = CopyToDom(doc.get(), node);
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        xmlAddChild(holder, copy);
        *utf8 = NodeOps::Markup(doc.get(), copy);
        return S_OK;
    });
}

} // namespace MsXml
