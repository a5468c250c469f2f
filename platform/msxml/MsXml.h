/*
 * Fixes the binary contract between callers and the DOM's objects: a call reaches its method by
 * vtable slot number, so both sides must be built from the same declarations. A caller creates the
 * document, fills it by load, loadXML or the create and append methods, walks it through
 * IXMLDOMNode, and reads it out through xml or save. The document and its nodes share the
 * IXMLDOMNode slots, while lists, maps and the parse error are plain IDispatch objects. Results
 * come back through out parameters and the HRESULT tells how the call went. By COM's rules the
 * caller releases the interface pointers and frees the strings it is given.
 */
#pragma once

// The XML DOM interfaces the system uses, as plain pure-virtual structs in their documented
// method order. The DOM document class is created by class identifier through CoCreateInstance;
// its objects live in liborbelle_msxml, which the COM runtime loads for that class.
//
// Behaviour the system relies on:
// - selectNodes and selectSingleNode take XPath expressions (plain child names, "//" paths).
// - A node stays alive while referenced, also after it was removed from its tree.
// - Loading never touches the network, never loads a DTD and never expands external entities;
//   whitespace-only text nodes are dropped on load.
// - Typed values given to setAttribute, nodeValue and the like become text through
//   VariantChangeType to VT_BSTR.
// - save writes UTF-8 with an XML declaration; the xml property gives the text.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// The values are the DOM standard's nodeType numbers. get_nodeType hands them out and createNode
// takes one inside a VARIANT, so renumbering would break both sides of the interface.
enum DOMNodeType
{
    // No kind of node is zero, so a zeroed DOMNodeType cannot be taken for an element, which is 1.
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// Declared ahead because the interfaces refer to each other in a circle:
// IXMLDOMNode::get_ownerDocument names IXMLDOMDocument, which itself derives from IXMLDOMNode. A
// pointer to an incomplete struct is enough for a signature.
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMDocumentFragment;
struct IXMLDOMParseError;
// Declared for the signatures that name them; this DOM offers no objects of these kinds.
struct IXMLDOMDocumentType;
struct IXMLDOMImplementation;
struct IXMLDOMEntityReference;

// IUnknown and IDispatch take slots 0 to 6, so get_nodeName is slot 7 and transformNodeToObject
// slot 42. Each interface derived directly from this one starts at slot 43, which is get_doctype
// for a document but get_tagName for an element. A method added, dropped or moved here shifts all
// of them, and a pointer cast to the wrong interface calls the wrong method, so change interfaces
// with QueryInterface.
struct IXMLDOMNode : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
    // Look at the VARIANT's type before its value: by the DOM's rules an element has no value of
    // its own, which is given as VT_NULL. The caller clears the VARIANT afterwards.
    virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
    // A VARIANT passed by value is a shallow copy. The caller still owns the string or interface
    // inside it and clears it after the call.
    virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
    // Where there is no such neighbour, MSXML's navigation getters answer S_FALSE with a null
    // pointer. S_FALSE passes SUCCEEDED, so a loop has to end on the pointer or on a result other
    // than S_OK.
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** childList) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** firstChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** lastChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** previousSibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** nextSibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributeMap) = 0;
    // The reference child travels in a VARIANT rather than as a node pointer, so that "none" can
    // be said by its type. The DOM then inserts at the end, as appendChild does.
    virtual HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild,
                                                   IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                                                   IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
    // A node has one parent at most, so appending a linked node moves it. A loop that moves
    // children elsewhere must fetch the next sibling first, or it goes on in the new parent.
    virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    // VARIANT_TRUE is -1, not 1, so a comparison with TRUE fails for a true answer. Compare with
    // VARIANT_FALSE instead.
    virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* hasChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* nodeType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL* isSpecified) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode** definitionNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* typedValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT typedValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataType(VARIANT* dataTypeName) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_dataType(BSTR dataTypeName) = 0;
    // MarkupTree::Markup and MarkupTree::DocumentXml are declared to give the same text as this
    // property, so a change in its form has to be made on both sides.
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xmlString) = 0;
    virtual HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode* stylesheet, BSTR* xmlString) = 0;
    virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
    // Finding nothing is no error: as with the navigation getters, the answer is S_FALSE and a
    // null node.
    virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL* isParsed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* namespaceURI) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefixString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* nameString) = 0;
    virtual HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode* stylesheet,
                                                            VARIANT outputObject) = 0;
};
// The identifier QueryInterface is asked with. Those of the node interfaces differ in a single
// digit and do not follow the order of declaration (the list ends its first group in 82, the
// document in 81), so a slip in copying one is easily missed.
COM_INTERFACE_IID(IXMLDOMNode, "{2933BF80-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMNodeList : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) = 0;
    // The position belongs to the list object, so two loops over the same pointer disturb each
    // other. get_item takes a zero-based index and needs no position.
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;
    // The doubled underscore is right: the property is named _newEnum and get_ goes before it.
    virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};
COM_INTERFACE_IID(IXMLDOMNodeList, "{2933BF82-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMNamedNodeMap : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) = 0;
    // Looks up by the name without its prefix plus the namespace: for an attribute written x:id
    // the base name is "id". getNamedItem takes the whole "x:id".
    virtual HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR baseName, BSTR namespaceURI,
                                                       IXMLDOMNode** qualifiedItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR baseName, BSTR namespaceURI,
                                                          IXMLDOMNode** qualifiedItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};
COM_INTERFACE_IID(IXMLDOMNamedNodeMap, "{2933BF83-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMDocument : IXMLDOMNode
{
    virtual HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** documentType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_implementation(IXMLDOMImplementation** impl) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) = 0;
    // The new element belongs to the document but is linked nowhere. It appears in xml and save
    // only after appendChild, insertBefore or putref_documentElement.
    virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
    virtual HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                                  IXMLDOMProcessingInstruction** pi) = 0;
    virtual HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT STDMETHODCALLTYPE createEntityReference(BSTR name,
                                                            IXMLDOMEntityReference** entityRef) = 0;
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
    virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI,
                                                 IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE nodeFromID(BSTR idString, IXMLDOMNode** node) = 0;
    // Check isSuccessful as well as the HRESULT: MSXML reports a document that does not parse with
    // S_FALSE, which passes SUCCEEDED. The cause is then read from get_parseError.
    virtual HRESULT STDMETHODCALLTYPE load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_readyState(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** errorObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* urlString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) = 0;
    // Like the other load options, this has to be set before load, as it governs how that call
    // runs.
    virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) = 0;
    virtual HRESULT STDMETHODCALLTYPE abort() = 0;
    virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* isValidating) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL isValidating) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* isResolving) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL isResolving) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL isPreserving) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT readystatechangeSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT ondataavailableSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT ontransformnodeSink) = 0;
};
COM_INTERFACE_IID(IXMLDOMDocument, "{2933BF81-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMElement : IXMLDOMNode
{
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) = 0;
    // MSXML answers a missing attribute with S_FALSE and VT_NULL, so test for S_OK before using
    // the value as a string.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute,
                                                       IXMLDOMAttribute** attributeNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute,
                                                          IXMLDOMAttribute** attributeNode) = 0;
    // Not shared with the document's method of the same name: this one is slot 50, the document's
    // is slot 55, since IXMLDOMNode has none.
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
    virtual HRESULT STDMETHODCALLTYPE normalize() = 0;
};
COM_INTERFACE_IID(IXMLDOMElement, "{2933BF86-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMAttribute : IXMLDOMNode
{
    virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT attributeValue) = 0;
};
COM_INTERFACE_IID(IXMLDOMAttribute, "{2933BF85-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMCharacterData : IXMLDOMNode
{
    virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_data(BSTR data) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* dataLength) = 0;
    // Offsets count from zero in UTF-16 units: offset 1 and count 2 of "abcd" give "bc". A
    // character outside the basic plane takes two units and can be cut in half.
    virtual HRESULT STDMETHODCALLTYPE substringData(LONG offset, LONG count, BSTR* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE appendData(BSTR data) = 0;
    virtual HRESULT STDMETHODCALLTYPE insertData(LONG offset, BSTR data) = 0;
    virtual HRESULT STDMETHODCALLTYPE deleteData(LONG offset, LONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE replaceData(LONG offset, LONG count, BSTR data) = 0;
};
COM_INTERFACE_IID(IXMLDOMCharacterData, "{2933BF84-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMText : IXMLDOMCharacterData
{
    // Splitting "abcd" at 2 leaves "ab" in this node and returns "cd" as its new next sibling.
    // normalize on the parent element joins them again.
    virtual HRESULT STDMETHODCALLTYPE splitText(LONG offset, IXMLDOMText** rightHandTextNode) = 0;
};
COM_INTERFACE_IID(IXMLDOMText, "{2933BF87-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMComment : IXMLDOMCharacterData
{
};
// Adds no methods, yet needs its own type and identifier so that QueryInterface can tell a comment
// from other character data.
COM_INTERFACE_IID(IXMLDOMComment, "{2933BF88-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMCDATASection : IXMLDOMText
{
};
COM_INTERFACE_IID(IXMLDOMCDATASection, "{2933BF8A-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMProcessingInstruction : IXMLDOMNode
{
    virtual HRESULT STDMETHODCALLTYPE get_target(BSTR* name) = 0;
    // Same name as in IXMLDOMCharacterData but another slot, 44 instead of 43, because this
    // interface does not derive from it.
    virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_data(BSTR value) = 0;
};
COM_INTERFACE_IID(IXMLDOMProcessingInstruction, "{2933BF89-7B36-11D2-B20E-00C04F983E60}")

struct IXMLDOMDocumentFragment : IXMLDOMNode
{
};
// Appending a fragment moves its children into the target and leaves the fragment itself empty and
// unlinked.
COM_INTERFACE_IID(IXMLDOMDocumentFragment, "{3EFAA413-272F-11D2-836F-0000F87A7782}")

struct IXMLDOMParseError : IDispatch
{
    // Zero means that the last load had no error.
    virtual HRESULT STDMETHODCALLTYPE get_errorCode(LONG* errorCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* urlString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR* reasonString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcText(BSTR* sourceString) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_line(LONG* lineNumber) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_linepos(LONG* linePosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_filepos(LONG* filePosition) = 0;
};
COM_INTERFACE_IID(IXMLDOMParseError, "{3EFAA426-272F-11D2-836F-0000F87A7782}")

// The DOM document class ("Msxml2.DOMDocument", "Microsoft.XMLDOM").
inline constexpr CLSID CLSID_DOMDocument = Platform::GuidLiteral("{2933BF90-7B36-11D2-B20E-00C04F983E60}");
