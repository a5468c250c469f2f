// The main window's transitions browser: translated captions and category names, the category
// list with its counts and the filter it sets, the grid's context menu and its three commands
// ("Apply Transition to All" on touching, short and overlapping clips, Cancel after the first clip
// undone in one step, random transitions drawn from the window's own seeded generator).

#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "shell/TPCConfigData.h"

#include "cutlane/transitions/BaseEffectItem.h"
#include "cutlane/transitions/TransitionCatalogue.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "editor/UndoManager.h"
#include "foundation/TFormProgress.h"
#include "foundation/TListTranslationData.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoCompose.h"
#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubstandardlistitemview.h"
#include "widgets/itemview/Mubview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;

std::string Clip(int seconds)
{
    const std::string d = std::to_string(seconds);
    return TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=" + d, "-c:v", "mpeg4", "-an"},
        "editing-" + d + "s.avi");
}

// Presses the progress window's Cancel while the first clip gets its transition.
class CancelAtFirstChange : public NullTimeLineEventsReceiver
{
public:
    void OnComposeChange(TimeLineObject*, bool before) override
    {
        if (!before && FormProgress && !pressed) {
            pressed = true;
            FormProgress->btnCancelClick(FormProgress->btnCancel);
        }
    }
    bool pressed = false;
};

class MainFormTransitionsTest : public ::testing::Test
{
protected:
    // First, so that the window goes before the program's globals.
    MainFormTesting::ProgramGlobals globals;

    void SetUp() override
    {
        names = std::make_unique<TListTranslationData>(nullptr);
        ListTranslationData = names.get();
        form = std::make_unique<TMainForm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        ListTranslationData = nullptr;
        names.reset();
    }
    SourceLine* Line() { return form->EditorFrame->GetTimeLine()->GetSourceLine(); }
    std::vector<BaseLineObject*> Clips()
    {
        std::vector<BaseLineObject*> clips;
        for (BaseLineObject* clip = Line()->GetFirst(); clip; clip = Line()->GetNext(clip)) {
            clips.push_back(clip);
        }
        return clips;
    }
    void Import(std::initializer_list<int> seconds)
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        for (int s : seconds) {
            const std::string clip = Clip(s);
            ASSERT_FALSE(clip.empty());
            ASSERT_TRUE(form->ImportFile(UnicodeString(clip)));
        }
    }
    MubSelectedItems* GridSelection() { return form->conTransitions->GetView()->GetSelectedItems(); }
    // Chooses the grid's item at an index; its transition id.
    int32_t ChooseTransition(int index)
    {
        GridSelection()->Clear();
        GridSelection()->Select(index);
        auto* item = dynamic_cast<VideoComposeItem*>(form->TransitionsCollection()->GetItem(index));
        return item ? item->GetComposeID() : 0;
    }
    static int TransitionOf(BaseLineObject* clip)
    {
        return static_cast<SourceLineObject*>(clip)->GetVideoCompose()->GetId();
    }

    std::unique_ptr<TListTranslationData> names;
    std::unique_ptr<TMainForm> form;
};

TEST(MainFormTransitionNames, CategoryNamesAreLookedUpExactly)
{
    DisplayNameTable<UnicodeString> table;
    table.Append(u"Fade", u"Blende");
    table.Append(u"Wipe", u"Wischen");
    table.Append(u"Fade", u"second");
    struct Case
    {
        const char16_t* word;
        const char16_t* text;
    };
    for (const Case& c : {Case{u"Fade", u"Blende"}, Case{u"Wipe", u"Wischen"}, Case{u"fade", u"0"},
                          Case{u"Push", u"0"}, Case{u"", u"0"}}) {
        EXPECT_EQ(TMainForm::TranslateCategoryName(&table, c.word), UnicodeString(c.text));
    }
    EXPECT_EQ(TMainForm::TranslateCategoryName(nullptr, u"Fade"), u"0");
}

TEST_F(MainFormTransitionsTest, CaptionsAndCategoriesAreTranslatedAndCounted)
{
    VideoComposeCollection* grid = form->TransitionsCollection();
    ASSERT_GT(grid->GetCount(), 0);
    for (int i = 0; i < grid->GetCount(); ++i) {
        auto* item = dynamic_cast<VideoComposeItem*>(grid->GetItem(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCaption(), names->TransitionNames->Lookup(item->GetComposeID())) << i;
    }
    const int total = grid->GetCount();
    MubStandardListCollection* categories = form->TransitionCategories();
    const int count = grid->GetCategoriesCount();
    // The window fills the catalogue again while it sets itself up: one row per category of the
    // catalogue, each counting that category's own transitions.
    const auto catalogue = TransitionCategories();
    ASSERT_EQ(count, static_cast<int>(catalogue.size()));
    ASSERT_EQ(categories->GetCount(), count + 1);
    auto* all = dynamic_cast<ExtendedListItem*>(categories->GetItem(0));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetCaption(), u"All transitions");
    EXPECT_EQ(all->GetImageIndex(), 20);
    ASSERT_EQ(all->GetSubItems()->Count(), 1);
    EXPECT_EQ(all->GetSubItems()->Strings(0), IntToStr(total)) << "the sum of the categories";
    MubGroups* groups = grid->GetGroups();
    for (int n = 0; n < count; ++n) {
        auto* row = dynamic_cast<ExtendedListItem*>(categories->GetItem(n + 1));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetCaption(), names->CategoryNames->Lookup(grid->GetCategoryName(n)));
        EXPECT_EQ(row->GetImageIndex(), 21);
        EXPECT_EQ(row->GetSubItems()->Strings(0), IntToStr(groups->GetItem(n)->GetItemsCount()));
        const auto inCategory = std::count_if(Transitions().begin(), Transitions().end(),
                                              [n](const TransitionEntry& t) { return t.Category == n; });
        EXPECT_EQ(row->GetSubItems()->Strings(0), IntToStr(static_cast<int>(inCategory))) << n;
    }
    // The rows are painted in columns, so the numbers show beside the names.
    auto* rows = dynamic_cast<MubStandardListItemView*>(form->conTransitionsCategories->GetItemView());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetLayout(), lColumns);
    MubSelectedItems* selected = form->svTransitionsCategories->GetSelectedItems();
    EXPECT_EQ(selected->GetItemIndex(0), 0) << "the first row is chosen";
    EXPECT_EQ(selected->GetFocusedItemIndex(), 0);

    // Choosing row k shows category k - 1 alone; the first row shows them all.
    for (int row : {3, count, 0}) {
        SCOPED_TRACE(row);
        selected->Clear();
        selected->Select(row);
        EXPECT_EQ(grid->GetCount(), row == 0 ? total : groups->GetItem(row - 1)->GetItemsCount());
    }
}

TEST_F(MainFormTransitionsTest, ContextMenuOffersTheCommandsForTwoClipsOrMore)
{
    struct Case
    {
        const char* name;
        int clips;
        bool chosen;
        bool panel;
        bool add;
        bool random;
    };
    const Case cases[] = {
        {"no clips", 0, true, true, false, false},
        {"one clip", 1, true, true, false, false},
        {"two clips, a transition chosen", 2, true, true, true, true},
        {"two clips, none chosen", 2, false, true, false, true},
        {"transitions off", 2, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (Line()->GetCount() < c.clips) {
            Import({2});
        }
        GridSelection()->Clear();
        if (c.chosen) {
            GridSelection()->Select(0);
        }
        form->aShowTransitionsPanel->SetEnabled(c.panel);
        form->pmTransitionsPopup(form->pmTransitions);
        EXPECT_EQ(form->miAddOrReplaceTransition->Enabled(), c.add);
        EXPECT_EQ(form->miApplyTransitionToAll->Enabled(), c.add);
        EXPECT_EQ(form->miApplyRandomTransitions->Enabled(), c.random);
    }
    EXPECT_EQ(form->miAddOrReplaceTransition->Caption(), u"Add or Replace Transition");
    EXPECT_EQ(form->miApplyTransitionToAll->Caption(), u"Apply Transition to All");
    EXPECT_EQ(form->miApplyRandomTransitions->Caption(), u"Apply Random Transitions");
    EXPECT_EQ(form->conTransitions->PopupMenu(), form->pmTransitions);
}

TEST_F(MainFormTransitionsTest, ApplyTransitionToAllMakesTouchingClipsOverlap)
{
    struct Case
    {
        const char* name;
        std::vector<int> seconds;
        double secondBegin; // where the second clip is put before the command
        double secondAfter;
    };
    const Case cases[] = {
        // d = 5000, g = min(5000, 5000), the shift min(4999, 2000).
        {"two touching clips of 10 s", {10, 10}, 10000, 8000},
        // g = min(1500, 1000), the shift 999.
        {"3 s before 2 s", {3, 2}, 3000, 2001},
        {"clips that overlap already", {10, 10}, 9000, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        form = std::make_unique<TMainForm>(nullptr);
        for (int s : c.seconds) {
            Import({s});
        }
        std::vector<BaseLineObject*> clips = Clips();
        ASSERT_EQ(clips.size(), 2u);
        clips[1]->Move(c.secondBegin - clips[1]->GetBegin(), true);
        ASSERT_EQ(clips[1]->GetBegin(), c.secondBegin);
        const int32_t id = ChooseTransition(5);
        const int before = TransitionOf(clips[0]);
        ASSERT_GT(id, 0);
        ASSERT_NE(id, before);
        Undo::UndoManager* undo = form->EditorFrame->GetUndoManager();
        const int steps = undo->GetCount();
        form->miApplyTransitionToAll->Click();
        EXPECT_EQ(TransitionOf(clips[0]), id);
        EXPECT_EQ(TransitionOf(clips[1]), id) << "the last clip too";
        EXPECT_EQ(clips[1]->GetBegin(), c.secondAfter);
        EXPECT_EQ(FormProgress, nullptr) << "the progress window closes";
        EXPECT_EQ(undo->GetCount(), steps + 2) << "one step for each clip";
        ASSERT_TRUE(undo->Undo());
        ASSERT_TRUE(undo->Undo());
        clips = Clips();
        EXPECT_EQ(TransitionOf(clips[0]), before);
        EXPECT_EQ(clips[1]->GetBegin(), c.secondBegin);
    }
}

TEST_F(MainFormTransitionsTest, CancelAfterTheFirstClipKeepsOneStepOfWork)
{
    Import({10, 10, 10});
    const int32_t id = ChooseTransition(5);
    const int before = TransitionOf(Clips()[1]);
    ASSERT_GT(id, 0);
    ASSERT_NE(id, before);
    CancelAtFirstChange cancel;
    form->EditorFrame->GetTimeLine()->GetEventsDispatcher()->AddReceiver(&cancel);
    Undo::UndoManager* undo = form->EditorFrame->GetUndoManager();
    const int steps = undo->GetCount();
    form->aApplyTransitionToAllClick(nullptr);
    form->EditorFrame->GetTimeLine()->GetEventsDispatcher()->RemoveReceiver(&cancel);
    ASSERT_TRUE(cancel.pressed);
    std::vector<BaseLineObject*> clips = Clips();
    EXPECT_EQ(TransitionOf(clips[0]), id);
    EXPECT_EQ(TransitionOf(clips[1]), before) << "the loop ended after the first clip";
    EXPECT_EQ(clips[1]->GetBegin(), 8000.0);
    EXPECT_EQ(undo->GetCount(), steps + 1);
    ASSERT_TRUE(undo->Undo());
    clips = Clips();
    EXPECT_EQ(TransitionOf(clips[0]), before);
    EXPECT_EQ(clips[1]->GetBegin(), 10000.0);
    EXPECT_EQ(clips[2]->GetBegin(), 20000.0);
}

TEST_F(MainFormTransitionsTest, RandomTransitionsComeFromTheSeededGenerator)
{
    Import({10, 10, 10});
    GridSelection()->Clear();
    VideoComposeCollection* grid = form->TransitionsCollection();
    MubGroups* groups = grid->GetGroups();
    // The same draws from a generator of the same seed: a category, then one of its transitions.
    const auto expected = [&](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<int> ids;
        for (int k = 0; k < 3; ++k) {
            MubGroup* group = groups->GetItem(static_cast<int>(random() % groups->GetCount()));
            MubItem* item = group->GetItem(static_cast<int>(random() % group->GetItemsCount()));
            ids.push_back(dynamic_cast<VideoComposeItem*>(item)->GetComposeID());
        }
        return ids;
    };
    for (uint32_t seed : {7u, 12345u}) {
        SCOPED_TRACE(seed);
        form->SetRandomTransitionsSeed(seed);
        form->miApplyRandomTransitions->Click();
        std::vector<int> ids;
        for (BaseLineObject* clip : Clips()) {
            ids.push_back(TransitionOf(clip));
        }
        EXPECT_EQ(ids, expected(seed));
    }
    EXPECT_NE(expected(7), expected(12345));
}

TEST_F(MainFormTransitionsTest, AddOrReplacePutsTheChosenTransitionAtTheCursor)
{
    Import({10, 10});
    const int32_t id = ChooseTransition(5);
    ASSERT_GT(id, 0);
    form->EditorFrame->SetCursorTime(5000);
    form->miAddOrReplaceTransition->Click();
    const std::vector<BaseLineObject*> clips = Clips();
    EXPECT_EQ(TransitionOf(clips[0]), id);
    EXPECT_EQ(clips[1]->GetBegin(), 8000.0) << "a transition of 2000 ms";
}

} // namespace
