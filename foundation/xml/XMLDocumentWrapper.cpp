/*
 * Gives one XML document a common set of methods over two possible backings: a COM
 * IXMLDOMDocument, or a MsXml::MarkupTree obtained through ForWriting. The wrapper owns one
 * counted reference to whichever it holds, and methods that serve both look at tree_ first. COM
 * failures come back as false, a failing HRESULT or an empty node wrapper. Nodes handed out carry
 * references of their own and may outlive the wrapper.
 */
#include "foundation/xml/XMLDocumentWrapper.h"

#include "foundation/xml/XMLBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"

#include <new>
#include <utility>

namespace XML {

using Detail::CopyFailed;
using Detail::StoreBstr;

namespace {

// Turns a C++ exception thrown inside f into E_FAIL, so callers handle thrown and returned
// failures in the same way. Output variables may still hold their starting values afterwards,
// which is why callers set them to null first.
template <class F> HRESULT Call(F&& f)
{
    try {
        return f();
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

XMLDocumentWrapper::XMLDocumentWrapper()
{
    IXMLDOMDocument* document = nullptr;
    HRESULT hr = Call([&] {
        return CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                reinterpret_cast<void**>(&document));
    });
    // A failed creation is not reported here; document_ stays null and the later calls fail on
    // that.
    document_ = SUCCEEDED(hr) ? document : nullptr;
}

// With addRef false the wrapper takes over the caller's reference, with true it adds its own.
// Either way the destructor releases exactly one.
XMLDocumentWrapper::XMLDocumentWrapper(IXMLDOMDocument* document, bool addRef) : document_(document)
{
    if (document_ && addRef) {
        document_->AddRef();
    }
}

// Takes over the reference that comes with a new tree, so there is no AddRef. A null tree, from a
// failed allocation in ForWriting, leaves a wrapper with no backing at all.
XMLDocumentWrapper::XMLDocumentWrapper(MsXml::MarkupTree* tree) : tree_(tree) {}

XMLDocumentWrapper XMLDocumentWrapper::ForWriting()
{
    return XMLDocumentWrapper(new (std::nothrow) MsXml::MarkupTree());
}

// Copies share the same document or tree; nothing is cloned, so a change made through one shows in
// the other.
XMLDocumentWrapper::XMLDocumentWrapper(const XMLDocumentWrapper& other)
    : XMLDocumentWrapper(other.document_, true)
{
    tree_ = other.tree_;
    if (tree_) {
        tree_->AddRef();
    }
}

XMLDocumentWrapper& XMLDocumentWrapper::operator=(const XMLDocumentWrapper& other)
{
    // The new references are taken before the old ones are released. On self-assignment a count of
    // 1 goes to 2 and back, instead of reaching 0 and destroying the object that is about to be
    // kept.
    if (other.document_) {
        other.document_->AddRef();
    }
    if (other.tree_) {
        other.tree_->AddRef();
    }
    if (document_) {
        document_->Release();
    }
    if (tree_) {
        tree_->Release();
    }
    document_ = other.document_;
    tree_ = other.tree_;
    return *this;
}

// Takes over the caller's reference, unlike the copy assignment, which adds one. The old document
// is released first, so passing the pointer already held needs an extra reference.
XMLDocumentWrapper& XMLDocumentWrapper::operator=(IXMLDOMDocument* document)
{
    if (document_) {
        document_->Release();
    }
    // The tree must go as well: methods look at tree_ first, so one left behind would hide the new
    // document.
    if (tree_) {
        tree_->Release();
    }
    document_ = document;
    tree_ = nullptr;
    return *this;
}

XMLDocumentWrapper::~XMLDocumentWrapper()
{
    if (document_) {
        document_->Release();
    }
    if (tree_) {
        tree_->Release();
    }
}

bool XMLDocumentWrapper::Load(const WCHAR* path)
{
    if (!document_) {
        return false;
    }
    Com::Variant source = Com::Variant::FromText(path ? path : u"");
    if (!source.bstrVal) {
        return false;
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = Call([&]() -> HRESULT {
        // With asynchronous loading off, load returns only after parsing has ended, so ok holds
        // the final result.
        HRESULT r = document_->put_async(VARIANT_FALSE);
        if (FAILED(r)) {
            return r;
        }
        return document_->load(source, &ok);
    });
    // Both are needed: a document that does not parse can return S_FALSE, which counts as success,
    // and only ok tells.
    return SUCCEEDED(hr) && ok == VARIANT_TRUE;
}

XMLNodeWrapper XMLDocumentWrapper::LoadForReading(const WCHAR* path)
{
    MsXml::ReadTree* tree = nullptr;
    // The light read-only tree is tried first. Any result other than S_OK with a tree, as well as
    // a null path, falls through to the full COM document below.
    if (path && Call([&] { return MsXml::ReadTree::Load(path, &tree); }) == S_OK && tree) {
        XMLNodeWrapper root(tree, tree->Root());
        // Drops the local reference only after the root wrapper exists, which from then on keeps
        // the tree alive.
        tree->Release();
        return root;
    }
    XMLDocumentWrapper document;
    if (!document.Load(path)) {
        return {};
    }
    return document.GetRootNode();
}

bool XMLDocumentWrapper::LoadXML(const WCHAR* text)
{
    // Null means an empty document and counts as success for either backing. Other text needs a
    // COM document, so a wrapper made by ForWriting returns false for it.
    if (!text) {
        Clear();
        return true;
    }
    const Com::Bstr xml(text);
    if (!document_ || CopyFailed(text, xml)) {
        return false;
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = Call([&] { return document_->loadXML(xml.Get(), &ok); });
    return SUCCEEDED(hr) && ok == VARIANT_TRUE;
}

bool XMLDocumentWrapper::Save(const WCHAR* path)
{
    // A tree has no address it was loaded from, so it needs a path; a COM document saved without
    // one goes back to its own address.
    if (tree_) {
        return path && *path && SUCCEEDED(tree_->Save(path));
    }
    if (!document_) {
        return false;
    }
    Com::Variant destination;
    destination.vt = VT_BSTR;
    if (path && *path) {
        destination.bstrVal = SysAllocString(path);
    } else if (FAILED(Call([&] { return document_->get_url(&destination.bstrVal); })) ||
               !destination.bstrVal) {
        // Never loaded from anywhere: no location to save to.
        return false;
    }
    if (!destination.bstrVal) {
        return false;
    }
    HRESULT hr = Call([&] { return document_->save(destination); });
    return SUCCEEDED(hr);
}

// The caller's BSTR changes only on success and its old text is then freed, so it must be null or
// a valid BSTR on entry.
bool XMLDocumentWrapper::GetXML(BSTR* xml) const
{
    if (tree_ && xml) {
        Com::Bstr text;
        if (FAILED(Call([&] { return tree_->DocumentXml(text.Out()); }))) {
            return false;
        }
        StoreBstr(xml, std::move(text));
        return true;
    }
    if (!document_ || !xml) {
        return false;
    }
    Com::Bstr text;
    if (FAILED(Call([&] { return document_->get_xml(text.Out()); }))) {
        return false;
    }
    StoreBstr(xml, std::move(text));
    return true;
}

void XMLDocumentWrapper::Clear()
{
    if (tree_) {
        // A fresh tree: nodes still held keep the old one alive, apart from the document. The old
        // one is let go first, so that the fresh one starts with the room a tree leaves to its
        // thread (its text, elements and names) instead of growing its own again; out of memory,
        // the document holds nothing and every further call fails.
        tree_->Release();
        tree_ = new (std::nothrow) MsXml::MarkupTree();
        return;
    }
    if (!document_) {
        return;
    }
    // Only the root element is removed; processing instructions and comments beside it stay. A
    // document without a root is left as it is.
    Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMElement> root;
        HRESULT hr = document_->get_documentElement(root.Put());
        if (FAILED(hr) || !root) {
            return hr;
        }
        Com::ComPtr<IXMLDOMNode> removed;
        return document_->removeChild(root.Get(), removed.Put());
    });
}

XMLNodeWrapper XMLDocumentWrapper::GetRootNode() const
{
    if (tree_) {
        return XMLNodeWrapper(tree_, tree_->Root());
    }
    if (!document_) {
        return {};
    }
    IXMLDOMNode* node = nullptr;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMElement> root;
        HRESULT r = document_->get_documentElement(root.Put());
        if (FAILED(r) || !root) {
            return E_FAIL;
        }
        return root->QueryInterface(__uuidof(IXMLDOMNode), reinterpret_cast<void**>(&node));
    });
    // QueryInterface has already added a reference, which passes to the wrapper, hence false.
    return XMLNodeWrapper(SUCCEEDED(hr) ? node : nullptr, false);
}

// The new element belongs to the document but is not part of its content until it is appended.
XMLNodeWrapper XMLDocumentWrapper::CreateNode(const WCHAR* name)
{
    if (tree_) {
        MsXml::MarkupTree::Element* element = nullptr;
        // If this throws, element stays null and the returned wrapper holds no element, so the
        // result of Call needs no check.
        Call([&] {
            element = tree_->CreateElement(name ? std::u16string_view(name) : std::u16string_view());
            return S_OK;
        });
        return XMLNodeWrapper(tree_, element);
    }
    const Com::Bstr bstrName(name);
    // A null name also gives a null copy; CopyFailed tells that apart from running out of memory.
    if (!document_ || CopyFailed(name, bstrName)) {
        return {};
    }
    Com::Variant type;
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    IXMLDOMNode* node = nullptr;
    HRESULT hr = Call([&] { return document_->createNode(type, bstrName.Get(), nullptr, &node); });
    return XMLNodeWrapper(SUCCEEDED(hr) ? node : nullptr, false);
}

XMLNodeWrapper XMLDocumentWrapper::AppendNode(const WCHAR* name)
{
    if (tree_) {
        // Made apart and set as the document element; nothing is made when there is one.
        XMLNodeWrapper element = tree_->Root() ? XMLNodeWrapper() : CreateNode(name);
        return element.IsValid() && tree_->SetRoot(element.built_) ? element : XMLNodeWrapper();
    }
    XMLNodeWrapper element = CreateNode(name);
    if (!element.IsValid()) {
        return {};
    }
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = Call([&] { return document_->appendChild(element.node_, &appended); });
    // The wrapper takes the reference that appendChild returned, while element releases its own on
    // leaving. A document accepts one root element, so a second append fails and gives an empty
    // node.
    return XMLNodeWrapper(SUCCEEDED(hr) ? appended : nullptr, false);
}

XMLNodeWrapper XMLDocumentWrapper::AppendChild(const XMLNodeWrapper& node)
{
    if (tree_) {
        // A tree accepts only nodes made by itself, and SetRoot can still refuse. In the COM
        // branch, a node built by a tree has no node_ and is turned away there.
        return node.markup_ == tree_ && tree_->SetRoot(node.built_) ? node : XMLNodeWrapper();
    }
    if (!document_ || !node.node_) {
        return {};
    }
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = Call([&] { return document_->appendChild(node.node_, &appended); });
    return XMLNodeWrapper(SUCCEEDED(hr) ? appended : nullptr, false);
}

HRESULT XMLDocumentWrapper::CreateProcessingInstruction(const WCHAR* target, const WCHAR* data)
{
    // Works only on a COM document; a wrapper made by ForWriting gets E_FAIL.
    if (!document_) {
        return E_FAIL;
    }
    const Com::Bstr bstrTarget(target);
    const Com::Bstr bstrData(data);
    if (CopyFailed(target, bstrTarget) || CopyFailed(data, bstrData)) {
        return E_OUTOFMEMORY;
    }
    return Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMProcessingInstruction> pi;
        HRESULT hr = document_->createProcessingInstruction(bstrTarget.Get(), bstrData.Get(), pi.Put());
        if (FAILED(hr)) {
            return hr;
        }
        Com::ComPtr<IXMLDOMNode> appended;
        // The instruction goes after whatever the document already holds, so it has to be added
        // before the root element if it is to stand in front of it.
        return document_->appendChild(pi.Get(), appended.Put());
    });
}

} // namespace XML
