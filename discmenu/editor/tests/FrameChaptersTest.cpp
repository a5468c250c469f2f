// The chapters panel on a timeline of colour clips: which actions it offers, adding chapters by
// key (the 1000 ms and 500 ms rules, the limit of 100), the three automatic settings with their
// brackets and undo step, names and durations, removing, stepping with wrap-around and renaming.

#include "ChaptersPanelSupport.h"

#include "discmenu/editor/Formduration.h"

#include "foundation/TFormProgress.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#include <gtest/gtest.h>

namespace {

using namespace ChaptersTest;

// Drives a chapters panel through key presses, actions and direct calls on a timeline filled with
// clips, then compares what the markers, the panel's list and the noted events say. The fixture
// supplies the shared panel, timeline, undo list and notes, and a test adds clips before it
// expects a chapter to be accepted. The position set with SetCurrentTime decides both where Insert
// adds and which chapter is selected. Undo counts are compared with a number taken beforehand, and
// events are cleared just before the call under test.
class FrameChaptersTest : public ChaptersFixture
{
};

TEST_F(FrameChaptersTest, AnEmptyTimelineOffersOnlyTheAutoSetParent)
{
    // No timeline, then one of duration 0.
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached);
        // Both passes must give the same result: a missing timeline and one without clips leave
        // equally little to set chapters on.
        panel_->SetTimeLine(attached ? timeLine_.get() : nullptr, &undo_);
        for (TAction* action :
             {panel_->aAdd, panel_->aAddByScene, panel_->aAddByTime, panel_->aAddBySource, panel_->aRemove,
              panel_->aRemoveAll, panel_->aUpdateImages, panel_->aNext, panel_->aPrev, panel_->aRename}) {
            EXPECT_FALSE(action->Enabled()) << Utf8(action->Name());
        }
        // The parent action stays enabled although the three settings and the button are disabled.
        EXPECT_TRUE(panel_->aAutoAdd->Enabled());
        EXPECT_FALSE(panel_->btnAutoSetChapters->Enabled());
    }
    EXPECT_TRUE(panel_->lblDescription->Visible());
    EXPECT_GT(noted_.actionUpdates, 0);
    // Insert does nothing while the action is disabled.
    PressKey(VK_INSERT);
    // The loop's last pass left the timeline attached, so this count would show a chapter added by
    // the key.
    EXPECT_EQ(0, timeLine_->GetMarkers()->GetCount());

    // One clip lifts the duration above 0, which is enough for adding. Remove still needs a
    // chapter at the position.
    AddClips({60000});
    panel_->SetCurrentTime(0);
    EXPECT_TRUE(panel_->aAdd->Enabled());
    EXPECT_TRUE(panel_->btnAutoSetChapters->Enabled());
    EXPECT_FALSE(panel_->aRemove->Enabled());
}

TEST_F(FrameChaptersTest, InsertAddsOneChapterAndRefusesOneCloserThanASecond)
{
    AddClips({60000});
    BoxCloser boxes;
    const int steps = undo_.GetCount();
    // The fraction is dropped, not rounded: 10000.7 becomes 10000, and the chapter lands on that
    // whole millisecond.
    panel_->SetCurrentTime(10000.7);
    EXPECT_EQ(10000, panel_->GetCurrentTime());
    PressKey(VK_INSERT);
    ASSERT_EQ(std::vector<double>({10000}), MarkerTimes());
    EXPECT_EQ(std::vector<std::string>({"Chapter 1"}), Captions());
    EXPECT_EQ(steps + 1, undo_.GetCount()) << "one undo step";
    EXPECT_FALSE(panel_->lblDescription->Visible());
    EXPECT_EQ(0, panel_->GetSelectedIndex()) << "the chapter at the position is selected";

    // The second press at the same place: the action is disabled, nothing happens.
    EXPECT_FALSE(panel_->aAdd->Enabled());
    PressKey(VK_INSERT);
    EXPECT_EQ(1, timeLine_->GetMarkers()->GetCount());
    EXPECT_TRUE(boxes.texts.empty());

    // 700 ms away the action is enabled, and the interval rule refuses the chapter.
    panel_->SetCurrentTime(10700);
    // 700 ms lies between the two rules. It is too far from 10000 for that chapter to count as the
    // one at the position, so nothing is selected and adding is offered, yet it is under the 1000
    // ms a new chapter needs.
    EXPECT_TRUE(panel_->aAdd->Enabled());
    EXPECT_EQ(-1, panel_->GetSelectedIndex());
    PressKey(VK_INSERT);
    EXPECT_EQ(1, timeLine_->GetMarkers()->GetCount());
    EXPECT_EQ(
        std::vector<std::string>({"Interval between chapters must be not less than 1000 milliseconds."}),
        boxes.texts);

    // 1000 ms away it is added.
    panel_->SetCurrentTime(11000);
    // 11000 - 10000 is exactly 1000, so the bound itself is allowed.
    PressKey(VK_INSERT);
    EXPECT_EQ(std::vector<double>({10000, 11000}), MarkerTimes());
    EXPECT_EQ(steps + 2, undo_.GetCount());
    // One undo takes back just the second chapter, because each Insert made a step of its own.
    ASSERT_TRUE(undo_.Undo());
    EXPECT_EQ(std::vector<double>({10000}), MarkerTimes());
    EXPECT_EQ(1, panel_->colChapters->GetCount()) << "the list follows the undo";
}

TEST_F(FrameChaptersTest, TheHundredAndFirstChapterIsRefused)
{
    AddClips({300000});
    BoxCloser boxes;
    for (int i = 0; i < 100; ++i) {
        // The chapters run from 0 to 99000, spaced by the smallest interval the panel accepts.
        ASSERT_TRUE(panel_->AddChapterAt(1000.0 * i)) << i;
    }
    EXPECT_EQ(100, panel_->colChapters->GetCount());
    panel_->SetCurrentTime(200000);
    // The position is far from every chapter, so the interval rule cannot be what refuses here. A
    // full list does not disable the action; the limit is checked when it runs, and the user gets
    // a message.
    ASSERT_TRUE(panel_->aAdd->Enabled());
    PressKey(VK_INSERT);
    EXPECT_EQ(100, timeLine_->GetMarkers()->GetCount());
    EXPECT_EQ(std::vector<std::string>({"Maximal number of chapters is 100."}), boxes.texts);
    // 500 is exactly 500 ms away from both the chapter at 0 and the one at 1000.
    EXPECT_FALSE(panel_->AddChapterAt(500.0)) << "within 500 ms of a chapter";
}

TEST_F(FrameChaptersTest, AtATimeIntervalSetsChaptersFromZero)
{
    struct Case
    {
        double duration;
        int interval;
        std::vector<double> expected; // empty: checked by count
        int count;
        int limitMessages;
    };
    // Twelve minutes at five give 0, 300000 and 600000, as 900000 is past the end. In five minutes
    // the second chapter would fall on the end itself, so just 0 remains. The last case has room
    // for 300 chapters, stops at 100 and shows one message.
    const std::vector<Case> cases = {
        {12 * 60000.0, 300000, {0, 300000, 600000}, 3, 0},
        {5 * 60000.0, 300000, {0}, 1, 0},
        {300000.0, 1000, {}, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // The cases share one timeline. Each expected list holds that case's chapters alone, so
        // those set by the case before must be gone as well.
        timeLine_->GetSourceLine()->Clear();
        AddClips({c.duration});
        AnswerIntervalWith(mrOk, c.interval);
        BoxCloser boxes;
        noted_.events.clear();
        panel_->aAddByTime->Execute();
        if (!c.expected.empty()) {
            EXPECT_EQ(c.expected, MarkerTimes());
        }
        EXPECT_EQ(c.count, panel_->colChapters->GetCount());
        EXPECT_EQ(c.limitMessages, static_cast<int>(boxes.texts.size()));
        // The whole list is compared: one opening and one closing event with nothing between, also
        // when the limit cuts the setting short.
        EXPECT_EQ(std::vector<std::string>({"AutoSet(1)", "AutoSet(0)"}), noted_.events);
        EXPECT_EQ(c.interval, panel_->GetInterval());
    }
    EXPECT_EQ(1000, dialogNote_.minimum);
    EXPECT_FALSE(dialogNote_.showApplyToAll);
    EXPECT_EQ(u"Interval", dialogNote_.caption);
}

// Without a factory of its own the panel asks through the duration dialog: it shows the last
// interval, refuses less than a second and its OK gives the chapters.
TEST_F(FrameChaptersTest, TheDurationDialogAsksTheInterval)
{
    AddClips({12 * 60000.0});
    // Starting values no dialog would offer, so the checks below fail if it never appears.
    int shown = -1;
    int least = -1;
    UnicodeString caption;
    TTimer answer(nullptr);
    answer.SetInterval(20);
    // Execute does not return until the dialog is answered, so the answer has to come from a timer
    // that fires while the dialog is open.
    answer.SetOnTimer([&](TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            auto* dialog = dynamic_cast<TFormDuration*>(Screen->Forms(i));
            // A result other than 0 means the dialog is already answered, and a later tick must
            // leave it alone.
            if (dialog && dialog->Visible() && dialog->ModalResult() == 0) {
                shown = dialog->TimeEdit->GetValue();
                least = dialog->TimeEdit->MinValue();
                caption = dialog->Caption();
                dialog->TimeEdit->SetValue(240000);
                dialog->OkButtonClick(dialog->OkButton);
            }
        }
    });
    panel_->aAddByTime->Execute();
    EXPECT_EQ(panel_->GetInterval(), 240000);
    EXPECT_EQ(shown, 300000) << "the first use offers five minutes";
    EXPECT_EQ(least, 1000);
    EXPECT_EQ(caption, u"Interval");
    // 720000 would be the next multiple of 240000, but it is the end of the timeline and gets no
    // chapter.
    EXPECT_EQ(MarkerTimes(), (std::vector<double>{0, 240000, 480000}));
}

TEST_F(FrameChaptersTest, AtATimeIntervalIsOneUndoStepAndCancelChangesNothing)
{
    AddClips({12 * 60000.0});
    // 42000 is no multiple of either interval used below, so it shows plainly whether the old
    // chapters were kept or replaced.
    ASSERT_TRUE(panel_->AddChapterAt(42000));
    const int steps = undo_.GetCount();

    AnswerIntervalWith(mrCancel, 60000);
    panel_->aAddByTime->Execute();
    EXPECT_EQ(std::vector<double>({42000}), MarkerTimes());
    EXPECT_EQ(300000, panel_->GetInterval()) << "Cancel keeps the interval";
    EXPECT_EQ(1, dialogNote_.shown);
    EXPECT_EQ(300000, dialogNote_.setupValue);

    AnswerIntervalWith(mrOk, 240000);
    panel_->aAddByTime->Execute();
    EXPECT_EQ(std::vector<double>({0, 240000, 480000}), MarkerTimes());
    EXPECT_EQ(steps + 1, undo_.GetCount()) << "the removal and the new chapters are one step";
    // A single undo must both take out the three new chapters and bring back the old one.
    ASSERT_TRUE(undo_.Undo());
    EXPECT_EQ(std::vector<double>({42000}), MarkerTimes());
    EXPECT_EQ(1, panel_->colChapters->GetCount());
    // The next use starts from the interval taken last.
    AnswerIntervalWith(mrCancel, 0);
    panel_->aAddByTime->Execute();
    // The undo above restored the chapters but not the interval, which stays at the last one
    // confirmed with OK.
    EXPECT_EQ(240000, dialogNote_.setupValue);
}

TEST_F(FrameChaptersTest, TheIntervalDialogGoesToTheAnchorOrUnderTheMouse)
{
    AddClips({60000});
    AnswerIntervalWith(mrCancel, 0);
    // Not from a menu: the dialog's top-right corner at the anchor.
    panel_->SetAnchor(TPoint(700, 120));
    panel_->aAddByTime->Execute();
    // 187 is the dialog's width here: its left edge goes to 700 - 187 = 513, which puts the right
    // edge on the anchor.
    EXPECT_EQ(TPoint(700 - 187, 120), dialogNote_.place);
    // From a menu item: centred on the mouse.
    TMenuItem* item = panel_->pmAutoSetChapters->Items()->Items(1);
    // The item is found by its place in the menu, so this stops the test if another action sits
    // there.
    ASSERT_EQ(panel_->aAddByTime, item->Action());
    POINT cursor{};
    // The real mouse position is read just before the click, since the expected place is worked
    // out from it.
    GetCursorPos(&cursor);
    item->Click();
    EXPECT_EQ(TPoint(cursor.x - 187 / 2, cursor.y - 109 / 2), dialogNote_.place);
    EXPECT_EQ(2, dialogNote_.shown);
}

// Presses Cancel of the progress window once the given number of chapters has its name.
class CancelAfter : public NullTimeLineEventsReceiver
{
public:
    explicit CancelAfter(int chapters) : left_(chapters) {}
    void OnMarkerChange(TimeLineObject* marker, bool before) override
    {
        auto* m = dynamic_cast<TimeLineEditing::Marker*>(marker);
        // The order of the tests matters: the count goes down just for a finished change of a
        // marker that already has a name. It equals 0 once and then turns negative, so Cancel is
        // pressed a single time.
        if (!before && m && !m->GetCaption().IsEmpty() && --left_ == 0 && FormProgress) {
            FormProgress->btnCancelClick(nullptr);
        }
    }

private:
    int left_;
};

TEST_F(FrameChaptersTest, CancelEndsAnAutomaticSettingAfterTheChapterJustAdded)
{
    // The clips start every 2000 ms, so after two chapters the scene setting has reached 2000 and
    // the time setting 1000. Both would go on without the cancel.
    AddClips({2000, 2000, 2000, 2000, 2000, 2000});
    ASSERT_TRUE(panel_->AddChapterAt(5500));
    AnswerIntervalWith(mrOk, 1000);
    for (TAction* action : {panel_->aAddByScene, panel_->aAddByTime}) {
        SCOPED_TRACE(Utf8(action->Name()));
        const int steps = undo_.GetCount();
        // A fresh receiver for each action, because its count is used up by one run.
        CancelAfter cancel(2);
        timeLine_->GetEventsDispatcher()->AddReceiver(&cancel);
        noted_.events.clear();
        action->Execute();
        // The receiver is a local of this pass and has to leave the dispatcher before it is
        // destroyed.
        timeLine_->GetEventsDispatcher()->RemoveReceiver(&cancel);
        EXPECT_EQ(action == panel_->aAddByScene ? std::vector<double>({0, 2000})
                                                : std::vector<double>({0, 1000}),
                  MarkerTimes());
        EXPECT_EQ(std::vector<std::string>({"AutoSet(1)", "AutoSet(0)"}), noted_.events);
        EXPECT_EQ(steps + 1, undo_.GetCount()) << "the removal and what was added are one step";
        EXPECT_EQ(nullptr, FormProgress) << "the progress window is gone";
    }
}

TEST_F(FrameChaptersTest, AtTheBeginningOfEachClipSkipsClipsWithinASecond)
{
    struct Case
    {
        std::vector<double> lengths;
        std::vector<double> expected;
    };
    // Distance is measured from the last chapter set, not from the previous clip. In the third
    // case the clips start at 0, 400, 800, 1200 and 1600: 1200 is the first at least 1000 after 0,
    // and 1600 is then just 400 further on.
    const std::vector<Case> cases = {
        {{500, 500, 5000}, {0, 1000}},
        {{1000, 2000, 3000}, {0, 1000, 3000}},
        {{400, 400, 400, 400, 5000}, {0, 1200}},
    };
    for (const Case& c : cases) {
        timeLine_->GetSourceLine()->Clear();
        AddClips(c.lengths);
        // No clip starts at 4321, so this chapter would stand out if the setting failed to remove
        // it.
        ASSERT_TRUE(panel_->AddChapterAt(4321));
        noted_.events.clear();
        panel_->aAddByScene->Execute();
        EXPECT_EQ(c.expected, MarkerTimes());
        EXPECT_EQ(c.expected.size(), static_cast<size_t>(panel_->colChapters->GetCount()));
        EXPECT_EQ(std::vector<std::string>({"AutoSet(1)", "AutoSet(0)"}), noted_.events);
    }
}

TEST_F(FrameChaptersTest, NamesCountOnAfterRemovalsAndStartAgainWhenTheListEmpties)
{
    // The names come from the panel's translation store.
    EXPECT_EQ(u"Chapter", panel_->siLang->GetText(u"IDS_4"));
    AddClips({60000});
    ASSERT_TRUE(panel_->AddChapterAt(0));
    ASSERT_TRUE(panel_->AddChapterAt(2000));
    // Delete works on the selected chapter, and moving the position onto 2000 selects it.
    panel_->SetCurrentTime(2000);
    ASSERT_EQ(1, panel_->GetSelectedIndex());
    PressKey(VK_DELETE);
    EXPECT_EQ(std::vector<std::string>({"Chapter 1"}), Captions());
    ASSERT_TRUE(panel_->AddChapterAt(4000));
    // The number is not taken from the count: one chapter is left, yet the new one is the third,
    // so a name is not given twice while the list holds chapters.
    EXPECT_EQ(std::vector<std::string>({"Chapter 1", "Chapter 3"}), Captions());

    noted_.events.clear();
    panel_->aRemoveAll->Execute();
    EXPECT_EQ(std::vector<std::string>({"RemoveAll(1)", "RemoveAll(0)"}), noted_.events);
    EXPECT_EQ(0, panel_->colChapters->GetCount());
    EXPECT_TRUE(panel_->lblDescription->Visible());
    ASSERT_TRUE(panel_->AddChapterAt(8000));
    EXPECT_EQ(std::vector<std::string>({"Chapter 1"}), Captions());
}

TEST_F(FrameChaptersTest, ItemsShowStartAndDurationToTheNextChapterOrTheEnd)
{
    AddClips({60000});
    ASSERT_TRUE(panel_->AddChapterAt(1500));
    // 60000 - 1500 = 58500, the rest of the timeline, as no chapter follows.
    EXPECT_EQ("Chapter 1|Start time: |00:00:01.500|Duration: |00:00:58.500", ItemText(0));
    ASSERT_TRUE(panel_->AddChapterAt(30000));
    EXPECT_EQ("Chapter 1|Start time: |00:00:01.500|Duration: |00:00:28.500", ItemText(0));
    EXPECT_EQ("Chapter 2|Start time: |00:00:30.000|Duration: |00:00:30.000", ItemText(1));
    // One added before the others takes its sorted place.
    ASSERT_TRUE(panel_->AddChapterAt(0));
    // The number tells the order of adding and the index the order in time, so the third chapter
    // comes first.
    EXPECT_EQ("Chapter 3|Start time: |00:00:00.000|Duration: |00:00:01.500", ItemText(0));
    // A chapter moved by the model moves in the list with both neighbours' durations.
    timeLine_->GetMarkers()->GetAt(1)->SetTime(45000);
    EXPECT_EQ("Chapter 3|Start time: |00:00:00.000|Duration: |00:00:30.000", ItemText(0));
    EXPECT_EQ("Chapter 2|Start time: |00:00:30.000|Duration: |00:00:15.000", ItemText(1));
    EXPECT_EQ("Chapter 1|Start time: |00:00:45.000|Duration: |00:00:15.000", ItemText(2));
    // Removing the last gives the one before it the rest of the timeline.
    timeLine_->GetMarkers()->Remove(2);
    EXPECT_EQ("Chapter 2|Start time: |00:00:30.000|Duration: |00:00:30.000", ItemText(1));
}

TEST_F(FrameChaptersTest, NextAndPreviousWrapAround)
{
    AddClips({60000});
    for (double t : {1000.0, 5000.0, 9000.0}) {
        ASSERT_TRUE(panel_->AddChapterAt(t));
    }
    struct Case
    {
        double position;
        bool next;
        int selected;
    };
    // A chapter at the position is not its own neighbour: from 1000 next gives index 1, and
    // previous wraps to 2. Before the first chapter previous also wraps to the last, and after the
    // last one next returns to 0.
    const std::vector<Case> cases = {
        {0, true, 0},      {1000, true, 1},  {9000, true, 0},  {20000, true, 0},
        {20000, false, 2}, {9000, false, 1}, {1000, false, 2}, {0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + (c.next ? " next" : " previous"));
        panel_->SetCurrentTime(c.position);
        // Cleared after the move, since setting the position may itself change the selection, and
        // just the action's event should be compared.
        noted_.events.clear();
        ASSERT_TRUE(panel_->aNext->Enabled());
        (c.next ? panel_->aNext : panel_->aPrev)->Execute();
        EXPECT_EQ(std::vector<std::string>({"Selected(" + std::to_string(c.selected) + ")"}), noted_.events);
    }
}

TEST_F(FrameChaptersTest, AnEditedCaptionRenamesTheMarker)
{
    AddClips({60000});
    ASSERT_TRUE(panel_->AddChapterAt(3000));
    // 200 ms past the chapter still counts as being at it, unlike the 700 ms in the Insert test.
    panel_->SetCurrentTime(3200);
    ASSERT_EQ(0, panel_->GetSelectedIndex());
    auto* item = static_cast<ExtendedListItem*>(panel_->colChapters->GetItem(0));
    item->SetCaption(u"Opening");
    // The handler is called by hand in place of the caption editor, after the item has received
    // its new text.
    panel_->ivChapters->OnCaptionEdited(panel_->ivChapters, item);
    EXPECT_EQ(std::vector<std::string>({"Opening"}), Captions());
    EXPECT_EQ(u"Opening", item->GetCaption());
}

TEST_F(FrameChaptersTest, DetachedPanelLeavesTheTimelineAlone)
{
    AddClips({60000});
    ASSERT_TRUE(panel_->AddChapterAt(3000));
    panel_->DetachTimeLine();
    // The marker goes straight into the model, so the panel's count would rise to 2 if it were
    // still listening.
    timeLine_->GetMarkers()->Add()->SetTime(9000);
    EXPECT_EQ(1, panel_->colChapters->GetCount());
    // 20000 is well clear of the other chapters, so the refusal comes from having no timeline.
    EXPECT_FALSE(panel_->AddChapterAt(20000));
    noted_.events.clear();
    panel_->UpdateChapterImages();
    // The event is reported even with no timeline attached.
    EXPECT_EQ(std::vector<std::string>({"ImagesUpdated"}), noted_.events);
}

} // namespace
