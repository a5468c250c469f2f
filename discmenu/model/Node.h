#pragma once

// The base of every menu document node, as far as the property lists, translations and the
// undo history need it: a type id, a name (the node's XML element name), flags, the parent that
// holds it, its own XML reading and writing, and attribute changes that the document's history
// records and puts back by name through SetAttribute.
//
// A change is bracketed: BeginAttributeChange (name, old value) opens it, EndAttributeChange
// (record, new value, merge mode) closes it. When the node records history, the merge mode is
// not -1 and its root's history has an open operation, the change becomes an action of that
// operation; undo and redo call SetAttribute with the old or the new value.

#include "discmenu/model/History.h"
#include "discmenu/model/HistoryObject.h"
#include "discmenu/model/VariantValue.h"

#include "foundation/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>

namespace EditorBase {

class CompositeNode;
class PathConverter;

// Base of change records; counted like the nodes.
class ChangeInfo : public HistoryObject
{
protected:
    ~ChangeInfo() override = default;
};

class AttributeChangeInfo : public ChangeInfo
{
public:
    AttributeChangeInfo(const UnicodeString& name, const VARIANT& oldValue) : name(name), oldValue(oldValue)
    {
    }

    const UnicodeString& GetName() const { return name; }
    const VariantValue& GetOldValue() const { return oldValue; }
    const VariantValue& GetNewValue() const { return newValue; }
    void SetNewValue(const VARIANT& value) { newValue = VariantValue(value); }

private:
    UnicodeString name;
    VariantValue oldValue;
    VariantValue newValue;
};

// The history action of one attribute change. A newer change of the same attribute merges into
// it: the action then spans from the oldest old value to the newest new value.
class AttributeChangeAction : public Action
{
public:
    AttributeChangeAction(HistoryObject* target, int mergeMode, const AttributeChangeInfo& change);

    bool TryMerge(Action* newer) override;

    const UnicodeString& GetName() const { return name; }
    const VariantValue& GetOldValue() const { return oldValue; }
    const VariantValue& GetNewValue() const { return newValue; }

private:
    UnicodeString name;
    VariantValue oldValue;
    VariantValue newValue;
};

class Node : public HistoryObject
{
public:
    // Flags.
    static constexpr uint32_t kInvariable = 1;
    static constexpr uint32_t kFirst = 2;
    static constexpr uint32_t kLast = 4;
    static constexpr uint32_t kNoPolymorph = 8;
    static constexpr uint32_t kNoStoreInXml = 0x10;
    static constexpr uint32_t kClearAll = 0x80000000u;

    Node() = default;

    virtual int GetTypeId() const = 0;
    // A new node of the same class made from this one (count 1).
    virtual Node* Clone() const = 0;
    // The node's own content into (from) its element; converter, when given, turns marked
    // paths relative on writing and absolute on reading. LoadFromXml answers false when it
    // cannot read.
    virtual void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter);
    virtual bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter);
    // Puts a named value back (undo and redo); the base knows "NodeName" and "flags".
    virtual bool SetAttribute(const UnicodeString& name, const VARIANT& value);
    // An empty name changes nothing; otherwise a recorded change "NodeName".
    virtual void SetName(const UnicodeString& name);
    bool ApplyAction(Action* action, bool undo) override;

    const UnicodeString& GetName() const { return name_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    bool HasFlags(uint32_t mask) const { return (flags_ & mask) == mask; }

    CompositeNode* GetParent() const { return parent_; }
    // The topmost node above this one (this node when it has no parent).
    Node* GetRoot();
    // The document's history when the root has one; null otherwise.
    virtual History* GetHistory();

    // Change brackets; the record may be null (then nothing is recorded).
    void BeginUpdate(ChangeInfo* change);
    void EndUpdate(ChangeInfo* change, int mergeMode);
    // A new record (count 1) with the name and the old value, its bracket opened.
    AttributeChangeInfo* BeginAttributeChange(const UnicodeString& name, const VARIANT& oldValue);
    // Stores the new value, closes the bracket and releases the record.
    void EndAttributeChange(AttributeChangeInfo* change, const VARIANT& newValue, int mergeMode);
    int GetUpdateCount() const { return updateCount_; }

protected:
    // A copy of the prototype's name and flags; no parent.
    explicit Node(const Node& prototype);
    ~Node() override = default;

private:
    friend class CompositeNode;

    CompositeNode* parent_ = nullptr;
    UnicodeString name_ = u"Node";
    uint32_t flags_ = 0;
    int updateCount_ = 0;
};

} // namespace EditorBase
