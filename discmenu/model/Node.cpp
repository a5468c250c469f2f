/*
 * Carries a document node through its life: references, link ends, bracketed changes and the XML
 * form. A setter opens a record with the old value, assigns the field and closes the record with
 * the new one; closing notifies the root's dispatcher and may add an undoable action. Undo and
 * redo return through ApplyAction to SetAttribute, which in this class assigns directly and so
 * makes no new record. SaveNode and LoadNode handle the generic attributes before passing the
 * element to the class's own SaveToXml or LoadFromXml.
 */
#include "discmenu/model/Node.h"

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/NodeFactory.h"
#include "discmenu/model/PathConverter.h"
#include "discmenu/model/RootNode.h"
#include "discmenu/model/TypedText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"

#include <cwctype>
#include <vector>

namespace EditorBase {

namespace {

struct FlagName
{
    const char16_t* name;
    uint32_t bit;
};

constexpr FlagName kFlagNames[] = {
    {u"invariable", Node::kInvariable},
    {u"first", Node::kFirst},
    {u"last", Node::kLast},
    {u"no_polymorph", Node::kNoPolymorph},
    {u"no_store_in_xml", Node::kNoStoreInXml},
    {u"clear_all", Node::kClearAll},
};

// A missing attribute returns false and leaves value alone, which lets callers tell it from an
// empty one.
bool ReadAttribute(const XML::XMLNodeWrapper& element, const char16_t* name, UnicodeString& value)
{
    Com::Bstr text;
    bool read = element.GetAttributeValue(name, text.Out(), nullptr);
    if (read) {
        value = BstrText(text.Get());
    }
    return read;
}

UnicodeString ElementName(const XML::XMLNodeWrapper& element)
{
    Com::Bstr text;
    element.GetNodeName(text.Out());
    UnicodeString name = BstrText(text.Get());
    return name;
}

// The folder of path with its trailing separator; empty when path names no folder.
UnicodeString FolderOf(const UnicodeString& path)
{
    // Either separator counts, whichever comes last: "menus/a.xml" has it at index 5 and keeps 6
    // characters, "menus/", while "a.xml" gives an empty text.
    size_t slash = path.Std().find_last_of(u"/\\");
    return slash == std::u16string::npos ? UnicodeString() : UnicodeString(path.Std().substr(0, slash + 1));
}

UnicodeString DocumentXml(const XML::XMLDocumentWrapper& document)
{
    Com::Bstr text;
    UnicodeString xml = document.GetXML(text.Out()) ? BstrText(text.Get()) : UnicodeString();
    return xml;
}

} // namespace

Node::Node()
    : localTarget(std::make_unique<LinkTarget>(this, 0)), globalTarget(std::make_unique<LinkTarget>(this, -1))
{
}

// The history base is built afresh, and parent and both counters keep their initial values, so a
// copy made inside an open bracket of the prototype is not itself updating or detached.
Node::Node(const Node& prototype)
    : HistoryObject(), factory(prototype.factory),
      localTarget(std::make_unique<LinkTarget>(this, 0, prototype.localTarget.get())),
      globalTarget(std::make_unique<LinkTarget>(this, -1, prototype.globalTarget.get())),
      flags(prototype.flags), name(prototype.name)
{
    if (factory) {
        factory->AddRef();
    }
    // A metadata list is made only when the prototype has one, and it is filled by copying, so the
    // two nodes never share it.
    if (prototype.attributes) {
        EnsureAttributes()->CopyFrom(*prototype.attributes);
    }
}

Node::~Node()
{
    if (factory) {
        factory->Release();
    }
    // The link ends point back to this node and unregister as they go, so they are destroyed here,
    // while the node's remaining members still exist.
    attributes.reset();
    localTarget.reset();
    globalTarget.reset();
}

// False means the action is not an attribute change and nothing was touched; otherwise the result
// is whether SetAttribute knows the name.
bool Node::ApplyAction(Action* action, bool undo)
{
    auto* changeAction = dynamic_cast<ChangeInfoAction*>(action);
    auto* change = changeAction ? dynamic_cast<AttributeChangeInfo*>(changeAction->GetRecord()) : nullptr;
    if (!change) {
        return false;
    }
    return SetAttribute(change->GetName(), undo ? change->GetOldValue().Get() : change->GetNewValue().Get());
}

void Node::DetachGlobalTargets()
{
    globalTarget->Unregister();
}

void Node::AttachGlobalTargets()
{
    globalTarget->Register();
}

void Node::SetFactory(NodeFactory* newFactory)
{
    // The new reference first: the old and the new factory may be the same.
    if (newFactory) {
        newFactory->AddRef();
    }
    if (factory) {
        factory->Release();
    }
    factory = newFactory;
}

void Node::Initialize() {}

RootNode* Node::GetRoot() const
{
    // The search starts at the parent, which is why a root gets null for itself. A subtree whose
    // top is not a root also ends in null, through the cast, and its changes are then neither
    // announced nor recorded.
    if (!parent) {
        return nullptr;
    }
    const Node* top = parent;
    while (top->parent) {
        top = top->parent;
    }
    return dynamic_cast<RootNode*>(const_cast<Node*>(top));
}

int Node::GetIndex() const
{
    return parent ? parent->IndexOfChild(this) : -1;
}

void Node::SetParent(CompositeNode* newParent)
{
    if (newParent == parent) {
        return;
    }
    // Must precede the move, while the old parent still leads to the managers that hold the link
    // ends. The calls are counted, so if AddChild brackets the move as well, nothing is registered
    // halfway.
    DetachLinkTargets();
    if (newParent) {
        newParent->AddChild(this);
    }
    AttachLinkTargets();
}

void Node::SetName(const UnicodeString& newName)
{
    SetNodeName(newName);
}

void Node::SetNodeName(const UnicodeString& newName)
{
    // The name serves as the XML element name, which cannot be empty.
    if (newName.IsEmpty()) {
        return;
    }
    VariantValue oldValue;
    SetStringVariant(oldValue.Out(), name);
    AttributeChangeInfo* change = BeginAttributeChange(u"NodeName", oldValue.Get());
    name = newName;
    VariantValue newValue;
    SetStringVariant(newValue.Out(), name);
    EndAttributeChange(change, newValue.Get(), 0);
}

void Node::SetFlags(uint32_t newFlags)
{
    VariantValue oldValue;
    VARIANT* v = oldValue.Out();
    // Unsigned, because kClearAll is the top bit and would turn negative in a signed 32-bit
    // variant.
    v->vt = VT_UI4;
    v->ulVal = flags;
    AttributeChangeInfo* change = BeginAttributeChange(u"flags", oldValue.Get());
    flags = newFlags;
    VariantValue newValue;
    v = newValue.Out();
    v->vt = VT_UI4;
    v->ulVal = flags;
    EndAttributeChange(change, newValue.Get(), 0);
}

void Node::BeginUpdate(ChangeInfo* change)
{
    // Counted before the notice, so listeners already see IsUpdating as true; EndUpdate counts
    // down before its notice, so after the outermost bracket they see false.
    ++updateCount;
    if (RootNode* root = GetRoot()) {
        root->GetEventsDispatcher()->NotifyChanging(this, change);
    }
}

void Node::EndUpdate(ChangeInfo* change, int mergeMode)
{
    // An end without a begin is ignored entirely: no notice and no action.
    if (updateCount < 1) {
        return;
    }
    --updateCount;
    RootNode* root = GetRoot();
    if (!root) {
        return;
    }
    // Listeners are told even when nothing will be recorded; a null record, merge mode -1 or a
    // history without an open operation stops only the steps below.
    root->GetEventsDispatcher()->NotifyChanged(this, change);
    if (!change || mergeMode == -1 || !IsRecordingHistory()) {
        return;
    }
    History* history = root->GetHistory();
    if (!history || !history->HasOpenOperation()) {
        return;
    }
    // The action gets its own copy of the record, because EndAttributeChange deletes the original
    // right after this call. A refused action still belongs to this method and is deleted here.
    auto* action = new ChangeInfoAction(this, *change, mergeMode);
    if (!history->AddAction(action)) {
        delete action;
    }
}

// The caller must pass the record to EndAttributeChange on every path: that call lowers the update
// count again and frees the record.
AttributeChangeInfo* Node::BeginAttributeChange(const UnicodeString& attributeName, const VARIANT& oldValue)
{
    auto* change = new AttributeChangeInfo(attributeName, oldValue);
    BeginUpdate(change);
    return change;
}

void Node::EndAttributeChange(AttributeChangeInfo* change, const VARIANT& newValue, int mergeMode)
{
    if (!change) {
        return;
    }
    change->SetNewValue(newValue);
    EndUpdate(change, mergeMode);
    delete change;
}

// True says that the name is known, not that the value was taken: a value that cannot be converted
// leaves the field as it was.
bool Node::SetAttribute(const UnicodeString& attributeName, const VARIANT& value)
{
    if (attributeName == u"NodeName") {
        VariantValue text;
        if (SUCCEEDED(VariantChangeType(text.Out(), &value, 0, VT_BSTR))) {
            name = BstrText(text.Get().bstrVal);
        }
        return true;
    }
    if (attributeName == u"flags") {
        VariantValue number;
        if (SUCCEEDED(VariantChangeType(number.Out(), &value, 0, VT_UI4))) {
            // A number refused as unsigned, such as a negative one, is read as signed and keeps
            // its bits: -2147483648 becomes 0x80000000, which is kClearAll.
            flags = number.Get().ulVal;
        } else if (SUCCEEDED(VariantChangeType(number.Out(), &value, 0, VT_I4))) {
            flags = static_cast<uint32_t>(number.Get().lVal);
        }
        return true;
    }
    return false;
}

void Node::Translate(ITranslator* /*translator*/) {}

// A node does not count as its own descendant, since the walk starts at the parent.
bool Node::IsDescendantOf(const Node* node) const
{
    if (!node) {
        return false;
    }
    for (const Node* up = parent; up; up = up->parent) {
        if (up == node) {
            return true;
        }
    }
    return false;
}

AttributiesList* Node::EnsureAttributes()
{
    if (!attributes) {
        attributes = std::make_unique<AttributiesList>();
    }
    return attributes.get();
}

void Node::DetachLinkTargets()
{
    // Only the outermost call unregisters. With two nested brackets the count goes 0, 1, 2, then
    // 1, and registration returns only when it reaches 0 again.
    if (detachCount == 0) {
        localTarget->Unregister();
        DetachGlobalTargets();
    }
    ++detachCount;
}

void Node::AttachLinkTargets()
{
    if (detachCount > 0) {
        --detachCount;
    }
    // Also true for an attach without a preceding detach, which simply registers both ends.
    if (detachCount == 0) {
        AttachGlobalTargets();
        localTarget->Register();
    }
}

void Node::SaveNode(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!element.IsValid() || HasFlags(kNoStoreInXml)) {
        return;
    }
    XML::XMLNodeWrapper target = element;
    target.SetAttributeValue(u"typeid", HexIdText(static_cast<uint32_t>(GetTypeId())).c_str());
    // An id is written only while its end is registered, so an element without "localid" or
    // "globalid" is normal and LoadNode accepts it.
    if (localTarget->IsRegistered()) {
        target.SetAttributeValue(u"localid", HexIdText(static_cast<uint32_t>(localTarget->GetId())).c_str());
    }
    if (globalTarget->IsRegistered()) {
        target.SetAttributeValue(u"globalid",
                                 HexIdText(static_cast<uint32_t>(globalTarget->GetId())).c_str());
    }
    if (attributes) {
        attributes->Save(target, converter);
    }
    SaveToXml(target, converter);
}

bool Node::LoadNode(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!element.IsValid()) {
        return false;
    }
    // Success, not failure, so that a node kept out of XML does not make the loading of its
    // surroundings fail. The test uses the flags held before this element is read.
    if (HasFlags(kNoStoreInXml)) {
        return true;
    }
    UnicodeString elementName = ElementName(element);
    if (!elementName.IsEmpty()) {
        name = elementName;
    }
    UnicodeString text;
    uint32_t id = 0;
    if (ReadAttribute(element, u"localid", text)) {
        if (!ReadHexId(text, id)) {
            return false;
        }
        // The cast undoes the one in SaveNode: an id of -1 is written as 0xFFFFFFFF and comes back
        // as -1.
        localTarget->SetId(static_cast<int>(id));
    }
    if (ReadAttribute(element, u"globalid", text)) {
        if (!ReadHexId(text, id)) {
            return false;
        }
        globalTarget->SetId(static_cast<int>(id));
    }
    // Before LoadFromXml, since flags such as kClearAll decide how a composite treats its children
    // while loading. An empty text keeps the present flags.
    if (ReadAttribute(element, u"flags", text) && !text.IsEmpty()) {
        uint32_t value = 0;
        if (!ReadFlagsText(text, value)) {
            return false;
        }
        flags = value;
    }
    // The list is needed for reading and dropped again when it stays empty, so GetAttributes is
    // null for a node without metadata.
    EnsureAttributes()->Load(element, converter);
    if (attributes->GetCount() == 0) {
        attributes.reset();
    }
    return LoadFromXml(element, converter);
}

bool Node::LoadFromFile(const UnicodeString& path, PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    if (!document.Load(path.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    if (!root.IsValid()) {
        return false;
    }
    if (converter) {
        return LoadNode(root, converter);
    }
    // Lives on the stack until LoadNode returns, so it serves this one load only.
    PathConverter local(FolderOf(path));
    return LoadNode(root, &local);
}

bool Node::LoadFromXmlText(const UnicodeString& text, PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    if (text.IsEmpty() || !document.LoadXML(text.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    // Bypasses LoadNode, so the name, ids, flags and metadata in the text are passed over;
    // CreateNodeFromXmlText is the way that reads them.
    return root.IsValid() && LoadFromXml(root, converter);
}

bool Node::SaveToFile(const UnicodeString& path, PathConverter* converter)
{
    // Only built and written: the document made for writing saves the same bytes as the DOM's
    // at a fraction of its cost.
    XML::XMLDocumentWrapper document = XML::XMLDocumentWrapper::ForWriting();
    // SetAttribute can leave the name empty, and an element needs one; such a node is called
    // "Node" when loaded again.
    XML::XMLNodeWrapper root = document.AppendNode(name.IsEmpty() ? u"Node" : name.c_str());
    if (converter) {
        SaveNode(root, converter);
    } else {
        PathConverter local(FolderOf(path));
        SaveNode(root, &local);
    }
    return document.Save(path.c_str());
}

UnicodeString Node::SaveToXmlText(PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(name.IsEmpty() ? u"Node" : name.c_str());
    if (!root.IsValid()) {
        return UnicodeString();
    }
    SaveNode(root, converter);
    return DocumentXml(document);
}

// Names add up: "first last" gives 2 | 4 = 6. A text of unknown words alone succeeds with 0, which
// clears the flags in LoadNode. On failure flags is not assigned here.
bool ReadFlagsText(const UnicodeString& text, uint32_t& flags)
{
    const std::u16string& s = text.Std();
    if (s.size() < 2) {
        return false;
    }
    if (s[0] == u'#') {
        return ReadHexId(text, flags);
    }
    uint32_t value = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) {
            ++i;
        }
        size_t start = i;
        while (i < s.size() && !std::iswspace(static_cast<wint_t>(s[i]))) {
            ++i;
        }
        // Trailing white space ends in an empty word, which matches no name.
        std::u16string_view word(s.data() + start, i - start);
        for (const FlagName& flag : kFlagNames) {
            if (word == flag.name) {
                value |= flag.bit;
            }
        }
    }
    flags = value;
    return true;
}

Node* CreateNodeFromXml(const XML::XMLNodeWrapper& element, NodeFactory* factory, PathConverter* converter)
{
    UnicodeString text;
    uint32_t typeId = 0;
    if (!element.IsValid() || !factory || !ReadAttribute(element, u"typeid", text) ||
        !ReadHexId(text, typeId)) {
        return nullptr;
    }
    Node* node = factory->Create(static_cast<int>(typeId));
    // A node that fails to load may be half filled; releasing its only reference discards it, so
    // callers get a fully loaded node or null.
    if (node && !node->LoadNode(element, converter)) {
        node->Release();
        return nullptr;
    }
    return node;
}

Node* CreateNodeFromXmlText(const UnicodeString& text, NodeFactory* factory, PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    if (text.IsEmpty() || !document.LoadXML(text.c_str())) {
        return nullptr;
    }
    // A document without a root element needs no test here, as the callee rejects an invalid
    // element.
    return CreateNodeFromXml(document.GetRootNode(), factory, converter);
}

} // namespace EditorBase
