// Feeds the input, as the menu part of a project file a user opens reaches the simple menu, to a
// project made by the simple-menu factory, as the work-area settings of its user menu, and as a
// free node through the same factory. Every input must end without a crash, a leak or a hang.
// What was loaded is walked as the builder and the viewers walk it (chapter buttons to their
// chapters, caption texts, the disc chapter of each chapter's action), must save into a text that
// loads again, and when every node is released the factory holds no more references than before.

#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/editor/SimpleMenuObjects.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace EditorBase;

void Walk(Node* node, int depth)
{
    if (depth > 64) {
        return;
    }
    if (auto* button = dynamic_cast<SimpleMenu::ChapterButton*>(node)) {
        button->GetTitleSet();
        button->GetStates();
        button->GetContent();
        if (SimpleMenu::Chapter* chapter = button->GetChapter()) {
            button->SetChapter(chapter);
        }
    }
    if (auto* chapter = dynamic_cast<SimpleMenu::Chapter*>(node)) {
        if (SimpleMenu::ButtonActionChapter* action = chapter->GetAction()) {
            action->GetChapterIndex();
            action->GetTitleSetIndex();
        }
    }
    if (auto* text = dynamic_cast<SimpleMenu::ChapterCaptionAutoText*>(node)) {
        text->GetDisplayText();
    }
    if (auto* menu = dynamic_cast<SimpleMenu::UserMenu*>(node)) {
        int used[3] = {};
        menu->GetUsedWorkAreas(used);
    }
    if (auto* composite = dynamic_cast<CompositeNode*>(node)) {
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            Walk(composite->GetChild(i), depth + 1);
        }
    }
}

void CheckProject(NodeFactory* factory, const UnicodeString& text)
{
    auto* project = static_cast<MenuBase::MenuProject*>(factory->Create(MenuBase::MenuProject::kTypeId));
    if (project->LoadFromXmlText(text, nullptr)) {
        Walk(project, 0);
        UnicodeString saved = project->SaveToXmlText(nullptr);
        auto* again = static_cast<MenuBase::MenuProject*>(factory->Create(MenuBase::MenuProject::kTypeId));
        if (saved.IsEmpty() || !again->LoadFromXmlText(saved, nullptr)) {
            __builtin_trap();
        }
        again->Release();
    }
    // The same text as stored work-area settings of a fresh project's menu.
    XML::XMLDocumentWrapper document;
    if (auto* menu = dynamic_cast<SimpleMenu::UserMenu*>(project->GetMenu());
        menu && document.LoadXML(text.c_str()) && document.GetRootNode().IsValid()) {
        menu->LoadSettings(document.GetRootNode(), nullptr);
        Walk(menu, 0);
    }
    project->Release();
}

void CheckFreeNode(NodeFactory* factory, const UnicodeString& text)
{
    Node* node = CreateNodeFromXmlText(text, factory, nullptr);
    if (!node) {
        return;
    }
    Walk(node, 0);
    UnicodeString saved = node->SaveToXmlText(nullptr);
    node->Release();
    if (!saved.IsEmpty()) {
        ReleaseObject(CreateNodeFromXmlText(saved, factory, nullptr));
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
    // Made once: building the prototypes (the pages read their templates) costs more than most inputs.
    static NodeFactory* const factory = new SimpleMenu::Factory;
    const int references = factory->GetRefCount();
    CheckProject(factory, text);
    CheckFreeNode(factory, text);
    if (factory->GetRefCount() != references) {
        __builtin_trap();
    }
    return 0;
}
