#pragma once

// A node of an XML document (in practice an element) behind a forgiving interface: a wrapper
// may hold nothing, and every operation on such a wrapper, and every failing DOM call, gives a
// fixed failure value (false, 0, an empty wrapper or the caller's default) instead of an error.
//
// A wrapper is a shared reference, never a deep copy: copies see each other's changes, and the
// node stays alive while any wrapper holds it, also after it was removed from its tree.
// Outputs go into a caller-owned BSTR: on success the old text is freed and a fresh copy
// stored; when the DOM is not reached (no node, no output) the output is left as it was.
// One thread at a time, which must have initialised COM.
//
// A node of a document loaded for reading only (XMLDocumentWrapper::LoadForReading) answers every
// question as the DOM's node would, and refuses every change with the failure value. Where it
// differs: GetNode and FindNode take a child's name and "//name" (other expressions select
// nothing), FindNodes gives an empty list, the document element has no parent or siblings, and
// only its elements can be copied into a DOM (AppendNode).
//
// A node of a document made for writing (XMLDocumentWrapper::ForWriting) is an element that is
// built and written, never read back: it takes new children (AppendNode, a copy of a node of
// any kind; AppendChild, an element of its document made by CreateNode), attributes and a text,
// and gives its markup, the same bytes a DOM element built with the same calls gives. Of the
// questions it answers its name, parent, counts of children and attributes, and its child
// elements; GetNode and FindNode take a child's name and "//a/b/..." paths (other expressions
// select nothing). Every other call (reading attributes or texts, removals, GetNode by index,
// siblings, FindNodes) gives its failure value. Copied markup that is not plain elements,
// attributes and texts (comments, processing instructions, namespaces) is kept as it stands.

#include "platform/com/OleAuto.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/msxml/MsXml.h"
#include "platform/msxml/ReadTree.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace XML {

class XMLNodeListWrapper;

class XMLNodeWrapper
{
public:
    XMLNodeWrapper() = default;
    // addRef true takes a reference of its own; false adopts the caller's.
    XMLNodeWrapper(IXMLDOMNode* node, bool addRef);
    XMLNodeWrapper(const XMLNodeWrapper& other);
    // Adds the new reference before releasing the old one, so self-assignment is safe.
    XMLNodeWrapper& operator=(const XMLNodeWrapper& other);
    // Releases the old reference and adopts the given one without adding a reference.
    XMLNodeWrapper& operator=(IXMLDOMNode* node);
    virtual ~XMLNodeWrapper();

    bool IsValid() const { return node_ != nullptr || read_ != nullptr || built_ != nullptr; }
    // True for an element node.
    bool IsElement() const;

    // Child nodes of every kind (elements, text, comments).
    int GetNodesCount() const;
    XMLNodeWrapper GetNode(int index) const;
    // The first node the name selects as an XPath expression relative to this node: a plain
    // name selects the first child element of that name, "//name" searches the document.
    XMLNodeWrapper GetNode(const WCHAR* name) const;
    XMLNodeWrapper FindNode(const WCHAR* name) const;
    XMLNodeListWrapper FindNodes(const WCHAR* name) const;
    // The first child node whose qualified name is name (as HasNodeName tests it), found by
    // walking the children without an XPath query; an empty wrapper when there is none.
    XMLNodeWrapper GetChildNamed(const WCHAR* name) const;
    // The child nodes that are elements, in document order.
    std::vector<XMLNodeWrapper> GetElementChildren() const;
    XMLNodeWrapper GetParent() const;
    XMLNodeWrapper GetPreviousSibling() const;
    XMLNodeWrapper GetNextSibling() const;

    // The local name, without a namespace prefix.
    bool GetName(BSTR* name) const;
    // The qualified name.
    bool GetNodeName(BSTR* name) const;
    // Whether the qualified name (as GetNodeName gives it) is name; false for an empty wrapper.
    bool HasNodeName(const WCHAR* name) const;
    bool GetXML(BSTR* xml) const;
    bool GetText(BSTR* text) const;
    // The same text in UTF-8, as the DOM holds it: no UTF-16 copy for a node of this DOM.
    bool GetTextUtf8(std::string& text) const;
    bool SetText(const WCHAR* text);

    // A new element appended as the last child.
    XMLNodeWrapper AppendNode(const WCHAR* name);
    // Appends a deep copy of node and returns the copy; node itself is neither moved nor changed.
    XMLNodeWrapper AppendNode(const XMLNodeWrapper& node);
    // Moves node itself to the end of the children (appendChild) and returns it: for a node
    // just built, which needs no copy.
    XMLNodeWrapper AppendChild(const XMLNodeWrapper& node);
    XMLNodeWrapper RemoveNode(const XMLNodeWrapper& child);
    // Removes every node the name selects from its own parent; nodes without a parent are
    // skipped.
    void RemoveNodes(const WCHAR* name);

    int GetAttributesCount() const;
    bool GetAttributeName(int index, BSTR* name) const;
    bool GetAttributeValue(int index, BSTR* value) const;
    bool GetAttributeValue(int index, VARIANT* value) const;
    // True only when the text was read; otherwise out receives a fresh copy of defaultValue (a
    // null default gives a null string).
    bool GetAttributeValue(const WCHAR* name, BSTR* out, const WCHAR* defaultValue) const;
    // The same answer as the BSTR form with a null default, into a string: true only when the
    // text was read; otherwise text is emptied.
    bool GetAttributeText(const WCHAR* name, std::u16string& text) const;
    // The same answer with the text in UTF-8, for scanning numbers where this DOM keeps the text:
    // true with utf8 viewing it (followed by a NUL; valid until the element changes, or in
    // scratch), false with utf8 empty.
    bool GetAttributeUtf8(const WCHAR* name, std::string_view& utf8, std::string& scratch) const;
    // True also when the attribute is missing: the variant is then of the null type.
    bool GetAttributeValue(const WCHAR* name, VARIANT* value) const;
    // The DOM turns the variant into the attribute's text, except for reals (VT_R8, VT_R4):
    // a finite real is written as the shortest plain decimal that reads back to the same value
    // ("1000000", "0.1", never "1E+06"), as the readers of these documents scan plain decimals.
    bool SetAttributeValue(const WCHAR* name, VARIANT value);
    bool SetAttributeValue(const WCHAR* name, int value);
    bool SetAttributeValue(const WCHAR* name, double value);
    bool SetAttributeValue(const WCHAR* name, const WCHAR* value);
    void RemoveAttribute(int index);
    void RemoveAllAttributes();

    // What an element of this DOM keeps of a value given to SetAttributeValue, as
    // GetAttributeText reads it back: for copying values in memory exactly as writing and
    // reading them would. False when SetAttributeValue would fail for the value.
    static std::u16string StoredText(const WCHAR* text);
    // The same for a text of known length; a NUL inside ends what is kept, as for the C string.
    static std::u16string StoredText(std::u16string_view text);
    static bool StoredText(const VARIANT& value, std::u16string& text);
    // Whether SetAttributeValue accepts the name.
    static bool IsAttributeName(const WCHAR* name);
    // The digits SetAttributeValue(name, double) stores for a finite real, in buffer; empty for
    // infinities and NaN, which are stored as StoredText of the typed value gives them.
    static std::string_view RealDigits(double value, char (&buffer)[1100]);

private:
    friend class XMLDocumentWrapper;
    friend class XMLAttributes;
    friend void RemoveEmptyNodes(XMLNodeWrapper node);
    // A node of a read tree, holding a reference to the tree (none for a null node).
    XMLNodeWrapper(MsXml::ReadTree* tree, const MsXml::ReadTree::Node* node);
    // An element of a tree made for writing, holding a reference to the tree (none for a null
    // element).
    XMLNodeWrapper(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element);
    // A copy of node (of any kind) appended to this written element.
    XMLNodeWrapper AppendBuiltCopy(const XMLNodeWrapper& node);

    IXMLDOMNode* node_ = nullptr;
    MsXml::ReadTree* tree_ = nullptr;
    const MsXml::ReadTree::Node* read_ = nullptr;
    MsXml::MarkupTree* markup_ = nullptr;
    MsXml::MarkupTree::Element* built_ = nullptr;
};

// The attributes of one element read in one pass, for a reader that asks many of them in a row:
// each answer is the one the element's GetAttributeUtf8 / GetAttributeText gave when the table
// was made, as long as the element is not changed meanwhile. Holds the element.
class XMLAttributes
{
public:
    explicit XMLAttributes(const XMLNodeWrapper& node);
    XMLAttributes(const XMLAttributes&) = delete;
    XMLAttributes& operator=(const XMLAttributes&) = delete;

    // As GetAttributeUtf8; the view lasts as long as the table and the element, except for a
    // node of another DOM, whose view lasts until the next call.
    bool GetUtf8(const WCHAR* name, std::string_view& utf8) const;
    // As GetAttributeText.
    bool GetText(const WCHAR* name, std::u16string& text) const;

private:
    XMLNodeWrapper node_;
    MsXml::AttributeTable table_;
    // What reading the table answered: E_FAIL (not an element) answers every question with
    // false; any other failure (another DOM's node) sends them to the node itself.
    HRESULT read_ = E_NOINTERFACE;
    mutable std::string scratch_;
};

} // namespace XML
