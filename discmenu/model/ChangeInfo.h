#pragma once

// The records that describe one modification of a node. They travel with the node events
// (OnNodeChanging / OnNodeChanged) and, copied into a ChangeInfoAction, let the history undo
// and redo the change. A record passed to BeginUpdate / EndUpdate belongs to the caller; the
// history keeps its own copy.

#include "discmenu/model/History.h"
#include "discmenu/model/VariantValue.h"

#include "platform/vcl/UnicodeString.h"

namespace EditorBase {

class Node;

class ChangeInfo
{
public:
    ChangeInfo() = default;
    ChangeInfo(const ChangeInfo&) = delete;
    ChangeInfo& operator=(const ChangeInfo&) = delete;

    virtual ~ChangeInfo() = default;
    // Takes a newer record of the same change into this one; true when it did.
    virtual bool Merge(const ChangeInfo* newer);
    // A copy with all fields.
    virtual ChangeInfo* Clone() const = 0;
};

// A change without undo data; the code tells the receivers what changed.
class ChangeNotify : public ChangeInfo
{
public:
    explicit ChangeNotify(int code) : code(code) {}
    ChangeInfo* Clone() const override { return new ChangeNotify(code); }

    int GetCode() const { return code; }

private:
    int code;
};

// A child of a composite was inserted (-1 to an index), removed (an index to -1) or moved.
// Holds a reference of the child.
class NodeChangeInfo : public ChangeInfo
{
public:
    NodeChangeInfo(Node* child, int oldIndex, int newIndex);
    ~NodeChangeInfo() override;
    // True for a record of the same child whose new index is this record's old index: the
    // newer change brings the child back, and this record takes its new index.
    bool Merge(const ChangeInfo* newer) override;
    ChangeInfo* Clone() const override;

    Node* GetNode() const { return child; }
    int GetOldIndex() const { return oldIndex; }
    int GetNewIndex() const { return newIndex; }
    void SetNewIndex(int index) { newIndex = index; }

private:
    Node* child;
    int oldIndex;
    int newIndex;
};

// One named property changed from oldValue to newValue.
class AttributeChangeInfo : public ChangeInfo
{
public:
    AttributeChangeInfo(const UnicodeString& name, const VARIANT& oldValue) : name(name), oldValue(oldValue)
    {
    }
    // True for a record of the same name: this one keeps its old value and takes the newer
    // new value.
    bool Merge(const ChangeInfo* newer) override;
    ChangeInfo* Clone() const override;

    const UnicodeString& GetName() const { return name; }
    const VariantValue& GetOldValue() const { return oldValue; }
    const VariantValue& GetNewValue() const { return newValue; }
    void SetNewValue(const VARIANT& value) { newValue = VariantValue(value); }

private:
    UnicodeString name;
    VariantValue oldValue;
    VariantValue newValue;
};

// The history action of one change record: a copy of the record for the node that changed.
// Applying it asks the node to put the change back (ApplyAction).
class ChangeInfoAction : public Action
{
public:
    // Copies record (Clone).
    ChangeInfoAction(Node* node, const ChangeInfo& record, int mergeMode);
    ~ChangeInfoAction() override;
    bool TryMerge(Action* newer) override;

    Node* GetNode() const;
    ChangeInfo* GetRecord() const { return record; }

private:
    ChangeInfo* record;
};

} // namespace EditorBase
