#pragma once

// The base of every menu document node: a type id, a name (the node's XML element name and the
// key of lookups by name), flags, the parent that holds it, the factory that made it, two link
// ends (local: registered with the parent's link manager; global: with the root's) and optional
// metadata attributes written as "mtd_" attributes.
//
// Every modification is bracketed by BeginUpdate / EndUpdate with a change record. The root's
// events dispatcher announces it, and while the root's history has an operation open, EndUpdate
// hands a copy of the record to it as an undoable action; undo and redo come back through
// ApplyAction. A property setter calls BeginAttributeChange (name, old value) before the
// assignment and EndAttributeChange (record, new value, merge mode) after it; the name is the
// one SetAttribute accepts, so the history can put the value back by name.
//
// The root itself has no root (GetRoot is null for it), so changes of the root's own attributes
// and of its direct child list are neither announced nor recorded. Counted, starting at 1.

#include "discmenu/model/AttributiesList.h"
#include "discmenu/model/ChangeInfo.h"
#include "discmenu/model/HistoryObject.h"
#include "discmenu/model/Links.h"
#include "discmenu/model/VariantValue.h"

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <memory>

namespace EditorBase {

class CompositeNode;
class ITranslator;
class NodeFactory;
class PathConverter;
class RootNode;

class Node : public HistoryObject
{
public:
    // The child is part of its parent's fixed structure: it survives the clearing before a
    // load, is matched by name when loading, and ReplaceChild does not replace it by nothing.
    static constexpr uint32_t kInvariable = 1;
    static constexpr uint32_t kFirst = 2;
    static constexpr uint32_t kLast = 4;
    // The child is not replaced by a node of another type id.
    static constexpr uint32_t kNoPolymorph = 8;
    // Neither written nor read as XML: its state comes from its prototype.
    static constexpr uint32_t kNoStoreInXml = 0x10;
    // Loading this composite removes all its children first, the invariable ones too.
    static constexpr uint32_t kClearAll = 0x80000000u;

    Node();

    // Undo (true) or redo of an attribute change: SetAttribute with the old or the new value.
    bool ApplyAction(Action* action, bool undo) override;
    // Unregisters (registers) the global link end; composites do it for the whole subtree.
    virtual void DetachGlobalTargets();
    virtual void AttachGlobalTargets();
    // Holds a reference of the new factory and drops that of the old one.
    virtual void SetFactory(NodeFactory* factory);
    // Creates the default children of a freshly built node (not of a clone).
    virtual void Initialize();
    // The topmost ancestor when it is a root; null otherwise and for a node without parent.
    virtual RootNode* GetRoot() const;
    virtual int GetTypeId() const = 0;
    // The index in the parent's child list; -1 without parent.
    virtual int GetIndex() const;
    // Moves the node to the end of parent's children; a null parent changes nothing.
    virtual void SetParent(CompositeNode* parent);
    // An empty name changes nothing; otherwise a recorded change "NodeName". A class may give
    // the operation a meaning of its own; SetNodeName always names the node.
    virtual void SetName(const UnicodeString& name);
    // A recorded change "flags".
    virtual void SetFlags(uint32_t flags);
    // The node's own content (its attributes and child elements) into an element the caller
    // made; the generic attributes are SaveNode's.
    virtual void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter) = 0;
    virtual bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter) = 0;
    // The change brackets; the record may be null (then nothing is recorded).
    virtual void BeginUpdate(ChangeInfo* change);
    // Merge mode: 0 merges with the preceding action of this node, 1 with a mode-1 action among
    // the directly preceding ones, 2 with any mode-2 action of the operation; -1 records nothing.
    virtual void EndUpdate(ChangeInfo* change, int mergeMode);
    // A new attribute record with the old value, its bracket opened.
    virtual AttributeChangeInfo* BeginAttributeChange(const UnicodeString& name, const VARIANT& oldValue);
    // Stores the new value, closes the bracket and destroys the record.
    virtual void EndAttributeChange(AttributeChangeInfo* change, const VARIANT& newValue, int mergeMode);
    // Sets a property by name without recording: "NodeName" and "flags" here; false for any
    // other name. Subclasses handle their own names first.
    virtual bool SetAttribute(const UnicodeString& name, const VARIANT& value);
    virtual void Translate(ITranslator* translator);
    virtual bool IsUpdating() const { return updateCount > 0; }
    // The document in the file; a converter based on the file's folder when none is given.
    // False when the file cannot be parsed.
    virtual bool LoadFromFile(const UnicodeString& path, PathConverter* converter);
    // Only the node's own content (LoadFromXml) from the text's root element.
    virtual bool LoadFromXmlText(const UnicodeString& text, PathConverter* converter);
    virtual bool SaveToFile(const UnicodeString& path, PathConverter* converter);
    // Empty when the document cannot be serialised.
    virtual UnicodeString SaveToXmlText(PathConverter* converter);
    // A copy made by the copy constructor: count 1, no parent.
    virtual Node* Clone() const = 0;
    // All bits of mask set; true for 0.
    virtual bool HasFlags(uint32_t mask) const { return (flags & mask) == mask; }
    virtual bool IsDescendantOf(const Node* node) const;

    // The generic attributes ("typeid", "localid", "globalid", "mtd_") and then SaveToXml;
    // nothing for an empty element or a node kept out of XML.
    void SaveNode(const XML::XMLNodeWrapper& element, PathConverter* converter);
    // The generic attributes and then LoadFromXml. False for an empty element, an unreadable
    // "localid", "globalid" or "flags", or when LoadFromXml fails; what was read before stays.
    bool LoadNode(const XML::XMLNodeWrapper& element, PathConverter* converter);

    // The node's own name as SetName sets it in this class (the child helpers name through it).
    void SetNodeName(const UnicodeString& name);
    NodeFactory* GetFactory() const { return factory; }
    AttributiesList* EnsureAttributes();
    AttributiesList* GetAttributes() const { return attributes.get(); }
    // Bracket every change of parent: the link ends leave the managers of the old place and
    // enter those of the new one. Nested.
    void DetachLinkTargets();
    void AttachLinkTargets();
    CompositeNode* GetParent() const { return parent; }
    const UnicodeString& GetName() const { return name; }
    uint32_t GetFlags() const { return flags; }
    LinkTarget* GetLocalTarget() const { return localTarget.get(); }
    LinkTarget* GetGlobalTarget() const { return globalTarget.get(); }
    int GetUpdateCount() const { return updateCount; }

protected:
    // The prototype's factory (with a reference), name, flags and metadata, and link ends that
    // take over its ids. No parent.
    explicit Node(const Node& prototype);
    // Releases the factory, frees the metadata and the link ends (which unregisters them).
    ~Node() override;

    // Assigned by loading and by CreateNamedChild, without a change record.
    void StoreFlags(uint32_t value) { flags = value; }

private:
    friend class CompositeNode;

    CompositeNode* parent = nullptr;
    NodeFactory* factory = nullptr;
    std::unique_ptr<LinkTarget> localTarget;
    std::unique_ptr<LinkTarget> globalTarget;
    uint32_t flags = 0;
    UnicodeString name = u"Node";
    int detachCount = 0;
    int updateCount = 0;
    std::unique_ptr<AttributiesList> attributes;
};

// The flags of a "flags" text: "#" and a hexadecimal number, or flag names separated by white
// space (other words ignored). False for a text of one character or "#" without a number.
bool ReadFlagsText(const UnicodeString& text, uint32_t& flags);
// A node of the element's "typeid" from the factory, loaded with LoadNode. Null for an empty
// element, without factory, without a readable "typeid", for a type id the factory does not
// know, or when loading fails. The caller holds the one reference.
Node* CreateNodeFromXml(const XML::XMLNodeWrapper& element, NodeFactory* factory, PathConverter* converter);
// The same from the root element of a text; null when the text does not parse.
Node* CreateNodeFromXmlText(const UnicodeString& text, NodeFactory* factory, PathConverter* converter);

} // namespace EditorBase
