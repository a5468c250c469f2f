#include "discmenu/editor/Simplemenueditor.h"

#include "discmenu/model/DrawingGeometry.h"

namespace SimpleMenu {

PageEditor::PageEditor()
{
    for (const char16_t* name :
         {u"SimpleMenu.PageTitle", u"SimpleMenu.PlayButton", u"SimpleMenu.ChaptersButton",
          u"SimpleMenu.PrevButton", u"SimpleMenu.MainButton", u"SimpleMenu.NextButton",
          u"SimpleMenu.ChapterButton"}) {
        RegisterObjectType(name, kMovable | kResizable);
    }
}

PageEditor::~PageEditor()
{
    ClearObjectTypes();
}

PageEditor::ObjectInfo* PageEditor::FindObjectType(const UnicodeString& name)
{
    for (const auto& info : objectTypes) {
        if (info->name == name) {
            return info.get();
        }
    }
    return nullptr;
}

bool PageEditor::RegisterObjectType(const UnicodeString& name, int flags)
{
    if (flags == 0) {
        return false;
    }
    if (ObjectInfo* info = FindObjectType(name)) {
        info->flags = flags;
        return true;
    }
    auto info = std::make_unique<ObjectInfo>();
    info->name = name;
    info->flags = flags;
    objectTypes.push_back(std::move(info));
    return true;
}

void PageEditor::ClearObjectTypes()
{
    objectTypes.clear();
}

bool PageEditor::IsRegistered(const MenuBase::PageObject* object)
{
    return object && FindObjectType(object->GetName());
}

MenuBase::PageObject* PageEditor::ObjectAt(double x, double y)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    if (!objects) {
        return nullptr;
    }
    for (int i = objects->Count() - 1; i >= 0; --i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        if (!object || !object->IsVisible() || !IsRegistered(object)) {
            continue;
        }
        DrawingBase::Rect* rect = object->GetRect();
        if (rect && rect->Contains(x, y, 0, nullptr)) {
            return object;
        }
    }
    return nullptr;
}

void PageEditor::SetSelected(MenuBase::PageObject* object)
{
    if (object != selected) {
        StoreSelected(IsRegistered(object) ? object : nullptr);
        eventsDispatcher->OnSelectionChanged(SelectedIndex());
    }
    UpdateTracking();
}

void PageEditor::UpdateTracking()
{
    ObjectInfo* info = selected ? FindObjectType(selected->GetName()) : nullptr;
    if (!info) {
        TrackSelection(nullptr, 0);
        return;
    }
    TrackSelection(selected->GetRect(), (info->flags & kResizable) ? 0 : 2);
}

void PageEditor::SelectByIndex(int n)
{
    if (n < 0) {
        SetSelected(nullptr);
        return;
    }
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    if (!objects) {
        return;
    }
    for (int i = 0, seen = 0; i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        if (object && object->IsVisible() && IsRegistered(object)) {
            if (seen == n) {
                SetSelected(object);
                return;
            }
            ++seen;
        }
    }
}

void PageEditor::SelectByName(const UnicodeString& name)
{
    if (name.IsEmpty()) {
        SetSelected(nullptr);
        return;
    }
    if (!FindObjectType(name)) {
        return;
    }
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    MenuBase::PageObject* object = objects ? objects->FindByName(name) : nullptr;
    if (object && object->IsVisible()) {
        SetSelected(object);
    }
}

} // namespace SimpleMenu
