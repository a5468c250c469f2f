/*
 * Declares the COM objects that callers hold over libxml2 trees: nodes, the document, child lists,
 * attribute maps and parse error reports. DocumentState sits behind them, frees the xmlDoc when
 * its own count reaches zero, and tracks detached subtrees by the number of node objects inside
 * them. Wrap turns a libxml2 node into its object, and IdentityOf goes the other way, from an
 * interface pointer to the NodeIdentity that names state and node. Lists and maps keep a counted
 * holder beside a raw NodeIdentity pointer, so the holder must live as long as the pointer is
 * used.
 */
#pragma once

// Private to the DOM: the COM classes over libxml2.

#include "platform/com/ComPtr.h"
#include "platform/msxml/DomNodeOps.h"
#include "platform/msxml/DomTree.h"
#include "platform/msxml/MsXml.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace MsXml {

// The object of one libxml2 node (element, attribute, text, CDATA, comment, processing
// instruction, or another kind shown as a plain node). It answers only the interfaces of its
// node's kind.
class CNode final : public IXMLDOMElement,
                    public IXMLDOMAttribute,
                    public IXMLDOMCDATASection,
                    public IXMLDOMComment,
                    public IXMLDOMProcessingInstruction,
                    public NodeIdentity
{
public:
    // Marks n as having this object; the count starts at 1.
    CNode(DocumentState* state, xmlNodePtr n);
    // A libxml2 node has room for one object in its _private field, and Wrap returns that one. A
    // copy would be a second object for the same node that the node does not point to, with a
    // reference count of its own.
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // IXMLDOMNode is a base of all five interfaces, so a direct conversion would be ambiguous. The
    // cast goes through IXMLDOMElement even for a text or comment node; it only picks a base
    // subobject and says nothing about the node's kind.
    IXMLDOMNode* AsNode() { return static_cast<IXMLDOMElement*>(this); }
    // The node moved to another document's tree.
    void Rebind(DocumentState* state);

    DocumentState* State() override { return state_; }
    xmlNodePtr Node() override { return node_; }
    // Wrap and RebindTree read a node's _private as a NodeIdentity pointer and cast down to CNode
    // from there. With several bases that subobject has its own address, so storing an interface
    // pointer or a plain CNode pointer in _private would give a wrong object on the way back.
    NodeIdentity& Identity() { return *this; }
    // Takes the same base path as AsNode, so both give the same address. COM compares objects by
    // their IUnknown pointer, which is why the path must not vary.
    IUnknown* Self() { return static_cast<IXMLDOMElement*>(this); }

    // IdentityOf sends a private IID through here and casts the returned void pointer straight to
    // NodeIdentity, so the answer must be exactly that subobject. It must also add no reference,
    // unlike the other answers, because IdentityOf never releases one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // One override serves the AddRef of every interface base, so all pointers to the object share
    // a single count. Wrap calls it when the node already has an object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;

    MSXML_NO_TYPEINFO_DISPATCH
    MSXML_NODE_METHODS

    // IXMLDOMElement
    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) override;
    HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) override;
    HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode) override;
    HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute,
                                               IXMLDOMAttribute** attributeNode) override;
    HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute,
                                                  IXMLDOMAttribute** attributeNode) override;
    HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) override;
    HRESULT STDMETHODCALLTYPE normalize() override { return E_NOTIMPL; }

    // IXMLDOMAttribute
    HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) override;
    HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) override;
    HRESULT STDMETHODCALLTYPE put_value(VARIANT attributeValue) override;

    // IXMLDOMCharacterData, IXMLDOMText; get_data and put_data serve the processing
    // instruction as well.
    HRESULT STDMETHODCALLTYPE get_data(BSTR* data) override;
    HRESULT STDMETHODCALLTYPE put_data(BSTR data) override;
    HRESULT STDMETHODCALLTYPE get_length(LONG* dataLength) override;
    // Offsets and counts follow the BSTR side, in UTF-16 units, while libxml2 stores UTF-8. In
    // "é1" the digit is at offset 1 but at byte 2, so an offset cannot be used as a byte index.
    HRESULT STDMETHODCALLTYPE substringData(LONG offset, LONG count, BSTR* data) override;
    HRESULT STDMETHODCALLTYPE appendData(BSTR data) override;
    HRESULT STDMETHODCALLTYPE insertData(LONG offset, BSTR data) override;
    HRESULT STDMETHODCALLTYPE deleteData(LONG offset, LONG count) override;
    HRESULT STDMETHODCALLTYPE replaceData(LONG offset, LONG count, BSTR data) override;
    HRESULT STDMETHODCALLTYPE splitText(LONG offset, IXMLDOMText** rightHandTextNode) override;

    // IXMLDOMProcessingInstruction
    HRESULT STDMETHODCALLTYPE get_target(BSTR* name) override;

private:
    // Private, so that the object cannot be put on the stack or deleted from outside; its life
    // ends through Release.
    ~CNode();
    bool IsCharacterData() const;
    // Replaces characters [offset, offset + count) of the character data by text.
    HRESULT EditData(LONG offset, LONG count, BSTR text);

    // The first reference belongs to whoever creates the object: Wrap returns a new CNode without
    // calling AddRef, and a start at 0 would leave the caller one short.
    std::atomic<ULONG> refs_{1};
    // Holding the state keeps the xmlDoc alive, and with it the node, even after the document
    // object is gone. Rebind has to change it when the node moves, since the tree then belongs to
    // another state.
    DocumentState* state_;
    // Not owned by this object alone. In the document's tree it lives as long as the state; in a
    // detached tree it lives until the tree's count of objects drops to 0. Detaching a subtree
    // with 2 objects from an orphan tree with 5 leaves counts of 2 and 3.
    xmlNodePtr node_;
};

// Plain values without pointers into the parser or the tree, so a copy stays valid after both are
// gone. The zero defaults describe a load without an error.
struct ParseErrorInfo
{
    LONG errorCode = 0;
    std::u16string url;
    std::u16string reason;
    LONG line = 0;
    LONG linepos = 0;
    LONG filepos = 0;
};

// The document object: the document node of its current state plus the loading settings.
// Loading replaces the state; nodes of the old one stay usable while referenced.
class CDocument final : public IXMLDOMDocument, public NodeIdentity
{
public:
    // A new, empty document.
    CDocument();
    // The object of an existing state (that has none at the moment); adds a reference.
    explicit CDocument(DocumentState* state);
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    DocumentState* State() override { return state_; }
    // Asked of the state on each call, so after a load it gives the new document node. A pointer
    // kept from before the load may belong to a freed tree.
    xmlNodePtr Node() override { return state_->DocNode(); }
    // The _private field of an xmlDoc holds the DocumentState, not this identity. Wrap therefore
    // tests for document nodes before it reads _private as a node object.
    NodeIdentity& Identity() { return *this; }
    IUnknown* Self() { return static_cast<IXMLDOMDocument*>(this); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // DocumentObject uses this to hand out the state's present owner again. Once a state has no
    // owner, the next request makes a new CDocument over the same state.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;

    MSXML_NO_TYPEINFO_DISPATCH
    MSXML_NODE_METHODS

    HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** documentType) override;
    HRESULT STDMETHODCALLTYPE get_implementation(IXMLDOMImplementation** impl) override;
    HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override;
    HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) override;
    // A created node has no parent until it is inserted. DocumentState counts the objects of such
    // a tree and frees it when the last one goes, so a node that is created and dropped does not
    // stay until the document ends.
    HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override;
    HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) override;
    HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) override;
    HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) override;
    HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) override;
    HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                          IXMLDOMProcessingInstruction** pi) override;
    HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT STDMETHODCALLTYPE createEntityReference(BSTR name, IXMLDOMEntityReference** entityRef) override;
    HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) override;
    HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI,
                                         IXMLDOMNode** node) override;
    HRESULT STDMETHODCALLTYPE nodeFromID(BSTR idString, IXMLDOMNode** node) override;
    HRESULT STDMETHODCALLTYPE load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) override;
    HRESULT STDMETHODCALLTYPE get_readyState(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** errorObj) override;
    HRESULT STDMETHODCALLTYPE get_url(BSTR* urlString) override;
    HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) override;
    HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) override;
    // Reports success without touching the document or a load.
    HRESULT STDMETHODCALLTYPE abort() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) override;
    HRESULT STDMETHODCALLTYPE save(VARIANT destination) override;
    HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* isValidating) override;
    HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL isValidating) override;
    HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* isResolving) override;
    HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL isResolving) override;
    HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) override;
    HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL isPreserving) override;
    // The handler is accepted and dropped, as in the two setters below, so callers that register
    // one get success but no call through it.
    HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT) override { return S_OK; }

private:
    ~CDocument();
    // Makes a new node of this document (an orphan) and hands out its object.
    HRESULT NewNode(xmlNodePtr n, REFIID riid, void** object);
    // Parses bytes; on success the document shows the new tree, on failure an empty one.
    bool Parse(const std::string& bytes, const char* url, const char* forcedEncoding);
    // The same, with the text that read (the parser's reading call) gives; bytes is its size.
    bool ParseWith(const char* url, size_t bytes,
                   const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read);
    void ReplaceState(DocumentState* state);

    std::atomic<ULONG> refs_{1};
    // Must never be null, also in the middle of a load, because Node() dereferences it without a
    // test.
    DocumentState* state_;
    bool async_ = true;
    bool validateOnParse_ = true;
    bool resolveExternals_ = false;
    bool preserveWhiteSpace_ = false;
    ParseErrorInfo parseError_;
};

// A node list: either the live children of a node, or a fixed result of a selection.
class CNodeList final : public IXMLDOMNodeList
{
public:
    // The children of the node behind holder (kept alive by the list).
    explicit CNodeList(IUnknown* holder, NodeIdentity& parent);
    // Each item is a counted reference, so the nodes found stay alive with the list even if they
    // are removed from the tree.
    explicit CNodeList(std::vector<Com::ComPtr<IXMLDOMNode>> items);
    CNodeList(const CNodeList&) = delete;
    CNodeList& operator=(const CNodeList&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    MSXML_NO_TYPEINFO_DISPATCH

    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) override;
    HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) override;
    HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) override;
    HRESULT STDMETHODCALLTYPE reset() override;
    HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) override;

private:
    ~CNodeList();
    // DocumentState::ChildAt finds a child by index from the nearest of the first child, the last
    // position and, once counted, the last child. With 1000 children and the last position at 500,
    // index 501 takes one step forward and 998 one step back from the end. A negative index gives
    // null.
    xmlNodePtr Child(LONG index);

    std::atomic<ULONG> refs_{1};
    Com::ComPtr<IUnknown> holder_;
    // Points into the object that holder_ keeps alive and adds no reference itself. Going through
    // the identity instead of keeping an xmlNodePtr lets the list follow a document that loads a
    // new tree or a node that is rebound.
    NodeIdentity* parent_ = nullptr;
    bool live_ = false;
    std::vector<Com::ComPtr<IXMLDOMNode>> items_;
    // An index, not a node pointer, so removing a node cannot leave it dangling. It belongs to
    // this list; another list over the same parent has its own.
    LONG cursor_ = 0;
};

// The attributes of an element, live.
class CAttributeMap final : public IXMLDOMNamedNodeMap
{
public:
    CAttributeMap(IUnknown* holder, NodeIdentity& element);
    CAttributeMap(const CAttributeMap&) = delete;
    CAttributeMap& operator=(const CAttributeMap&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    MSXML_NO_TYPEINFO_DISPATCH

    HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** namedItem) override;
    HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) override;
    HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** namedItem) override;
    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) override;
    HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) override;
    HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR baseName, BSTR namespaceURI,
                                               IXMLDOMNode** qualifiedItem) override;
    HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR baseName, BSTR namespaceURI,
                                                  IXMLDOMNode** qualifiedItem) override;
    HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) override;
    HRESULT STDMETHODCALLTYPE reset() override;
    HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) override;

private:
    ~CAttributeMap();
    // libxml2 chains attributes from the element's properties field, apart from its children. The
    // child positions that DocumentState records do not cover them, and its insert and remove
    // notices skip attribute nodes.
    xmlAttrPtr Item(LONG index);
    xmlAttrPtr Qualified(BSTR baseName, BSTR namespaceURI);

    std::atomic<ULONG> refs_{1};
    Com::ComPtr<IUnknown> holder_;
    // Has no default, so the constructor must set it. As in CNodeList, it is valid only while
    // holder_ keeps the element's object.
    NodeIdentity* element_;
    LONG cursor_ = 0;
};

// What the last load reported.
class CParseError final : public IXMLDOMParseError
{
public:
    // Takes the report by value, so an error object already handed out keeps its content when the
    // document loads again.
    explicit CParseError(ParseErrorInfo info);
    CParseError(const CParseError&) = delete;
    CParseError& operator=(const CParseError&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    MSXML_NO_TYPEINFO_DISPATCH

    HRESULT STDMETHODCALLTYPE get_errorCode(LONG* errorCode) override;
    HRESULT STDMETHODCALLTYPE get_url(BSTR* urlString) override;
    HRESULT STDMETHODCALLTYPE get_reason(BSTR* reasonString) override;
    HRESULT STDMETHODCALLTYPE get_srcText(BSTR* sourceString) override;
    HRESULT STDMETHODCALLTYPE get_line(LONG* lineNumber) override;
    HRESULT STDMETHODCALLTYPE get_linepos(LONG* linePosition) override;
    HRESULT STDMETHODCALLTYPE get_filepos(LONG* filePosition) override;

private:
    ~CParseError();

    std::atomic<ULONG> refs_{1};
    ParseErrorInfo info_;
};

} // namespace MsXml
