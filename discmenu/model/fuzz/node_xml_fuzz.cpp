// Feeds the input, as a menu document from a project file or a preset folder reaches the model,
// to the node XML reader: loaded into a document whose page has an invariable child (so that
// the merge into kept children runs), and created as a free node through the factory. Every
// input must end without a crash, a leak or a hang; what was loaded must save into a text that
// loads again, links must resolve or come back empty, clones must be complete, and when every
// node is released the factory must hold no reference but its owner's.

#include "../tests/SampleNodes.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace EditorBase;
using namespace SampleNodes;

// Every link of every item below node is resolved and pointed at a sibling.
void TouchLinks(Node* node)
{
    if (auto* item = dynamic_cast<Item*>(node)) {
        item->neighbour->GetTarget();
        item->target->GetTarget();
        CompositeNode* parent = item->GetParent();
        if (parent && parent->GetChildCount() > 1) {
            item->neighbour->SetTarget(parent->GetChild(0));
        }
        return;
    }
    if (auto* composite = dynamic_cast<CompositeNode*>(node)) {
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            TouchLinks(composite->GetChild(i));
        }
    }
}

void CheckDocument(NodeFactory* factory, const UnicodeString& text)
{
    auto* document = static_cast<Document*>(factory->Create(kDocumentType));
    auto* page =
        static_cast<CompositeNode*>(document->CreateNamedChild(kGroupType, u"Page", Node::kInvariable));
    page->CreateNamedChild(kItemType, u"Rect", Node::kInvariable | Node::kNoPolymorph);
    if (document->LoadFromXmlText(text, nullptr)) {
        TouchLinks(document);
        UnicodeString saved = document->SaveToXmlText(nullptr);
        auto* again = static_cast<Document*>(factory->Create(kDocumentType));
        if (saved.IsEmpty() || !again->LoadFromXmlText(saved, nullptr)) {
            __builtin_trap();
        }
        Node* copy = document->Clone();
        if (static_cast<CompositeNode*>(copy)->GetChildCount() != document->GetChildCount()) {
            __builtin_trap();
        }
        TouchLinks(copy);
        copy->Release();
        again->Release();
    }
    document->Release();
}

void CheckFreeNode(NodeFactory* factory, const UnicodeString& text)
{
    Node* node = CreateNodeFromXmlText(text, factory, nullptr);
    if (!node) {
        return;
    }
    Node* copy = node->Clone();
    if (copy->GetTypeId() != node->GetTypeId() || !(copy->GetName() == node->GetName())) {
        __builtin_trap();
    }
    UnicodeString saved = node->SaveToXmlText(nullptr);
    copy->Release();
    node->Release();
    if (!saved.IsEmpty()) {
        Node* reread = CreateNodeFromXmlText(saved, factory, nullptr);
        ReleaseObject(reread);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    UnicodeString text(Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    NodeFactory* factory = new Factory;
    CheckDocument(factory, text);
    CheckFreeNode(factory, text);
    if (factory->GetRefCount() != 1) {
        __builtin_trap();
    }
    factory->Release();
    return 0;
}
