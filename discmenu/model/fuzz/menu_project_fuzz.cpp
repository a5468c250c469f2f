// Feeds the input, as a menu project file a user opens reaches the model, to a menu project
// made by a factory that knows every menu type (the document objects, button actions, work
// areas, the page number text and the style types), and as a free node through the same
// factory. Every input must end without a crash, a leak or a hang. What was loaded is walked
// as the editor and the compilers walk it (neighbours in every direction, the targets of the
// actions, the texts of the page numbers, a change of standard), must save into a text that
// loads again, and when every node is released the factory holds no more references than before.

#include "discmenu/model/ButtonActions.h"
#include "discmenu/model/MenuAutoText.h"
#include "discmenu/model/MenuBuilder.h"
#include "discmenu/model/MenuStyles.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace EditorBase;
using namespace MenuBase;

NodeFactory* MakeFactory()
{
    NodeFactory* factory = new MenuBase::Factory;
    NodeFactory* others[] = {new ButtonActions::Factory, new MenuWorkAreas::Factory,
                             new MenuAutoText::Factory, new MenuStyles::Factory};
    for (NodeFactory* other : others) {
        factory->RegisterAll(other, 0);
        other->Release();
    }
    return factory;
}

void Walk(Node* node, int depth)
{
    if (depth > 64) {
        return;
    }
    if (auto* button = dynamic_cast<Button*>(node)) {
        for (int direction = 0; direction < 5; ++direction) {
            button->FindNeighbour(direction);
            button->GetNeighbour(direction);
        }
        button->GetContent();
        if (auto* action = dynamic_cast<ButtonActionPage*>(button->GetAction())) {
            action->GetTargetPage();
        }
        if (auto* play = dynamic_cast<ButtonActionPlay*>(button->GetAction())) {
            play->GetTitleSetIndex();
        }
    }
    if (auto* text = dynamic_cast<MenuAutoText::PageNumberAutoText*>(node)) {
        text->GetDisplayText();
    }
    if (auto* area = dynamic_cast<MenuWorkAreas::WorkArea*>(node)) {
        area->RefreshMediaParams();
        area->IsEmpty();
    }
    if (auto* composite = dynamic_cast<CompositeNode*>(node)) {
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            Walk(composite->GetChild(i), depth + 1);
        }
    }
}

void CheckProject(NodeFactory* factory, const UnicodeString& text)
{
    auto* project = static_cast<MenuProject*>(factory->Create(MenuProject::kTypeId));
    if (project->LoadFromXmlText(text, nullptr)) {
        Walk(project, 0);
        UnicodeString saved = project->SaveToXmlText(nullptr);
        auto* again = static_cast<MenuProject*>(factory->Create(MenuProject::kTypeId));
        if (saved.IsEmpty() || !again->LoadFromXmlText(saved, nullptr)) {
            __builtin_trap();
        }
        again->Release();
        if (Menu* menu = project->GetMenu()) {
            menu->CountVisiblePages();
            menu->SetStandard(menu->GetStandard() == 0 ? 1 : 0);
            menu->SetStandard(4);
        }
        Node* copy = project->Clone();
        Walk(copy, 0);
        copy->Release();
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
    // Made once: building the prototypes costs more than most inputs.
    static NodeFactory* const factory = MakeFactory();
    const int references = factory->GetRefCount();
    CheckProject(factory, text);
    CheckFreeNode(factory, text);
    if (factory->GetRefCount() != references) {
        __builtin_trap();
    }
    return 0;
}
