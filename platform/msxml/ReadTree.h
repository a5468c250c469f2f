#pragma once

// A document that is only read, without the DOM: a file parsed into a compact tree of its
// elements, their attributes and their texts, which answers as the DOM's nodes answer after the
// DOM's load of the same file (the same names, attribute texts, texts and markup; white-space
// texts dropped as the load drops them). For readers of whole files that never change the tree:
// nothing is built node by node, and nothing is freed node by node.
//
// The tree takes plain documents only: elements, attributes and text, without a document type
// declaration, namespaces or names with a colon, entity references other than the predefined ones
// and character references, CDATA sections, comments or processing instructions. Load answers
// S_FALSE for any other file (one that is not well-formed or cannot be read too): the caller
// loads it into the DOM, which gives its own answers and errors for it.
//
// Nodes are pointers into their tree and live as long as it; the tree is held by references
// (AddRef, Release). One thread at a time.

#include "platform/msxml/Export.h"
#include "platform/msxml/MsXml.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MsXml {

class MSXML_API ReadTree
{
public:
    struct Attribute
    {
        const char* name;
        const char* value; // followed by a NUL
        uint32_t nameSize;
        uint32_t valueSize;
    };

    // An element, or a text child of one.
    struct Node
    {
        // An element's name, or a text's content; both followed by a NUL.
        const char* name;
        uint32_t size;
        bool element;
        uint32_t attributeCount;
        const Attribute* attributes;
        Node* parent;
        Node* first;
        Node* last;
        Node* next;
        Node* previous;
    };

    // S_OK with a new tree (one reference) in *tree; S_FALSE (*tree null) for a file the tree does
    // not take, which the DOM's load is to read; E_OUTOFMEMORY.
    static HRESULT Load(std::u16string_view path, ReadTree** tree);

    void AddRef();
    void Release();

    // The document element.
    const Node* Root() const { return root_; }

    // What get_nodeName and get_baseName give for the node: the element's name (there are no
    // prefixes here), "#text" and "" for a text.
    static std::string_view NodeName(const Node* node);
    static std::string_view BaseName(const Node* node);
    // As NodeNameIs: whether the node's name is the given one.
    static bool NameIs(const Node* node, std::u16string_view name);
    // The first child whose name is the given one (as NameIs tests it), or null.
    static const Node* FirstChildNamed(const Node* parent, std::u16string_view name);
    // The first child element of that name, or, for "//name", the first element of that name in
    // the document; null when there is none, or for an expression of any other form.
    static const Node* Select(const Node* context, std::u16string_view query);
    static size_t ChildCount(const Node* node);
    static const Node* Child(const Node* node, size_t index);

    // As GetAttributeUtf8: S_OK with the value (followed by a NUL), S_FALSE (utf8 empty) when
    // the element has no such attribute, E_FAIL for a text.
    static HRESULT FindAttribute(const Node* node, std::u16string_view name, std::string_view* utf8);

    // As get_text: the node's text, for an element that of all its descendants.
    static std::string Text(const Node* node);
    // As get_xml: the node's markup, written by the DOM's own writer (which writes characters
    // beyond ASCII in attribute values as references unless the file declared its encoding).
    HRESULT Markup(const Node* node, std::string* utf8) const;

private:
    ReadTree();
    ~ReadTree();
    ReadTree(const ReadTree&) = delete;
    ReadTree& operator=(const ReadTree&) = delete;

    class Builder;
    friend class Builder;

    // Room for n bytes aligned for any node, from blocks that live as long as the tree.
    void* Allocate(size_t n);

    unsigned long references_ = 1;
    Node* root_ = nullptr;
    // The parser's dictionary, which holds the names.
    void* dict_ = nullptr;
    // The encoding the file declared, as the DOM's document keeps it.
    std::string encoding_;
    bool declaredEncoding_ = false;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    size_t left_ = 0;
};

} // namespace MsXml
