/*
 * Works out what a menu button's action points at, a page or a title set, and moves each action's
 * settings to and from XML. Callers ask for the target page, title set or index, and the page
 * searches run afresh on each call. They start from the action's parent, so an action must sit in
 * its place in the document to find a page. The setters report in two ways: named-page settings go
 * through SetRecorded, while the plain title set and chapter indexes are only bracketed by
 * BeginUpdate and EndUpdate.
 */
#include "discmenu/model/ButtonActions.h"

#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuValues.h"

namespace ButtonActions {

using EditorBase::PathConverter;
using MenuBase::Page;

// ButtonActionPage

Page* ButtonActionPage::GetTargetPage() const
{
    return dynamic_cast<Page*>(GetParent());
}

// ButtonActionPlay

ButtonActionPlay::ButtonActionPlay(const ButtonActionPlay& prototype)
    : MenuBase::ButtonActionPlay(prototype),
      link(prototype.link ? new TitleSetLink(this, *prototype.link) : nullptr)
{
}

ButtonActionPlay::~ButtonActionPlay()
{
    // The link is reference counted and belongs to this action, so the reference from its creation
    // is given back here instead of a delete.
    EditorBase::ReleaseObject(link);
}

MenuBase::TitleSet* ButtonActionPlay::GetTitleSet() const
{
    return link ? link->GetTyped() : nullptr;
}

int ButtonActionPlay::GetTitleSetIndex() const
{
    MenuBase::TitleSet* titleSet = GetTitleSet();
    return titleSet ? titleSet->GetIndex() : -1;
}

void ButtonActionPlay::SetTitleSet(MenuBase::TitleSet* titleSet)
{
    if (!titleSet) {
        return;
    }
    if (!link) {
        link = new TitleSetLink(this);
    }
    link->SetTarget(titleSet);
}

void ButtonActionPlay::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    if (link) {
        XML::XMLNodeWrapper out = element;
        link->SaveToXml(out.AppendNode(u"TitleSetLink"));
    }
}

// A missing element counts as success, which matches SaveToXml writing none for an action without
// a link.
bool ButtonActionPlay::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    XML::XMLNodeWrapper source = element.GetNode(u"TitleSetLink");
    if (!source.IsValid()) {
        return true;
    }
    if (link) {
        return link->LoadFromXml(source);
    }
    auto* fresh = new TitleSetLink(this);
    // The new link is stored only once it has loaded, so a failed read leaves the action without a
    // link, as it was before.
    if (!fresh->LoadFromXml(source)) {
        fresh->Release();
        return false;
    }
    link = fresh;
    return true;
}

// NamedPageAction

void NamedPageAction::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    MenuBase::WriteInt(element, u"pagesearchdirection", searchDirection);
    MenuBase::WriteText(element, u"targetname", targetName);
    MenuBase::WriteBool(element, u"cyclic", cyclic);
}

bool NamedPageAction::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    // Each local starts with the current value and the setter runs only when the attribute was
    // read, so a missing attribute leaves its field alone.
    int direction = searchDirection;
    if (MenuBase::ReadInt(element, u"pagesearchdirection", direction)) {
        SetSearchDirection(direction);
    }
    UnicodeString text;
    if (MenuBase::ReadText(element, u"targetname", text)) {
        SetName(text);
    }
    bool flag = cyclic;
    if (MenuBase::ReadBool(element, u"cyclic", flag)) {
        SetCyclic(flag);
    }
    return true;
}

bool NamedPageAction::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    // These names are also the ones SaveToXml writes and the setters pass to SetRecorded, so a
    // rename has to be made in all of these places.
    if (name == u"targetname") {
        SetName(DrawingBase::VariantToText(value));
    } else if (name == u"pagesearchdirection") {
        SetSearchDirection(DrawingBase::VariantToInt(value));
    } else if (name == u"cyclic") {
        SetCyclic(DrawingBase::VariantToBool(value));
    } else {
        return ButtonActionPage::SetAttribute(name, value);
    }
    return true;
}

void NamedPageAction::SetName(const UnicodeString& name)
{
    MenuBase::SetRecorded(this, targetName, name, u"targetname");
}

void NamedPageAction::SetSearchDirection(int value)
{
    MenuBase::SetRecorded(this, searchDirection, value, u"pagesearchdirection");
}

void NamedPageAction::SetCyclic(bool value)
{
    MenuBase::SetRecorded(this, cyclic, value, u"cyclic");
}

// With 5 pages and the button on page 2 (from 0), next tries 3, 4 and, when cyclic, 0, 1; previous
// tries 1, 0 and then 4, 3. Neither tries the button's own page. First tries 0 to 4 and last 4 to
// 0, own page included, and there the cyclic flag has no effect.
Page* NamedPageAction::GetTargetPage() const
{
    // A missing step in the chain from action to button to page to page list, or one of another
    // class, leaves pages null.
    auto* button = dynamic_cast<MenuBase::Button*>(GetParent());
    Page* page = button ? button->GetPage() : nullptr;
    auto* pages = page ? dynamic_cast<MenuBase::PageList*>(page->GetParent()) : nullptr;
    if (!pages) {
        return nullptr;
    }
    const int n = pages->Count();
    const int c = pages->IndexOf(page);
    auto match = [&](int i) -> Page* {
        Page* candidate = pages->GetAt(i);
        // A hidden page does not end the search; a later visible page of the same name can still
        // be found.
        return candidate && candidate->IsVisible() && candidate->GetName() == targetName ? candidate
                                                                                         : nullptr;
    };
    auto scan = [&](int from, int to) -> Page* {
        // The direction follows from the bounds, so callers must keep empty ranges out: with 5
        // pages and c at 4, scan(5, 4) would run backwards and try the button's own page.
        const int step = from <= to ? 1 : -1;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            if (Page* found = match(i)) {
                return found;
            }
        }
        return nullptr;
    };
    Page* found = nullptr;
    switch (searchDirection) {
    case kNext:
        found = c + 1 <= n - 1 ? scan(c + 1, n - 1) : nullptr;
        if (!found && cyclic && c >= 1) {
            found = scan(0, c - 1);
        }
        break;
    case kPrevious:
        found = c >= 1 ? scan(c - 1, 0) : nullptr;
        if (!found && cyclic && c + 1 <= n - 1) {
            found = scan(n - 1, c + 1);
        }
        break;
    case kFirst:
        found = n > 0 ? scan(0, n - 1) : nullptr;
        break;
    case kLast:
        found = n > 0 ? scan(n - 1, 0) : nullptr;
        break;
    // SetSearchDirection does not check its value; one outside 0 to 3 finds no page.
    default:
        break;
    }
    return found;
}

// ButtonActionPlaySimple

void ButtonActionPlaySimple::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    MenuBase::WriteInt(element, u"titlesetindex", titleSetIndex);
    MenuBase::WriteInt(element, u"chapterindex", chapterIndex);
}

bool ButtonActionPlaySimple::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* /*converter*/)
{
    // Loading writes the fields without the BeginUpdate and EndUpdate pair that the setters use.
    MenuBase::ReadIntOr(element, u"titlesetindex", -1, titleSetIndex);
    MenuBase::ReadIntOr(element, u"chapterindex", -1, chapterIndex);
    return true;
}

void ButtonActionPlaySimple::SetTitleSetIndex(int value)
{
    // The null record carries nothing to undo; the pair only brackets the change, even when the
    // value stays the same.
    BeginUpdate(nullptr);
    titleSetIndex = value;
    EndUpdate(nullptr, -1);
}

void ButtonActionPlaySimple::SetChapterIndex(int value)
{
    BeginUpdate(nullptr);
    chapterIndex = value;
    EndUpdate(nullptr, -1);
}

// Factory

Factory::Factory()
{
    // The factory can make a class by type id only when its prototype is added here, so a new
    // action class needs a line of its own.
    MenuBase::AddPrototype<ButtonActionPage>(this);
    MenuBase::AddPrototype<ButtonActionPlay>(this);
    MenuBase::AddPrototype<NamedPageAction>(this);
    MenuBase::AddPrototype<ButtonActionPlaySimple>(this);
}

} // namespace ButtonActions
