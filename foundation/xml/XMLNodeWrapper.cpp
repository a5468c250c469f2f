/*
 * Gives one node interface over three kinds of node: a COM DOM node, a node of a tree made for
 * reading and an element of a tree made for writing. A method looks at built_ and read_ for the
 * kinds it serves and otherwise works on node_. Several DOM paths try a direct MsXml call first,
 * and only E_NOINTERFACE from it leads on to the COM calls. Failed DOM calls, and exceptions
 * caught by Call, end as false, 0 or an empty wrapper. Copies between the kinds go through markup
 * or a scratch DOM document, and XMLAttributes reads an element's attributes once for many
 * lookups.
 */
#include "foundation/xml/XMLNodeWrapper.h"

#include "foundation/xml/XMLBstr.h"
#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeListWrapper.h"
#include "platform/com/ComPtr.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/XmlEscape.h"
#include "platform/win/WinString.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace XML {

using Detail::CopyFailed;
using Detail::StoreBstr;
using Detail::StoreVariant;

namespace {

// Runs a DOM call; an exception escaping it counts as a failure.
template <class F> HRESULT Call(F&& f)
{
    try {
        return f();
    } catch (...) {
        return E_FAIL;
    }
}

// The shortest plain decimal text (no exponent, a point before any fraction) that reads back to
// the same value. The readers of the documents written here scan numbers as plain decimals, so
// the exponent form the DOM's own conversion gives from a million up ("1E+06") is never written.
// Negative zero is written "0", as the DOM writes it. Not for infinities or NaN.
// The text goes into buffer; empty when it does not fit. The longest fixed text of a double is
// 309 integer digits, or "-0." and 1074 decimals: 1100 characters always suffice.
template <class F> std::string_view PlainDecimal(F value, char* buffer, size_t size)
{
    // The comparison holds for negative zero too, which to_chars would print with its sign.
    if (value == 0) {
        return "0";
    }
    // A whole number below 2^digits in size is held exactly, so its shortest fixed form is the
    // integer's own digits: printed as an integer, the same text costs a fraction of the time
    // (times and lengths in milliseconds, the bulk of a timeline's reals, are whole).
    constexpr F kExact = static_cast<F>(uint64_t{1} << std::numeric_limits<F>::digits);
    // The bound is 2^53 for a double and 2^24 for a float. 1000000.0 leaves here as "1000000",
    // while 0.5 fails the trunc test and goes on to the fixed form. The range test also keeps the
    // cast to long long within what that type can hold.
    if (value > -kExact && value < kExact && value == std::trunc(value)) {
        std::to_chars_result whole = std::to_chars(buffer, buffer + size, static_cast<long long>(value));
        if (whole.ec == std::errc()) {
            return std::string_view(buffer, static_cast<size_t>(whole.ptr - buffer));
        }
    }
    std::to_chars_result r = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed);
    // A buffer that is too small shows up in ec. The empty result is how callers learn that there
    // are no digits to store.
    if (r.ec != std::errc()) {
        return {};
    }
    return std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
}

// The element interface of a node. The HRESULT is dropped on purpose: a null node, a node that is
// not an element and a failed query all leave the pointer null, and that is what callers test.
Com::ComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node)
{
    Com::ComPtr<IXMLDOMElement> element;
    if (node) {
        Call([&] { return node->QueryInterface(__uuidof(IXMLDOMElement), element.PutVoid()); });
    }
    return element;
}

// The attribute node at a position of the DOM's attribute map, or null. Callers test the pointer,
// so the result of Call is not needed.
Com::ComPtr<IXMLDOMNode> Attribute(IXMLDOMNode* node, int index)
{
    Com::ComPtr<IXMLDOMNode> item;
    if (!node) {
        return item;
    }
    Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
        HRESULT hr = node->get_attributes(attributes.Put());
        // A node kind that has no attributes can answer with success and a null map, so the
        // pointer is tested as well as the code before it is used.
        if (FAILED(hr) || !attributes) {
            return E_FAIL;
        }
        return attributes->get_item(index, item.Put());
    });
    return item;
}

// A string getter of the DOM into a caller-owned BSTR.
template <class F> bool GetString(IXMLDOMNode* node, BSTR* out, F&& get)
{
    // Checked before the getter runs, so the lambdas passed in can use the node without a test of
    // their own.
    if (!node || !out) {
        return false;
    }
    // The getter fills a local string first. A failed call therefore leaves the caller's BSTR as
    // it was.
    Com::Bstr text;
    HRESULT hr = Call([&] { return get(text.Out()); });
    if (FAILED(hr)) {
        return false;
    }
    StoreBstr(out, std::move(text));
    return true;
}

// The COM way to set an attribute, used for typed variants and for texts whose direct call gave
// E_NOINTERFACE. A node that is not an element gives false before anything is changed.
bool SetAttribute(IXMLDOMNode* node, const WCHAR* name, const VARIANT& value)
{
    Com::ComPtr<IXMLDOMElement> element = AsElement(node);
    const Com::Bstr bstrName(name);
    if (!element || CopyFailed(name, bstrName)) {
        return false;
    }
    return SUCCEEDED(Call([&] { return element->setAttribute(bstrName.Get(), value); }));
}

std::u16string_view NameView(const WCHAR* name)
{
    // A view must not be built from a null pointer, because its constructor would read through it
    // to find the length. Null therefore becomes an empty name.
    return name ? std::u16string_view(name) : std::u16string_view();
}

// The DOM's direct call first; the COM call only for a node of another DOM. Both store the
// same text and give the same answer.
bool SetAttributeDigits(IXMLDOMNode* node, const WCHAR* name, std::string_view digits)
{
    // Any failure other than E_NOINTERFACE is final and is not tried again through COM.
    HRESULT hr = MsXml::SetAttributeUtf8(node, NameView(name), digits);
    if (hr != E_NOINTERFACE) {
        return SUCCEEDED(hr);
    }
    // The digits, sign and point are ASCII, so widening each char gives the UTF-16 text without a
    // conversion.
    std::u16string text(digits.begin(), digits.end());
    const Com::Variant v = Com::Variant::FromText(text);
    if (!v.bstrVal) {
        return false;
    }
    return SetAttribute(node, name, v);
}

// A finite real goes to the DOM as its plain decimal text; infinities and NaN as the typed
// variant, whose text is the DOM's own word for them.
template <class F> bool SetReal(IXMLDOMNode* node, const WCHAR* name, F value)
{
    VARIANT v;
    VariantInit(&v);
    if (!std::isfinite(value)) {
        if constexpr (sizeof(F) == sizeof(float)) {
            v.vt = VT_R4;
            v.fltVal = value;
        } else {
            v.vt = VT_R8;
            v.dblVal = value;
        }
        return SetAttribute(node, name, v);
    }
    char buffer[1100];
    std::string_view text = PlainDecimal(value, buffer, sizeof buffer);
    // No digits means nothing to write, so the attribute keeps its old value and the caller gets
    // false.
    return !text.empty() && SetAttributeDigits(node, name, text);
}

using Tree = MsXml::ReadTree;

// A fresh BSTR of a read tree's text; null when memory runs out.
Com::Bstr NewBstr(std::string_view utf8)
{
    return Com::Bstr(Platform::Utf8ToUtf16(utf8));
}

// A text of a read tree into a caller-owned BSTR.
bool StoreUtf8(BSTR* out, std::string_view utf8)
{
    // A null out and a failed allocation take the same exit below, before the caller's string is
    // replaced.
    Com::Bstr fresh = out ? NewBstr(utf8) : Com::Bstr();
    if (!fresh) {
        return false;
    }
    StoreBstr(out, std::move(fresh));
    return true;
}

// The attribute at index of a read tree's element; null for any other node or index.
const MsXml::ReadTree::Attribute* ReadAttribute(const MsXml::ReadTree::Node* node, int index)
{
    // Null also covers a wrapper that holds no read node. Callers can therefore ask here first and
    // go on to the DOM code when nothing comes back. With two attributes, indexes 0 and 1 give an
    // entry, while 2 and -1 give null.
    if (!node || index < 0 || static_cast<uint32_t>(index) >= node->attributeCount) {
        return nullptr;
    }
    return &node->attributes[index];
}

// A text of a read tree as a VT_BSTR variant, replacing what the variant held.
bool StoreVariant(VARIANT* value, std::string_view utf8)
{
    Com::Bstr fresh = value ? NewBstr(utf8) : Com::Bstr();
    if (!fresh) {
        return false;
    }
    Com::Variant text;
    text.vt = VT_BSTR;
    // Detach hands the string over to the variant; if fresh kept it too, both would free the same
    // BSTR.
    text.bstrVal = fresh.Detach();
    Detail::StoreVariant(value, std::move(text));
    return true;
}

using Built = MsXml::MarkupTree;

// Runs a call on a tree made for writing; running out of memory counts as a failure.
template <class F> bool Building(F&& f)
{
    // A false from f and an exception both end as E_FAIL, so one comparison covers them. Lambdas
    // that hand their result out through a captured variable return true here, and their callers
    // look at that variable instead.
    return Call([&]() -> HRESULT { return f() ? S_OK : E_FAIL; }) == S_OK;
}

// Whether every character of the text stands in the DOM's markup of a text as it is, or as one
// of the three entities.
bool IsPlainText(std::u16string_view text)
{
    // Tab, line feed and 0x20 to 0x7E pass. A carriage return, the other control characters, 0x7F
    // and anything above it fail, which sends the whole text through the DOM in TextMarkup.
    for (char16_t c : text) {
        if (!(c == u'\t' || c == u'\n' || (c >= 0x20 && c < 0x7F))) {
            return false;
        }
    }
    return true;
}

// The markup the DOM writes for a text node holding the text; empty for an empty text, which
// the DOM keeps as no node at all.
bool TextMarkup(std::u16string_view text, std::string& markup)
{
    // Cleared first, because AppendDomCopy reuses one string for all the text children of an
    // element, and an empty text must not keep the markup of the one before.
    markup.clear();
    if (text.empty()) {
        return true;
    }
    if (IsPlainText(text)) {
        markup.reserve(text.size());
        for (char16_t c : text) {
            // A null answer means the character stands for itself. The cast to char loses nothing
            // then, since IsPlainText has held every character below 0x7F.
            if (const char* escape = MsXml::XmlEscapeOf(c, MsXml::XmlEscaping::Text)) {
                markup.append(escape);
            } else {
                markup.push_back(static_cast<char>(c));
            }
        }
        return true;
    }
    // Anything else as the DOM itself writes it, in a document of its own (which names no
    // encoding, as a built one).
    XMLDocumentWrapper scratch;
    XMLNodeWrapper holder = scratch.AppendNode(u"t");
    // SetText needs a terminated string, which a view does not promise, so the text is copied
    // first.
    const std::u16string owned(text);
    Com::Bstr xml;
    if (!holder.SetText(owned.c_str()) || !holder.GetXML(xml.Out()) || !xml) {
        return false;
    }
    std::string whole = Platform::Utf16ToUtf8(xml.View());
    // Seven is the length of "<t>" and "</t>" together. An element written in the short form
    // "<t/>" has only four characters and is refused here, before the cut below could go wrong.
    if (whole.size() < 7 || whole.compare(0, 3, "<t>") != 0 ||
        whole.compare(whole.size() - 4, 4, "</t>") != 0) {
        return false;
    }
    // With two bytes between the tags, whole has 9 and substr(3, 2) keeps just those two.
    markup = whole.substr(3, whole.size() - 7);
    return true;
}

// Whether the DOM node's name or attributes involve namespaces, which a written tree keeps as
// the DOM's markup rather than as elements of its own.
bool UsesNamespaces(const XMLNodeWrapper& element)
{
    Com::Bstr name;
    // A name that cannot be read counts as prefixed, so a doubtful element takes the markup path,
    // which keeps whatever the DOM writes.
    bool prefixed = !element.GetNodeName(name.Out()) || !name ||
                    std::u16string_view(name.Get()).find(u':') != std::u16string_view::npos;
    for (int i = 0; !prefixed && i < element.GetAttributesCount(); ++i) {
        Com::Bstr attribute;
        if (!element.GetAttributeName(i, attribute.Out()) || !attribute) {
            prefixed = true;
        } else {
            std::u16string_view a(attribute.Get());
            // A colon catches both "xmlns:a" and a prefixed "a:b". A default namespace declaration
            // has no colon, so it needs the second comparison.
            prefixed = a.find(u':') != std::u16string_view::npos || a == u"xmlns";
        }
    }
    return prefixed;
}

// A DOM node's markup, UTF-8, as a fragment of the written tree under parent.
Built::Element* AppendDomMarkup(Built& tree, Built::Element* parent, const XMLNodeWrapper& node)
{
    // In a document of its own first, so the markup is what a document naming no encoding holds.
    XMLDocumentWrapper scratch;
    XMLNodeWrapper holder = scratch.AppendNode(u"copy");
    // AppendNode with a node clones it, so the source stays in its own document and only the clone
    // ends up in scratch.
    XMLNodeWrapper copy = holder.AppendNode(node);
    Com::Bstr xml;
    if (!copy.IsValid() || !copy.GetXML(xml.Out()) || !xml) {
        return nullptr;
    }
    return tree.AppendMarkup(parent, xml.View());
}

// A deep copy of a DOM element as elements of the written tree: attributes, child elements and
// texts become the tree's own, so they are cleaned and written as the DOM would; other nodes
// (comments, processing instructions, character data sections) and namespaced elements stay
// the DOM's markup.
Built::Element* AppendDomCopy(Built& tree, Built::Element* parent, const XMLNodeWrapper& node)
{
    // Asked again at each level of the recursion: a namespaced element deep inside becomes markup,
    // while its plain ancestors stay elements of the tree.
    if (!node.IsElement() || UsesNamespaces(node)) {
        return AppendDomMarkup(tree, parent, node);
    }
    Com::Bstr name;
    if (!node.GetNodeName(name.Out()) || !name) {
        return nullptr;
    }
    // The element has to be in the tree before its content is copied, because attributes, children
    // and text markup are attached to it as they are read.
    Built::Element* element = tree.AppendElement(parent, name.View());
    if (!element) {
        return nullptr;
    }
    const int attributes = node.GetAttributesCount();
    for (int i = 0; i < attributes; ++i) {
        Com::Bstr attribute;
        Com::Bstr value;
        bool ok = node.GetAttributeName(i, attribute.Out()) && attribute &&
                  node.GetAttributeValue(i, value.Out()) &&
                  SUCCEEDED(tree.SetAttributeText(element, attribute.View(), value.View()));
        if (!ok) {
            return nullptr;
        }
    }
    // Taken once for the loop. Copying only reads the source, so the count stays right while the
    // children are visited.
    const int children = node.GetNodesCount();
    std::string markup;
    for (int i = 0; i < children; ++i) {
        XMLNodeWrapper child = node.GetNode(i);
        if (child.IsElement()) {
            if (!AppendDomCopy(tree, element, child)) {
                return nullptr;
            }
            continue;
        }
        Com::Bstr kind;
        // The DOM names a text node "#text" and a character data section "#cdata-section". The
        // section therefore fails this test and goes to AppendDomMarkup, where it keeps its
        // delimiters.
        const bool text =
            child.GetNodeName(kind.Out()) && kind && std::u16string_view(kind.Get()) == u"#text";
        if (text) {
            Com::Bstr content;
            const bool read = child.GetText(content.Out());
            const bool ok = read && TextMarkup(content.View(), markup);
            // Empty markup is a success with nothing to add, as the DOM keeps no node for an empty
            // text.
            if (!ok || (!markup.empty() && !tree.AppendMarkupUtf8(element, markup))) {
                return nullptr;
            }
        } else if (!AppendDomMarkup(tree, element, child)) {
            return nullptr;
        }
    }
    return element;
}

} // namespace

// The two fields are set together or not at all. A null element drops the tree as well, so the
// wrapper is empty and takes no reference, and lookups can pass their result straight in without
// testing it. The reference counted here is the tree's; the element is a plain pointer into it.
XMLNodeWrapper::XMLNodeWrapper(MsXml::MarkupTree* tree, MsXml::MarkupTree::Element* element)
    : markup_(element ? tree : nullptr), built_(element)
{
    if (markup_) {
        markup_->AddRef();
    }
}

// The same pairing for a tree made for reading: a null node gives an empty wrapper, and read_ has
// no count of its own, only the reference on tree_.
XMLNodeWrapper::XMLNodeWrapper(MsXml::ReadTree* tree, const MsXml::ReadTree::Node* node)
    : tree_(node ? tree : nullptr), read_(node)
{
    if (tree_) {
        tree_->AddRef();
    }
}

// Pass false for a pointer that a DOM getter has just returned, since it already carries a
// reference for the caller. Pass true for a borrowed pointer.
XMLNodeWrapper::XMLNodeWrapper(IXMLDOMNode* node, bool addRef) : node_(node)
{
    if (node_ && addRef) {
        node_->AddRef();
    }
}

XMLNodeWrapper::XMLNodeWrapper(const XMLNodeWrapper& other)
    : node_(other.node_), tree_(other.tree_), read_(other.read_), markup_(other.markup_), built_(other.built_)
{
    // A wrapper holds at most one of the three counted pointers. Testing each in turn spares the
    // copy from knowing which kind it has.
    if (node_) {
        node_->AddRef();
    }
    if (tree_) {
        tree_->AddRef();
    }
    if (markup_) {
        markup_->AddRef();
    }
}

XMLNodeWrapper& XMLNodeWrapper::operator=(const XMLNodeWrapper& other)
{
    // All new references are taken before any old one is released. Otherwise self-assignment, or
    // two wrappers sharing the last reference to one tree, could free the object about to be
    // stored.
    if (other.node_) {
        other.node_->AddRef();
    }
    if (other.tree_) {
        other.tree_->AddRef();
    }
    if (other.markup_) {
        other.markup_->AddRef();
    }
    if (node_) {
        node_->Release();
    }
    if (tree_) {
        tree_->Release();
    }
    if (markup_) {
        markup_->Release();
    }
    node_ = other.node_;
    tree_ = other.tree_;
    read_ = other.read_;
    markup_ = other.markup_;
    built_ = other.built_;
    return *this;
}

XMLNodeWrapper& XMLNodeWrapper::operator=(IXMLDOMNode* node)
{
    if (node_) {
        node_->Release();
    }
    if (tree_) {
        tree_->Release();
    }
    if (markup_) {
        markup_->Release();
    }
    // The pointer is adopted with the reference it carries. The tree fields must be cleared too:
    // methods look at built_ and read_ before node_, so a leftover value would send later calls to
    // the old tree.
    node_ = node;
    tree_ = nullptr;
    read_ = nullptr;
    markup_ = nullptr;
    built_ = nullptr;
    return *this;
}

XMLNodeWrapper::~XMLNodeWrapper()
{
    if (node_) {
        node_->Release();
    }
    if (tree_) {
        tree_->Release();
    }
    if (markup_) {
        markup_->Release();
    }
}

int XMLNodeWrapper::GetNodesCount() const
{
    if (built_) {
        return static_cast<int>(Built::ChildCount(built_));
    }
    if (read_) {
        return static_cast<int>(Tree::ChildCount(read_));
    }
    if (!node_) {
        return 0;
    }
    LONG length = 0;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMNodeList> children;
        HRESULT r = node_->get_childNodes(children.Put());
        if (FAILED(r) || !children) {
            return E_FAIL;
        }
        return children->get_length(&length);
    });
    // A failure looks like a node without children, so a loop over the count just does not run.
    return SUCCEEDED(hr) ? length : 0;
}

XMLNodeWrapper XMLNodeWrapper::GetNode(int index) const
{
    if (read_) {
        // A negative index has to be stopped before the cast, since -1 as size_t is the largest
        // index there is.
        return XMLNodeWrapper(tree_, index >= 0 ? Tree::Child(read_, static_cast<size_t>(index)) : nullptr);
    }
    if (!node_) {
        return {};
    }
    // The child list is released when the lambda ends. The child outlives it through the reference
    // that get_item gives.
    IXMLDOMNode* child = nullptr;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMNodeList> children;
        HRESULT r = node_->get_childNodes(children.Put());
        if (FAILED(r) || !children) {
            return E_FAIL;
        }
        return children->get_item(index, &child);
    });
    // Past the end of the list the DOM reports success with a null pointer, which also makes an
    // empty wrapper.
    return XMLNodeWrapper(SUCCEEDED(hr) ? child : nullptr, false);
}

// Finds one node by a query. A written tree takes two forms: a query that starts with "//", such
// as "//item", is handed to Select without this element, so the search is not bound to it, and a
// plain name gives the first child so named. What IsAttributeName rejects gives an empty wrapper.
// The other two kinds pass the query on as it is.
XMLNodeWrapper XMLNodeWrapper::GetNode(const WCHAR* name) const
{
    if (built_) {
        const std::u16string_view query = NameView(name);
        if (query.substr(0, 2) == u"//") {
            return XMLNodeWrapper(markup_, markup_->Select(query));
        }
        return XMLNodeWrapper(markup_, MsXml::IsAttributeName(query) ? markup_->FirstChildNamed(built_, query)
                                                                     : nullptr);
    }
    if (read_) {
        return XMLNodeWrapper(tree_, name ? Tree::Select(read_, name) : nullptr);
    }
    const Com::Bstr query(name);
    if (!node_ || CopyFailed(name, query)) {
        return {};
    }
    IXMLDOMNode* found = nullptr;
    HRESULT hr = Call([&] { return node_->selectSingleNode(query.Get(), &found); });
    return XMLNodeWrapper(SUCCEEDED(hr) ? found : nullptr, false);
}

// The first child with exactly this name. Unlike GetNode with a name, no path here runs a query;
// the names of the children are compared instead.
XMLNodeWrapper XMLNodeWrapper::GetChildNamed(const WCHAR* name) const
{
    if (built_) {
        return XMLNodeWrapper(markup_, markup_->FirstChildNamed(built_, NameView(name)));
    }
    if (read_) {
        return XMLNodeWrapper(tree_, Tree::FirstChildNamed(read_, NameView(name)));
    }
    // The DOM's direct walk first; the COM walk for a node of another DOM.
    IXMLDOMNode* found = nullptr;
    // Compared with S_OK rather than through SUCCEEDED, so a success code that is not a match
    // gives an empty wrapper.
    if (HRESULT hr = MsXml::FirstChildNamed(node_, NameView(name), &found); hr != E_NOINTERFACE) {
        return XMLNodeWrapper(hr == S_OK ? found : nullptr, false);
    }
    if (!node_ || GetNodesCount() <= 0) {
        return {};
    }
    // Goes from sibling to sibling, because GetNode with an index fetches the child list anew on
    // each call.
    for (XMLNodeWrapper child = GetNode(0); child.IsValid(); child = child.GetNextSibling()) {
        if (child.HasNodeName(name)) {
            return child;
        }
    }
    return {};
}

std::vector<XMLNodeWrapper> XMLNodeWrapper::GetElementChildren() const
{
    std::vector<XMLNodeWrapper> children;
    if (built_) {
        Building([&] {
            for (Built::Element* c = markup_->FirstChild(built_); c; c = Built::NextSibling(c)) {
                // A fragment is a piece of markup kept whole, such as a text or a comment, so it
                // does not belong among the elements.
                if (!Built::IsFragment(c)) {
                    children.push_back(XMLNodeWrapper(markup_, c));
                }
            }
            return true;
        });
        return children;
    }
    if (read_) {
        for (const Tree::Node* c = read_->first; c; c = c->next) {
            if (c->element) {
                children.push_back(XMLNodeWrapper(tree_, c));
            }
        }
        return children;
    }
    std::vector<IXMLDOMNode*> direct;
    if (HRESULT hr = MsXml::ElementChildren(node_, &direct); hr != E_NOINTERFACE) {
        children.reserve(direct.size());
        for (IXMLDOMNode* child : direct) {
            // The pointers arrive with a reference each, which the wrappers adopt. This comes
            // before the failure test so that nodes delivered along with an error are released
            // too, when clear destroys their wrappers.
            children.emplace_back(child, false);
        }
        if (FAILED(hr)) {
            children.clear();
        }
        return children;
    }
    for (XMLNodeWrapper child = GetNode(0); child.IsValid(); child = child.GetNextSibling()) {
        if (child.IsElement()) {
            children.push_back(child);
        }
    }
    return children;
}

XMLNodeWrapper XMLNodeWrapper::FindNode(const WCHAR* name) const
{
    return GetNode(name);
}

XMLNodeListWrapper XMLNodeWrapper::FindNodes(const WCHAR* name) const
{
    const Com::Bstr query(name);
    // A list holds nodes of the DOM: a read tree's node selects none.
    if (!node_ || CopyFailed(name, query)) {
        return {};
    }
    IXMLDOMNodeList* list = nullptr;
    HRESULT hr = Call([&] { return node_->selectNodes(query.Get(), &list); });
    // A query that matches nothing still gives a list, with a count of 0. An empty wrapper comes
    // from a missing DOM node or a failed query.
    return XMLNodeListWrapper(SUCCEEDED(hr) ? list : nullptr, false);
}

XMLNodeWrapper XMLNodeWrapper::GetParent() const
{
    if (built_) {
        return XMLNodeWrapper(markup_, Built::Parent(built_));
    }
    if (read_) {
        return XMLNodeWrapper(tree_, read_->parent);
    }
    IXMLDOMNode* n = nullptr;
    HRESULT hr = node_ ? Call([&] { return node_->get_parentNode(&n); }) : E_FAIL;
    // A node without a parent is no error to the DOM: it reports success with a null pointer, and
    // the wrapper is then empty.
    return XMLNodeWrapper(SUCCEEDED(hr) ? n : nullptr, false);
}

XMLNodeWrapper XMLNodeWrapper::GetPreviousSibling() const
{
    if (read_) {
        return XMLNodeWrapper(tree_, read_->previous);
    }
    IXMLDOMNode* n = nullptr;
    HRESULT hr = node_ ? Call([&] { return node_->get_previousSibling(&n); }) : E_FAIL;
    return XMLNodeWrapper(SUCCEEDED(hr) ? n : nullptr, false);
}

bool XMLNodeWrapper::IsElement() const
{
    if (built_) {
        return true;
    }
    if (read_) {
        return read_->element;
    }
    DOMNodeType type = NODE_INVALID;
    // The order matters: get_nodeType fills type before the last comparison reads it, and neither
    // runs without a node.
    return node_ && SUCCEEDED(Call([&] { return node_->get_nodeType(&type); })) && type == NODE_ELEMENT;
}

XMLNodeWrapper XMLNodeWrapper::GetNextSibling() const
{
    if (read_) {
        return XMLNodeWrapper(tree_, read_->next);
    }
    IXMLDOMNode* n = nullptr;
    HRESULT hr = node_ ? Call([&] { return node_->get_nextSibling(&n); }) : E_FAIL;
    return XMLNodeWrapper(SUCCEEDED(hr) ? n : nullptr, false);
}

// The local part of the name. For an element written "a:b" this gives "b", where GetNodeName gives
// "a:b".
bool XMLNodeWrapper::GetName(BSTR* name) const
{
    if (built_) {
        // The name has no prefix here: a prefixed one would be written as the DOM's markup.
        return StoreUtf8(name, markup_->ElementNameUtf8(built_));
    }
    if (read_) {
        return StoreUtf8(name, Tree::BaseName(read_));
    }
    return GetString(node_, name, [&](BSTR* t) { return node_->get_baseName(t); });
}

bool XMLNodeWrapper::GetNodeName(BSTR* name) const
{
    if (built_) {
        return StoreUtf8(name, markup_->ElementNameUtf8(built_));
    }
    if (read_) {
        return StoreUtf8(name, Tree::NodeName(read_));
    }
    return GetString(node_, name, [&](BSTR* t) { return node_->get_nodeName(t); });
}

bool XMLNodeWrapper::HasNodeName(const WCHAR* name) const
{
    if (built_) {
        // Without the null test, NameView would turn a null name into an empty one and compare
        // that.
        return name && markup_->ElementName(built_) == NameView(name);
    }
    if (read_) {
        return Tree::NameIs(read_, NameView(name));
    }
    if (HRESULT hr = MsXml::NodeNameIs(node_, NameView(name)); hr != E_NOINTERFACE) {
        return hr == S_OK;
    }
    Com::Bstr text;
    return GetNodeName(text.Out()) && text && text.View() == NameView(name);
}

bool XMLNodeWrapper::GetXML(BSTR* xml) const
{
    if (built_) {
        return xml && Building([&] { return StoreUtf8(xml, markup_->Markup(built_)); });
    }
    if (read_) {
        std::string markup;
        // Evaluated left to right: Markup fills the string before StoreUtf8 reads it, and the
        // caller's BSTR is replaced only when both have worked.
        return xml && SUCCEEDED(tree_->Markup(read_, &markup)) && StoreUtf8(xml, markup);
    }
    return GetString(node_, xml, [&](BSTR* t) { return node_->get_xml(t); });
}

bool XMLNodeWrapper::GetText(BSTR* text) const
{
    if (read_) {
        return text && StoreUtf8(text, Tree::Text(read_));
    }
    return GetString(node_, text, [&](BSTR* t) { return node_->get_text(t); });
}

bool XMLNodeWrapper::GetTextUtf8(std::string& text) const
{
    // Emptied at the start, so a wrapper without a node does not leave the caller's old text
    // behind along with the false.
    text.clear();
    if (read_) {
        text = Tree::Text(read_);
        return true;
    }
    if (!node_) {
        return false;
    }
    // The direct call gives UTF-8 at once. The way below has to read a UTF-16 BSTR first and
    // convert it.
    if (HRESULT hr = MsXml::GetNodeTextUtf8(node_, &text); hr != E_NOINTERFACE) {
        return SUCCEEDED(hr);
    }
    Com::Bstr read;
    if (!GetText(read.Out())) {
        return false;
    }
    text = Platform::Utf16ToUtf8(std::u16string_view(read ? read.Get() : u""));
    return true;
}

bool XMLNodeWrapper::SetText(const WCHAR* text)
{
    if (built_) {
        return Building([&] {
            std::string markup;
            // The new markup is made before the children are removed, so a text that cannot be
            // turned into markup leaves the old content in place.
            if (!TextMarkup(NameView(text), markup)) {
                return false;
            }
            markup_->RemoveChildren(built_);
            // An empty text stops here with no children at all, which counts as success.
            return markup.empty() || markup_->AppendMarkupUtf8(built_, markup) != nullptr;
        });
    }
    const Com::Bstr value(text);
    if (!node_ || CopyFailed(text, value)) {
        return false;
    }
    return SUCCEEDED(Call([&] { return node_->put_text(value.Get()); }));
}

XMLNodeWrapper XMLNodeWrapper::AppendNode(const WCHAR* name)
{
    if (built_) {
        Built::Element* element = nullptr;
        Building([&] {
            element = markup_->AppendElement(built_, name);
            return true;
        });
        return XMLNodeWrapper(markup_, element);
    }
    // The DOM's direct call first; the COM calls only for a node of another DOM or a parent
    // that is not an element.
    IXMLDOMNode* direct = nullptr;
    if (HRESULT hr = MsXml::AppendElement(node_, NameView(name), &direct); hr != E_NOINTERFACE) {
        return XMLNodeWrapper(SUCCEEDED(hr) ? direct : nullptr, false);
    }
    const Com::Bstr bstrName(name);
    if (!node_ || CopyFailed(name, bstrName)) {
        return {};
    }
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMDocument> document;
        // A DOM node is made by a document, so the owner of the parent has to create the element
        // before it can be appended.
        HRESULT r = node_->get_ownerDocument(document.Put());
        if (FAILED(r) || !document) {
            return E_FAIL;
        }
        // createNode takes the node type as a variant. The null passed as its last input asks for
        // an element without a namespace.
        VARIANT type;
        VariantInit(&type);
        type.vt = VT_I4;
        type.lVal = NODE_ELEMENT;
        Com::ComPtr<IXMLDOMNode> element;
        r = document->createNode(type, bstrName.Get(), nullptr, element.Put());
        if (FAILED(r) || !element) {
            return E_FAIL;
        }
        return node_->appendChild(element.Get(), &appended);
    });
    return XMLNodeWrapper(SUCCEEDED(hr) ? appended : nullptr, false);
}

// Appends a deep copy of a node of any kind under this element, for which built_ must be set. An
// element of a written tree is copied by the tree itself, a DOM node through AppendDomCopy, and an
// element of a read tree through a scratch DOM and then the same way. An empty wrapper, or a read
// node that is not an element, leaves copy null.
XMLNodeWrapper XMLNodeWrapper::AppendBuiltCopy(const XMLNodeWrapper& node)
{
    Built::Element* copy = nullptr;
    Building([&] {
        if (node.built_) {
            copy = markup_->AppendCopy(built_, *node.markup_, node.built_);
        } else if (node.node_) {
            copy = AppendDomCopy(*markup_, built_, node);
        } else if (node.read_ && node.read_->element) {
            // Through the DOM, as the read tree's node would be copied into one.
            XMLDocumentWrapper scratch;
            // The parent here is a DOM node, so this AppendNode takes its markup route for a read
            // node and does not come back to AppendBuiltCopy. scratch has to live until the copy
            // below is done.
            XMLNodeWrapper dom = scratch.AppendNode(u"copy").AppendNode(node);
            copy = dom.IsValid() ? AppendDomCopy(*markup_, built_, dom) : nullptr;
        }
        return true;
    });
    return XMLNodeWrapper(markup_, copy);
}

// Appends a deep copy and leaves the source where it is; AppendChild is the call that moves a
// node.
XMLNodeWrapper XMLNodeWrapper::AppendNode(const XMLNodeWrapper& node)
{
    if (built_) {
        return AppendBuiltCopy(node);
    }
    if (node_ && (node.read_ || node.built_)) {
        // A node of a read tree or a written one is copied through its markup, read into a DOM
        // of its own.
        Com::Bstr markup;
        XMLNodeWrapper copy;
        // Markup can be loaded as a document only when it has a root element, so a text or comment
        // of a read tree gives an empty wrapper.
        if ((node.built_ || node.read_->element) && node.GetXML(markup.Out()) && markup) {
            XMLDocumentWrapper document;
            if (document.LoadXML(markup.Get())) {
                copy = document.GetRootNode();
            }
        }
        // This goes one level deep only: copy is a DOM node, so the second call passes this block
        // and reaches cloneNode.
        return copy.IsValid() ? AppendNode(copy) : XMLNodeWrapper();
    }
    if (!node_ || !node.node_) {
        return {};
    }
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMNode> copy;
        // VARIANT_TRUE makes the clone include the whole subtree. The clone is needed even within
        // one document, since appending an attached node itself would take it away from its old
        // parent.
        HRESULT r = node.node_->cloneNode(VARIANT_TRUE, copy.Put());
        if (FAILED(r) || !copy) {
            return E_FAIL;
        }
        return node_->appendChild(copy.Get(), &appended);
    });
    return XMLNodeWrapper(SUCCEEDED(hr) ? appended : nullptr, false);
}

// Moves a node under this one where both are DOM nodes or belong to the same written tree. With a
// written tree on just one side, or two different ones, it falls back to the copy that AppendNode
// makes, and the source then stays where it was.
XMLNodeWrapper XMLNodeWrapper::AppendChild(const XMLNodeWrapper& node)
{
    if (built_ && node.built_ && node.markup_ == markup_) {
        // The element itself moves, so the wrapper passed in still stands for it and is returned.
        return markup_->AppendChild(built_, node.built_) ? node : XMLNodeWrapper();
    }
    if (built_ || node.built_) {
        // A node of another document is copied, as the DOM's import would.
        return AppendNode(node);
    }
    // A node of a read tree has no node_, so it cannot be moved into the DOM and gives an empty
    // wrapper. AppendNode can copy it.
    if (!node_ || !node.node_) {
        return {};
    }
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = Call([&] { return node_->appendChild(node.node_, &appended); });
    return XMLNodeWrapper(SUCCEEDED(hr) ? appended : nullptr, false);
}

// Takes a child out of a DOM parent. The wrapper returned holds a reference, so the removed
// subtree lives on, attached nowhere, for as long as the caller keeps it.
XMLNodeWrapper XMLNodeWrapper::RemoveNode(const XMLNodeWrapper& child)
{
    if (!node_ || !child.node_) {
        return {};
    }
    IXMLDOMNode* removed = nullptr;
    HRESULT hr = Call([&] { return node_->removeChild(child.node_, &removed); });
    return XMLNodeWrapper(SUCCEEDED(hr) ? removed : nullptr, false);
}

void XMLNodeWrapper::RemoveNodes(const WCHAR* name)
{
    XMLNodeListWrapper nodes = FindNodes(name);
    try {
        // The count is taken once and the indexes are not adjusted after a removal. The loop
        // therefore depends on the selection keeping its items when their nodes leave the
        // document.
        int count = nodes.GetCount();
        for (int i = 0; i < count; ++i) {
            XMLNodeWrapper item = nodes.GetNode(i);
            // Each match is removed through its own parent, because a query such as "//item" can
            // find nodes at different depths.
            XMLNodeWrapper parent = item.GetParent();
            if (item.IsValid() && parent.IsValid()) {
                parent.RemoveNode(item);
            }
        }
    } catch (...) {
        // An error inside the DOM ends the removal quietly; what was removed stays removed.
    }
}

int XMLNodeWrapper::GetAttributesCount() const
{
    if (built_) {
        return static_cast<int>(Built::AttributeCount(built_));
    }
    if (read_) {
        return static_cast<int>(read_->attributeCount);
    }
    if (!node_) {
        return 0;
    }
    LONG length = 0;
    HRESULT hr = Call([&]() -> HRESULT {
        Com::ComPtr<IXMLDOMNamedNodeMap> attributes;
        HRESULT r = node_->get_attributes(attributes.Put());
        if (FAILED(r) || !attributes) {
            return E_FAIL;
        }
        return attributes->get_length(&length);
    });
    return SUCCEEDED(hr) ? length : 0;
}

bool XMLNodeWrapper::GetAttributeName(int index, BSTR* name) const
{
    if (built_) {
        std::string text;
        return index >= 0 && Building([&] {
                   // The null in the last place leaves the value out; GetAttributeValue passes the
                   // null for the name instead.
                   return markup_->AttributeAt(built_, static_cast<size_t>(index), &text, nullptr) &&
                          StoreUtf8(name, text);
               });
    }
    // When the index is outside a read element's table, this gives null. node_ is null for such a
    // wrapper too, so the next test returns false.
    if (const MsXml::ReadTree::Attribute* a = ReadAttribute(read_, index)) {
        return StoreUtf8(name, std::string_view(a->name, a->nameSize));
    }
    if (!node_ || !name) {
        return false;
    }
    Com::ComPtr<IXMLDOMNode> item = Attribute(node_, index);
    if (!item) {
        return false;
    }
    return GetString(item.Get(), name, [&](BSTR* t) { return item->get_nodeName(t); });
}

bool XMLNodeWrapper::GetAttributeValue(int index, BSTR* value) const
{
    if (built_) {
        std::string text;
        return index >= 0 && Building([&] {
                   return markup_->AttributeAt(built_, static_cast<size_t>(index), nullptr, &text) &&
                          StoreUtf8(value, text);
               });
    }
    if (const MsXml::ReadTree::Attribute* a = ReadAttribute(read_, index)) {
        return StoreUtf8(value, std::string_view(a->value, a->valueSize));
    }
    if (!node_ || !value) {
        return false;
    }
    Com::ComPtr<IXMLDOMNode> item = Attribute(node_, index);
    if (!item) {
        return false;
    }
    return GetString(item.Get(), value, [&](BSTR* t) { return item->get_text(t); });
}

bool XMLNodeWrapper::GetAttributeValue(int index, VARIANT* value) const
{
    if (built_) {
        std::string text;
        return index >= 0 && Building([&] {
                   return markup_->AttributeAt(built_, static_cast<size_t>(index), nullptr, &text) &&
                          StoreVariant(value, text);
               });
    }
    if (const MsXml::ReadTree::Attribute* a = ReadAttribute(read_, index)) {
        return StoreVariant(value, std::string_view(a->value, a->valueSize));
    }
    if (!node_ || !value) {
        return false;
    }
    Com::ComPtr<IXMLDOMNode> item = Attribute(node_, index);
    if (!item) {
        return false;
    }
    // Read into a local variant, so a failed call leaves the caller's value unchanged.
    Com::Variant read;
    if (FAILED(Call([&] { return item->get_nodeValue(read.Out()); }))) {
        return false;
    }
    StoreVariant(value, std::move(read));
    return true;
}

// The text of a named attribute, or the default. The default is stored on a miss and on a failure
// alike, but the return value is still false, so a caller can use out at once and yet tell a real
// value from the default. Only a null out returns without storing.
bool XMLNodeWrapper::GetAttributeValue(const WCHAR* name, BSTR* out, const WCHAR* defaultValue) const
{
    if (!out) {
        return false;
    }
    if (built_) {
        std::string utf8;
        if (Building([&] {
                return markup_->FindAttribute(built_, NameView(name), &utf8) == S_OK && StoreUtf8(out, utf8);
            })) {
            return true;
        }
        StoreBstr(out, Com::Bstr(defaultValue));
        return false;
    }
    if (read_) {
        std::string_view utf8;
        if (Tree::FindAttribute(read_, NameView(name), &utf8) == S_OK && StoreUtf8(out, utf8)) {
            return true;
        }
        StoreBstr(out, Com::Bstr(defaultValue));
        return false;
    }
    Com::ComPtr<IXMLDOMElement> element = AsElement(node_);
    const Com::Bstr bstrName(name);
    if (element && !CopyFailed(name, bstrName)) {
        Com::Variant read;
        HRESULT hr = Call([&] { return element->getAttribute(bstrName.Get(), read.Out()); });
        // A missing attribute comes back as S_FALSE with a null variant. SUCCEEDED would accept
        // that, so both the code and the type are compared.
        if (hr == S_OK && read.vt == VT_BSTR) {
            // The string moves from the variant to the Bstr without a copy. Detach empties the
            // variant, so the string has one owner at a time.
            StoreBstr(out, Com::Bstr::Attach(read.Detach().bstrVal));
            return true;
        }
    }
    StoreBstr(out, Com::Bstr(defaultValue));
    return false;
}

bool XMLNodeWrapper::GetAttributeText(const WCHAR* name, std::u16string& text) const
{
    if (built_) {
        std::string utf8;
        const bool found =
            Building([&] { return markup_->FindAttribute(built_, NameView(name), &utf8) == S_OK; });
        // An attribute that is present but empty and one that is missing both leave text empty.
        // Only the return value tells them apart.
        text = found ? Platform::Utf8ToUtf16(utf8) : std::u16string();
        return found;
    }
    if (read_) {
        std::string_view utf8;
        const bool found = Tree::FindAttribute(read_, NameView(name), &utf8) == S_OK;
        text = found ? Platform::Utf8ToUtf16(utf8) : std::u16string();
        return found;
    }
    if (HRESULT hr = MsXml::GetAttributeText(node_, NameView(name), &text); hr != E_NOINTERFACE) {
        return hr == S_OK;
    }
    Com::Bstr read;
    bool present = GetAttributeValue(name, read.Out(), nullptr);
    text = present ? read.Str() : std::u16string();
    return present;
}

// Gives a view where it can, to spare a copy. For a written tree, and in the last fallback, the
// view points into scratch, so scratch must outlive it and not be reused meanwhile. For a read
// tree it points into the tree's text and scratch is not touched.
bool XMLNodeWrapper::GetAttributeUtf8(const WCHAR* name, std::string_view& utf8, std::string& scratch) const
{
    if (built_) {
        const bool found =
            Building([&] { return markup_->FindAttribute(built_, NameView(name), &scratch) == S_OK; });
        // On a miss the view gets an empty literal rather than a null pointer, so data() can be
        // handed on without a test.
        utf8 = found ? std::string_view(scratch.c_str(), scratch.size()) : std::string_view("", 0);
        return found;
    }
    if (read_) {
        return Tree::FindAttribute(read_, NameView(name), &utf8) == S_OK;
    }
    if (HRESULT hr = MsXml::GetAttributeUtf8(node_, NameView(name), &utf8, &scratch); hr != E_NOINTERFACE) {
        return hr == S_OK;
    }
    std::u16string text;
    if (!GetAttributeText(name, text)) {
        utf8 = std::string_view("", 0);
        return false;
    }
    scratch = Platform::Utf16ToUtf8(text);
    utf8 = scratch;
    return true;
}

// Prepares many lookups on one element by reading the DOM's attributes into table_ once. read_
// keeps the outcome for later: S_OK lets the table be searched, E_FAIL means there is nothing to
// find, and any other code sends each lookup back to the node.
XMLAttributes::XMLAttributes(const XMLNodeWrapper& node) : node_(node)
{
    // A read tree's element is its own table.
    if (node_.read_) {
        read_ = node_.read_->element ? S_OK : E_FAIL;
        return;
    }
    read_ = Call([&] { return table_.Read(node_.node_); });
}

bool XMLAttributes::GetUtf8(const WCHAR* name, std::string_view& utf8) const
{
    if (node_.read_) {
        return Tree::FindAttribute(node_.read_, NameView(name), &utf8) == S_OK;
    }
    // The table does not serve this node, so the node's own method is asked each time. Lookups
    // share scratch_ here, so a view that points into it lasts only until the next one.
    if (read_ != S_OK && read_ != E_FAIL) {
        return node_.GetAttributeUtf8(name, utf8, scratch_);
    }
    if (read_ == E_FAIL) {
        utf8 = std::string_view("", 0);
        return false;
    }
    return table_.Find(NameView(name), &utf8) == S_OK;
}

bool XMLAttributes::GetText(const WCHAR* name, std::u16string& text) const
{
    if (node_.read_) {
        return node_.GetAttributeText(name, text);
    }
    if (read_ != S_OK && read_ != E_FAIL) {
        return node_.GetAttributeText(name, text);
    }
    if (read_ == E_FAIL) {
        // Emptied, so that a miss gives the same empty text as the other paths.
        text.clear();
        return false;
    }
    return table_.FindText(NameView(name), &text) == S_OK;
}

// Has three outcomes: an attribute that is found gives its text as a VT_BSTR, a missing one gives
// VT_NULL and still true, and a failure gives false with the variant unchanged. A true here does
// not mean that the attribute exists, unlike in the overload with a default.
bool XMLNodeWrapper::GetAttributeValue(const WCHAR* name, VARIANT* value) const
{
    if (!value) {
        return false;
    }
    if (built_ || read_) {
        // A missing attribute gives the null variant, as getAttribute's S_FALSE does.
        std::string_view utf8;
        std::string built;
        // Starts as a failure because an exception caught by Building skips the assignment inside
        // the lambda. The call then ends in the false below rather than as a missing attribute.
        HRESULT hr = E_FAIL;
        if (built_) {
            Building([&] {
                hr = markup_->FindAttribute(built_, NameView(name), &built);
                return true;
            });
            // The view points into built, which is declared outside the branch so that it still
            // lives when the value is stored.
            utf8 = built;
        } else {
            hr = Tree::FindAttribute(read_, NameView(name), &utf8);
        }
        if (hr == S_OK) {
            return StoreVariant(value, utf8);
        }
        if (hr == S_FALSE) {
            Com::Variant none;
            none.vt = VT_NULL;
            StoreVariant(value, std::move(none));
            return true;
        }
        return false;
    }
    Com::ComPtr<IXMLDOMElement> element = AsElement(node_);
    const Com::Bstr bstrName(name);
    if (!element || CopyFailed(name, bstrName)) {
        return false;
    }
    Com::Variant read;
    if (FAILED(Call([&] { return element->getAttribute(bstrName.Get(), read.Out()); }))) {
        return false;
    }
    StoreVariant(value, std::move(read));
    return true;
}

bool XMLNodeWrapper::SetAttributeValue(const WCHAR* name, VARIANT value)
{
    if (built_) {
        // A VT_R8 goes to the overload for double, and a VT_R4 is dealt with inside StoredText.
        // Both are thus written as plain decimals.
        if (value.vt == VT_R8) {
            return SetAttributeValue(name, value.dblVal);
        }
        return Building([&] {
            std::u16string text;
            return StoredText(value, text) && SUCCEEDED(markup_->SetAttributeText(built_, name, text));
        });
    }
    if (value.vt == VT_R8) {
        return SetReal(node_, name, value.dblVal);
    }
    // A float is kept as a float, since the shortest digits depend on the type: 0.1f is written
    // "0.1", but widened to a double it would become "0.10000000149011612".
    if (value.vt == VT_R4) {
        return SetReal(node_, name, value.fltVal);
    }
    return SetAttribute(node_, name, value);
}

bool XMLNodeWrapper::SetAttributeValue(const WCHAR* name, int value)
{
    // The digits the DOM's own conversion of a VT_I4 gives.
    char buffer[16];
    // The longest int, "-2147483648", takes 11 characters, so 16 are enough.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (built_) {
        return r.ec == std::errc() &&
               SUCCEEDED(markup_->SetAttributeUtf8(
                   built_, name, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer))));
    }
    if (node_ && r.ec == std::errc()) {
        return SetAttributeDigits(node_, name, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
    }
    // As the digits always fit, this point is reached only without a DOM node, and SetAttribute
    // then gives false.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return SetAttribute(node_, name, v);
}

namespace {

// Gives the text that SetReal would store, without needing a node. Both must split the cases
// alike, finite values as plain decimals and the rest as typed variants, or the text given here
// would differ from the attribute written.
template <class F> bool StoredReal(F value, std::u16string& text)
{
    VARIANT v;
    VariantInit(&v);
    if (!std::isfinite(value)) {
        if constexpr (sizeof(F) == sizeof(float)) {
            v.vt = VT_R4;
            v.fltVal = value;
        } else {
            v.vt = VT_R8;
            v.dblVal = value;
        }
        return SUCCEEDED(MsXml::StoredVariantText(v, &text));
    }
    char buffer[1100];
    std::string_view digits = PlainDecimal(value, buffer, sizeof buffer);
    text.assign(digits.begin(), digits.end());
    return !digits.empty();
}

} // namespace

std::u16string XMLNodeWrapper::StoredText(const WCHAR* text)
{
    // A null text is treated as an empty one.
    return MsXml::StoredText(NameView(text));
}

std::u16string XMLNodeWrapper::StoredText(std::u16string_view text)
{
    return MsXml::StoredText(text);
}

// Reals are taken out before the general conversion, so 1000000.0 gives "1000000" and not an
// exponent form. SetAttributeValue uses this for written trees, so a change here also changes what
// they store.
bool XMLNodeWrapper::StoredText(const VARIANT& value, std::u16string& text)
{
    if (value.vt == VT_R8) {
        return StoredReal(value.dblVal, text);
    }
    if (value.vt == VT_R4) {
        return StoredReal(value.fltVal, text);
    }
    return SUCCEEDED(MsXml::StoredVariantText(value, &text));
}

bool XMLNodeWrapper::IsAttributeName(const WCHAR* name)
{
    return name && MsXml::IsAttributeName(NameView(name));
}

// The digits stand in the caller's buffer, which must therefore outlive the view. Taking the array
// by reference makes its size part of the type, so a shorter buffer does not compile. Infinities
// and NaN give an empty view.
std::string_view XMLNodeWrapper::RealDigits(double value, char (&buffer)[1100])
{
    return std::isfinite(value) ? PlainDecimal(value, buffer, sizeof buffer) : std::string_view();
}

bool XMLNodeWrapper::SetAttributeValue(const WCHAR* name, double value)
{
    if (built_) {
        char buffer[1100];
        std::string_view digits = RealDigits(value, buffer);
        // Any finite double fits into 1100 characters, so no digits means an infinity or NaN.
        // Those go on as a typed variant to get the DOM's word for them.
        if (!digits.empty()) {
            return SUCCEEDED(markup_->SetAttributeUtf8(built_, name, digits));
        }
        VARIANT typed;
        VariantInit(&typed);
        typed.vt = VT_R8;
        typed.dblVal = value;
        return Building([&] {
            std::u16string text;
            return StoredText(typed, text) && SUCCEEDED(markup_->SetAttributeText(built_, name, text));
        });
    }
    return SetReal(node_, name, value);
}

// A null value is passed on as an empty text on each path here; it is not a way to remove the
// attribute.
bool XMLNodeWrapper::SetAttributeValue(const WCHAR* name, const WCHAR* value)
{
    if (built_) {
        return SUCCEEDED(markup_->SetAttributeText(built_, name, NameView(value)));
    }
    if (HRESULT hr = MsXml::SetAttributeText(node_, NameView(name), NameView(value)); hr != E_NOINTERFACE) {
        return SUCCEEDED(hr);
    }
    const Com::Variant v = Com::Variant::FromText(value ? value : u"");
    if (!v.bstrVal) {
        return false;
    }
    return SetAttribute(node_, name, v);
}

// The DOM removes an attribute by name, so the index is first turned into one. The attributes
// after it then move down by one index. A node that is not a DOM element, or an index outside the
// list, changes nothing.
void XMLNodeWrapper::RemoveAttribute(int index)
{
    Com::ComPtr<IXMLDOMElement> element = AsElement(node_);
    Com::Bstr name;
    if (!element || !GetAttributeName(index, name.Out())) {
        return;
    }
    Call([&] { return element->removeAttribute(name.Get()); });
}

void XMLNodeWrapper::RemoveAllAttributes()
{
    // Taken once, so the loop ends even when a removal fails and the attribute stays.
    int count = GetAttributesCount();
    for (int i = 0; i < count; ++i) {
        // The index stays 0 because each removal moves the rest down. Counting up through a, b and
        // c would remove a, then c, and leave b.
        RemoveAttribute(0);
    }
}

} // namespace XML
