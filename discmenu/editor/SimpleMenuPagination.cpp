// The builder's pagination: how many chapters pages the menu has, how many chapter buttons each
// shows, which layout of the style each page is built from, and the rebuild of the pages from
// their states.

#include "discmenu/editor/SimpleMenuBuilder.h"

#include "discmenu/editor/BuilderUpdate.h"
#include "discmenu/model/DrawingGeometry.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <algorithm>

namespace SimpleMenu {

namespace {

// Works in two stages that meet in pageStates, where entry 0 stands for the main page and entry i
// + 1 for chapters page i. SetPageChaptersCount and SetChaptersPerPage change the wanted counts
// and raise rebuildDue but leave the pages alone. ApplyPageStates then has UpdatePageStates
// reconcile those counts with totalChapters and the style's layouts, reloads the pages whose state
// asks for it, and pairs chapters with buttons in page order. The collectors of pages, chapters
// and buttons report zero until GetPages has a list to give.
const char16_t* const kChaptersPageName = u"SimpleMenu.ChaptersPage";

// Changes a state's count (which marks it for a rebuild and drops its edits) only when it differs.
void AssignCount(Builder::PageState& state, int count)
{
    // UpdatePageStates runs at the start of each ApplyPageStates, so assigning an equal count here
    // would rebuild an unchanged page and lose its edits.
    if (state.chaptersCount != count) {
        state.SetChaptersCount(count);
    }
}

void FrameSize(int standard, int& width, int& height)
{
    // Zeroed first, so that a standard for which GetStandardSize sets nothing ends with a width of
    // 0, which TransformBetweenStandards rejects.
    width = 0;
    height = 0;
    MenuBase::GetStandardSize(standard, width, height);
    // The wide DVD standards are drawn on the full frame.
    if (standard == 2) {
        height = 576;
    } else if (standard == 3) {
        height = 480;
    }
}

} // namespace

// Builds the scaling from one standard's frame to the other's. On false, which covers equal
// standards, a null transform and an unknown frame size, the transform is left as it was.
bool TransformBetweenStandards(int from, int to, DrawingBase::Transform* transform)
{
    if (from == to || !transform) {
        return false;
    }
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    FrameSize(from, w1, h1);
    FrameSize(to, w2, h2);
    if (w1 < 1 || h1 < 1 || w2 < 1 || h2 < 1) {
        return false;
    }
    *transform = DrawingBase::Transform();
    // The far corner of the old frame is moved to the origin, scaled there and moved to the far
    // corner of the new one. With widths 100 and 200, x = 50 goes to -50, then -100, then 100, so
    // the net effect is a plain scale.
    transform->SetTranslation(-w1, -h1);
    // The cast keeps the ratio fractional; an integer division of 480 by 576 would give 0 and
    // collapse the page.
    transform->AppendScale(static_cast<double>(w2) / w1, static_cast<double>(h2) / h1);
    transform->AppendTranslation(w2, h2);
    return true;
}

// Null until the builder is initialised and has a menu. The other methods use this as their
// readiness test, so a non-null result also tells them that GetMenu has a menu.
MenuBase::PageList* Builder::GetPages() const
{
    MenuBase::Menu* menu = initialised ? GetMenu() : nullptr;
    return menu ? menu->GetPages() : nullptr;
}

// Looks for an exact match and takes the first one in list order. The layout argument may be null
// when just the existence of a count matters, as in UpdatePageStates; otherwise it is cleared
// first, so a failed search leaves null in it.
bool Builder::FindLayout(int count, MenuStyles::LayoutList* layouts, MenuStyles::Layout** layout)
{
    if (layout) {
        *layout = nullptr;
    }
    if (count < 1 || !layouts) {
        return false;
    }
    for (int i = 0; i < layouts->Count(); ++i) {
        MenuStyles::Layout* item = layouts->GetAt(i);
        if (item && item->GetChaptersCount() == count) {
            if (layout) {
                *layout = item;
            }
            return true;
        }
    }
    return false;
}

// Prefers the largest layout that the chapters can fill, and failing that the smallest one that
// can hold them. With layouts of 2, 4 and 6, five chapters give 4 and one chapter gives 2. The
// result is 0 when no layout has a positive count, and callers that loop on it must stop there.
int Builder::FitLayoutCount(int chapters, MenuStyles::LayoutList* layouts)
{
    int below = 0;
    int above = 0;
    int largest = 0;
    for (int i = 0; layouts && i < layouts->Count(); ++i) {
        MenuStyles::Layout* item = layouts->GetAt(i);
        const int count = item ? item->GetChaptersCount() : 0;
        if (count < 1) {
            continue;
        }
        largest = std::max(largest, count);
        if (count <= chapters) {
            below = std::max(below, count);
        } else if (above == 0 || count < above) {
            above = count;
        }
    }
    return below > 0 ? below : (above > 0 ? above : largest);
}

// Offers the layouts that can be filled with the buttons of this page and the chapters pages after
// it. For pages of 6, 6 and 3 buttons, the second page has 15 - 6 = 9 to work with, so a layout of
// 9 qualifies and one of 10 does not. Results are appended to the list without clearing it.
bool Builder::GetLayoutsForPage(MenuBase::Page* page, std::vector<MenuStyles::Layout*>* list)
{
    MenuBase::PageList* pages = GetPages();
    if (!page || !list || !pages) {
        return false;
    }
    MenuStyles::PageType* type = FindPageType(u"ChaptersPage");
    std::vector<MenuBase::Page*> chaptersPages;
    GetChaptersPages(&chaptersPages, false, false);
    int total = 0;
    int before = 0;
    bool reached = false;
    for (MenuBase::Page* item : chaptersPages) {
        const int buttons = GetChapterButtons(item, nullptr, false);
        // Set before the sums are updated, so the page's own buttons count as available and not as
        // placed before it.
        reached = reached || item == page;
        total += buttons;
        before += reached ? 0 : buttons;
    }
    MenuStyles::LayoutList* layouts = type ? type->GetLayouts() : nullptr;
    for (int i = 0; layouts && i < layouts->Count(); ++i) {
        MenuStyles::Layout* layout = layouts->GetAt(i);
        if (layout && layout->GetChaptersCount() <= total - before) {
            list->push_back(layout);
        }
    }
    return true;
}

// Recognises chapters pages by name and returns them in menu order, the order in which
// ApplyPageStates matches them to states. The list may be null when just the count is wanted.
int Builder::GetChaptersPages(std::vector<MenuBase::Page*>* list, bool append, bool visibleOnly)
{
    if (list && !append) {
        list->clear();
    }
    MenuBase::PageList* pages = GetPages();
    int count = 0;
    for (int i = 0; pages && i < pages->Count(); ++i) {
        MenuBase::Page* page = pages->GetAt(i);
        if (!page || page->GetName() != kChaptersPageName || (visibleOnly && !page->IsVisible())) {
            continue;
        }
        if (list) {
            list->push_back(page);
        }
        ++count;
    }
    return count;
}

// A null title set means the whole project. Unless all is set, disabled chapters are left out,
// which is how the window chosen in SetTimeRange reaches the buttons.
int Builder::GetChapters(TitleSet* titleSet, std::vector<Chapter*>* list, bool append, bool all)
{
    if (list && !append) {
        list->clear();
    }
    if (!GetPages()) {
        return 0;
    }
    if (!titleSet) {
        MenuBase::TitleSetList* sets = GetProject()->GetTitleSets();
        int count = 0;
        for (int i = 0; sets && i < sets->Count(); ++i) {
            if (auto* item = dynamic_cast<TitleSet*>(sets->GetAt(i))) {
                // Passes append as true, because the list was already cleared above and clearing
                // it again would drop the chapters of the earlier title sets.
                count += GetChapters(item, list, true, all);
            }
        }
        return count;
    }
    ChapterList* chapters = titleSet->GetChapters();
    int count = 0;
    for (int i = 0; chapters && i < chapters->GetCount(); ++i) {
        Chapter* chapter = chapters->GetAt(i);
        if (chapter && (all || chapter->IsEnabled())) {
            if (list) {
                list->push_back(chapter);
            }
            ++count;
        }
    }
    return count;
}

// A null page gathers the buttons of the chapters pages, hidden pages included, in page order.
// That form needs a list: with neither page nor list the result is 0 and not a total.
int Builder::GetChapterButtons(MenuBase::Page* page, std::vector<ChapterButton*>* list, bool append)
{
    if (list && !append) {
        list->clear();
    }
    if (!GetPages()) {
        return 0;
    }
    if (!page) {
        if (!list) {
            return 0;
        }
        std::vector<MenuBase::Page*> pages;
        GetChaptersPages(&pages, false, false);
        int count = 0;
        for (MenuBase::Page* item : pages) {
            count += GetChapterButtons(item, list, true);
        }
        return count;
    }
    MenuBase::PageObjectList* objects = page->GetObjects();
    int count = 0;
    for (int i = 0; objects && i < objects->Count(); ++i) {
        if (auto* button = dynamic_cast<ChapterButton*>(objects->GetAt(i))) {
            if (list) {
                list->push_back(button);
            }
            ++count;
        }
    }
    return count;
}

// Gives the page a converter based on the preset's folder when a preset path is known, and none
// otherwise. The converter lives just for the duration of the load.
bool Builder::LoadPageFromLayout(MenuBase::Page* page, const UnicodeString& text)
{
    if (!presetPath.IsEmpty()) {
        EditorBase::PathConverter converter(ExtractFilePath(presetPath));
        return page->LoadFromXmlText(text, &converter);
    }
    return page->LoadFromXmlText(text, nullptr);
}

// Needs a layout with exactly this count and returns false before touching the page when there is
// none. Once a layout is found, the user's work areas and the placeholders are put on the page
// even if the load fails; the result reports the load alone.
bool Builder::ApplyChaptersLayout(MenuBase::Page* page, int count)
{
    MenuStyles::PageType* type = GetPages() && page ? FindPageType(u"ChaptersPage") : nullptr;
    MenuStyles::Layout* layout = nullptr;
    if (!type || !FindLayout(count, type->GetLayouts(), &layout)) {
        return false;
    }
    const bool loaded = LoadPageFromLayout(page, layout->GetPageXml());
    ApplyUserWorkAreas(page);
    ShowPreviewPlaceholders(page);
    rebuildDue = true;
    return loaded;
}

// Makes the chapters states add up to totalChapters, using counts for which the style has a
// layout. Existing states are walked from the front and corrected, surplus ones are cut off, and
// new ones are appended for chapters still without a place. Pages are not touched here.
void Builder::UpdatePageStates()
{
    if (!GetPages()) {
        return;
    }
    const int total = totalChapters;
    if (pageStates.empty()) {
        PageState main;
        main.rebuild = true;
        pageStates.push_back(main);
    }
    MenuStyles::PageType* type = FindPageType(u"ChaptersPage");
    MenuStyles::LayoutList* layouts = type ? type->GetLayouts() : nullptr;
    if (!layouts) {
        return;
    }
    auto exists = [&](int count) { return FindLayout(count, layouts, nullptr); };

    // A positive chaptersPerPage is a uniform setting and is pushed onto the states again on each
    // run. States with kept edits are spared, and so are negative counts.
    if (chaptersPerPage > 0) {
        for (size_t i = 1; i < pageStates.size(); ++i) {
            PageState& state = pageStates[i];
            if (state.chaptersCount >= 0 && !state.keepEdits && state.chaptersCount != chaptersPerPage) {
                state.SetChaptersCount(chaptersPerPage);
            }
        }
    }

    int placed = 0;
    for (size_t i = 1; i < pageStates.size(); ++i) {
        PageState& state = pageStates[i];
        // What this page adds to the chapters placed so far.
        int added = 0;
        if (exists(state.chaptersCount)) {
            added = state.chaptersCount;
        } else {
            // The style has no layout for this count, so the next smaller one is taken. If none
            // exists, the state adds nothing and keeps its count for now.
            int lower = state.chaptersCount - 1;
            while (lower >= 1 && !exists(lower)) {
                --lower;
            }
            if (lower >= 1) {
                AssignCount(state, lower);
                added = lower;
            }
        }
        placed += added;
        const bool last = i + 1 == pageStates.size();
        // This page would go past the total, so its share is taken back and it is fitted to what
        // is left. With layouts of 2, 4 and 6, ten chapters and two states of 6, the second makes
        // 12; placed returns to 6, room is 4 and the state becomes 4.
        if (total < placed) {
            placed -= added;
            const int room = total - placed;
            int fit = room;
            while (fit >= 1 && !exists(fit)) {
                --fit;
            }
            if (fit >= 1) {
                AssignCount(state, fit);
                // The loop's increment cancels this, and i is at least 1, so it cannot wrap. The
                // second pass ends differently because the new count has a layout and is no larger
                // than the room.
                --i; // this same state again
                continue;
            }
            if (room >= 1) {
                // No layout is small enough for the rest: it goes onto the smallest layout that
                // holds it, which then shows fewer chapters than it has buttons. Removing the page
                // instead would have the next step add it back for ever.
                AssignCount(state, FitLayoutCount(room, layouts));
                placed += room;
                pageStates.erase(pageStates.begin() + static_cast<std::ptrdiff_t>(i) + 1, pageStates.end());
                break;
            }
            pageStates.erase(pageStates.begin() + static_cast<std::ptrdiff_t>(i), pageStates.end());
            break;
        }
        // With individual counts, the last page is refitted to the chapters left for it, unless it
        // has kept edits or its count was set by hand. For ten chapters, a single state of 4 and
        // layouts up to 8, it grows to 8 and the loop below adds a page for the other 2.
        if (chaptersPerPage < 0 && !state.keepEdits && last && !lastPageSet) {
            const int rest = total - (placed - added);
            if (rest > 0) {
                placed -= added;
                const int fit = FitLayoutCount(rest, layouts);
                AssignCount(state, fit);
                placed += std::min(fit, rest);
            }
            lastPageSet = false;
        }
    }

    while (total - placed >= 1) {
        const int rest = total - placed;
        const int fit = FitLayoutCount(rest, layouts);
        // Without a usable layout placed could not advance, and the loop would not end.
        if (fit < 1) {
            break;
        }
        PageState state;
        state.SetChaptersCount(fit);
        pageStates.push_back(state);
        // Counts chapters, not buttons. With 15 chapters and layouts of 4 and 6 the pages become
        // 6, 6 and 4, and the last adds 3, so placed stops at exactly 15.
        placed += std::min(fit, rest);
        lastPageSet = false;
    }
}

// Puts a clone in the page's place in the menu and returns it without a reference of its own. On
// success the caller owes the old page one Release; on failure it gets null and owes nothing.
MenuBase::Page* Builder::SwapInClone(MenuBase::Page* page)
{
    MenuBase::PageList* pages = GetPages();
    auto* clone = dynamic_cast<MenuBase::Page*>(page->Clone());
    if (!clone) {
        EditorBase::ReleaseObject(clone);
        return nullptr;
    }
    // The old page must outlive its removal from the list, because its rectangles are still read
    // by TransferObjectRects.
    page->AddRef();
    if (pages->ReplaceChild(page, clone) < 0) {
        page->Release();
        clone->Release();
        return nullptr;
    }
    clone->Release();
    return clone;
}

// Brings the menu's pages into line with the states, then refreshes what depends on the pages. The
// chapters are bound after the pages are rebuilt, since a reload can replace the buttons.
void Builder::ApplyPageStates()
{
    UpdatePageStates();
    MenuBase::PageList* pages = GetPages();
    MenuBase::Menu* menu = GetMenu();
    MenuStyles::MenuType* menuType = GetCurrentMenuType();
    MenuStyles::PageTypeList* pageTypes = menuType ? menuType->GetPageTypes() : nullptr;
    if (!pages || !menuType || !pageTypes || pageTypes->Count() == 0) {
        // With no page types there is nothing to rebuild from, so the requests are dropped instead
        // of staying pending.
        for (PageState& state : pageStates) {
            state.rebuild = false;
        }
        ApplyTranslation();
        return;
    }
    const int designWidth = menuType->GetMenuWidth();
    const int designHeight = menuType->GetMenuHeight();
    BuilderUpdate update(this);

    // Rebuilds page from its layout text; an edited page is rebuilt on a clone that takes over the
    // old page's named objects.
    auto rebuild = [&](MenuBase::Page* page, bool keepEdits, auto&& load) {
        MenuBase::Page* target = page;
        if (keepEdits) {
            target = SwapInClone(page);
            if (!target) {
                return;
            }
        }
        if (load(target)) {
            // Layouts are drawn for the menu type's design size, so a freshly loaded page has to
            // be scaled to the menu. A failed load skips this.
            menu->ScalePageObjects(target, designWidth, designHeight);
        }
        if (target != page) {
            // Comes after the scaling, so that the rectangles carried over from the old page are
            // not scaled with the layout. The Release then pairs with the reference taken in
            // SwapInClone.
            TransferObjectRects(target, page);
            page->Release();
        }
    };

    if (!pageStates.empty() && pageStates[0].rebuild) {
        MenuStyles::PageType* mainType = menuType->FindPageType(u"MainPage");
        MenuBase::Page* main = GetMainPage();
        MenuStyles::LayoutList* layouts = mainType ? mainType->GetLayouts() : nullptr;
        MenuStyles::Layout* layout = layouts ? layouts->GetAt(0) : nullptr;
        if (main && layout && !layout->GetPageXml().IsEmpty()) {
            rebuild(main, pageStates[0].keepEdits, [&](MenuBase::Page* target) {
                const bool loaded = LoadPageFromLayout(target, layout->GetPageXml());
                ApplyUserWorkAreas(target);
                ShowPreviewPlaceholders(target);
                return loaded;
            });
        }
        pageStates[0].rebuild = false;
    }

    std::vector<MenuBase::Page*> chaptersPages;
    GetChaptersPages(&chaptersPages, false, false);
    const int stateCount = static_cast<int>(pageStates.size()) - 1;
    // Covers the longer of the two lists, so that missing pages are created and surplus ones
    // removed in the same walk.
    const int walk = std::max(stateCount, static_cast<int>(chaptersPages.size()));
    for (int i = 0, page = 0; i < walk; ++i) {
        if (i >= stateCount) {
            // A chapters page without a state goes.
            if (page < static_cast<int>(chaptersPages.size())) {
                // The index stays put after a removal because the next page moves into its slot.
                // With two states and four pages, both removals take index 2.
                pages->Remove(chaptersPages[static_cast<size_t>(page)]);
                chaptersPages.erase(chaptersPages.begin() + page);
            }
            continue;
        }
        PageState& state = pageStates[static_cast<size_t>(i) + 1];
        if (state.rebuild) {
            const int count = state.chaptersCount;
            if (page < static_cast<int>(chaptersPages.size())) {
                // After a swap the vector still holds the old page, so this entry must not be used
                // again; the buttons are collected afresh from the menu below.
                rebuild(chaptersPages[static_cast<size_t>(page)], state.keepEdits,
                        [&](MenuBase::Page* target) { return ApplyChaptersLayout(target, count); });
            } else if (MenuBase::Page* created = CreateChaptersPage()) {
                ApplyChaptersLayout(created, count);
                created->SetVisible(true);
                pages->Add(created);
                menu->ScalePageObjects(created, designWidth, designHeight);
                created->Release();
            }
            state.rebuild = false;
        }
        ++page;
    }

    std::vector<Chapter*> chapters;
    std::vector<ChapterButton*> buttons;
    GetChapters(nullptr, &chapters, false, false);
    GetChapterButtons(nullptr, &buttons, true);
    // A remainder page may hold more buttons than there are chapters left: the surplus buttons
    // are hidden.
    if (!buttons.empty() && buttons.size() >= chapters.size()) {
        // Chapters and buttons are paired by position. With 15 chapters and 16 buttons the first
        // 15 pairs are bound and the last button is hidden. With fewer buttons than chapters this
        // block is skipped and nothing is rebound.
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i < chapters.size()) {
                buttons[i]->SetChapter(chapters[i]);
                buttons[i]->SetVisible(true);
            } else {
                buttons[i]->SetVisible(false);
            }
        }
    }
    for (int i = 0; i < pages->Count(); ++i) {
        for (int k = 0; k < 3; ++k) {
            MenuWorkAreas::WorkArea* area = GetWorkArea(pages->GetAt(i), k);
            // An area with a file keeps its content; the others get their own clone of the hint,
            // or are emptied when hints are off.
            if (!area || !area->GetFilePath().IsEmpty()) {
                continue;
            }
            if (showWorkAreaHints && workAreaHint) {
                auto* copy = dynamic_cast<MenuBase::ButtonContent*>(workAreaHint->Clone());
                area->SetContent(copy);
                EditorBase::ReleaseObject(copy);
            } else {
                area->SetContent(nullptr);
            }
        }
    }
    SetChaptersButtonVisible(!chapters.empty());
    RequestVideoPreviews();
    UpdatePageTitle(nullptr);
    ApplyTranslation();
}

// Spreads the chapters evenly, with a smaller last page for the remainder. With 14 chapters, a
// count of 6 and layouts of 2, 4 and 6, the pages become 6, 6 and 2.
bool Builder::SetChaptersPerPage(int count)
{
    if (!GetPages()) {
        return false;
    }
    BuilderUpdate update(this);
    bool done = false;
    // Run on the spot as a lambda, so that its early returns still reach the flags set after it.
    [&] {
        if (count > GetMaxChaptersOnPage() || count < 1) {
            return;
        }
        const int total = totalChapters;
        int placed = 0;
        for (size_t i = 1; i < pageStates.size(); ++i) {
            if (pageStates[i].chaptersCount == -1) {
                continue;
            }
            if (total - placed < count) {
                pageStates.erase(pageStates.begin() + static_cast<std::ptrdiff_t>(i), pageStates.end());
                break;
            }
            if (SetPageChaptersCount(count, static_cast<int>(i) - 1)) {
                placed += count;
                // An empty state is appended while chapters remain, which gives the loop another
                // page to fill and lets SetPageChaptersCount find it by index.
                if (i + 1 == pageStates.size() && total - placed > 0) {
                    PageState state;
                    state.SetChaptersCount(0);
                    pageStates.push_back(state);
                }
            }
        }
        if (placed == 0) {
            return;
        }
        if (total - placed > 0) {
            if (pageStates.back().chaptersCount != 0) {
                PageState state;
                state.SetChaptersCount(0);
                pageStates.push_back(state);
            }
            // Converts to the zero-based chapters page index, which leaves out the main page's
            // entry.
            const int last = static_cast<int>(pageStates.size()) - 2;
            int fit = total - placed;
            while (fit >= 1 && !SetPageChaptersCount(fit, last)) {
                --fit;
            }
            if (fit < 1) {
                return;
            }
            placed += fit;
        }
        // Has to come after the last SetPageChaptersCount, which resets it to -1 on a change.
        chaptersPerPage = count;
        done = true;
    }();
    rebuildDue = true;
    // The same calls may have marked the last page as set by hand; here its count is just the
    // remainder, so the mark is taken off again.
    lastPageSet = false;
    return done;
}

// The index counts chapters pages from zero. The count is accepted when the style has a layout for
// it and enough chapters remain after the pages before this one: with 14 chapters and 12 already
// placed, 2 passes and 4 fails.
bool Builder::SetPageChaptersCount(int count, int index)
{
    if (!GetPages() || index < 0 || index >= static_cast<int>(pageStates.size()) - 1) {
        return false;
    }
    BuilderUpdate update(this);
    PageState& state = pageStates[static_cast<size_t>(index) + 1];
    if (state.chaptersCount == count) {
        state.rebuild = false;
        return true;
    }
    MenuStyles::PageType* type = FindPageType(u"ChaptersPage");
    if (!type || !FindLayout(count, type->GetLayouts(), nullptr)) {
        return false;
    }
    int before = 0;
    // Entries 1 to index are the chapters pages before this one; a negative count adds nothing.
    for (int i = 1; i <= index; ++i) {
        before += std::max(0, pageStates[static_cast<size_t>(i)].chaptersCount);
    }
    if (totalChapters - before < count) {
        return false;
    }
    state.SetChaptersCount(count);
    // True for the last chapters page. The mark keeps UpdatePageStates from refitting a count that
    // was asked for explicitly.
    if (index + 2 == static_cast<int>(pageStates.size())) {
        lastPageSet = true;
    }
    // One page now has its own count, so a uniform setting must not overwrite it in the next
    // UpdatePageStates.
    chaptersPerPage = -1;
    rebuildDue = true;
    return true;
}

// Carries the positions of the named objects from the old page to its rebuilt clone, but just
// across a change of standard. Otherwise the clone keeps the positions its layout gave it.
void Builder::TransferObjectRects(MenuBase::Page* newPage, MenuBase::Page* oldPage)
{
    MenuBase::Menu* menu = GetMenu();
    MenuBase::PageObjectList* to = newPage ? newPage->GetObjects() : nullptr;
    MenuBase::PageObjectList* from = oldPage ? oldPage->GetObjects() : nullptr;
    if (!menu || !to || !from || menu->GetPreviousStandard() == menu->GetStandard()) {
        return;
    }
    DrawingBase::Transform transform;
    if (!TransformBetweenStandards(menu->GetPreviousStandard(), menu->GetStandard(), &transform)) {
        return;
    }
    // Between standards of the same kind the menu has already scaled the old page to the new
    // frame: the rectangles are copied as they stand, or they would be scaled twice.
    if (!menu->IsStandardKindChanged()) {
        transform = DrawingBase::Transform();
    }
    auto named = [](MenuBase::PageObjectList* list, const char16_t* name) {
        std::vector<MenuBase::PageObject*> found;
        for (int i = 0; i < list->Count(); ++i) {
            MenuBase::PageObject* object = list->GetAt(i);
            if (object && object->GetName() == name) {
                found.push_back(object);
            }
        }
        return found;
    };
    BuilderUpdate update(this);
    for (const char16_t* name :
         {u"SimpleMenu.PageTitle", u"SimpleMenu.PlayButton", u"SimpleMenu.ChaptersButton",
          u"SimpleMenu.PrevButton", u"SimpleMenu.MainButton", u"SimpleMenu.NextButton",
          u"SimpleMenu.ChapterButton"}) {
        const std::vector<MenuBase::PageObject*> olds = named(from, name);
        const std::vector<MenuBase::PageObject*> news = named(to, name);
        // Objects of the same name are paired by their order on the page, so the third old chapter
        // button gives its place to the third new one. Surplus objects on either side are passed
        // over.
        for (size_t j = 0; j < std::min(olds.size(), news.size()); ++j) {
            DrawingBase::Rect* source = olds[j]->GetRect();
            DrawingBase::Rect* target = news[j]->GetRect();
            if (!source || !target) {
                break;
            }
            target->CopyCoords(source);
            target->ApplyTransform(transform, 0, nullptr);
        }
    }
}

} // namespace SimpleMenu
