#pragma once

// An XML document (the DOM document class, created through CoCreateInstance) behind the same
// forgiving interface as XMLNodeWrapper: a wrapper whose creation failed holds nothing, and
// every operation then gives its failure value. A shared reference, never a deep copy.
// The thread that uses it must have initialised COM.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/OleAuto.h"
#include "platform/msxml/MsXml.h"

namespace XML {

class XMLDocumentWrapper
{
public:
    // Creates a new, empty document.
    XMLDocumentWrapper();
    // addRef true takes a reference of its own; false adopts the caller's.
    XMLDocumentWrapper(IXMLDOMDocument* document, bool addRef);
    XMLDocumentWrapper(const XMLDocumentWrapper& other);
    XMLDocumentWrapper& operator=(const XMLDocumentWrapper& other);
    // Releases the old reference and adopts the given one.
    XMLDocumentWrapper& operator=(IXMLDOMDocument* document);
    virtual ~XMLDocumentWrapper();

    // A new, empty document that is only built and written (MsXml::MarkupTree): its elements
    // take the building calls a writer makes (see XMLNodeWrapper) at a fraction of the DOM's
    // cost, and it gives the same text and saves the same bytes as a DOM document built with the
    // same calls. It cannot be loaded (Load and LoadXML of a text give false; LoadXML of a null
    // text empties it), saved to the location it came from, or given processing instructions.
    static XMLDocumentWrapper ForWriting();

    bool IsValid() const { return document_ != nullptr || tree_ != nullptr; }
    // The tree of a document made for writing (no reference added); null for any other.
    MsXml::MarkupTree* WrittenTree() const { return tree_; }

    // Loads synchronously from a file name or file URL; true only when the DOM reports success.
    bool Load(const WCHAR* path);
    // The document element of a file loaded for reading only: the same answers as after Load,
    // from a tree made for reading where the file allows it (see MsXml::ReadTree), otherwise from
    // the DOM. An empty wrapper when Load would fail.
    static XMLNodeWrapper LoadForReading(const WCHAR* path);
    // A null text clears the document and gives true.
    bool LoadXML(const WCHAR* text);
    // An empty or null path saves to the location the document was loaded from.
    bool Save(const WCHAR* path);
    bool GetXML(BSTR* xml) const;
    // Removes the root element; other top-level nodes (processing instructions) stay.
    void Clear();
    XMLNodeWrapper GetRootNode() const;
    // A new element appended to the document itself (the root element of an empty document).
    XMLNodeWrapper AppendNode(const WCHAR* name);
    // A new element attached nowhere.
    XMLNodeWrapper CreateNode(const WCHAR* name);
    // Moves an element of this document that is attached nowhere in as the document element
    // (appendChild) and returns it; an empty wrapper when the document has one already, or for a
    // node of another document.
    XMLNodeWrapper AppendChild(const XMLNodeWrapper& node);
    // Appends a processing instruction to the document; E_FAIL when there is no document.
    HRESULT CreateProcessingInstruction(const WCHAR* target, const WCHAR* data);

private:
    explicit XMLDocumentWrapper(MsXml::MarkupTree* tree);

    IXMLDOMDocument* document_ = nullptr;
    MsXml::MarkupTree* tree_ = nullptr;
};

} // namespace XML
