#pragma once

// The element a document object writes itself into: either an element of a DOM document (every
// call goes to the DOM, for callers that go on to use the tree) or an element of a document
// that is only written out as text (MsXml::MarkupTree, for saving a file). Both store the same
// texts and give the same answers, so a file saved from either has the same bytes.
// A writer is a cheap value; copies write into the same element. An empty writer (no element,
// or an element that could not be made) answers every call with its failure value.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/msxml/MarkupTree.h"

namespace TimeLineEditing {

class ElementWriter
{
public:
    ElementWriter() = default;
    // Writes into the DOM element (implicit: every DOM element can be written into).
    ElementWriter(XML::XMLNodeWrapper node) : node_(std::move(node)) {}
    ElementWriter(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element);

    bool IsValid() const { return tree_ ? element_ != nullptr : node_.IsValid(); }

    // A new element appended as the last child.
    ElementWriter AppendNode(const WCHAR* name);
    // Appends a deep copy of a DOM node (of any document). The copy written as text takes no
    // further attributes or children.
    ElementWriter AppendNode(const XML::XMLNodeWrapper& node);
    // As XML::XMLNodeWrapper's: the same texts, the same answers.
    bool SetAttributeValue(const WCHAR* name, VARIANT value);
    bool SetAttributeValue(const WCHAR* name, int value);
    bool SetAttributeValue(const WCHAR* name, double value);
    bool SetAttributeValue(const WCHAR* name, const WCHAR* value);

private:
    XML::XMLNodeWrapper node_;
    MsXml::MarkupTree* tree_ = nullptr;
    MsXml::MarkupTree::Element* element_ = nullptr;
};

} // namespace TimeLineEditing
