#pragma once

// Private to the DOM: the libxml2 document behind the COM objects and the bookkeeping that keeps
// removed subtrees alive while a COM object still refers into them.
//
// Every COM node object marks its libxml2 node (node->_private points at it), so a node has at
// most one object. A tree that is not attached to its document (created, cloned or removed) is
// an orphan: its root is listed in DocumentState::orphans with the number of COM objects inside
// it, and the tree is freed when that number falls to 0. Attached trees are freed with the
// document, which lives while any object of it (document or node) holds the state.
// One thread at a time uses a document and its nodes.

#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct IXMLDOMNode;
struct IXMLDOMDocument;

namespace MsXml {

class CDocument;

class DocumentState
{
public:
    // Takes ownership of doc; the count starts at 1.
    static DocumentState* Create(xmlDocPtr doc);

    void AddRef() { ++refs_; }
    void Release();

    xmlDocPtr Doc() const { return doc_; }
    xmlNodePtr DocNode() const { return reinterpret_cast<xmlNodePtr>(doc_); }

    // A COM object was made for node n / the one of n is going away.
    void NodeWrapped(xmlNodePtr n);
    void NodeUnwrapped(xmlNodePtr n);
    // Registers a tree made by this document (created or cloned), not yet attached, with no
    // objects; Collect frees it again when no object was made for it.
    void AddOrphan(xmlNodePtr root) { orphans_[root] = 0; }
    // Unlinks n from its parent; n becomes an orphan root. The caller decides with Collect
    // whether it is freed at once.
    void Detach(xmlNodePtr n);
    // Frees the orphan root when no object refers into it.
    void Collect(xmlNodePtr root);
    // Takes the orphan root out of the list (it is about to be attached); returns its count.
    long TakeOrphan(xmlNodePtr root);
    // Adds count objects to the tree that now holds a subtree with that many.
    void AddToTreeOf(xmlNodePtr n, long count);

    // Changes whenever the tree's structure changes, to a value no state had before.
    uint64_t Generation() const { return generation_; }
    void Touch();

    // The child of parent at index (null past the end) and the number of its children. Each
    // parent keeps the position of its last lookup and its child count, so reading the
    // children in order or backwards costs one step each, also through fresh lists, and an
    // index near the end is walked to from the last child. Every change to a child list goes
    // through Detach or ChildInserted, which keep that parent's record right; a subtree that
    // is freed or leaves this state drops its records (ForgetCursors).
    xmlNodePtr ChildAt(xmlNodePtr parent, LONG index);
    LONG ChildCount(xmlNodePtr parent);
    // child was just linked into the children of parent.
    void ChildInserted(xmlNodePtr parent, xmlNodePtr child);
    // The nodes of the subtree of root are about to be freed or to move to another state.
    void ForgetCursors(xmlNodePtr root);

    // The location the document was loaded from (for save with an empty destination).
    std::u16string url;
    // The size in bytes of the text the document was parsed from (0 for a built document): the
    // most text that reading a node may make by expanding the document's internal entities.
    size_t sourceBytes = 0;
    // The document object that currently shows this state, if any (not counted).
    CDocument* owner = nullptr;

private:
    explicit DocumentState(xmlDocPtr doc);
    ~DocumentState();
    bool IsOrphanRoot(xmlNodePtr root) const;

    // Where the last lookup in the children of one parent ended (node null when unknown) and
    // how many children it has (-1 when unknown).
    struct ChildCursor
    {
        LONG index = -1;
        xmlNodePtr node = nullptr;
        LONG count = -1;
    };
    // The record of parent, made on demand; null when memory runs out.
    ChildCursor* CursorOf(xmlNodePtr parent) noexcept;
    // child is about to be unlinked from parent.
    void ChildRemoving(xmlNodePtr parent, xmlNodePtr child);

    xmlDocPtr doc_;
    long refs_ = 1;
    uint64_t generation_ = 0;
    std::unordered_map<xmlNodePtr, long> orphans_;
    std::unordered_map<xmlNodePtr, ChildCursor> cursors_;
};

// A node and the document state it belongs to, as the COM objects hand it to each other.
struct NodeIdentity
{
    virtual DocumentState* State() = 0;
    virtual xmlNodePtr Node() = 0;
};

// The identity behind an interface pointer of this DOM; null for foreign objects.
NodeIdentity* IdentityOf(IUnknown* object);

// The topmost ancestor of n (the document node for attached nodes; attributes count their
// element as parent).
xmlNodePtr TreeRoot(xmlNodePtr n);
// Number of nodes in the subtree of n (attributes included) that have a COM object.
long CountWrapped(xmlNodePtr n);
// Whether the children of n are nodes of the DOM (entity references, attributes and the DTD
// show none: their libxml2 children are shared or internal).
bool ChildrenVisible(xmlNodePtr n);
// Whether n may be handed out as a node object (not entity content, not a namespace node).
bool IsExposable(xmlNodePtr n);
// Frees an orphan tree (attribute or node).
void FreeTree(xmlNodePtr n);
// Clears the _private marks of a freshly copied tree.
void ClearMarks(xmlNodePtr n);
// Points the objects inside n at state (the tree moved to that document).
void RebindTree(xmlNodePtr n, DocumentState* state);
// The interface id under which the objects of this DOM answer with their NodeIdentity. Only
// IdentityOf asks for it, for an object its caller holds: the answer adds no reference.
const GUID& NodeIdentityIid();
// Whether riid is that id: asked first by every query of the DOM's own direct calls, so compared
// as its 16 bytes at once rather than field by field.
inline bool IsNodeIdentityIid(const GUID& riid)
{
    static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes without padding");
    return std::memcmp(&riid, &NodeIdentityIid(), sizeof(GUID)) == 0;
}

// A new reference to the COM object of n (made on demand); the document object for the
// document node. Null only when memory runs out.
IXMLDOMNode* Wrap(DocumentState* state, xmlNodePtr n);
// The document object of state (made on demand), a new reference.
IXMLDOMDocument* DocumentObject(DocumentState* state);

// Writes a document's markup to a file name or file URL as save does: E_INVALIDARG for an
// empty location or another URL; the file is replaced only when complete.
HRESULT SaveMarkup(const std::u16string& location, std::string_view bytes);
// The same for markup made in pieces: produce hands each piece to the sink it is given, which
// answers false once writing failed; produce answers false when it did not finish.
using MarkupSink = std::function<bool(std::string_view)>;
HRESULT SaveMarkupPieces(const std::u16string& location,
                         const std::function<bool(const MarkupSink&)>& produce);

// A file written in pieces as SaveMarkupPieces writes it, with the pieces given at any time
// before Commit: the target is replaced only then, and a file destroyed before leaves it as it
// was (the scratch file beside it goes).
class MarkupFile
{
public:
    MarkupFile();
    ~MarkupFile();
    MarkupFile(const MarkupFile&) = delete;
    MarkupFile& operator=(const MarkupFile&) = delete;
    // E_INVALIDARG for an empty location or another URL, the DOM's errors when it cannot open.
    HRESULT Open(const std::u16string& location);
    // False once writing failed.
    bool Write(std::string_view piece);
    // Puts what is written so far on disc, so that Commit has only the rest to sync; false, as a
    // failed write, when that fails.
    bool SyncWritten();
    // Replaces the target; the error of the first failed write or of the replacing.
    HRESULT Commit();
    // The error of the failed write (E_FAIL when none failed), for a file not to be committed.
    HRESULT Failure() const;

private:
    struct File;
    std::unique_ptr<File> file_;
};

// Texts between BSTR and libxml2's UTF-8.
std::string ToUtf8(BSTR s);
std::string ToUtf8(std::u16string_view s);
BSTR ToBstr(const xmlChar* utf8);
BSTR ToBstr(std::string_view utf8);
// The same decoding as ToBstr (malformed input gives U+FFFD), into a string.
std::u16string ToUtf16(std::string_view utf8);
// The same into *text, reusing its storage.
void AssignUtf16(std::string_view utf8, std::u16string* text);
std::u16string BstrText(BSTR s);

// Frees the xmlChar* libxml2 hands out.
struct XmlCharDeleter
{
    void operator()(xmlChar* p) const { xmlFree(p); }
};

// Runs f and turns an escaping exception into a result, so none leaves a COM method.
template <class F> HRESULT Guarded(F&& f) noexcept
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace MsXml
