// The builder's menu in the project file, the page states kept across a reopening, and the time
// range that limits the menu to a window of the title sets (with the stash of the chapters pages
// it leaves empty).

#include "discmenu/editor/SimpleMenuBuilder.h"

#include "discmenu/editor/BuilderUpdate.h"
#include "discmenu/editor/MenuUtils.h"
#include "discmenu/model/MenuValues.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

namespace SimpleMenu {

namespace {

// Stores the builder's settings and page states under one XML node, and narrows the menu to a
// stretch of the title sets laid end to end. Page states travel as one character per page and are
// matched to pages by position, so the pages must be in place before the text is read back.
// SetTimeRange enables the chapters inside the window, updates totalChapters and lets
// StashSurplusPages take out the chapters pages that no longer fill. The same text format records
// the states in the stash, and RestoreSurplusPages puts pages and states back before another
// window applies.
std::vector<TitleSet*> TitleSetsOf(MenuBase::MenuProject* project)
{
    std::vector<TitleSet*> sets;
    MenuBase::TitleSetList* list = project ? project->GetTitleSets() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        if (auto* titleSet = dynamic_cast<TitleSet*>(list->GetAt(i))) {
            sets.push_back(titleSet);
        }
    }
    return sets;
}

} // namespace

// The project element

void Builder::SaveToProject(const XML::XMLNodeWrapper& node, EditorBase::PathConverter* converter)
{
    if (!node.IsValid()) {
        return;
    }
    MenuBase::WriteText(node, u"PresetPath", presetPath);
    MenuBase::WriteInt(node, u"UnifiedChaptersCount", chaptersPerPage);
    // Written from the current states, with no chapter counts in the text; loading counts the
    // buttons on the pages instead.
    SaveLocalChanges(node);
    if (auto* menu = dynamic_cast<UserMenu*>(GetMenu())) {
        menu->SaveSettings(node, converter);
    }
    if (style) {
        style->SaveToXml(node, converter);
    }
}

// Entries missing from the node leave the current values alone. A false result does not mean
// nothing changed: the preset path, the count and the style are read before the menu is checked.
bool Builder::LoadFromProject(const XML::XMLNodeWrapper& node, EditorBase::PathConverter* converter)
{
    if (!node.IsValid()) {
        return false;
    }
    BuilderUpdate update(this);
    UnicodeString path;
    if (MenuBase::ReadText(node, u"PresetPath", path)) {
        presetPath = path;
    }
    int count = chaptersPerPage;
    if (MenuBase::ReadInt(node, u"UnifiedChaptersCount", count)) {
        chaptersPerPage = count;
    }
    if (style) {
        style->LoadFromXml(node, converter);
        styleLoaded = true;
    }
    MenuBase::Menu* menu = GetMenu();
    if (!menu || !menu->GetPages()) {
        return false;
    }
    if (auto* user = dynamic_cast<UserMenu*>(menu)) {
        if (!user->LoadSettings(node, converter)) {
            return false;
        }
        // Follows LoadSettings because the states are checked against the pages the menu has at
        // this moment.
        LoadLocalChanges(node);
        for (int k = 0; k < 3; ++k) {
            if (MenuWorkAreas::WorkArea* area = user->GetWorkArea(k)) {
                MenuBase::MediaTimes times;
                if (MenuBase::MediaParams* params = area->GetMediaParams()) {
                    times = params->GetTimes();
                }
                const UnicodeString file = area->GetFilePath();
                // Sets the area to the file and times it already holds, so that the loaded media
                // goes through SetWorkAreaMedia. Without media parameters the times keep their
                // defaults.
                SetWorkAreaMedia(area, file, &times);
            }
        }
    }
    return true;
}

bool Builder::SaveToFile(const UnicodeString& path, EditorBase::PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"MenuState");
    if (!root.IsValid()) {
        return false;
    }
    SaveToProject(root, converter);
    return document.Save(path.c_str());
}

// The root element's name is not checked. After a failed load the node stays as constructed, and
// the validity test in LoadFromProject decides the result.
bool Builder::LoadFromFile(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root;
    if (document.Load(path.c_str())) {
        root = document.GetRootNode();
    }
    return LoadFromProject(root, nullptr);
}

// Page states

void Builder::GetPageStatesText(UnicodeString& text)
{
    std::u16string codes;
    // The three flags form a number from 0 to 7, shifted by 33 into printable characters. A state
    // with kept edits alone becomes 33 + 2 = 35, the character #.
    for (const PageState& state : pageStates) {
        codes.push_back(
            static_cast<char16_t>(33 + 4 * state.rebuild + 2 * state.keepEdits + state.localSettings));
    }
    text = UnicodeString(codes.c_str());
}

// Needs exactly one character per page. On a length mismatch it returns false with the states
// already cleared, so the caller has to fill them again, as LoadLocalChanges does.
bool Builder::SetPageStatesText(const UnicodeString& text)
{
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages) {
        return false;
    }
    pageStates.clear();
    if (text.Length() != pages->Count()) {
        return false;
    }
    for (int i = 0; i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!page) {
            continue;
        }
        const int code = static_cast<int>(text.c_str()[i]) - 33;
        PageState state;
        // Assigned directly, since SetChaptersCount would mark the page for a rebuild and drop the
        // edits being restored. The first page is the main page and gets -1.
        state.chaptersCount = i == 0 ? -1 : GetChapterButtons(page, nullptr, false);
        state.rebuild = (code & 4) != 0;
        state.keepEdits = (code & 2) != 0;
        state.localSettings = (code & 1) != 0;
        pageStates.push_back(state);
    }
    return true;
}

void Builder::SaveLocalChanges(const XML::XMLNodeWrapper& node)
{
    UnicodeString text;
    GetPageStatesText(text);
    MenuBase::WriteText(node, u"MenuChanges", text);
}

// Without a usable text, the states are derived from the pages and marked for a rebuild, and the
// result is still true. It is false just for an invalid node or a menu without pages.
bool Builder::LoadLocalChanges(const XML::XMLNodeWrapper& node)
{
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!node.IsValid() || !pages) {
        return false;
    }
    pageStates.clear();
    UnicodeString text;
    if (MenuBase::ReadText(node, u"MenuChanges", text) && SetPageStatesText(text)) {
        return true;
    }
    pageStates.clear();
    for (int i = 0; i < pages->Count(); ++i) {
        PageState state;
        state.chaptersCount = i == 0 ? -1 : GetChapterButtons(pages->GetAt(i), nullptr, false);
        state.rebuild = true;
        pageStates.push_back(state);
    }
    return true;
}

// The stash and the time range

int Builder::StashSurplusPages()
{
    // A non-empty text means a stash is already held; taking another would overwrite the record of
    // the full menu with a reduced one.
    if (!stash.text.IsEmpty()) {
        return 1;
    }
    for (MenuBase::Page* page : stash.pages) {
        page->Release();
    }
    stash.pages.clear();
    stash.lastPagePartial = false;
    GetPageStatesText(stash.text);
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (!pages || static_cast<int>(pageStates.size()) != pages->Count()) {
        return 0;
    }
    int rest = totalChapters;
    int first = -1;
    for (size_t i = 1; i < pageStates.size(); ++i) {
        if (pageStates[i].chaptersCount < 0) {
            continue;
        }
        rest -= pageStates[i].chaptersCount;
        // With pages of 6 and 8 chapters, rest goes to 2 and then -4, so the second page is
        // partial and is stashed with those after it. With 12 chapters rest reaches 0 there, and
        // stashing starts at the third page.
        if (rest <= 0) {
            stash.lastPagePartial = rest < 0;
            first = static_cast<int>(rest < 0 ? i : i + 1);
            break;
        }
    }
    if (first < 0) {
        return 0;
    }
    while (first < pages->Count()) {
        MenuBase::Page* page = pages->GetAt(first);
        if (!page) {
            break;
        }
        // The stash's own reference keeps the page alive after its removal. The index does not
        // advance, because the next page moves into this slot.
        page->AddRef();
        pages->Remove(page);
        stash.pages.push_back(page);
    }
    return 0;
}

// Returns 0 when nothing is stashed and 1 otherwise. Without discard the stash stays held, so a
// later StashSurplusPages leaves it as it is.
int Builder::RestoreSurplusPages(bool discard)
{
    if (stash.text.IsEmpty()) {
        return 0;
    }
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageList* pages = menu ? menu->GetPages() : nullptr;
    if (pages) {
        // With 8 chapters on pages of 6, the stashed second page may have been replaced by a
        // smaller one; that one goes before the original returns.
        if (stash.lastPagePartial && pages->Count() > 0) {
            pages->RemoveAt(pages->Count() - 1);
        }
        for (MenuBase::Page* page : stash.pages) {
            pages->Add(page);
        }
        // Comes after the pages are added, since the text has one character for each page of the
        // full menu.
        SetPageStatesText(stash.text);
    }
    if (discard) {
        for (MenuBase::Page* page : stash.pages) {
            page->Release();
        }
        stash.pages.clear();
        stash.text = UnicodeString();
        stash.lastPagePartial = false;
    }
    return 1;
}

// Limits the menu to the chapters from start up to start + length, measured across the title sets
// in sequence. A pair of -1 lifts the limit, enables the chapters again and restores the stashed
// pages; another negative length is ignored. With outputTimes, durations and marker times are both
// taken from the output and not from the timeline.
void Builder::SetTimeRange(double start, double length, bool outputTimes)
{
    if (start == -1 && length == -1) {
        BuilderUpdate update(this);
        int count = 0;
        for (TitleSet* titleSet : TitleSetsOf(GetProject())) {
            titleSet->rangeStart = -1;
            titleSet->rangeEnd = -1;
            ChapterList* chapters = titleSet->GetChapters();
            for (int i = 0; chapters && i < chapters->GetCount(); ++i) {
                chapters->GetAt(i)->SetEnabled(true);
                ++count;
            }
            if (chapters) {
                rebuildDue = true;
            }
        }
        totalChapters = count;
        RestoreSurplusPages(true);
        return;
    }
    if (length < 0) {
        return;
    }
    if (start < 0) {
        start = 0;
    }
    const double end = start + length;
    BuilderUpdate update(this);
    if (!CheckChapterCounts()) {
        return;
    }
    // Starts from the full menu, so that a second window is not cut out of the first one's reduced
    // pages.
    RestoreSurplusPages(true);
    const std::vector<TitleSet*> sets = TitleSetsOf(GetProject());
    auto durationOf = [&](TitleSet* titleSet) {
        TimeLineEditing::TimeLine* timeline = titleSet->GetTimeLine();
        if (!timeline) {
            return 0.0;
        }
        return outputTimes ? MenuUtils::TitleDuration(timeline) : timeline->GetDuration();
    };
    double position = 0;
    for (TitleSet* titleSet : sets) {
        const double duration = durationOf(titleSet);
        const double last = position + duration;
        double from = -1;
        double to = -1;
        // Ranges are kept in overall time, not relative to the title set. For sets lasting 100 and
        // 50 and a window from 80 to 120, the first gets 80 to 100 and the second 100 to 120.
        if (start >= last || end < position) {
            // Outside the window.
        } else if (position <= start && last <= end) {
            from = start;
            to = last;
        } else if (position <= start) {
            from = start;
            to = end;
        } else if (last <= end) {
            from = position;
            to = last;
        } else {
            from = position;
            to = end;
        }
        titleSet->rangeStart = from;
        titleSet->rangeEnd = to;
        position = last;
    }
    int enabled = 0;
    double offset = 0;
    for (TitleSet* titleSet : sets) {
        TimeLineEditing::TimeLine* timeline = titleSet->GetTimeLine();
        TimeLineEditing::MarkerList* markers = timeline ? timeline->GetMarkers() : nullptr;
        ChapterList* chapters = titleSet->GetChapters();
        for (int j = 0; markers && chapters && j < markers->GetCount(); ++j) {
            // Chapter and marker are paired by index, so the two lists must run in the same order.
            Chapter* chapter = chapters->GetAt(j);
            TimeLineEditing::Marker* marker = markers->GetAt(j);
            if (!chapter || !marker) {
                continue;
            }
            double time = marker->GetTime();
            bool deleted = false;
            if (outputTimes) {
                deleted = !MenuUtils::MapTimeToOutput(timeline, time);
            }
            time += offset;
            // The start belongs to the window and the end does not. In a second set beginning at
            // 100, a marker at 10 lands on 110 and is inside a window of 80 to 120, while one at
            // 20 lands on 120 and is out.
            const bool inside = !deleted && time >= 0 && start <= time && time < end;
            chapter->SetEnabled(inside);
            enabled += inside;
        }
        offset += durationOf(titleSet);
        rebuildDue = true;
    }
    // Must be set before stashing, which measures the pages against this total.
    totalChapters = enabled;
    StashSurplusPages();
}

} // namespace SimpleMenu
