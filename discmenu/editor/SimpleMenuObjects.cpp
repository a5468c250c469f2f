/*
 * Implements the chapters, chapter buttons, pages and menu of a simple-menu document. A chapter
 * button stores a link to a title set and a chapter index, and it looks up the chapter, its action
 * and its states afresh at each use. Chapters are paired with timeline markers by position in
 * their lists, and the chapter number for playback is counted from that pairing. Pages fill
 * themselves from a built-in template when initialised, which needs a factory set beforehand. The
 * menu holds three work areas of its own and stores them next to its node tree in the settings.
 */
#include "discmenu/editor/SimpleMenuObjects.h"

#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SimpleMenuFactory.h"
#include "discmenu/model/DrawingGeometry.h"
#include "discmenu/model/DrawingValues.h"
#include "discmenu/model/MenuValues.h"
#include "discmenu/model/NodeFactory.h"
#include "discmenu/model/RootNode.h"

#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace SimpleMenu {

using EditorBase::Node;
using EditorBase::PathConverter;

namespace {

// Shared by Initialize and SetAction, so an action put in later is held under the same flags as
// the one made at the start.
constexpr uint32_t kActionFlags = Node::kInvariable | Node::kNoPolymorph | Node::kNoStoreInXml;

// Replaces just the first occurrence, and leaves a text without the placeholder as it is.
void ReplaceFirst(std::u16string& text, std::u16string_view placeholder, int value)
{
    const size_t at = text.find(placeholder);
    if (at != std::u16string::npos) {
        text.replace(at, placeholder.size(), EditorBase::IntToText(value).c_str());
    }
}

} // namespace

// ButtonActionChapter

void ButtonActionChapter::SaveToXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/) {}

bool ButtonActionChapter::LoadFromXml(const XML::XMLNodeWrapper& /*element*/, PathConverter* /*converter*/)
{
    // Success although nothing is read: SaveToXml writes nothing, and the action finds its chapter
    // through its parent. Returning false would report a failed load.
    return true;
}

Chapter* ButtonActionChapter::GetChapter() const
{
    return dynamic_cast<Chapter*>(GetParent());
}

// Gives -1 while the action is not under a chapter that sits in a title set.
int ButtonActionChapter::GetTitleSetIndex() const
{
    Chapter* chapter = GetChapter();
    TitleSet* titleSet = chapter ? chapter->GetTitleSet() : nullptr;
    return titleSet ? titleSet->GetIndex() : -1;
}

// Walks the list up to this action's chapter, pairing chapter i with marker i. It counts the
// enabled chapters and, among them, those whose mark survives into the output. The result is -1
// when the chapter has no list or title set, or when no enabled chapter up to it has a surviving
// mark.
int ButtonActionChapter::GetChapterIndex() const
{
    Chapter* chapter = GetChapter();
    auto* list = chapter ? dynamic_cast<ChapterList*>(chapter->GetParent()) : nullptr;
    TitleSet* titleSet = chapter ? chapter->GetTitleSet() : nullptr;
    if (!list || !titleSet) {
        return -1;
    }
    TimeLineEditing::TimeLine* timeline = titleSet->GetTimeLine();
    TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
    // The disc compiler writes the marks of the enabled chapters in output time, from the range's
    // start, leaving out marks inside deleted stretches: the same chapters are counted here.
    const int position = list->IndexOf(chapter);
    int enabled = 0;
    int kept = 0;
    int first = -1;
    double firstTime = 0;
    for (int i = 0; i <= position; ++i) {
        Chapter* item = list->GetAt(i);
        if (!item || !item->IsEnabled()) {
            continue;
        }
        ++enabled;
        TimeLineEditing::Marker* marker = markers ? markers->GetAt(i) : nullptr;
        // Without a marker before the first surviving one there is nothing to count from, so the
        // search ends. Once a first mark is known, a missing marker is only left out of kept, like
        // one that was cut.
        if (first < 0 && !marker) {
            return -1;
        }
        double time = marker ? marker->GetTime() : 0;
        if (!marker || !MenuUtils::MapTimeToOutput(timeline, time)) {
            continue;
        }
        if (first < 0) {
            first = i;
            // A negative rangeStart is not subtracted; the time is then used as it stands.
            firstTime = titleSet->rangeStart >= 0 ? time - titleSet->rangeStart : time;
        }
        ++kept;
    }
    if (first < 0) {
        return -1;
    }
    // This const getter also stores a result: playReserved gets the zero-based number among the
    // enabled chapters, with cut marks counted. The early returns above leave its old value in
    // place.
    const_cast<ButtonActionChapter*>(this)->playReserved = enabled - 1;
    // A chapter whose own mark was left out plays the mark before it.
    const int k = std::max(kept - 1, 0);
    // Take four enabled chapters with the third mark cut. The fourth has enabled 4 and kept 3, so
    // k is 2 and playReserved 3; the third has kept 2 and gets k 1, the same as the second. If the
    // first surviving mark lies beyond 300, the fourth gives 3 instead; at exactly 300 nothing is
    // added.
    return firstTime > 300.0 ? k + 1 : k;
}

// Chapter

void Chapter::Initialize()
{
    CompositeNode::Initialize();
    // Children are created only where they are missing, so a chapter that already has its states
    // and action keeps them.
    if (!MenuBase::NamedChild<MenuBase::ButtonStates>(this, u"States")) {
        CreateNamedChild(MenuBase::ButtonStates::kTypeId, u"States", kInvariable);
    }
    if (!MenuBase::NamedChild<ButtonActionChapter>(this, u"Action")) {
        CreateNamedChild(ButtonActionChapter::kTypeId, u"Action", kActionFlags);
    }
}

void Chapter::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    CompositeNode::SaveToXml(element, converter);
}

bool Chapter::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!CompositeNode::LoadFromXml(element, converter)) {
        return false;
    }
    // The setters run only when a value was read, so an element without these entries leaves the
    // chapter's present state alone. Going through them also records the change like any other
    // edit.
    bool value = enabled;
    if (MenuBase::ReadBool(element, u"enabled", value)) {
        SetEnabled(value);
    }
    UnicodeString text;
    if (MenuBase::ReadText(element, u"chaptercaption", text)) {
        SetCaption(text);
    }
    return true;
}

bool Chapter::SetAttribute(const UnicodeString& name, const VARIANT& value)
{
    if (name == u"enabled") {
        SetEnabled(DrawingBase::VariantToBool(value));
        return true;
    }
    if (name == u"chaptercaption") {
        SetCaption(DrawingBase::VariantToText(value));
        return true;
    }
    // SetAction records under this name only whether an action was present, and no action can be
    // rebuilt from that. The name is accepted as known and nothing is changed.
    if (name == u"Action") {
        return true;
    }
    return CompositeNode::SetAttribute(name, value);
}

// The title set is two levels up, above the chapter list. A chapter detached at either level gives
// null.
TitleSet* Chapter::GetTitleSet() const
{
    EditorBase::CompositeNode* list = GetParent();
    return list ? dynamic_cast<TitleSet*>(list->GetParent()) : nullptr;
}

void Chapter::SetAction(ButtonActionChapter* action)
{
    // The old state has to be taken before SetNamedChild swaps the child; read later, it would
    // describe the new action.
    EditorBase::AttributeChangeInfo* change =
        BeginAttributeChange(u"Action", DrawingBase::BoolValue(GetAction() != nullptr).Get());
    const uint32_t flags = kActionFlags;
    SetNamedChild(u"Action", action, &flags);
    EndAttributeChange(change, DrawingBase::BoolValue(action != nullptr).Get(), 1);
}

void Chapter::SetEnabled(bool value)
{
    MenuBase::SetRecorded(this, enabled, value, u"enabled");
}

void Chapter::SetCaption(const UnicodeString& value)
{
    MenuBase::SetRecorded(this, caption, value, u"chaptercaption");
}

MenuBase::ButtonStates* Chapter::GetStates() const
{
    return MenuBase::NamedChild<MenuBase::ButtonStates>(this, u"States");
}

ButtonActionChapter* Chapter::GetAction() const
{
    return MenuBase::NamedChild<ButtonActionChapter>(this, u"Action");
}

// TitleSet

void TitleSet::Initialize()
{
    MenuBase::TitleSet::Initialize();
    if (!GetChapters()) {
        // GetChapters looks for this name and for a ChapterList, so the type registered under
        // 0xA03 has to be one.
        CreateNamedChild(0xA03, u"Chapters", kInvariable);
    }
}

bool TitleSet::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    // The chapters are looked up at each use, so a list replaced by loading is found again.
    return MenuBase::TitleSet::LoadFromXml(element, converter);
}

ChapterList* TitleSet::GetChapters() const
{
    return MenuBase::NamedChild<ChapterList>(this, u"Chapters");
}

void TitleSet::OnMarkerInsert(TimeLineEditing::TimeLineObject* marker, bool before)
{
    OnMarkerEvent(kInserted, marker, before);
}

void TitleSet::OnMarkerRemove(TimeLineEditing::TimeLineObject* marker, bool before)
{
    OnMarkerEvent(kRemoved, marker, before);
}

void TitleSet::OnMarkerChange(TimeLineEditing::TimeLineObject* marker, bool before)
{
    OnMarkerEvent(kChanged, marker, before);
}

void TitleSet::OnMarkerEvent(MarkerEvent kind, TimeLineEditing::TimeLineObject* object, bool before)
{
    // One nesting counter and remembered index per kind of event, for the whole process: a
    // marker change made of several (a move announced inside a change) is one record.
    struct Nesting
    {
        int depth = 0;
        int from = -1;
    };
    // The counters are shared by all title sets, so each before call needs its matching after call
    // of the same kind. Two nested changes raise depth to 2, and only the second after call brings
    // it to 0 and closes the update.
    static Nesting nesting[3];
    Nesting& state = nesting[kind];
    auto* marker = dynamic_cast<TimeLineEditing::Marker*>(object);
    TimeLineEditing::MarkerList* list = marker ? marker->GetList() : nullptr;
    const int index = list ? list->IndexOf(marker) : -1;
    if (before) {
        if (state.depth == 0) {
            // The old index is remembered now because a removed marker has no place in the list
            // afterwards, and an inserted one has none yet. Removing marker 2 is reported as (2,
            // -1), inserting at 2 as (-1, 2), and moving from 2 to 4 as (2, 4).
            state.from = kind == kInserted ? -1 : index;
            MarkerChangeInfo change(state.from, -1);
            BeginUpdate(&change);
        }
        ++state.depth;
        return;
    }
    // An after call with no open before call is ignored; otherwise depth would fall below zero and
    // EndUpdate would run without its BeginUpdate.
    if (state.depth == 0) {
        return;
    }
    if (--state.depth == 0) {
        MarkerChangeInfo change(state.from, kind == kRemoved ? -1 : index);
        // The timeline records its own marker edits; the menu document records nothing.
        EndUpdate(&change, -1);
    }
}

// ChapterButton

ChapterButton::ChapterButton() : titleSetLink(new TitleSetLink(this)) {}

// The link is built anew with this button as its owner and the prototype's link as its source.
// Each button releases its own link in the destructor, so the pointer itself must not be copied.
ChapterButton::ChapterButton(const ChapterButton& prototype)
    : MenuBase::Button(prototype), titleSetLink(new TitleSetLink(this, *prototype.titleSetLink)),
      chapterIndex(prototype.chapterIndex)
{
}

ChapterButton::~ChapterButton()
{
    EditorBase::ReleaseObject(titleSetLink);
}

void ChapterButton::SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    MenuBase::Button::SaveToXml(element, converter);
    // An empty link is not written, and LoadFromXml accepts the missing element as success,
    // leaving the link as it was.
    if (!titleSetLink->IsEmpty()) {
        XML::XMLNodeWrapper out = element;
        titleSetLink->SaveToXml(out.AppendNode(u"TitleSetLink"));
    }
}

bool ChapterButton::LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter)
{
    if (!MenuBase::Button::LoadFromXml(element, converter)) {
        return false;
    }
    XML::XMLNodeWrapper link = element.GetNode(u"TitleSetLink");
    return !link.IsValid() || titleSetLink->LoadFromXml(link);
}

// The action and the states belong to the chapter, not to the button. Two buttons on the same
// chapter get the same objects, and a button without a chapter gets null.
MenuBase::ButtonAction* ChapterButton::GetAction() const
{
    Chapter* chapter = GetChapter();
    return chapter ? chapter->GetAction() : nullptr;
}

MenuBase::ButtonStates* ChapterButton::GetStates() const
{
    Chapter* chapter = GetChapter();
    return chapter ? chapter->GetStates() : nullptr;
}

TitleSet* ChapterButton::GetTitleSet() const
{
    return titleSetLink->GetTyped();
}

Chapter* ChapterButton::GetChapter() const
{
    TitleSet* titleSet = GetTitleSet();
    ChapterList* chapters = titleSet && chapterIndex >= 0 ? titleSet->GetChapters() : nullptr;
    return chapters ? chapters->GetAt(chapterIndex) : nullptr;
}

MenuBase::ButtonContent* ChapterButton::GetChapterMask() const
{
    return MenuBase::NamedChild<MenuBase::ButtonContent>(this, u"ChapterMask");
}

DrawingBase::Rect* ChapterButton::GetContentRect() const
{
    return MenuBase::NamedChild<DrawingBase::Rect>(this, u"ChapterContentRect");
}

void ChapterButton::SetTitleSet(TitleSet* titleSet)
{
    BeginUpdate(nullptr);
    // Null clears the link through id 0. A title set is accepted only from the same tree as the
    // button; one from another tree, or without a root, leaves the old link in place.
    if (!titleSet) {
        titleSetLink->SetTargetId(0);
    } else if (titleSet->GetRoot() && titleSet->GetRoot() == GetRoot()) {
        titleSetLink->SetTarget(titleSet);
    }
    EndUpdate(nullptr, -1);
}

// The index is stored unchecked; GetChapter treats a negative one as no chapter.
void ChapterButton::SetChapterIndex(int index)
{
    BeginUpdate(nullptr);
    chapterIndex = index;
    EndUpdate(nullptr, -1);
}

void ChapterButton::SetContentRect(DrawingBase::Rect* rect)
{
    SetNamedChild(u"ChapterContentRect", rect);
}

// Links the button to the chapter, then adapts the chapter's own drawings to this button: the
// highlight outline and the thumbnail's place. Those drawings live in the chapter's states, so
// other buttons on that chapter see the change too.
void ChapterButton::SetChapter(Chapter* chapter)
{
    if (!chapter) {
        SetTitleSet(nullptr);
        SetChapterIndex(-1);
        return;
    }
    TitleSet* titleSet = chapter->GetTitleSet();
    // Checked before either setter runs: SetTitleSet would ignore a foreign title set, but
    // SetChapterIndex would still store the index, pairing it with the old link.
    if (!titleSet || !GetRoot() || chapter->GetRoot() != GetRoot()) {
        return;
    }
    SetTitleSet(titleSet);
    SetChapterIndex(chapter->GetIndex());
    MenuBase::ButtonStates* states = chapter->GetStates();
    if (!states) {
        return;
    }
    // The mask's outline becomes the chapter's highlight.
    auto* mask = dynamic_cast<MenuBase::DrawContent*>(GetChapterMask());
    MenuBase::DrawContent* over = states->GetOverContent();
    if (mask && mask->GetDrawObject() && over) {
        // A clone, because the mask stays with the button while the highlight belongs to the
        // chapter. The reference from Clone is released once the content has been given the copy.
        auto* copy = static_cast<DrawingBase::DrawObject*>(mask->GetDrawObject()->Clone());
        over->SetDrawObject(copy);
        copy->Release();
    }
    // The thumbnail fills the content rectangle, or the unit square without one.
    auto* content = dynamic_cast<MenuBase::DrawContent*>(states->GetDefaultContent());
    DrawingBase::DrawObject* thumbnail = content ? content->GetDrawObject() : nullptr;
    if (!thumbnail) {
        return;
    }
    DrawingBase::BoundRect bounds;
    thumbnail->AddBounds(&bounds, nullptr);
    const double x = bounds.left, y = bounds.top, w = bounds.GetWidth(), h = bounds.GetHeight();
    // The scales below divide by w and h, so a drawing with no width or no height, such as a
    // straight line, is left as it is.
    if (bounds.IsEmpty() || w == 0 || h == 0) {
        return;
    }
    DrawingBase::Transform transform;
    if (DrawingBase::Rect* target = GetContentRect()) {
        // The rectangle's corners may come in any order, hence min and abs. Each axis is scaled
        // separately, so proportions are not kept. A thumbnail from x 10 to 30 and a target from
        // 100 to 140 give sx 2 and a shift of 100 - 2 * 10 = 80, which puts 10 at 100 and 30 at
        // 140.
        const double rx = std::min(target->x1, target->x2), ry = std::min(target->y1, target->y2);
        const double sx = std::abs(target->x2 - target->x1) / w, sy = std::abs(target->y2 - target->y1) / h;
        transform.SetScale(sx, sy);
        transform.SetTranslation(rx - sx * x, ry - sy * y);
    } else {
        // With x from 10 to 30 the scale is 0.05 and the shift -0.5, so the edges land on 0 and 1.
        transform.SetScale(1 / w, 1 / h);
        transform.SetTranslation(-x / w, -y / h);
    }
    thumbnail->ApplyTransform(transform, nullptr);
}

// The pages

namespace {

// Makes a provider for this one request and releases the node whatever type it turned out to be.
// Without a factory, or with no text under the number, the page stays as its base Initialize left
// it.
void LoadTemplate(MenuBase::Page* page, int number)
{
    EditorBase::NodeFactory* factory = page->GetFactory();
    Node* node = factory ? factory->Create(XMLProvider::kTypeId) : nullptr;
    auto* provider = dynamic_cast<XMLProvider*>(node);
    if (provider) {
        UnicodeString text = provider->GetText(number);
        if (!text.IsEmpty()) {
            page->LoadFromXmlText(text, nullptr);
        }
    }
    EditorBase::ReleaseObject(node);
}

} // namespace

MainPage::MainPage()
{
    SetNodeName(u"SimpleMenu.MainPage");
}

void MainPage::Initialize()
{
    MenuBase::Page::Initialize();
    // The number is kMainPageTemplate; the chapters page passes 2, kChaptersPageTemplate. The
    // template is loaded after the base Initialize so that it is applied to a page that is already
    // set up.
    LoadTemplate(this, 1);
}

ChaptersPage::ChaptersPage()
{
    SetNodeName(u"SimpleMenu.ChaptersPage");
}

void ChaptersPage::Initialize()
{
    MenuBase::Page::Initialize();
    LoadTemplate(this, 2);
}

// ChapterCaptionAutoText

UnicodeString ChapterCaptionAutoText::GetDisplayText()
{
    // The parent of the enclosing content tells where the text is shown. Under a chapter button
    // the chapter comes from the button's link and index; under button states it is the parent of
    // those states.
    MenuBase::DrawContent* content = FindContentAncestor(kContentLevels);
    EditorBase::CompositeNode* holder = content ? content->GetParent() : nullptr;
    Chapter* chapter = nullptr;
    int n = -1;
    int total = 0;
    if (auto* button = dynamic_cast<ChapterButton*>(holder)) {
        TitleSet* titleSet = button->GetTitleSet();
        ChapterList* chapters = titleSet ? titleSet->GetChapters() : nullptr;
        if (chapters && button->GetChapterIndex() >= 0) {
            n = button->GetChapterIndex();
            total = chapters->GetCount();
            chapter = chapters->GetAt(n);
        }
    } else if (auto* states = dynamic_cast<MenuBase::ButtonStates*>(holder)) {
        chapter = dynamic_cast<Chapter*>(states->GetParent());
        auto* chapters = chapter ? dynamic_cast<ChapterList*>(chapter->GetParent()) : nullptr;
        if (chapters) {
            n = chapter->GetIndex();
            total = chapters->GetCount();
        } else {
            // Outside a list a chapter has no number or count, so it is dropped and the text comes
            // out empty, even if it has a caption.
            chapter = nullptr;
        }
    }
    if (!chapter) {
        return UnicodeString();
    }
    // The chapter's own caption wins over the numbered pattern and is shown without replacing
    // placeholders.
    if (!chapter->GetCaption().IsEmpty()) {
        return chapter->GetCaption();
    }
    // Works on a copy, so the pattern keeps its placeholders for the next call. With n 2 and total
    // 5, "$captionnumber$ / $captioncount$" becomes "3 / 5".
    std::u16string shown(text.c_str());
    ReplaceFirst(shown, u"$captionnumber$", n + 1);
    ReplaceFirst(shown, u"$captioncount$", total);
    return UnicodeString(shown);
}

// UserMenu

UserMenu::UserMenu(const UserMenu& prototype) : MenuBase::Menu(prototype)
{
    // Copies of their own: every menu the factory makes is a copy of its prototype, and shared
    // areas would tie each project's work areas to the prototype's and to every other project's.
    for (int i = 0; i < 3; ++i) {
        // A slot empty in the prototype stays empty here, and Initialize fills it later.
        workAreas[i] = prototype.workAreas[i]
                           ? static_cast<MenuWorkAreas::WorkArea*>(prototype.workAreas[i]->Clone())
                           : nullptr;
    }
}

UserMenu::~UserMenu()
{
    for (MenuWorkAreas::WorkArea*& area : workAreas) {
        EditorBase::ReleaseObject(area);
        area = nullptr;
    }
}

void UserMenu::Initialize()
{
    MenuBase::Menu::Initialize();
    EditorBase::NodeFactory* factory = GetFactory();
    for (int i = 0; i < 3 && factory; ++i) {
        // Slots filled by the copy constructor are kept; creating new areas over them would lose
        // the copied ones and their references.
        if (workAreas[i]) {
            continue;
        }
        Node* node = factory->Create(MenuWorkAreas::WorkArea::kTypeId);
        workAreas[i] = dynamic_cast<MenuWorkAreas::WorkArea*>(node);
        // A node of another type is released and the slot stays null, which is why the other
        // methods check each area before using it. A good node's reference is kept until the
        // destructor.
        if (!workAreas[i]) {
            EditorBase::ReleaseObject(node);
            continue;
        }
        workAreas[i]->SetNodeName(UnicodeString(u"SimpleMenu.WorkArea") + EditorBase::IntToText(i + 1));
    }
}

MenuWorkAreas::WorkArea* UserMenu::GetWorkArea(int index) const
{
    return index >= 0 && index < 3 ? workAreas[index] : nullptr;
}

// Counts the areas whose name is found among the objects of a visible page, and lists their slots
// in ascending order. With slots 0 and 2 in use, indexes starts with 0, 2 and the result is 2. The
// buffer needs room for three; null asks for the count alone.
int UserMenu::GetUsedWorkAreas(int* indexes) const
{
    MenuBase::PageList* pages = GetPages();
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (!workAreas[i] || !pages) {
            continue;
        }
        bool used = false;
        for (int p = 0; p < pages->Count() && !used; ++p) {
            MenuBase::Page* page = pages->GetAt(p);
            MenuBase::PageObjectList* objects = page && page->IsVisible() ? page->GetObjects() : nullptr;
            used = objects && objects->FindChild(workAreas[i]->GetName()) != nullptr;
        }
        if (used) {
            if (indexes) {
                indexes[count] = i;
            }
            ++count;
        }
    }
    return count;
}

void UserMenu::SaveSettings(XML::XMLNodeWrapper node, PathConverter* converter)
{
    XML::XMLNodeWrapper settings = node.AppendNode(u"WorkAreasSettings");
    for (MenuWorkAreas::WorkArea* area : workAreas) {
        if (!area) {
            continue;
        }
        XML::XMLNodeWrapper element = settings.AppendNode(u"WorkArea");
        MenuBase::WriteText(element, u"FilePath", area->GetFilePath());
        if (MenuBase::MediaParams* params = area->GetMediaParams()) {
            params->SaveToXml(element, converter);
        }
    }
    SaveNode(node.AppendNode(u"Menu"), converter);
}

namespace {

// The path the application gives for a file that may have moved; the path itself without a
// receiver.
UnicodeString Relocated(const UnicodeString& path, const std::type_info& kind)
{
    if (!TimeLineEditing::gGlobalEventsDispatcher) {
        return path;
    }
    // The receivers may replace the text; the holder frees whichever it ends with.
    Com::Bstr name(path.c_str());
    BSTR held = name.Detach();
    TimeLineEditing::gGlobalEventsDispatcher->OnResolveSourceFile(&held, kind);
    name.Reset(held);
    // If the receivers leave no text, the old path is kept, so callers see it as not moved.
    return name ? UnicodeString(name.Get()) : path;
}

} // namespace

bool UserMenu::LoadSettings(const XML::XMLNodeWrapper& node, PathConverter* converter)
{
    XML::XMLNodeWrapper menu = node.FindNode(u"Menu");
    if (menu.IsValid()) {
        // The menu is loaded first because the music loop at the end walks its pages. It stays
        // loaded even when the work area settings are absent and the method returns false.
        LoadNode(menu, converter);
    }
    XML::XMLNodeWrapper settings = node.FindNode(u"WorkAreasSettings");
    if (!settings.IsValid()) {
        return false;
    }
    EditorBase::NodeFactory* factory = GetFactory();
    for (int i = 0; i < 3; ++i) {
        // Elements carry no slot number and are matched by position. The first missing one ends
        // the loop, and the remaining areas keep their present state.
        XML::XMLNodeWrapper element = settings.GetNode(i);
        MenuWorkAreas::WorkArea* area = workAreas[i];
        if (!element.IsValid()) {
            break;
        }
        if (!area) {
            continue;
        }
        UnicodeString path;
        if (MenuBase::ReadText(element, u"FilePath", path)) {
            area->SetFilePath(path);
        }
        // The parameters must exist before they can be loaded from the element. The reference from
        // Create is released here in either case, whether or not the node was of the wanted type.
        if (!area->GetMediaParams() && factory) {
            Node* made = factory->Create(MenuBase::MediaParams::kTypeId);
            if (auto* params = dynamic_cast<MenuBase::MediaParams*>(made)) {
                area->SetMediaParams(params);
            }
            EditorBase::ReleaseObject(made);
        }
        if (MenuBase::MediaParams* params = area->GetMediaParams()) {
            params->LoadFromXml(element, converter);
        }
        const UnicodeString& current = area->GetFilePath();
        const int kind = current.IsEmpty() ? MenuUtils::mkUnsupported : MenuUtils::GetMediaKind(current);
        // Only videos and images have a source type to ask about, so other kinds and empty paths
        // are left as loaded.
        if (kind != MenuUtils::mkVideo && kind != MenuUtils::mkImage) {
            continue;
        }
        UnicodeString moved =
            Relocated(current, kind == MenuUtils::mkVideo ? typeid(TimeLineEditing::VideoSource)
                                                          : typeid(TimeLineEditing::ImageSource));
        if (moved != current) {
            area->SetFilePath(moved);
            if (kind == MenuUtils::mkVideo && area->GetMediaParams()) {
                MenuBase::MediaParams* params = area->GetMediaParams();
                params->SetFilePath(moved);
                // The saved times belonged to the earlier file, so the range is reset to the whole
                // new one: a duration of 90 gives 0 to 90. Images have no such range and only get
                // the new path.
                params->SetTimes(MenuBase::MediaTimes{0, MenuUtils::GetMediaDuration(moved)});
            }
        }
    }
    MenuBase::PageList* pages = GetPages();
    for (int p = 0; pages && p < pages->Count(); ++p) {
        MenuBase::Page* page = pages->GetAt(p);
        MenuBase::MediaParams* music = page ? page->GetMediaParams() : nullptr;
        if (!music || music->GetFilePath().IsEmpty()) {
            continue;
        }
        // Page music follows the same rule as the videos: a changed path also resets the times to
        // the new file's full length, while an unchanged path keeps the loaded times.
        UnicodeString moved = Relocated(music->GetFilePath(), typeid(TimeLineEditing::AudioSource));
        if (moved != music->GetFilePath()) {
            music->SetFilePath(moved);
            music->SetTimes(MenuBase::MediaTimes{0, MenuUtils::GetMediaDuration(moved)});
        }
    }
    return true;
}

} // namespace SimpleMenu
