/*
 * Keeps a node's ordered children, and carries their list through cloning, XML and undo. The
 * public operations check their arguments and deal with old parents, then hand over to the raw
 * append, insert, detach and move, which do the actual change. Each raw operation opens a change
 * record, alters the list and closes the record, so receivers and history see one record for each
 * step. Taking a node from one parent to another is therefore two changes, one on each composite.
 * Children are reference counted, and code that detaches a node and still needs it must hold a
 * reference of its own.
 */
#include "discmenu/model/CompositeNode.h"

#include "discmenu/model/NodeFactory.h"
#include "discmenu/model/RootNode.h"
#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"

namespace EditorBase {

namespace {

UnicodeString ElementName(const XML::XMLNodeWrapper& element)
{
    Com::Bstr text;
    element.GetNodeName(text.Out());
    UnicodeString name = BstrText(text.Get());
    return name;
}

// Elements only: text, comments and processing instructions are named "#...".
bool IsElementName(const UnicodeString& name)
{
    // The empty test comes first because the first character is read next.
    return !name.IsEmpty() && name.Std()[0] != u'#';
}

} // namespace

CompositeNode::CompositeNode(const CompositeNode& prototype) : Node(prototype)
{
    if (prototype.linkManager) {
        linkManager = prototype.linkManager->CloneFor(this);
    }
    for (int i = 0; i < prototype.children.Count(); ++i) {
        Node* copy = prototype.children.Get(i)->Clone();
        // The clone arrives with one reference and the list adds its own, so the first is released
        // once the copy is in.
        RawAppend(copy);
        copy->Release();
    }
}

CompositeNode::~CompositeNode()
{
    // Detaching makes each child take its link ends out and attach them again without a parent, so
    // the link manager has to outlive this step.
    RemoveChildren(0, false);
    ReleaseObject(linkManager);
    linkManager = nullptr;
}

// The signs of the two indexes tell the kind of change. A move from 2 to 5 is undone by moving 5
// to 2; an insertion (-1 to 3) is undone by detaching the child and redone by inserting it at 3; a
// removal (3 to -1) is the reverse. Actions without a child record go to the base class.
bool CompositeNode::ApplyAction(Action* action, bool undo)
{
    auto* changeAction = dynamic_cast<ChangeInfoAction*>(action);
    auto* change = changeAction ? dynamic_cast<NodeChangeInfo*>(changeAction->GetRecord()) : nullptr;
    if (!change) {
        return Node::ApplyAction(action, undo);
    }
    Node* child = change->GetNode();
    int oldIndex = change->GetOldIndex();
    int newIndex = change->GetNewIndex();
    if (oldIndex >= 0 && newIndex >= 0) {
        if (undo) {
            MoveChild(newIndex, oldIndex);
        } else {
            MoveChild(oldIndex, newIndex);
        }
    } else if (oldIndex >= 0) {
        if (undo) {
            RawInsert(oldIndex, child);
        } else {
            RawDetach(child);
        }
    } else if (newIndex >= 0) {
        if (undo) {
            RawDetach(child);
        } else {
            RawInsert(newIndex, child);
        }
    }
    OnActionApplied(action, undo);
    return true;
}

void CompositeNode::DetachGlobalTargets()
{
    Node::DetachGlobalTargets();
    for (int i = 0; i < children.Count(); ++i) {
        children.Get(i)->DetachGlobalTargets();
    }
}

void CompositeNode::AttachGlobalTargets()
{
    Node::AttachGlobalTargets();
    for (int i = 0; i < children.Count(); ++i) {
        children.Get(i)->AttachGlobalTargets();
    }
}

void CompositeNode::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!element.IsValid()) {
        return;
    }
    XML::XMLNodeWrapper parentElement = element;
    for (int i = 0; i < children.Count(); ++i) {
        Node* child = children.Get(i);
        if (child->HasFlags(kNoStoreInXml)) {
            continue;
        }
        // The child's name becomes the element's name, by which LoadFromXml later finds an
        // invariable child.
        XML::XMLNodeWrapper childElement = parentElement.AppendNode(child->GetName().c_str());
        child->SaveNode(childElement, converter);
    }
}

bool CompositeNode::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!element.IsValid()) {
        return false;
    }
    bool clearAll = HasFlags(kClearAll);
    if (clearAll) {
        RemoveChildren(0, false);
    } else {
        RemoveChildren(kInvariable, true);
    }
    // Only an invariable child can take an element in place; without one the lookup is skipped.
    bool mayKeep = false;
    for (int i = 0; !clearAll && !mayKeep && i < children.Count(); ++i) {
        mayKeep = children.Get(i)->HasFlags(kInvariable);
    }
    int count = element.GetNodesCount();
    // Counts elements only, so a comment or text between two elements does not shift the index at
    // which a new child is inserted.
    int position = 0;
    for (int n = 0; n < count; ++n) {
        XML::XMLNodeWrapper childElement = element.GetNode(n);
        UnicodeString elementName = ElementName(childElement);
        if (!IsElementName(elementName)) {
            continue;
        }
        int i = position++;
        Node* kept = mayKeep ? FindChildWithFlags(elementName, kInvariable) : nullptr;
        if (kept) {
            int typeId = kept->GetTypeId();
            Com::Bstr text;
            // Without the attribute the element is taken to be of the kept child's type. Text that
            // is not a hex number gives -1, which sends the element to the replacement branch.
            if (childElement.GetAttributeValue(u"typeid", text.Out(), nullptr)) {
                uint32_t read = 0;
                typeId = ReadHexId(BstrText(text.Get()), read) ? static_cast<int>(read) : -1;
            }
            if (typeId == kept->GetTypeId()) {
                kept->LoadNode(childElement, converter);
            } else if (!kept->HasFlags(kNoPolymorph)) {
                Node* created = CreateNodeFromXml(childElement, GetFactory(), converter);
                if (created) {
                    // ReplaceChild sets the flags only after the insertion; stored here, they are
                    // already in place when the insertion is announced.
                    created->StoreFlags(kept->GetFlags());
                    ReplaceChild(kept, created);
                    created->Release();
                }
            }
            // A kept child stays at its present index, whatever the element's position.
            continue;
        }
        Node* created = CreateNodeFromXml(childElement, GetFactory(), converter);
        if (!created) {
            continue;
        }
        if (i <= GetChildCount()) {
            InsertChild(i, created);
            // A new node can itself be invariable, and then a later element of the same name loads
            // into it. The parent test leaves out a node whose insertion was refused.
            mayKeep =
                mayKeep || (!clearAll && created->GetParent() == this && created->HasFlags(kInvariable));
        }
        created->Release();
    }
    return true;
}

void CompositeNode::Translate(ITranslator* translator)
{
    for (int i = 0; i < children.Count(); ++i) {
        children.Get(i)->Translate(translator);
    }
}

LinkManager* CompositeNode::CreateLinkManager()
{
    return new LinkManager(this);
}

LinkManager* CompositeNode::GetLinkManager()
{
    // Made on demand, so a composite that is never asked for its link manager has none, and its
    // copies start without one too.
    if (!linkManager) {
        linkManager = CreateLinkManager();
    }
    return linkManager;
}

// Only the first child of that name is replaced; further children of the same name stay.
void CompositeNode::SetNamedChild(const UnicodeString& childName, Node* node, const uint32_t* newFlags)
{
    Node* existing = FindChild(childName);
    if (existing && existing == node) {
        if (newFlags) {
            node->SetFlags(*newFlags);
        }
        return;
    }
    // Held for the duration: node may live below the child that is removed.
    if (node) {
        node->AddRef();
    }
    int index = -1;
    if (existing) {
        // The index must be read before the removal, because a detached node no longer has one.
        index = existing->GetIndex();
        RemoveChild(existing);
    }
    if (!node) {
        return;
    }
    if (newFlags) {
        node->SetFlags(*newFlags);
    }
    // Flags and name are set before the node goes in, so the insertion is announced with the final
    // ones.
    node->SetNodeName(childName);
    if (index >= 0) {
        InsertChild(index, node);
    } else {
        AddChild(node);
    }
    node->Release();
}

// Also gives -1 when node is this composite or one of its ancestors, which would close a loop, and
// when RawAppend refuses it.
int CompositeNode::AddChild(Node* node)
{
    if (!node || node->parent == this || Encloses(node)) {
        return -1;
    }
    // The old parent may hold the only reference, and removing the node there would destroy it
    // before it is appended here.
    node->AddRef();
    if (node->parent) {
        node->parent->RemoveChild(node);
    }
    int index = RawAppend(node);
    node->Release();
    return index;
}

void CompositeNode::InsertChild(int index, Node* node)
{
    if (!node || node->parent == this || Encloses(node)) {
        return;
    }
    // Held for the duration: the old parent may hold the only reference.
    node->AddRef();
    if (node->parent) {
        node->parent->RemoveChild(node);
    }
    // The index is checked only here, after the node has left its old parent. If it is refused and
    // nobody else holds the node, the release below destroys it.
    RawInsert(index, node);
    node->Release();
}

int CompositeNode::ReplaceChild(Node* oldNode, Node* newNode)
{
    int index = IndexOfChild(oldNode);
    if (index < 0 || !newNode) {
        return -1;
    }
    if (oldNode->HasFlags(kNoPolymorph) && oldNode->GetTypeId() != newNode->GetTypeId()) {
        return -1;
    }
    if (oldNode == newNode) {
        return index;
    }
    // Read now, because oldNode may be destroyed by its removal.
    uint32_t oldFlags = oldNode->GetFlags();
    UnicodeString oldName = oldNode->GetName();
    // Held for the duration: newNode may live below oldNode, which may go with its removal.
    newNode->AddRef();
    RemoveChild(oldNode);
    InsertChild(index, newNode);
    newNode->SetFlags(oldFlags);
    newNode->SetName(oldName);
    newNode->Release();
    return index;
}

void CompositeNode::RemoveChildAt(int index)
{
    if (Node* child = children.Get(index)) {
        RawDetach(child);
    }
}

Node* CompositeNode::RemoveChild(Node* node)
{
    // Tested before RawDetach, so a node of another composite is left where it is and null is
    // returned.
    if (!node || node->parent != this || children.IndexOf(node) < 0) {
        return nullptr;
    }
    RawDetach(node);
    return node;
}

void CompositeNode::MoveChild(int from, int to)
{
    RawMove(from, to);
}

Node* CompositeNode::GetChild(int index) const
{
    return children.Get(index);
}

Node* CompositeNode::FindChild(const UnicodeString& childName) const
{
    for (int i = 0; i < children.Count(); ++i) {
        if (children.Get(i)->GetName() == childName) {
            return children.Get(i);
        }
    }
    return nullptr;
}

Node* CompositeNode::FindChildWithFlags(const UnicodeString& childName, uint32_t mask) const
{
    for (int i = 0; i < children.Count(); ++i) {
        Node* child = children.Get(i);
        // Unlike FindChild, the search goes on past a child of the right name that lacks the
        // flags.
        if (child->GetName() == childName && child->HasFlags(mask)) {
            return child;
        }
    }
    return nullptr;
}

int CompositeNode::IndexOfChild(const Node* node) const
{
    return children.IndexOf(node);
}

void CompositeNode::RemoveAllChildren()
{
    RemoveChildren(0, false);
}

int CompositeNode::GetChildCount() const
{
    return children.Count();
}

void CompositeNode::OnActionApplied(Action* /*action*/, bool /*undo*/) {}

Node* CompositeNode::CreateNamedChild(int typeId, const UnicodeString& childName, uint32_t childFlags)
{
    NodeFactory* nodeFactory = GetFactory();
    Node* node = nodeFactory ? nodeFactory->Create(typeId) : nullptr;
    if (!node) {
        return nullptr;
    }
    node->SetNodeName(childName);
    node->StoreFlags(childFlags);
    AddChild(node);
    // The list now holds the node, so the returned pointer is borrowed and needs an AddRef to
    // outlive the child's removal.
    node->Release();
    return node;
}

// The index moves on only past a kept child, since after a detach the next one slides into the
// same place. With A, B, C and only B flagged, A goes from 0, B stays at 0, and C goes from 1.
// Without keepFlagged the mask is not used.
void CompositeNode::RemoveChildren(uint32_t mask, bool keepFlagged)
{
    int i = 0;
    while (i < children.Count()) {
        Node* child = children.Get(i);
        if (keepFlagged && child->HasFlags(mask)) {
            ++i;
            continue;
        }
        RawDetach(child);
    }
}

bool CompositeNode::Encloses(const Node* node) const
{
    // This composite itself or one of its ancestors: as a child it would close a loop.
    return node == this || IsDescendantOf(node);
}

int CompositeNode::RawAppend(Node* node)
{
    // All refusals come before BeginChildChange, so a refused node causes no announcement and no
    // record.
    if (!node || dynamic_cast<RootNode*>(node) || node->parent || children.IndexOf(node) >= 0 ||
        Encloses(node)) {
        return -1;
    }
    NodeChangeInfo* change = BeginChildChange(node);
    int index = children.Add(node);
    // Link ends are taken out while the node still has its old parent and attached again under the
    // new one; the parent must change between the two calls.
    node->DetachLinkTargets();
    node->parent = this;
    node->AttachLinkTargets();
    EndChildChange(change);
    return index;
}

bool CompositeNode::RawInsert(int index, Node* node)
{
    // An index equal to the count is allowed and appends; the node must already be without a
    // parent.
    if (!node || dynamic_cast<RootNode*>(node) || index < 0 || index > children.Count() || node->parent ||
        children.IndexOf(node) >= 0 || Encloses(node)) {
        return false;
    }
    NodeChangeInfo* change = BeginChildChange(node);
    children.Insert(index, node);
    node->DetachLinkTargets();
    node->parent = this;
    node->AttachLinkTargets();
    EndChildChange(change);
    return true;
}

bool CompositeNode::RawDetach(Node* node)
{
    if (children.IndexOf(node) < 0) {
        return false;
    }
    // The record holds a reference: the child outlives its removal from the list.
    NodeChangeInfo* change = BeginChildChange(node);
    node->DetachLinkTargets();
    node->parent = nullptr;
    node->AttachLinkTargets();
    children.Remove(node);
    // Deleting the record drops its reference, which may be the last one, so node must not be used
    // after this unless the caller holds it.
    EndChildChange(change);
    return true;
}

bool CompositeNode::RawMove(int from, int to)
{
    Node* child = children.Get(from);
    // The target must be an existing place: with 4 children 0 to 3 are accepted, while RawInsert
    // also takes 4. Parent and links stay as they are.
    if (!child || to < 0 || to >= children.Count()) {
        return false;
    }
    NodeChangeInfo* change = BeginChildChange(child);
    children.Move(from, to);
    EndChildChange(change);
    return true;
}

NodeChangeInfo* CompositeNode::BeginChildChange(Node* child)
{
    // Must run before the list changes, since it captures the old index. The -1 stands in until
    // EndChildChange fills in the real new index.
    auto* change = new NodeChangeInfo(child, child->GetIndex(), -1);
    BeginUpdate(change);
    return change;
}

void CompositeNode::EndChildChange(NodeChangeInfo* change)
{
    // Read after the list has changed: an insertion at 2 ends as -1 to 2, a removal from 2 as 2 to
    // -1. It must be set before EndUpdate, which is given the finished record.
    change->SetNewIndex(change->GetNode()->GetIndex());
    EndUpdate(change, 0);
    delete change;
}

} // namespace EditorBase
