#pragma once

// Attribute texts and node names of this DOM without the COM detour: no name or value BSTR, no
// VARIANT, no interface query per call. The results are those of IXMLDOMElement::setAttribute
// with a VT_BSTR value and of getAttribute: the same checks, the same stored text, the same
// answers. For an object that is not a node of this DOM (or null) both answer E_NOINTERFACE,
// and the caller takes the COM way.

#include "platform/msxml/Export.h"
#include "platform/msxml/MsXml.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MsXml {

// As setAttribute(name, VT_BSTR text): E_FAIL when the node is not an element, E_INVALIDARG
// for a name that is no qualified name, S_OK when set.
MSXML_API HRESULT SetAttributeText(IXMLDOMNode* element, std::u16string_view name, std::u16string_view text);
// The same with the value already in UTF-8 (a number's digits).
MSXML_API HRESULT SetAttributeUtf8(IXMLDOMNode* element, std::u16string_view name, std::string_view utf8);
// As getAttribute: S_OK with the text, S_FALSE (text emptied) when the element has no such
// attribute, E_FAIL when the node is not an element.
MSXML_API HRESULT GetAttributeText(IXMLDOMNode* element, std::u16string_view name, std::u16string* text);
// The same answer with the text in UTF-8 as the element keeps it, without a copy: S_OK with utf8
// viewing the text, S_FALSE (utf8 empty) when the element has no such attribute, E_FAIL when
// the node is not an element. The view, an empty one too, is followed by a NUL and stays valid
// until the element or the attribute changes; a value made of several nodes (text beside
// entity references) is joined into scratch, which the view then shows.
MSXML_API HRESULT GetAttributeUtf8(IXMLDOMNode* element, std::u16string_view name, std::string_view* utf8,
                                   std::string* scratch);

// The attributes of one element read in one pass, for a reader that asks many of them in a row:
// Find gives what GetAttributeUtf8 gave for the element at the time of Read (the first
// attribute of a name wins). The views stay valid until the element or an attribute changes,
// or the table is read again.
class MSXML_API AttributeTable
{
public:
    AttributeTable() = default;
    AttributeTable(const AttributeTable&) = delete;
    AttributeTable& operator=(const AttributeTable&) = delete;

    // S_OK when read; E_FAIL when the node is not an element, E_NOINTERFACE (the table stays
    // empty, take the COM way) for an object that is not a node of this DOM.
    HRESULT Read(IXMLDOMNode* element);
    // S_OK with utf8 viewing the text (followed by a NUL), S_FALSE (utf8 empty) when there is no
    // attribute of that name.
    HRESULT Find(std::u16string_view name, std::string_view* utf8) const;
    // The same answer in UTF-16, as GetAttributeText gives it.
    HRESULT FindText(std::u16string_view name, std::u16string* text) const;

private:
    // An attribute as libxml2 keeps it: the names and the value's C string where they stand
    // (the value joined in `joined_` when it is made of several nodes).
    struct Entry
    {
        const char* prefix; // null without a prefix
        const char* local;
        const char* value;
        // The length of the qualified name, which rejects most entries before any character.
        size_t size;
    };
    const Entry* Entries() const { return more_.empty() ? inline_ : more_.data(); }

    // Most elements have a handful of attributes: those need no allocation.
    static constexpr size_t kInline = 16;
    Entry inline_[kInline];
    size_t count_ = 0;
    std::vector<Entry> more_;
    std::vector<std::unique_ptr<std::string>> joined_;
};

// As get_text (the node's text: for an element, that of all its descendants), in UTF-8 as the
// document holds it, without the UTF-16 copy: S_OK with the text. The UTF-16 form get_text gives
// is that text converted; neither holds a NUL.
MSXML_API HRESULT GetNodeTextUtf8(IXMLDOMNode* node, std::string* text);

// Whether the node's name (get_nodeName: the qualified name, or "#text", "#comment" and the
// like) is the given one: S_OK when it is, S_FALSE when not.
MSXML_API HRESULT NodeNameIs(IXMLDOMNode* node, std::u16string_view name);

// As walking the child nodes (childNodes' first item, then nextSibling) and testing each with
// NodeNameIs: S_OK with a new reference to the first child whose name is the given one, S_FALSE
// (*found null) when there is none. Only the found child gets an object.
MSXML_API HRESULT FirstChildNamed(IXMLDOMNode* parent, std::u16string_view name, IXMLDOMNode** found);
// As the same walk keeping the children whose node type is NODE_ELEMENT: a new reference to each,
// in document order, appended to children.
MSXML_API HRESULT ElementChildren(IXMLDOMNode* parent, std::vector<IXMLDOMNode*>* children);

// As appendChild of a new element made by createNode(NODE_ELEMENT, name, no namespace), for
// an element parent: S_OK with the new element in *appended, E_INVALIDARG for a name that is
// no qualified name. E_NOINTERFACE (take the COM way) for a parent that is not an element of
// this DOM.
MSXML_API HRESULT AppendElement(IXMLDOMNode* parent, std::u16string_view name, IXMLDOMNode** appended);

// What getAttribute answers for an attribute that setAttribute was given, without an element:
// for copying a document's values in memory exactly as writing and reading them back would.
// The text of a VT_BSTR value: through UTF-8 (a lone surrogate becomes U+FFFD) and cut at its
// first NUL, as the element stores it.
MSXML_API std::u16string StoredText(std::u16string_view text);
// The text of a typed value (VariantChangeType to VT_BSTR, then as above); the conversion's
// failure when setAttribute would fail for the value.
MSXML_API HRESULT StoredVariantText(const VARIANT& value, std::u16string* text);
// Whether setAttribute accepts the name (a qualified name).
MSXML_API bool IsAttributeName(std::u16string_view name);

} // namespace MsXml
