#pragma once

// A menu project made by a factory that knows every type of a menu document (the menu types,
// the button actions, the work areas, the page number text, the style types), and the few steps the menu
// tests build documents with: pages by name, buttons and design objects at a rectangle, a button's states
// with a drawn default content.

#include "MenuModelTestSupport.h"

#include "discmenu/model/ButtonActions.h"
#include "discmenu/model/MenuAutoText.h"
#include "discmenu/model/MenuBuilder.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuStyles.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/win/WinString.h"

#include <string>

namespace MenuModelTest {

class MenuFixture : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        factory_ = new MenuBase::Factory;
        for (EditorBase::NodeFactory* other :
             {static_cast<EditorBase::NodeFactory*>(new ButtonActions::Factory),
              static_cast<EditorBase::NodeFactory*>(new MenuWorkAreas::Factory),
              static_cast<EditorBase::NodeFactory*>(new MenuAutoText::Factory),
              static_cast<EditorBase::NodeFactory*>(new MenuStyles::Factory)}) {
            factory_->RegisterAll(other, 0);
            other->Release();
        }
        project_ = Create<MenuBase::MenuProject>(MenuBase::MenuProject::kTypeId);
        ASSERT_NE(project_, nullptr);
        menu_ = project_->GetMenu();
        ASSERT_NE(menu_, nullptr);
    }
    void TearDown() override
    {
        EditorBase::ReleaseObject(project_);
        factory_->Release();
        ComFixture::TearDown();
    }

    // A new node of the type from the factory; the caller owns the reference.
    template <class T> T* Create(int typeId)
    {
        EditorBase::Node* node = factory_->Create(typeId);
        T* typed = dynamic_cast<T*>(node);
        if (!typed) {
            EditorBase::ReleaseObject(node);
        }
        return typed;
    }

    MenuBase::Page* AddPage(const UnicodeString& name, MenuBase::Menu* menu = nullptr)
    {
        Ref<MenuBase::Page> page(Create<MenuBase::Page>(MenuBase::Page::kTypeId));
        page->SetName(name);
        (menu ? menu : menu_)->GetPages()->Add(page.get());
        return page.get();
    }

    MenuBase::UniversalButton* AddButton(MenuBase::Page* page, double x1, double y1, double x2, double y2)
    {
        Ref<MenuBase::UniversalButton> button(
            Create<MenuBase::UniversalButton>(MenuBase::UniversalButton::kTypeId));
        button->GetRect()->SetCoords(x1, y1, x2, y2);
        page->GetObjects()->Add(button.get());
        return button.get();
    }

    // A button of 20 x 20 pixels around the centre.
    MenuBase::UniversalButton* AddButtonAt(MenuBase::Page* page, double cx, double cy)
    {
        return AddButton(page, cx - 10, cy - 10, cx + 10, cy + 10);
    }

    MenuBase::DesignObject* AddDesign(MenuBase::Page* page, double x1, double y1, double x2, double y2)
    {
        Ref<MenuBase::DesignObject> object(Create<MenuBase::DesignObject>(MenuBase::DesignObject::kTypeId));
        object->GetRect()->SetCoords(x1, y1, x2, y2);
        page->GetObjects()->Add(object.get());
        return object.get();
    }

    // "States" with a "Default" drawing content holding a node of drawingType and an empty
    // "Over" drawing content.
    MenuBase::ButtonStates* AddStates(MenuBase::Button* button, int drawingType)
    {
        Ref<MenuBase::ButtonStates> states(Create<MenuBase::ButtonStates>(MenuBase::ButtonStates::kTypeId));
        Ref<MenuBase::DrawContent> normal(Create<MenuBase::DrawContent>(MenuBase::DrawContent::kTypeId));
        Ref<MenuBase::DrawContent> over(Create<MenuBase::DrawContent>(MenuBase::DrawContent::kTypeId));
        Ref<DrawingBase::DrawObject> drawing(Create<DrawingBase::DrawObject>(drawingType));
        normal->SetDrawObject(drawing.get());
        states->SetNamedChild(u"Default", normal.get());
        states->SetNamedChild(u"Over", over.get());
        button->SetNamedChild(u"States", states.get());
        return states.get();
    }

    static std::string Utf8(const UnicodeString& text) { return Platform::Utf16ToUtf8(text.c_str()); }

    EditorBase::NodeFactory* factory_ = nullptr;
    MenuBase::MenuProject* project_ = nullptr;
    MenuBase::Menu* menu_ = nullptr;
};

} // namespace MenuModelTest
