// The builder's page personalisation: page titles, and the three work areas of the user menu that
// every page repeats.

#include "discmenu/build/SimpleMenuBuilder.h"

#include "discmenu/build/BuilderUpdate.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/MenuWorkAreas.h"

namespace SimpleMenu {

namespace {

// The text object the page's "SimpleMenu.PageTitle" object draws; null when there is none.
DrawingBase::TextObject* PageTitleText(MenuBase::Page* page, MenuBase::PageObject** holder)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    MenuBase::PageObject* object = objects ? objects->FindByName(u"SimpleMenu.PageTitle") : nullptr;
    // The holder is filled before the content is examined, so it can be set even when the result
    // is null.
    if (holder) {
        *holder = object;
    }
    auto* content = object ? dynamic_cast<MenuBase::DrawContent*>(object->GetContent()) : nullptr;
    return content ? dynamic_cast<DrawingBase::TextObject*>(content->GetDrawObject()) : nullptr;
}

} // namespace

void Builder::UpdatePageTitle(MenuBase::Page* page)
{
    MenuBase::PageList* pages = GetPages();
    if (!pages) {
        return;
    }
    if (!page) {
        for (int i = 0; i < pages->Count(); ++i) {
            // Null entries must be skipped: passing one on would mean "all pages" again and
            // recurse without end.
            if (MenuBase::Page* item = pages->GetAt(i)) {
                UpdatePageTitle(item);
            }
        }
        return;
    }
    const int index = pages->IndexOf(page);
    // A page whose state lacks local settings keeps its title. A page outside the list, or beyond
    // the end of pageStates, has no state to forbid the change and goes on.
    if (index >= 0 && index < static_cast<int>(pageStates.size()) &&
        !pageStates[static_cast<size_t>(index)].localSettings) {
        return;
    }
    if (page->GetUseDefaultTitle()) {
        return;
    }
    MenuBase::PageObject* holder = nullptr;
    DrawingBase::TextObject* text = PageTitleText(page, &holder);
    if (!text) {
        return;
    }
    text->SetText(page->GetTitle());
    text->SetTextKey(UnicodeString());
    text->SetNeedTranslation(false);
    // The holder cannot be null here, because the text was reached through it. An empty title
    // hides the object instead of leaving an empty text on the page.
    holder->SetVisible(!page->GetTitle().IsEmpty());
    rebuildDue = true;
}

int Builder::GetWorkAreaIndex(MenuBase::PageObject* object)
{
    if (!object) {
        return -1;
    }
    const UnicodeString& name = object->GetName();
    for (int k = 0; k < 3; ++k) {
        // The index counts from 0 and the names from 1: k = 0 matches "SimpleMenu.WorkArea1" and k
        // = 2 matches "SimpleMenu.WorkArea3".
        if (name ==
            UnicodeString(u"SimpleMenu.WorkArea") + UnicodeString(std::u16string(1, u'1' + k).c_str())) {
            return k;
        }
    }
    return -1;
}

MenuWorkAreas::WorkArea* Builder::GetWorkArea(MenuBase::Page* page, int index)
{
    MenuBase::PageObjectList* objects = page ? page->GetObjects() : nullptr;
    for (int i = 0; objects && index >= 0 && index < 3 && i < objects->Count(); ++i) {
        MenuBase::PageObject* object = objects->GetAt(i);
        // The first object with the matching name decides; if it is not a work area the cast gives
        // null and the search does not go on.
        if (GetWorkAreaIndex(object) == index) {
            return dynamic_cast<MenuWorkAreas::WorkArea*>(object);
        }
    }
    return nullptr;
}

void Builder::CopyWorkArea(MenuWorkAreas::WorkArea* target, MenuWorkAreas::WorkArea* source)
{
    if (!target || !source) {
        return;
    }
    target->SetFilePath(source->GetFilePath());
    // A source without content empties the target too, so the two do not differ after the copy.
    MenuBase::ButtonContent* content = source->GetContent();
    if (!content) {
        target->SetContent(nullptr);
        return;
    }
    // The target gets a clone, so the page and the source never share one content object. The
    // clone's own reference is dropped at the end, after SetContent.
    auto* copy = dynamic_cast<MenuBase::ButtonContent*>(content->Clone());
    if (!copy) {
        EditorBase::ReleaseObject(copy);
        return;
    }
    target->SetContent(copy);
    // Only video content takes over the builder's resize mode; for other content the target's
    // rectangle is left as it was.
    if (copy->GetTypeId() == MenuBase::VideoContent::kTypeId) {
        if (DrawingBase::Rect* rect = target->GetRect()) {
            rect->SetResizeMode(resizeMode);
        }
    }
    copy->Release();
}

void Builder::ApplyUserWorkAreas(MenuBase::Page* page)
{
    // The master areas belong to UserMenu, so with another kind of menu the pages stay untouched.
    auto* menu = dynamic_cast<UserMenu*>(GetMenu());
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages) {
        return;
    }
    if (!page) {
        for (int i = 0; i < pages->Count(); ++i) {
            if (MenuBase::Page* item = pages->GetAt(i)) {
                ApplyUserWorkAreas(item);
            }
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        // A page that lacks area k gives null here, which CopyWorkArea ignores.
        CopyWorkArea(GetWorkArea(page, k), menu->GetWorkArea(k));
    }
}

// The opposite way to ApplyUserWorkAreas: the content's parent area on a page is found by name,
// and its path and a clone of the content go into the menu's master area with the same index.
void Builder::StoreUserWorkArea(MenuBase::ButtonContent* content)
{
    auto* menu = dynamic_cast<UserMenu*>(GetMenu());
    auto* area = content ? dynamic_cast<MenuWorkAreas::WorkArea*>(content->GetParent()) : nullptr;
    const int index = GetWorkAreaIndex(area);
    MenuWorkAreas::WorkArea* master = menu && index >= 0 ? menu->GetWorkArea(index) : nullptr;
    // When the content already sits in the master there is nothing to store.
    if (!master || master == area) {
        return;
    }
    master->SetFilePath(area->GetFilePath());
    auto* copy = dynamic_cast<MenuBase::ButtonContent*>(content->Clone());
    if (copy) {
        master->SetContent(copy);
    }
    EditorBase::ReleaseObject(copy);
}

} // namespace SimpleMenu

namespace SimpleMenu {

bool Builder::SetWorkAreaMedia(MenuWorkAreas::WorkArea* area, const UnicodeString& path,
                               const MenuBase::MediaTimes* /*range*/)
{
    if (!area || !GetPages()) {
        return false;
    }
    BuilderUpdate update(this);
    bool result = true;
    if (path.IsEmpty()) {
        area->SetFilePath(UnicodeString());
        area->SetContent(nullptr);
    }
    const int index = GetWorkAreaIndex(area);
    MenuBase::PageList* pages = GetPages();
    // An area that is not one of the three has index -1, so no page is visited, yet the rebuild is
    // still marked as due.
    for (int i = 0; index >= 0 && i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!GetWorkArea(page, index)) {
            continue;
        }
        ApplyUserWorkAreas(page);
        ShowPreviewPlaceholders(page);
        if (i < static_cast<int>(pageStates.size())) {
            // With this flag set, UpdatePageTitle no longer passes over the page.
            pageStates[static_cast<size_t>(i)].localSettings = true;
        }
    }
    thumbnailsDue = true;
    rebuildDue = true;
    return result;
}

} // namespace SimpleMenu
