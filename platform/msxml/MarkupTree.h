#pragma once

// A document that is only built and written, without the DOM: elements and attributes go into a
// compact tree whose text is exactly the bytes the DOM's save writes for a document built with
// the same calls (the XML declaration, no indentation, empty elements closed as "<name/>",
// attribute values escaped as the DOM escapes them, non-ASCII characters of attribute values as
// character references). The checks and stored texts are those of the DOM's direct calls
// (AttributeText.h): a name that is no qualified name is refused, a text goes through UTF-8 and
// is cut at its first NUL, setting an attribute again replaces its value in place.
// For writers of whole files that never read the tree back: building costs a fraction of the
// DOM's nodes and attributes, and nothing is freed node by node. One thread at a time.

#include "platform/msxml/Export.h"
#include "platform/msxml/MsXml.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MsXml {

class MarkupFile;

class MSXML_API MarkupTree
{
public:
    struct Element;

    // One reference, the creator's: a tree made with new is freed by its last Release; one on
    // the stack is simply never released.
    MarkupTree();
    void AddRef();
    void Release();
    MarkupTree(const MarkupTree&) = delete;
    MarkupTree& operator=(const MarkupTree&) = delete;
    ~MarkupTree();

    // The document element; null when the name is no qualified name or there is one already.
    Element* AppendRoot(std::u16string_view name);
    // A new element as the last child of parent; null for a null parent, a name that is no
    // qualified name, or a parent that is a copied fragment.
    Element* AppendElement(Element* parent, std::u16string_view name);
    // As SetAttributeText of the DOM: E_FAIL for a null element or a copied fragment,
    // E_INVALIDARG for a name that is no qualified name, S_OK when set.
    HRESULT SetAttributeText(Element* element, std::u16string_view name, std::u16string_view text);
    // The same with the value already in UTF-8 (a number's digits).
    HRESULT SetAttributeUtf8(Element* element, std::u16string_view name, std::string_view utf8);
    // The same three with the name a text ended by a NUL (null: the empty name), for writers that
    // pass the same constant names again and again: a name last given at the same address is
    // found without being measured first.
    Element* AppendElement(Element* parent, const char16_t* name);
    HRESULT SetAttributeText(Element* element, const char16_t* name, std::u16string_view text);
    HRESULT SetAttributeUtf8(Element* element, const char16_t* name, std::string_view utf8);
    // Markup the DOM wrote for a node (its xml property, as UTF-16), appended as the last child
    // as it stands; the fragment takes no attributes or children of its own. Null for a null
    // parent or a parent that is a copied fragment.
    Element* AppendMarkup(Element* parent, std::u16string_view markup);
    // The same with the markup already in UTF-8.
    Element* AppendMarkupUtf8(Element* parent, std::string_view markup);
    // The same without a copy: the caller keeps the markup's bytes as they are while the tree
    // is written (Text, Save). For large texts, such as a project's pictures.
    Element* AppendMarkupView(Element* parent, std::string_view markup);

    // Room for at least this many bytes of attribute markup in all, for a writer that knows about
    // how much it will set: the text then grows without being copied and touched anew at each
    // doubling (a tree made on a thread that left none behind starts without room).
    void ReserveAttributes(size_t bytes);
    // A new element attached nowhere (the DOM's createElement), for AppendChild; null for a
    // name that is no qualified name.
    Element* CreateElement(std::u16string_view name);
    // Links child, an element of this tree that is not linked (made by CreateElement, or the
    // document element, which the document then no longer has), as the last child of parent;
    // false (nothing changed) otherwise, or for a parent that is a fragment or inside the child.
    bool AppendChild(Element* parent, Element* child);
    // Makes an element of this tree that is not linked the document element; false when the
    // document has one.
    bool SetRoot(Element* element);
    // A deep copy of element (of this tree or another one) appended as the last child of parent:
    // the same names, attributes and fragments. Null for a null element or parent, or a parent
    // that is a fragment.
    Element* AppendCopy(Element* parent, const MarkupTree& from, const Element* element);
    // Deep copies of every child of `of` (an element of another tree), appended in order as the
    // last children of parent, each name looked up here once for them all. False, with nothing
    // appended, for a null element or parent, a parent that is a fragment, or a tree copied into
    // itself.
    bool AppendCopiesOfChildren(Element* parent, const MarkupTree& from, const Element* of);
    // Unlinks every child of the element.
    void RemoveChildren(Element* element);

    // What was built, read back.
    Element* Root() const { return root_; }
    // The parent of a linked element; null for the document element and unlinked ones.
    static Element* Parent(const Element* element);
    static Element* FirstChild(const Element* element);
    static Element* NextSibling(const Element* element);
    static bool IsFragment(const Element* element);
    static size_t ChildCount(const Element* element);
    static size_t AttributeCount(const Element* element);
    // The element's name in UTF-8 (empty for a fragment) and as given.
    std::string_view ElementNameUtf8(const Element* element) const;
    std::u16string_view ElementName(const Element* element) const;
    // The attribute of that name: S_OK with its text (UTF-8, as it was set), S_FALSE when the
    // element has none of that name, E_FAIL for a fragment or null.
    HRESULT FindAttribute(const Element* element, std::u16string_view name, std::string* text) const;
    // The name and text of the attribute at index, in the order they were first set; false past
    // the last one.
    bool AttributeAt(const Element* element, size_t index, std::string* name, std::string* text) const;
    // An attribute as the element's markup holds it: its name (UTF-8) and its value as stored,
    // escaped as written (UnescapeAttribute gives its text).
    struct AttributeView
    {
        std::string_view name;
        std::string_view stored;
    };
    // The element's attributes in the order they were first set, read from its markup without
    // the name table: the first room of them into views (which stay valid while the element is
    // not changed); answers how many the element has, 0 for a fragment or null. For readers that
    // ask one element for many attributes by name.
    size_t AttributeViews(const Element* element, AttributeView* views, size_t room) const;
    // The text of a value as AttributeViews gives it; a value without '&' is its own text.
    static std::string UnescapeAttribute(std::string_view stored);
    // The first child element of that name, or null.
    Element* FirstChildNamed(const Element* parent, std::u16string_view name) const;
    // What the DOM's XPath selects first for "//a/b/...": the first element in document order
    // whose own name and its ancestors' names end with the steps a, b, ...; null when none does,
    // and for an expression of any other form.
    Element* Select(std::u16string_view path) const;
    // The element's markup as the DOM's xml property gives it for the same element.
    std::string Markup(const Element* element) const;
    // The document's xml property: the document element's markup and a line end, no XML
    // declaration; empty without a document element.
    std::string DocumentMarkup() const;
    // The same as a new string in *xml (as the DOM's get_xml gives it): widened piece by piece
    // as it is written, converted whole only where a copied text kept characters beyond ASCII.
    HRESULT DocumentXml(BSTR* xml) const;

    // Removes, bottom-up, every element left without attributes and children (the document
    // element too), as the DOM's clean-up of empty elements does for a document built with the
    // same calls. A copied fragment counts as a child that is not empty and stays as it stands:
    // its inside is not cleaned (see HasFragments).
    void RemoveEmptyElements();
    // The same below the element, which stays.
    void RemoveEmptyChildren(Element* element);
    // Whether a copied fragment (AppendMarkup) is in the tree.
    bool HasFragments() const;

    // The bytes the DOM's save writes for a document holding this tree.
    std::string Text() const;
    // As the DOM's save to a file name or file URL: the file is replaced only when complete;
    // E_INVALIDARG for an empty or other location, and the DOM's errors for a failed write.
    HRESULT Save(std::u16string_view location) const;
    // The same save in two stages, for a document whose first part is finished well before its
    // end: Begin opens the file beside the target, writes the declaration, the document element's
    // start and its present children, and puts them on disc; Finish writes the children appended
    // since (and, when given, an element of another tree as the last child: a part built on
    // another thread meanwhile) and the end, and replaces the target with the bytes Save would
    // have written then, the other tree's element appended.
    // Between the two the children written and the document element's attributes must not
    // change. Destroyed unfinished, the save leaves the target as it was. One thread at a time, as
    // the tree.
    class MSXML_API StagedSave
    {
    public:
        StagedSave();
        ~StagedSave();
        StagedSave(const StagedSave&) = delete;
        StagedSave& operator=(const StagedSave&) = delete;
        // The error of opening (then Finish answers it again).
        HRESULT Begin(const MarkupTree& tree, std::u16string_view location);
        // E_UNEXPECTED without a Begin, or when the document element is another than at Begin.
        HRESULT Finish(const MarkupTree& tree, const MarkupTree* last = nullptr,
                       const Element* lastChild = nullptr);

    private:
        std::unique_ptr<MarkupFile> file_;
        HRESULT began_ = E_UNEXPECTED;
        const Element* root_ = nullptr;
        // The document element's last child at Begin, and whether its start tag was closed.
        const Element* last_ = nullptr;
        bool opened_ = false;
    };

private:
    struct Name;
    // The index of the name in the table, made on first use; its check is done once.
    uint32_t NameIndex(std::u16string_view name);
    const Name& NameEntry(std::u16string_view name);
    const Name& NameEntry(const char16_t* name);
    HRESULT Store(Element* element, const Name& entry, std::string_view utf8);
    HRESULT StoreText(Element* element, const Name& entry, std::u16string_view text);
    Element* AppendNamed(Element* parent, const Name& entry);
    // NameEntry's look-up of a name not in its recent slot, which it then holds.
    struct NameSlot;
    const Name& NewNameEntry(std::u16string_view name, NameSlot& recent);
    HRESULT Store(Element* element, std::u16string_view name, std::string_view utf8);
    // Makes the element's attributes the last span of the attribute text, so one more can be
    // appended to them.
    void MoveAttributesToEnd(Element* element);
    Element* NewChild(Element* parent);
    // Links an unlinked element as the last child of parent.
    static void Link(Element* parent, Element* child);
    // A copy of element and everything below it, linked nowhere.
    Element* CopyOf(const MarkupTree& from, const Element* element);
    // Hands the text made so far on and empties it (when writing to a file).
    using Flush = std::function<void(std::string&)>;
    static constexpr size_t kPieceSize = 1 << 16;
    void Write(const Element* element, std::string& out, const Flush& flush) const;
    void WriteDocument(std::string& out, const Flush& flush) const;
    // The length of the element's markup.
    size_t MarkupSize(const Element* element) const;

    struct Names;
    std::unique_ptr<Names> names_;
    // Every element ever made, in blocks that double in size up to kMaxBlock: an element keeps
    // its address, and a document of many elements costs a few allocations, not one per few.
    static constexpr size_t kFirstBlock = 64;
    static constexpr size_t kMaxBlock = 4096;
    // What a tree leaves behind for the next one made on the same thread: its element blocks,
    // its text's room, its name table and the writing piece, up to kKeptBytes in all. A writer
    // that saves again and again (an autosave, a long session of edits) then allocates nothing
    // large, so it never pays for glibc merging blocks that other code freed before it.
    struct Kept;
    static constexpr size_t kKeptBytes = 8u << 20;
    // Null once the thread's own is gone (while the thread ends).
    static Kept* ThreadKept();
    static size_t BlockSize(size_t index);
    std::vector<std::unique_ptr<Element[]>> blocks_;
    size_t lastBlockSize_ = 0;
    size_t lastBlockUsed_ = 0;
    Element* root_ = nullptr;
    // The attributes of every element as markup (' name="value"' each), one span per element,
    // and the copied fragments.
    std::string attributes_;
    // About the length of the markup of the elements' names and brackets.
    size_t markupEstimate_ = 0;
    // The UTF-8 of the last ASCII text set.
    std::string scratch_;
    // While a copy from another tree is made: the index here of each of its name indexes.
    std::vector<uint32_t> copyNames_;
    // How many elements were ever made with each name (by index).
    std::deque<uint32_t> nameUses_;
    int references_ = 1;
};

} // namespace MsXml
