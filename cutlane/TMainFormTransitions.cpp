// The main window's transitions browser: the translated names of the transitions and of their
// categories, the category filter, and the grid's context menu, which puts the selected
// transition at the cursor, the selected one between every two clips, or a random one.

#include "cutlane/TMainForm.h"
#include "cutlane/transitions/BaseEffectItem.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "editor/UndoManager.h"
#include "foundation/TFormProgress.h"
#include "foundation/TListTranslationData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoCompose.h"
#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubview.h"

#include <algorithm>
#include <chrono>

using namespace TimeLineEditing;

namespace {

// The image indices of the category list: all transitions, one category.
constexpr int kAllTransitionsImage = 20;
constexpr int kCategoryImage = 21;
// The longest overlap "Apply Transition to All" makes between two touching clips.
constexpr double kLongestShift = 2000.0;

// The transition chosen in the grid; null without one.
VideoComposeItem* SelectedTransition(MubContainer* container)
{
    MubView* view = container ? container->GetView() : nullptr;
    MubSelectedItems* selected = view ? view->GetSelectedItems() : nullptr;
    return dynamic_cast<VideoComposeItem*>(selected ? selected->GetFirstSelectedItem() : nullptr);
}

} // namespace

UnicodeString TMainForm::TranslateCategoryName(const DisplayNameTable<UnicodeString>* table,
                                               const UnicodeString& word)
{
    return table ? table->Lookup(word) : UnicodeString(u"0");
}

void TMainForm::RefreshTransitionCaptions()
{
    MubView* view = conTransitions->GetView();
    const DisplayNameTable<int32_t>* names =
        ListTranslationData ? ListTranslationData->TransitionNames : nullptr;
    // Without the display-name tables the catalogue keeps its own captions.
    if (!view || !names) {
        return;
    }
    transitions_->BeginUpdate();
    view->BeginUpdate();
    for (MubItem* item = transitions_->GetFirstItem(); item; item = transitions_->GetNextItem(item)) {
        if (auto* transition = dynamic_cast<VideoComposeItem*>(item)) {
            transition->SetCaption(names->Lookup(transition->GetComposeID()));
        }
    }
    view->EndUpdate();
    transitions_->EndUpdate();
}

void TMainForm::FillTransitionCategories()
{
    MubView* view = conTransitionsCategories->GetView();
    if (!view) {
        return;
    }
    const DisplayNameTable<UnicodeString>* names =
        ListTranslationData ? ListTranslationData->CategoryNames : nullptr;
    view->BeginUpdate();
    categories_->BeginUpdate();
    categories_->Clear();
    auto* all = new ExtendedListItem(siLang1->GetText(u"IDS_32"));
    all->SetImageIndex(kAllTransitionsImage);
    categories_->Add(all);
    MubGroups* groups = transitions_->GetGroups();
    int sum = 0;
    for (int n = 0; n < transitions_->GetCategoriesCount(); ++n) {
        const UnicodeString word = transitions_->GetCategoryName(n);
        // Without the display-name tables the English word stands.
        auto* item = new ExtendedListItem(names ? TranslateCategoryName(names, word) : word);
        item->SetImageIndex(kCategoryImage);
        // Every category of the catalogue is enabled, so category n is group n.
        auto* group = groups && n < groups->GetCount() ? dynamic_cast<MubBaseEffectGroup*>(groups->GetItem(n))
                                                       : nullptr;
        if (group && group->GetEnabled()) {
            const int count = group->GetItemsCount();
            item->GetSubItems()->Add(IntToStr(count));
            sum += count;
        }
        categories_->Add(item);
    }
    if (groups) {
        all->GetSubItems()->Add(IntToStr(sum));
    }
    categories_->EndUpdate();
    view->EndUpdate();
    MubSelectedItems* selected = view->GetSelectedItems();
    if (selected) {
        selected->Select(0);
        selected->SetFocusedItemIndex(0);
    }
}

void TMainForm::svTransitionsCategoriesSelectionChange(TObject*, MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubSelectionChangeEventDesc*>(Description);
    if (!change || (change->Kind != sckSelect && change->Kind != sckClear)) {
        return;
    }
    MubSelectedItems* selected = svTransitionsCategories->GetSelectedItems();
    const int index = selected ? selected->GetItemIndex(0) : -1;
    // The first row shows every category (-1), row k category k - 1 alone; with no row chosen
    // every category shows.
    transitions_->SetCategory(std::max(index, 0) - 1);
}

void TMainForm::pmTransitionsPopup(TObject*)
{
    const bool possible = aShowTransitionsPanel->Enabled() && SourceLineCount() > 1;
    const bool chosen = SelectedTransition(conTransitions) != nullptr;
    miAddOrReplaceTransition->SetEnabled(chosen && possible);
    miApplyTransitionToAll->SetEnabled(chosen && possible);
    miApplyRandomTransitions->SetEnabled(possible);
}

void TMainForm::aAddOrReplaceTransitionClick(TObject*)
{
    EditorFrame->InsertEffect(conTransitions, 0);
}

void TMainForm::ApplyTransitionsToAll(const std::function<int32_t()>& idForClip)
{
    SourceLine* line = TimeLine() ? TimeLine()->GetSourceLine() : nullptr;
    if (!line) {
        return;
    }
    TFrameEditor::auto_update batch(EditorFrame);
    ShowProgress(0, true, true);
    std::vector<BaseLineObject*> clips;
    for (BaseLineObject* clip = line->GetFirst(); clip; clip = line->GetNext(clip)) {
        clips.push_back(clip);
    }
    const int count = static_cast<int>(clips.size());
    BaseLineObject* previous = nullptr;
    for (int k = 1; k <= count; ++k) {
        BaseLineObject* clip = clips[k - 1];
        {
            // Each clip is one undo step.
            Undo::auto_multiaction step(EditorFrame->GetUndoManager());
            if (auto* source = dynamic_cast<SourceLineObject*>(clip); source && source->GetVideoCompose()) {
                source->GetVideoCompose()->SetId(idForClip());
            }
            BaseLineObject* next = line->GetNext(clip);
            if (next && next->GetBegin() >= clip->GetEnd()) {
                // Touching clips are made to overlap: by half of the room the clip has after the
                // previous one ends, at most half of the next clip, less a millisecond, and at
                // most two seconds.
                const double room = previous ? clip->GetEnd() - previous->GetEnd()
                                             : (clip->GetEnd() - clip->GetBegin()) * 0.5;
                const double half = std::min(room, (next->GetEnd() - next->GetBegin()) * 0.5);
                const double shift = std::min(half - 1, kLongestShift);
                next->Move(-shift, true);
            }
        }
        previous = clip;
        ShowProgress(k * 100 / count, true, true);
        if (IsProgressCancelled()) {
            break;
        }
    }
    HideProgress();
}

void TMainForm::aApplyTransitionToAllClick(TObject*)
{
    VideoComposeItem* item = SelectedTransition(conTransitions);
    if (!item) {
        return;
    }
    const int32_t id = item->GetComposeID();
    ApplyTransitionsToAll([id] { return id; });
}

int32_t TMainForm::RandomTransitionId()
{
    // A category first, then one of its transitions: every category is equally likely, whatever
    // its size.
    MubGroups* groups = transitions_->GetGroups();
    const int groupCount = groups ? groups->GetCount() : 0;
    const int r1 = groupCount > 0 ? static_cast<int>(random_() % static_cast<uint32_t>(groupCount)) : 0;
    MubGroup* group = groupCount > 0 ? groups->GetItem(r1) : nullptr;
    const int itemCount = group ? group->GetItemsCount() : 0;
    const int r2 = itemCount > 0 ? static_cast<int>(random_() % static_cast<uint32_t>(itemCount)) : 0;
    // A category without transitions gives none (id 0).
    auto* item = itemCount > 0 ? dynamic_cast<VideoComposeItem*>(group->GetItem(r2)) : nullptr;
    return item ? item->GetComposeID() : 0;
}

void TMainForm::aApplyRandomTransitionsClick(TObject*)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    random_.seed(randomSeed_ ? *randomSeed_ : static_cast<uint32_t>(now));
    ApplyTransitionsToAll([this] { return RandomTransitionId(); });
}

void TMainForm::BuildTransitionCommands()
{
    pmTransitions = Make<TPopupMenu>(this, u"pmTransitions");
    pmTransitions->OnPopup = [this](TObject* s) { pmTransitionsPopup(s); };
    auto item = [this](TMenuItem*& field, const char16_t* name, const char16_t* caption, TNotifyEvent click) {
        field = Make<TMenuItem>(this, name).Get();
        field->SetCaption(caption);
        field->OnClick = std::move(click);
        pmTransitions->Items()->Add(field);
    };
    item(miAddOrReplaceTransition, u"miAddOrReplaceTransition", u"Add or Replace Transition",
         [this](TObject* s) { aAddOrReplaceTransitionClick(s); });
    item(miApplyTransitionToAll, u"miApplyTransitionToAll", u"Apply Transition to All",
         [this](TObject* s) { aApplyTransitionToAllClick(s); });
    item(miApplyRandomTransitions, u"miApplyRandomTransitions", u"Apply Random Transitions",
         [this](TObject* s) { aApplyRandomTransitionsClick(s); });
    conTransitions->SetPopupMenu(pmTransitions);
    svTransitionsCategories->OnSelectionChange = [this](TObject* s, MubEventDescription* d) {
        svTransitionsCategoriesSelectionChange(s, d);
    };
}
