#include "platform/com/ComServer.h"
#include "platform/msxml/DomLoad.h"
#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomObjects.h"
#include "platform/msxml/DomXPath.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace MsXml {

namespace {

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// The error codes of the parse error object.
constexpr LONG kErrorObjectNotFound = static_cast<LONG>(0x800C0006u);
constexpr LONG kErrorAccessDenied = static_cast<LONG>(0x80070005u);
constexpr LONG kErrorParseBase = static_cast<LONG>(0xC00CE000u);

// Drops the text children of a finished element that hold only white space, as the DOM does by
// default, except where xml:space="preserve" asks to keep them. No objects exist yet for a tree
// being parsed.
void StripWhiteSpaceChildren(xmlNodePtr element)
{
    xmlNodePtr cur = element->children;
    while (cur) {
        xmlNodePtr next = cur->next;
        if (cur->type == XML_TEXT_NODE &&
            IsWhiteSpace(cur->content ? reinterpret_cast<const char*>(cur->content) : "") &&
            xmlNodeGetSpacePreserve(element) != 1) {
            xmlUnlinkNode(cur);
            xmlFreeNode(cur);
        }
        cur = next;
    }
}

// What the document's own parse has made so far, reached through the parser context's _private:
// the context of the document's tree points at it and names itself as its parser; the contexts
// the parser opens for the content of an entity share the pointer (or have none) but are not
// that parser.
struct ParseMarks
{
    xmlParserCtxtPtr parser = nullptr;
    // Set once any text was handed to the tree builder, in the document or in an entity.
    bool textMade = false;
};

// Whether the attribute list (local name, prefix, URI, value and end of each) holds xml:id.
bool HasXmlId(int count, const xmlChar** attributes)
{
    for (int i = 0; i < count; ++i) {
        const xmlChar* prefix = attributes[i * 5 + 1];
        if (prefix && xmlStrEqual(prefix, BAD_CAST "xml") && xmlStrEqual(attributes[i * 5], BAD_CAST "id")) {
            return true;
        }
    }
    return false;
}

ParseMarks* MarksOf(void* context)
{
    return static_cast<ParseMarks*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// The parser's text (character data, character references and the predefined entities, in the
// document and in entity content): marks that element ends may have white space to drop.
void CharactersMarkingText(void* context, const xmlChar* text, int length)
{
    if (ParseMarks* marks = MarksOf(context)) {
        marks->textMade = true;
    }
    xmlSAX2Characters(context, text, length);
}

// The parser's end of an element: the element's children are complete and were just made, so
// the white space among them is dropped here rather than in a second walk over the whole tree.
// Only for the document's own tree: the content of an entity, which the parser reads in a
// context of its own, keeps its text as the entity has it. Until the first text no element has
// a text child, so its children need no look (most project files hold no text between
// elements, and the parser drops most blank runs between elements itself).
void EndElementStrippingWhiteSpace(void* context, const xmlChar* localName, const xmlChar* prefix,
                                   const xmlChar* uri)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    xmlNodePtr element = parser->node;
    xmlSAX2EndElementNs(context, localName, prefix, uri);
    const ParseMarks* marks = MarksOf(context);
    if (marks && marks->parser == parser && marks->textMade && element && element->type == XML_ELEMENT_NODE) {
        StripWhiteSpaceChildren(element);
    }
}

// The document's start: the tree builder would look every attribute up as a possible ID or IDREF,
// which only a document type declaration can declare; until one comes (below) it is told to skip
// the look-ups. Only in the document's own parse.
void StartDocumentSkippingIds(void* context)
{
    xmlSAX2StartDocument(context);
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    const ParseMarks* marks = MarksOf(context);
    if (marks && marks->parser == parser) {
        parser->loadsubset |= XML_SKIP_IDS;
    }
}

// A document type declaration: from here on its declarations may make attributes IDs.
void InternalSubsetFindingIds(void* context, const xmlChar* name, const xmlChar* externalId,
                              const xmlChar* systemId)
{
    static_cast<xmlParserCtxtPtr>(context)->loadsubset &= ~XML_SKIP_IDS;
    xmlSAX2InternalSubset(context, name, externalId, systemId);
}

// An element's start: an xml:id attribute is an ID without any declaration, so an element that
// has one is built with the look-ups on.
void StartElementKeepingXmlIds(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaulted, const xmlChar** attributes)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    const bool xmlId = (parser->loadsubset & XML_SKIP_IDS) && HasXmlId(attributeCount, attributes);
    if (xmlId) {
        parser->loadsubset &= ~XML_SKIP_IDS;
    }
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                          defaulted, attributes);
    if (xmlId) {
        parser->loadsubset |= XML_SKIP_IDS;
    }
}

// A string variant (also by reference), as load and save take their location.
bool LocationOf(const VARIANT& v, std::u16string* text)
{
    if (v.vt == VT_BSTR) {
        *text = BstrText(v.bstrVal);
        return true;
    }
    if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal) {
        *text = BstrText(*v.pbstrVal);
        return true;
    }
    if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal) {
        return LocationOf(*v.pvarVal, text);
    }
    return false;
}

// A file path from a location: a plain path or a file URL. Other URLs give false: nothing is
// fetched from a network.
bool FilePathOf(const std::u16string& location, std::string* path)
{
    std::string s = ToUtf8(location);
    if (s.compare(0, 7, "file://") == 0) {
        *path = s.substr(7);
        return !path->empty();
    }
    if (s.find("://") != std::string::npos) {
        return false;
    }
    *path = s;
    return !s.empty();
}

HRESULT ErrnoResult(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    case ENOSPC:
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    default:
        return E_FAIL;
    }
}

// Writes the bytes to path through a file beside it that replaces the old file only when
// complete, so a failed save leaves the old file as it was.
HRESULT WriteFileReplacing(const std::string& path, std::string_view bytes)
{
    int error = 0;
    return Platform::AtomicFile::WriteWhole(path, bytes, Platform::AtomicFile::kDefaultMode, &error)
               ? S_OK
               : ErrnoResult(error);
}

int NodeTypeFromName(const std::u16string& name)
{
    static const struct
    {
        const char16_t* name;
        int type;
    } kNames[] = {
        {u"element", NODE_ELEMENT},
        {u"attribute", NODE_ATTRIBUTE},
        {u"text", NODE_TEXT},
        {u"cdatasection", NODE_CDATA_SECTION},
        {u"entityreference", NODE_ENTITY_REFERENCE},
        {u"processinginstruction", NODE_PROCESSING_INSTRUCTION},
        {u"comment", NODE_COMMENT},
        {u"documentfragment", NODE_DOCUMENT_FRAGMENT},
    };
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            return entry.type;
        }
    }
    return NODE_INVALID;
}

bool ValidQName(const std::string& name)
{
    return !name.empty() && xmlValidateQName(X(name), 0) == 0;
}

// An empty document whose element and attribute names are kept once in a dictionary, as a
// parsed document keeps them: a built document of many elements of a few names then allocates
// no name per node.
xmlDocPtr NewDocument()
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc) {
        doc->dict = xmlDictCreate();
    }
    return doc;
}

} // namespace

HRESULT SaveMarkup(const std::u16string& location, std::string_view bytes)
{
    std::string path;
    if (!FilePathOf(location, &path)) {
        return E_INVALIDARG;
    }
    return WriteFileReplacing(path, bytes);
}

struct MarkupFile::File
{
    Platform::AtomicFile file;
    bool failed = false;
};

MarkupFile::MarkupFile() = default;
MarkupFile::~MarkupFile() = default;

HRESULT MarkupFile::Open(const std::u16string& location)
{
    std::string path;
    if (!FilePathOf(location, &path)) {
        return E_INVALIDARG;
    }
    // Through a file beside the target, as WriteFileReplacing: an unfinished or failed write
    // leaves the old file as it was (the scratch file goes with the object).
    file_ = std::make_unique<File>();
    if (!file_->file.Open(path, Platform::AtomicFile::kDefaultMode)) {
        const HRESULT error = ErrnoResult(file_->file.HostError());
        file_.reset();
        return error;
    }
    return S_OK;
}

bool MarkupFile::Write(std::string_view piece)
{
    if (!file_ || file_->failed) {
        return false;
    }
    file_->failed = file_->file.Write(piece.data(), piece.size()) == FALSE;
    return !file_->failed;
}

bool MarkupFile::SyncWritten()
{
    if (!file_ || file_->failed) {
        return false;
    }
    file_->failed = file_->file.SyncWritten() == FALSE;
    return !file_->failed;
}

HRESULT MarkupFile::Failure() const
{
    return file_ ? ErrnoResult(file_->file.HostError()) : E_UNEXPECTED;
}

HRESULT MarkupFile::Commit()
{
    if (!file_) {
        return E_UNEXPECTED;
    }
    const bool committed = !file_->failed && file_->file.Commit();
    const HRESULT result = committed ? S_OK : ErrnoResult(file_->file.HostError());
    file_.reset();
    return result;
}

HRESULT SaveMarkupPieces(const std::u16string& location,
                         const std::function<bool(const MarkupSink&)>& produce)
{
    MarkupFile file;
    if (const HRESULT opened = file.Open(location); FAILED(opened)) {
        return opened;
    }
    const MarkupSink sink = [&](std::string_view piece) { return file.Write(piece); };
    if (!produce(sink)) {
        // Not finished: the target stays as it was.
        return file.Failure();
    }
    return file.Commit();
}

// ---- CDocument ------------------------------------------------------------------------------

CDocument::CDocument()
{
    Com::ServerLock::ObjectCreated();
    xmlDocPtr doc = NewDocument();
    if (!doc) {
        std::abort(); // a document of a few bytes: nothing sensible is left to do
    }
    state_ = DocumentState::Create(doc);
    state_->owner = this;
}

CDocument::CDocument(DocumentState* state) : state_(state)
{
    Com::ServerLock::ObjectCreated();
    state_->AddRef();
    state_->owner = this;
}

CDocument::~CDocument()
{
    if (state_->owner == this) {
        state_->owner = nullptr;
    }
    state_->Release();
    Com::ServerLock::ObjectDestroyed();
}

ULONG CDocument::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CDocument::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    void* found = nullptr;
    if (IsNodeIdentityIid(riid)) {
        // For IdentityOf alone, whose caller holds the object: no reference of its own.
        *object = static_cast<NodeIdentity*>(this);
        return S_OK;
    }
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IXMLDOMNode) ||
        riid == __uuidof(IXMLDOMDocument)) {
        found = static_cast<IXMLDOMDocument*>(this);
    }
    if (!found) {
        return E_NOINTERFACE;
    }
    AddRef();
    *object = found;
    return S_OK;
}

void CDocument::ReplaceState(DocumentState* state)
{
    DocumentState* old = state_;
    if (old->owner == this) {
        old->owner = nullptr;
    }
    state_ = state;
    state_->owner = this;
    old->Release();
}

bool CDocument::Parse(const std::string& bytes, const char* url, const char* forcedEncoding)
{
    return ParseWith(url, bytes.size(), [&](xmlParserCtxtPtr context, int options) {
        return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), url, forcedEncoding,
                                 options);
    });
}

bool CDocument::ParseWith(const char* url, size_t bytes,
                          const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read)
{
    parseError_ = ParseErrorInfo{};
    if (url) {
        parseError_.url = Platform::Utf8ToUtf16(url);
    }
    auto fail = [&](LONG code, const std::u16string& reason) {
        parseError_.errorCode = code;
        parseError_.reason = reason;
        xmlDocPtr empty = NewDocument();
        if (empty) {
            ReplaceState(DocumentState::Create(empty));
        }
        return false;
    };
    if (bytes > static_cast<size_t>(INT_MAX)) {
        return fail(kErrorParseBase, u"The document is too large.");
    }
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context) {
        return fail(static_cast<LONG>(E_OUTOFMEMORY), u"Out of memory.");
    }
    context->sax->resolveEntity = RefuseExternal;
    ParseMarks marks;
    marks.parser = context.get();
    context->_private = &marks;
    context->sax->startDocument = StartDocumentSkippingIds;
    context->sax->internalSubset = InternalSubsetFindingIds;
    context->sax->startElementNs = StartElementKeepingXmlIds;
    if (!preserveWhiteSpace_) {
        context->sax->characters = CharactersMarkingText;
        context->sax->endElementNs = EndElementStrippingWhiteSpace;
    }
    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDVALID: external entities and DTDs
    // are never read, and entity references stay references.
    // NOBLANKS lets the parser skip most white space between elements (it keeps what
    // xml:space="preserve" asks to keep); each element's end removes what its guesses leave.
    // COMPACT keeps short texts (most attribute values) inside their nodes.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT |
                        (preserveWhiteSpace_ ? 0 : XML_PARSE_NOBLANKS);
    xmlDocPtr doc = read(context.get(), options);
    if (!doc || !context->wellFormed) {
        const xmlError& error = context->lastError;
        std::u16string reason =
            error.message ? Platform::Utf8ToUtf16(error.message) : u"The document is not well-formed.";
        while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r')) {
            reason.pop_back();
        }
        if (doc) {
            xmlFreeDoc(doc);
        }
        parseError_.line = error.line;
        parseError_.linepos = error.int2;
        return fail(kErrorParseBase | (error.code & 0xFFF), reason);
    }
    // Each reference to an entity is expanded wherever its node is read: a document whose
    // references would add more than its limit, all nodes together, is refused here.
    const size_t expansionLimit = NodeOps::EntityExpansionLimit(bytes);
    if (NodeOps::EntityExpansion(doc, expansionLimit) > expansionLimit) {
        xmlFreeDoc(doc);
        return fail(kErrorParseBase | XML_ERR_ENTITY_LOOP,
                    Platform::Utf8ToUtf16("The entity references of the document expand to more than " +
                                          std::to_string(expansionLimit) +
                                          " characters (4 times the size of the document, at least 1 MiB)."));
    }
    DocumentState* state = DocumentState::Create(doc);
    state->sourceBytes = bytes;
    if (url) {
        state->url = parseError_.url;
    }
    ReplaceState(state);
    return true;
}

HRESULT CDocument::load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful)
{
    if (isSuccessful) {
        *isSuccessful = VARIANT_FALSE;
    }
    return Guarded([&]() -> HRESULT {
        std::u16string location;
        if (!LocationOf(xmlSource, &location)) {
            return E_INVALIDARG;
        }
        std::string path;
        if (!FilePathOf(location, &path)) {
            parseError_ = ParseErrorInfo{};
            parseError_.url = location;
            parseError_.errorCode = kErrorAccessDenied;
            parseError_.reason = u"Only local files can be loaded.";
            return S_FALSE;
        }
        auto notFound = [&] {
            parseError_ = ParseErrorInfo{};
            parseError_.url = location;
            parseError_.errorCode = kErrorObjectNotFound;
            parseError_.reason = u"The system cannot locate the object specified.";
            xmlDocPtr empty = NewDocument();
            if (empty) {
                ReplaceState(DocumentState::Create(empty));
            }
            return S_FALSE;
        };
        FileReader file;
        if (!file.Open(path)) {
            return notFound();
        }
        // The parser reads the file block by block, so neither the whole text nor the parser's
        // copy of it is held next to the tree. A file that cannot be read to its end fails as
        // a file that cannot be read at all, never as a malformed document.
        bool parsed = ParseWith(path.c_str(), file.Size(), [&](xmlParserCtxtPtr context, int options) {
            return xmlCtxtReadIO(context, FileReader::Read, nullptr, &file, path.c_str(), nullptr, options);
        });
        if (file.Failed()) {
            return notFound();
        }
        if (!parsed) {
            return S_FALSE;
        }
        state_->url = location;
        if (isSuccessful) {
            *isSuccessful = VARIANT_TRUE;
        }
        return S_OK;
    });
}

HRESULT CDocument::loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful)
{
    if (isSuccessful) {
        *isSuccessful = VARIANT_FALSE;
    }
    return Guarded([&]() -> HRESULT {
        // The text is UTF-16 already; whatever its declaration says, its bytes are UTF-8 here.
        if (!Parse(ToUtf8(bstrXML), nullptr, "UTF-8")) {
            return S_FALSE;
        }
        if (isSuccessful) {
            *isSuccessful = VARIANT_TRUE;
        }
        return S_OK;
    });
}

HRESULT CDocument::save(VARIANT destination)
{
    return Guarded([&]() -> HRESULT {
        std::u16string location;
        if (!LocationOf(destination, &location)) {
            return E_INVALIDARG;
        }
        if (location.empty()) {
            location = state_->url;
        }
        NodeOps::MarkupBuffer markup(state_->Doc(), state_->DocNode(), NodeOps::MarkupFor::File);
        return SaveMarkup(location, markup.Text());
    });
}

HRESULT CDocument::get_doctype(IXMLDOMDocumentType** documentType)
{
    if (!documentType) {
        return E_POINTER;
    }
    *documentType = nullptr;
    return S_FALSE;
}

HRESULT CDocument::get_implementation(IXMLDOMImplementation** impl)
{
    if (impl) {
        *impl = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CDocument::get_documentElement(IXMLDOMElement** element)
{
    if (!element) {
        return E_POINTER;
    }
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(state_->Doc());
    if (!root) {
        return S_FALSE;
    }
    Com::ComPtr<IXMLDOMNode> node = Com::ComPtr<IXMLDOMNode>::Adopt(Wrap(state_, root));
    if (!node) {
        return E_OUTOFMEMORY;
    }
    return node->QueryInterface(__uuidof(IXMLDOMElement), reinterpret_cast<void**>(element));
}

HRESULT CDocument::putref_documentElement(IXMLDOMElement* element)
{
    return Guarded([&]() -> HRESULT {
        xmlNodePtr root = xmlDocGetRootElement(state_->Doc());
        if (!element) {
            if (root) {
                state_->Detach(root);
                state_->Collect(root);
            }
            return S_OK;
        }
        NodeIdentity* id = IdentityOf(element);
        if (!id || id->Node()->type != XML_ELEMENT_NODE) {
            return E_INVALIDARG;
        }
        if (id->Node() == root) {
            return S_OK;
        }
        HRESULT hr = NodeOps::InsertChild(state_, state_->DocNode(), *id, root, root);
        if (SUCCEEDED(hr) && root) {
            state_->Detach(root);
            state_->Collect(root);
        }
        return hr;
    });
}

HRESULT CDocument::NewNode(xmlNodePtr n, REFIID riid, void** object)
{
    if (!object) {
        if (n) {
            FreeTree(n);
        }
        return E_POINTER;
    }
    *object = nullptr;
    if (!n) {
        return E_OUTOFMEMORY;
    }
    state_->AddOrphan(n);
    IXMLDOMNode* node = Wrap(state_, n);
    if (!node) {
        state_->Collect(n);
        return E_OUTOFMEMORY;
    }
    HRESULT hr = node->QueryInterface(riid, object);
    node->Release();
    return hr;
}

HRESULT CDocument::createElement(BSTR tagName, IXMLDOMElement** element)
{
    VARIANT type;
    VariantInit(&type);
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    if (!element) {
        return E_POINTER;
    }
    *element = nullptr;
    Com::ComPtr<IXMLDOMNode> node;
    HRESULT hr = createNode(type, tagName, nullptr, node.Put());
    if (FAILED(hr)) {
        return hr;
    }
    return node->QueryInterface(__uuidof(IXMLDOMElement), reinterpret_cast<void**>(element));
}

HRESULT CDocument::createDocumentFragment(IXMLDOMDocumentFragment** fragment)
{
    if (fragment) {
        *fragment = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CDocument::createTextNode(BSTR data, IXMLDOMText** text)
{
    return Guarded([&]() -> HRESULT {
        return NewNode(xmlNewDocText(state_->Doc(), X(ToUtf8(data))), __uuidof(IXMLDOMText),
                       reinterpret_cast<void**>(text));
    });
}

HRESULT CDocument::createComment(BSTR data, IXMLDOMComment** comment)
{
    return Guarded([&]() -> HRESULT {
        return NewNode(xmlNewDocComment(state_->Doc(), X(ToUtf8(data))), __uuidof(IXMLDOMComment),
                       reinterpret_cast<void**>(comment));
    });
}

HRESULT CDocument::createCDATASection(BSTR data, IXMLDOMCDATASection** cdata)
{
    return Guarded([&]() -> HRESULT {
        std::string text = ToUtf8(data);
        if (text.size() > static_cast<size_t>(INT_MAX)) {
            return E_OUTOFMEMORY;
        }
        return NewNode(xmlNewCDataBlock(state_->Doc(), X(text), static_cast<int>(text.size())),
                       __uuidof(IXMLDOMCDATASection), reinterpret_cast<void**>(cdata));
    });
}

HRESULT CDocument::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi)
{
    if (pi) {
        *pi = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        std::string name = ToUtf8(target);
        if (name.empty() || xmlValidateName(X(name), 0) != 0) {
            return E_INVALIDARG;
        }
        return NewNode(xmlNewDocPI(state_->Doc(), X(name), X(ToUtf8(data))),
                       __uuidof(IXMLDOMProcessingInstruction), reinterpret_cast<void**>(pi));
    });
}

HRESULT CDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    if (attribute) {
        *attribute = nullptr;
    }
    return Guarded([&]() -> HRESULT {
        std::string qualified = ToUtf8(name);
        if (!ValidQName(qualified)) {
            return E_INVALIDARG;
        }
        auto* attr = xmlNewDocProp(state_->Doc(), X(qualified), nullptr);
        return NewNode(reinterpret_cast<xmlNodePtr>(attr), __uuidof(IXMLDOMAttribute),
                       reinterpret_cast<void**>(attribute));
    });
}

HRESULT CDocument::createEntityReference(BSTR, IXMLDOMEntityReference** entityRef)
{
    if (entityRef) {
        *entityRef = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList)
{
    if (!resultList) {
        return E_POINTER;
    }
    *resultList = nullptr;
    return Guarded([&]() -> HRESULT {
        std::vector<xmlNodePtr> nodes;
        ElementsByTagName(state_->DocNode(), ToUtf8(tagName), &nodes);
        std::vector<Com::ComPtr<IXMLDOMNode>> items;
        items.reserve(nodes.size());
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

HRESULT CDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node)
{
    if (!node) {
        return E_POINTER;
    }
    *node = nullptr;
    return Guarded([&]() -> HRESULT {
        int kind = NODE_INVALID;
        if (type.vt == VT_BSTR) {
            kind = NodeTypeFromName(BstrText(type.bstrVal));
        } else {
            VARIANT number;
            VariantInit(&number);
            if (FAILED(VariantChangeType(&number, &type, 0, VT_I4))) {
                return E_INVALIDARG;
            }
            kind = number.lVal;
        }
        std::string qualified = ToUtf8(name);
        std::string uri = ToUtf8(namespaceURI);
        xmlDocPtr doc = state_->Doc();
        xmlNodePtr n = nullptr;
        switch (kind) {
        case NODE_ELEMENT: {
            if (!ValidQName(qualified)) {
                return E_INVALIDARG;
            }
            if (uri.empty()) {
                n = xmlNewDocNode(doc, nullptr, X(qualified), nullptr);
                break;
            }
            size_t colon = qualified.find(':');
            std::string prefix = colon == std::string::npos ? std::string() : qualified.substr(0, colon);
            std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
            n = xmlNewDocNode(doc, nullptr, X(local), nullptr);
            if (n) {
                xmlNsPtr ns = xmlNewNs(n, X(uri), prefix.empty() ? nullptr : X(prefix));
                if (!ns) {
                    xmlFreeNode(n);
                    return E_INVALIDARG;
                }
                xmlSetNs(n, ns);
            }
            break;
        }
        case NODE_ATTRIBUTE:
            if (!ValidQName(qualified)) {
                return E_INVALIDARG;
            }
            n = reinterpret_cast<xmlNodePtr>(xmlNewDocProp(doc, X(qualified), nullptr));
            break;
        case NODE_TEXT:
            n = xmlNewDocText(doc, BAD_CAST "");
            break;
        case NODE_CDATA_SECTION:
            n = xmlNewCDataBlock(doc, BAD_CAST "", 0);
            break;
        case NODE_COMMENT:
            n = xmlNewDocComment(doc, BAD_CAST "");
            break;
        case NODE_PROCESSING_INSTRUCTION:
            if (qualified.empty() || xmlValidateName(X(qualified), 0) != 0) {
                return E_INVALIDARG;
            }
            n = xmlNewDocPI(doc, X(qualified), BAD_CAST "");
            break;
        default:
            return E_INVALIDARG;
        }
        return NewNode(n, __uuidof(IXMLDOMNode), reinterpret_cast<void**>(node));
    });
}

HRESULT CDocument::nodeFromID(BSTR, IXMLDOMNode** node)
{
    if (!node) {
        return E_POINTER;
    }
    *node = nullptr;
    return S_FALSE;
}

HRESULT CDocument::get_readyState(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = 4; // loading is synchronous: always complete
    return S_OK;
}

HRESULT CDocument::get_parseError(IXMLDOMParseError** errorObj)
{
    if (!errorObj) {
        return E_POINTER;
    }
    *errorObj = new (std::nothrow) CParseError(parseError_);
    return *errorObj ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDocument::get_url(BSTR* urlString)
{
    if (!urlString) {
        return E_POINTER;
    }
    *urlString = nullptr;
    if (state_->url.empty()) {
        return S_FALSE;
    }
    *urlString = SysAllocStringLen(state_->url.data(), static_cast<UINT>(state_->url.size()));
    return *urlString ? S_OK : E_OUTOFMEMORY;
}

namespace {
HRESULT GetFlag(bool flag, VARIANT_BOOL* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
} // namespace

HRESULT CDocument::get_async(VARIANT_BOOL* isAsync)
{
    return GetFlag(async_, isAsync);
}

HRESULT CDocument::put_async(VARIANT_BOOL isAsync)
{
    async_ = isAsync != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDocument::get_validateOnParse(VARIANT_BOOL* isValidating)
{
    return GetFlag(validateOnParse_, isValidating);
}

HRESULT CDocument::put_validateOnParse(VARIANT_BOOL isValidating)
{
    validateOnParse_ = isValidating != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDocument::get_resolveExternals(VARIANT_BOOL* isResolving)
{
    return GetFlag(resolveExternals_, isResolving);
}

// Kept as a setting only: external resources are never read, whatever it says.
HRESULT CDocument::put_resolveExternals(VARIANT_BOOL isResolving)
{
    resolveExternals_ = isResolving != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDocument::get_preserveWhiteSpace(VARIANT_BOOL* isPreserving)
{
    return GetFlag(preserveWhiteSpace_, isPreserving);
}

HRESULT CDocument::put_preserveWhiteSpace(VARIANT_BOOL isPreserving)
{
    preserveWhiteSpace_ = isPreserving != VARIANT_FALSE;
    return S_OK;
}

} // namespace MsXml

COM_SERVER_CLASSES({&CLSID_DOMDocument, u"Msxml2.DOMDocument", u"XML DOM document", u"Both",
                    &::Com::CreateObject<::MsXml::CDocument>})
