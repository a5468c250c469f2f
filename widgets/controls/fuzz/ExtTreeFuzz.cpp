// The tree view's node model under arbitrary edits: each 3-byte record is an operation code and
// two node numbers (taken modulo the store's size): add in five ways, delete, move in five modes,
// select, check, expand, sort, and set the anchor and the hot row. Nothing may reach a freed node:
// after each step the sibling links are consistent and every reference the view keeps is a node
// of the store.

#include "widgets/controls/Jexexttreeview.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(TJEXExtTreeView& view)
{
    TJEXExtTreeViewNodes* items = view.Items();
    for (int i = 0; i < items->GetItemsCount(); ++i) {
        TJEXExtTreeViewNode* n = items->GetItem(i);
        if ((n->NextSibling() && n->NextSibling()->PrevSibling() != n) ||
            (n->FirstChild() && n->FirstChild()->Parent() != n) || n->GetAbsoluteIndex() != i) {
            std::abort();
        }
    }
    if (view.AnchorNode() && items->IndexOf(view.AnchorNode()) < 0) {
        std::abort();
    }
    if (view.HotNodeIndex() >= items->GetItemsCount() || view.DropTargetIndex() >= items->GetItemsCount()) {
        std::abort();
    }
    int shown = 0;
    for (TJEXExtTreeViewNode* n = items->GetFirstNode(); n && shown <= items->GetItemsCount();
         n = n->GetNextVisible()) {
        ++shown;
    }
    if (shown > items->GetItemsCount()) {
        std::abort();
    }
}

} // namespace

// The font library's caches, filled when the class library first sets up its fonts, live until
// the process ends; the leak check at exit is not about them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TJEXExtTreeView view(nullptr);
    view.AddSection(u"one");
    TJEXExtTreeViewNodes* items = view.Items();
    for (size_t at = 0; at + 3 <= size && at < 3 * 400; at += 3) {
        const int count = items->GetItemsCount();
        TJEXExtTreeViewNode* a = count ? items->GetItem(data[at + 1] % count) : nullptr;
        TJEXExtTreeViewNode* b = count ? items->GetItem(data[at + 2] % count) : nullptr;
        const UnicodeString text(data[at + 2] % 2 ? u"b" : u"A");
        switch (data[at] % 16) {
        case 0:
            items->Add(a, text);
            break;
        case 1:
            items->AddChild(a, text);
            break;
        case 2:
            items->AddChildFirst(a, text);
            break;
        case 3:
            items->AddFirst(a, text);
            break;
        case 4:
            items->Insert(a, text);
            break;
        case 5:
            items->Delete(a);
            break;
        case 6:
            if (a) {
                a->MoveTo(b, static_cast<TNodeAttachMode>(data[at + 2] % 5));
            }
            break;
        case 7:
            if (a) {
                a->SetSelected(!a->Selected());
            }
            break;
        case 8:
            if (a) {
                a->SetChecked(data[at + 2] % 3);
            }
            break;
        case 9:
            if (a) {
                a->SetExpanded(!a->Expanded());
            }
            break;
        case 10:
            view.Sort(data[at + 2] % 2 == 0);
            break;
        case 11:
            view.SetAnchorNode(a);
            view.SetHotNodeIndex(a ? a->GetAbsoluteIndex() : -1);
            break;
        case 12:
            view.SetDropTargetIndex(b ? b->GetAbsoluteIndex() : -1);
            break;
        case 13:
            view.SetMultiSelect(data[at + 2] % 2 == 0);
            break;
        case 14:
            if (a) {
                a->DeleteChildren();
            }
            break;
        default:
            if (a) {
                a->SubItems().Insert(data[at + 2] % 3, text);
            }
            break;
        }
        Check(view);
    }
    return 0;
}
