#pragma once

// The element a document object writes itself into: either an element of a DOM document (every
// call goes to the DOM, for callers that go on to use the tree) or an element of a document
// that is only written out as text (MsXml::MarkupTree, for saving a file). Both store the same
// texts and give the same answers, so a file saved from either has the same bytes.
// A writer is a cheap value; copies write into the same element. An empty writer (no element,
// or an element that could not be made) answers every call with its failure value.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/msxml/MarkupTree.h"

#include <cstddef>
#include <functional>

namespace Platform {
class KeptThread;
}

namespace TimeLineEditing {

class ElementWriter
{
public:
    ElementWriter() = default;
    // Writes into the DOM element (implicit: every DOM element can be written into).
    ElementWriter(XML::XMLNodeWrapper node) : node_(std::move(node)) {}
    // Writes into an element of the tree. With a helper (a thread other than the writing one),
    // long lists of elements (AppendEach) are written half there.
    ElementWriter(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element,
                  Platform::KeptThread* helper = nullptr);

    bool IsValid() const { return tree_ ? element_ != nullptr : node_.IsValid(); }

    // A new element appended as the last child.
    ElementWriter AppendNode(const WCHAR* name);
    // Appends a deep copy of a DOM node (of any document). The copy written as text takes no
    // further attributes or children.
    ElementWriter AppendNode(const XML::XMLNodeWrapper& node);
    // Appends `count` elements named `name`, in order, and has write(i, element) write the i-th.
    // A tree writer with a helper has a long list's second half written on the helper, into a
    // tree of its own, and copied in after the first half: the same elements, so `write` may
    // only read what it shares with other items. Elements written so take no helper themselves.
    void AppendEach(const WCHAR* name, size_t count,
                    const std::function<void(size_t, ElementWriter&)>& write);
    // As XML::XMLNodeWrapper's: the same texts, the same answers.
    bool SetAttributeValue(const WCHAR* name, VARIANT value);
    bool SetAttributeValue(const WCHAR* name, int value);
    bool SetAttributeValue(const WCHAR* name, double value);
    bool SetAttributeValue(const WCHAR* name, const WCHAR* value);

private:
    XML::XMLNodeWrapper node_;
    MsXml::MarkupTree* tree_ = nullptr;
    MsXml::MarkupTree::Element* element_ = nullptr;
    Platform::KeptThread* helper_ = nullptr;
};

} // namespace TimeLineEditing
