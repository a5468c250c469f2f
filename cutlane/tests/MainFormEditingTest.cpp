// The main window's editing commands: key-frame steps and the split with its key-frame modes on a
// clip whose key frames lie one second apart, trimming through a double of the multi-trim dialog
// with one undo restoring the clip, the transition command's apply-to-all limit and moves through
// a double of the duration dialog, "Delete" of a file's clips (names compared as the file list
// compares them), "Recut Now!" and "Capture Screen" through their hooks, and the disc-menu
// commands through the frames' double.

#include "cutlane/HandBackProgram.h"
#include "cutlane/IRecutMenuEditor.h"
#include "cutlane/Settings.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "cutlane/tests/PictureInk.h"
#include "shell/TPCConfigData.h"

#include "editor/UndoManager.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/com/ComRuntime.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimedSource.h"
#include "timeline/model/VideoCompose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using MainFormTesting::BoxCloser;
using MainFormTesting::DiscMenu;

// A clip of the given seconds. The preview composes whole pictures, so each picture of the
// timeline is a key picture: at 25 frames per second they lie 40 ms apart.
std::string Clip(int seconds)
{
    const std::string d = std::to_string(seconds);
    return TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=" + d, "-c:v", "mpeg4", "-an"},
        "editing-" + d + "s.avi");
}

// What the trim dialog's double was asked and answers.
struct TrimScript
{
    bool initializes = true;
    TModalResult result = mrOk;
    std::vector<PX3::tagTimeBounds> kept;
    Source* initializedWith = nullptr;
    int shown = 0;
    int made = 0;
};

class FakeTrimDialog : public IMultiTrimDialog
{
public:
    explicit FakeTrimDialog(TrimScript& script) : script_(script) {}
    bool Initialize(Source* source) override
    {
        script_.initializedWith = source;
        return script_.initializes;
    }
    TModalResult ShowModal() override
    {
        ++script_.shown;
        return script_.result;
    }
    std::vector<PX3::tagTimeBounds> Result() const override { return script_.kept; }

private:
    TrimScript& script_;
};

struct TransitionScript
{
    int duration = 1000;
    bool applyToAll = false;
    TModalResult result = mrOk;
    SourceLineObject* clip = nullptr;
    int maximum = -1;
    int shown = 0;
};

class FakeTransitionDialog : public ITransitionDialog
{
public:
    explicit FakeTransitionDialog(TransitionScript& script) : script_(script) {}
    bool Initialize(SourceLineObject* clip, int applyToAllMaximum) override
    {
        script_.clip = clip;
        script_.maximum = applyToAllMaximum;
        return true;
    }
    TModalResult ShowModal() override
    {
        ++script_.shown;
        return script_.result;
    }
    int GetDuration() const override { return script_.duration; }
    bool GetApplyToAll() const override { return script_.applyToAll; }

private:
    TransitionScript& script_;
};

class NullMenuEditor : public IRecutMenuEditor
{
public:
    bool AddReceiver(IRecutMenuEditorEventsReceiver*) override { return true; }
    void RemoveReceiver(IRecutMenuEditorEventsReceiver*) override {}
    void SetSourceRange(double, double, int) override {}
    bool BuildMenu(const UnicodeString&) override { return false; }
    void ClearBluRayFolder(const UnicodeString&) override {}
};

class MainFormEditingTest : public ::testing::Test
{
protected:
    // First, so that the window goes before the program's globals.
    MainFormTesting::ProgramGlobals globals;

    void SetUp() override { GetMainFormHooks() = MainFormHooks{}; }
    void TearDown() override
    {
        form.reset();
        GetMainFormHooks() = MainFormHooks{};
    }
    TMainForm& Form()
    {
        if (!form) {
            form = std::make_unique<TMainForm>(nullptr);
            form->SetDiscMenuFrames(&discMenu);
        }
        return *form;
    }
    SourceLine* Line() { return Form().EditorFrame->GetTimeLine()->GetSourceLine(); }
    std::vector<BaseLineObject*> Clips()
    {
        std::vector<BaseLineObject*> clips;
        for (BaseLineObject* clip = Line()->GetFirst(); clip; clip = Line()->GetNext(clip)) {
            clips.push_back(clip);
        }
        return clips;
    }
    // Imports clips of these lengths in seconds, one after the other.
    void Import(std::initializer_list<int> seconds)
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        for (int s : seconds) {
            const std::string clip = Clip(s);
            ASSERT_FALSE(clip.empty());
            ASSERT_TRUE(Form().ImportFile(UnicodeString(clip)));
        }
    }
    void Select(BaseLineObject* clip)
    {
        Form().EditorFrame->QivTimeLine->SelectItem(Form().EditorFrame->GetTimeLineTable()->GetItem(clip));
    }
    static int Length(BaseLineObject* clip)
    {
        return static_cast<int>(std::lround(clip->GetEnd() - clip->GetBegin()));
    }
    static void SetTransition(BaseLineObject* clip, int id)
    {
        static_cast<SourceLineObject*>(clip)->GetVideoCompose()->SetId(id);
    }
    // Puts the clips at these begins: back to touching from the last, then forward.
    static void Place(const std::vector<BaseLineObject*>& clips, const std::vector<double>& begins)
    {
        for (size_t i = clips.size(); i-- > 0;) {
            clips[i]->Move(static_cast<double>(i) * 10000 - clips[i]->GetBegin(), true);
        }
        for (size_t i = 0; i < clips.size(); ++i) {
            clips[i]->Move(begins[i] - clips[i]->GetBegin(), true);
            ASSERT_EQ(clips[i]->GetBegin(), begins[i]) << "clip " << i;
        }
    }
    static int TransitionOf(BaseLineObject* clip)
    {
        return static_cast<SourceLineObject*>(clip)->GetVideoCompose()->GetId();
    }

    std::unique_ptr<TMainForm> form;
    DiscMenu discMenu;
};

TEST(MainFormEditingRules, KeyFrameStepAndSplitModes)
{
    struct Step
    {
        double rate;
        double step;
    };
    // Half a frame, but never above one millisecond.
    for (const Step& s : {Step{25, 1.0}, Step{1000, 0.5}, Step{500, 1.0}, Step{2000, 0.25}, Step{0, 1.0}}) {
        EXPECT_DOUBLE_EQ(TMainForm::KeyFrameStep(s.rate), s.step) << s.rate;
    }
    struct Mode
    {
        int item;
        int seekMode;
    };
    for (const Mode& m : {Mode{0, 1}, Mode{1, 2}, Mode{2, 0}, Mode{-1, 1}, Mode{3, 1}}) {
        EXPECT_EQ(TMainForm::SplitSeekMode(m.item), m.seekMode) << m.item;
    }
}

TEST_F(MainFormEditingTest, SplitModesPutTheirWarningIntoTheStatusBar)
{
    TMainForm& f = Form();
    EXPECT_EQ(f.cmbSplitMode->Items()->Count(), 3);
    EXPECT_EQ(f.cmbSplitMode->Items()->Strings(1), u"Nearest Right Key Frame");
    struct Case
    {
        int item;
        const char16_t* text;
    };
    const Case cases[] = {
        {1,
         u"WARNING: Splitting can be performed based on keyframes only. The split point will be moved to the "
         u"right nearest keyframe."},
        {2, u""},
        {0,
         u"WARNING: Splitting can be performed based on keyframes only. The split point will be moved to the "
         u"left nearest keyframe."},
    };
    for (const Case& c : cases) {
        f.cmbSplitMode->SetItemIndex(c.item);
        f.cmbSplitModeChange(f.cmbSplitMode);
        EXPECT_EQ(f.StatusBar->Panels()->Items(0)->Text(), UnicodeString(c.text)) << c.item;
    }
}

// Only key-frame cuts: the split point moves to the key frame the chosen mode names, and the key
// frame commands step from one key frame to the next.
TEST_F(MainFormEditingTest, SplitAndKeyFrameStepsLandOnKeyFrames)
{
    QivRegistry(HKEY_LOCAL_MACHINE, UnicodeString(CutlaneRegistryKey) + u"Settings\\")
        .WriteInteger(u"SuppressReencoding", 1);
    struct Case
    {
        const char* name;
        int item;
        double cursor;
        double cut;
    };
    const Case cases[] = {
        {"nearest left key frame", 0, 2330, 2320},
        {"nearest right key frame", 1, 2330, 2360},
        {"accurate: the frame boundary nearest to the cursor", 2, 2330, 2320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        Import({5});
        TMainForm& f = Form();
        ASSERT_FALSE(MediaAnalyzer->CanReencode());
        EXPECT_TRUE(f.cmbSplitMode->Parent()->Visible()) << "the modes show with key-frame cuts";
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->GetSource() != nullptr; }, 20000));
        f.cmbSplitMode->SetItemIndex(c.item);
        f.PlayerFrame->SetPosition(c.cursor);
        f.aSplit->Execute();
        const std::vector<BaseLineObject*> clips = Clips();
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_NEAR(clips[0]->GetEnd(), c.cut, 1.0);
        EXPECT_NEAR(clips[1]->GetBegin(), c.cut, 1.0);
        EXPECT_TRUE(f.FUsed);
        EXPECT_TRUE(f.FEdited);
    }

    // The key-frame steps: from a key frame to the next one and back, and from between two key
    // frames back to the one before.
    form.reset();
    Import({5});
    TMainForm& f = Form();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->GetSource() != nullptr; }, 20000));
    f.PlayerFrame->SetPosition(2000);
    f.aGoToNextKeyFrame->Execute();
    EXPECT_NEAR(f.PlayerFrame->GetCurrentTime(), 2040, 1e-6);
    EXPECT_NEAR(f.EditorFrame->GetCursorTime(), 2040, 1e-6) << "the cursor follows the player";
    f.aGoToPrevKeyFrame->Execute();
    EXPECT_NEAR(f.PlayerFrame->GetCurrentTime(), 2000, 1e-6);
    f.PlayerFrame->SetPosition(2500);
    f.aGoToPrevKeyFrame->Execute();
    EXPECT_NEAR(f.PlayerFrame->GetCurrentTime(), 2480, 1e-6);
}

TEST_F(MainFormEditingTest, KeyFrameStepsDoNothingWithoutAFormatOrASource)
{
    TMainForm& f = Form();
    // No clip: no output format, the player stays.
    f.aGoToNextKeyFrame->Execute();
    f.aGoToPrevKeyFrame->Execute();
    EXPECT_EQ(f.PlayerFrame->GetCurrentTime(), 0.0);
    // No source in the player: the seek does nothing.
    f.SeekToKeyFrame(1500, 2);
    EXPECT_EQ(f.PlayerFrame->GetCurrentTime(), 0.0);
}

TEST_F(MainFormEditingTest, TrimKeepsTheDialogsRangesAsClipsAndOneUndoRestoresTheClip)
{
    Import({10});
    TMainForm& f = Form();
    TrimScript script;
    GetMainFormHooks().MakeMultiTrimDialog = [&](TMainForm& owner) -> std::unique_ptr<IMultiTrimDialog> {
        EXPECT_EQ(&owner, &f);
        ++script.made;
        return std::make_unique<FakeTrimDialog>(script);
    };
    struct Case
    {
        const char* name;
        bool initializes;
        TModalResult result;
        std::vector<PX3::tagTimeBounds> kept;
        int shown;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"cancelled", true, mrCancel, {{1000, 3000}}, 1, {10000}},
        {"OK with nothing kept", true, mrOk, {}, 1, {10000}},
        {"the dialog refuses the source", false, mrOk, {{1000, 3000}}, 0, {10000}},
        {"two ranges kept", true, mrOk, {{1000, 3000}, {5000, 9000}}, 1, {2000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Clips().size(), 1u);
        BaseLineObject* clip = Line()->GetFirst();
        Source* source = static_cast<BaseSourceLineObject*>(clip)->GetSource();
        Select(clip);
        script = TrimScript{c.initializes, c.result, c.kept};
        f.FEdited = false;
        const int steps = f.EditorFrame->GetUndoManager()->GetCount();
        f.aMultiTrim->Execute();
        EXPECT_EQ(script.made, 1);
        EXPECT_EQ(script.initializedWith, source);
        EXPECT_EQ(script.shown, c.shown);
        std::vector<int> lengths;
        for (BaseLineObject* kept : Clips()) {
            lengths.push_back(Length(kept));
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(f.FEdited, c.lengths.size() == 2);
        if (c.lengths.size() == 2) {
            const std::vector<BaseLineObject*> clips = Clips();
            EXPECT_EQ(clips[0]->GetBegin(), 0.0) << "placed from the clip's begin";
            EXPECT_EQ(clips[1]->GetBegin(), 2000.0) << "one after the other";
            EXPECT_NEAR(dynamic_cast<TimedSource*>(static_cast<BaseSourceLineObject*>(clips[0])->GetSource())
                            ->GetSourceBegin(),
                        1000, 1);
            EXPECT_NEAR(dynamic_cast<TimedSource*>(static_cast<BaseSourceLineObject*>(clips[1])->GetSource())
                            ->GetSourceBegin(),
                        5000, 1);
            EXPECT_EQ(f.EditorFrame->GetUndoManager()->GetCount(), steps + 1) << "one undo step";
            ASSERT_TRUE(f.EditorFrame->GetUndoManager()->Undo());
            ASSERT_EQ(Clips().size(), 1u);
            EXPECT_EQ(Length(Line()->GetFirst()), 10000);
        }
    }
    // Nothing selected: no dialog.
    f.EditorFrame->QivTimeLine->ClearSelection();
    script = TrimScript{};
    f.aMultiTrim->Execute();
    EXPECT_EQ(script.made, 0);
}

TEST_F(MainFormEditingTest, PreviewShowsTheCursorsTimeAfterATrim)
{
    Import({10});
    TMainForm& f = Form();
    TrimScript script{true, mrOk, {{1000, 9000}}};
    GetMainFormHooks().MakeMultiTrimDialog = [&](TMainForm&) -> std::unique_ptr<IMultiTrimDialog> {
        return std::make_unique<FakeTrimDialog>(script);
    };
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->GetSource() != nullptr; }, 20000));
    f.PlayerFrame->SetPosition(4000);
    ASSERT_EQ(f.EditorFrame->GetCursorTime(), 4000.0) << "the cursor follows the player";
    Select(Line()->GetFirst());
    f.aMultiTrim->Execute();
    ASSERT_EQ(Length(Line()->GetFirst()), 8000);

    // The trim stopped the preview; the new one is loaded at the cursor, which stayed.
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            return f.PlayerFrame->GetSource() != nullptr &&
                   f.PlayerFrame->GetCurrentTime() == f.EditorFrame->GetCursorTime();
        },
        20000))
        << "the preview is at " << f.PlayerFrame->GetCurrentTime() << ", the cursor at "
        << f.EditorFrame->GetCursorTime();
    EXPECT_EQ(f.EditorFrame->GetCursorTime(), 4000.0);
}

TEST_F(MainFormEditingTest, EditMenuLeadsWithTheEditorsUndoAndRedo)
{
    TMainForm& f = Form();
    struct Expected
    {
        const char* caption;
        TBasicAction* action;
        TShortCut shortCut;
    };
    const Expected items[] = {
        {"Undo", f.EditorFrame->aUndo, ShortCut('Z', TShiftState{ssCtrl})},
        {"Redo", f.EditorFrame->aRedo, ShortCut('Y', TShiftState{ssCtrl})},
    };
    ASSERT_GE(f.miEdit->Count(), 3);
    for (int i = 0; i < 2; ++i) {
        TMenuItem* item = f.miEdit->Items(i);
        SCOPED_TRACE(items[i].caption);
        EXPECT_EQ(item->Caption().ToUtf8(), items[i].caption);
        EXPECT_EQ(item->Action(), items[i].action);
        EXPECT_EQ(item->ShortCut(), items[i].shortCut);
    }
    EXPECT_TRUE(f.miEdit->Items(2)->IsLine()) << "a separator before the editing commands";
    EXPECT_EQ(f.miEdit->Items(3)->Caption().ToUtf8(), "Split");

    // The items undo and redo the editor's steps, and are enabled as those are.
    Import({1});
    ASSERT_EQ(Clips().size(), 1u);
    f.miUndo->InitiateAction();
    ASSERT_TRUE(f.miUndo->Enabled());
    f.miUndo->Click();
    EXPECT_TRUE(Clips().empty());
    f.miRedo->InitiateAction();
    ASSERT_TRUE(f.miRedo->Enabled());
    f.miRedo->Click();
    EXPECT_EQ(Clips().size(), 1u);
}

TEST_F(MainFormEditingTest, ApplyToAllLimitOfTheTransitionCommand)
{
    Import({10, 10, 10});
    const std::vector<BaseLineObject*> clips = Clips();
    ASSERT_EQ(clips.size(), 3u);
    ASSERT_EQ(clips[1]->GetBegin(), 10000.0) << "imported clips touch";
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        std::vector<double> begins;
        int a; // the chosen pair: clips a and a + 1
        int limit;
        int count;
    };
    const Case cases[] = {
        {"transitions between 1-2 and 2-3", {5, 5, 0}, {0, 9000, 18000}, 0, 4999, 2},
        {"the chosen pair counts while it only touches", {5, 5, 0}, {0, 10000, 19000}, 0, 4999, 2},
        {"the second pair chosen, touching", {5, 5, 0}, {0, 9000, 19000}, 1, 4999, 2},
        {"a touching pair that is not chosen", {5, 5, 0}, {0, 9000, 19000}, 0, 0, 1},
        {"a single transition on the line", {5, 0, 0}, {0, 9000, 19000}, 0, 0, 1},
        {"an overlap without a transition id", {5, 0, 0}, {0, 9000, 18000}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(clips, c.begins);
        for (size_t i = 0; i < clips.size(); ++i) {
            SetTransition(clips[i], c.ids[i]);
        }
        int count = -1;
        EXPECT_EQ(TMainForm::TransitionApplyToAllLimit(Line(), clips[c.a], clips[c.a + 1], count), c.limit);
        EXPECT_EQ(count, c.count);
    }
    int count = -1;
    EXPECT_EQ(TMainForm::TransitionApplyToAllLimit(nullptr, nullptr, nullptr, count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(MainFormEditingTest, TransitionCommandSetsTheChosenOverlap)
{
    Import({10, 10, 10});
    TMainForm& f = Form();
    const std::vector<BaseLineObject*> clips = Clips();
    ASSERT_EQ(clips.size(), 3u);
    TransitionScript script;
    GetMainFormHooks().MakeTransitionDialog = [&](TMainForm&) -> std::unique_ptr<ITransitionDialog> {
        return std::make_unique<FakeTransitionDialog>(script);
    };
    struct Case
    {
        const char* name;
        bool applyToAll;
        TModalResult result;
        double secondBegin;
        double thirdBegin;
        int maximum;
    };
    const Case cases[] = {
        // The line moves the clips after the second with it.
        {"the pair alone", false, mrOk, 8500, 17500, 4999},
        {"applied to all", true, mrOk, 8500, 17000, 4999},
        {"cancelled", true, mrCancel, 9000, 18000, 4999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pairs overlap by 1 s with a transition.
        Place(clips, {0, 9000, 18000});
        for (size_t i = 0; i < clips.size(); ++i) {
            SetTransition(clips[i], i < 2 ? 7 : 0);
        }
        script = TransitionScript{1500, c.applyToAll, c.result};
        Select(clips[0]);
        f.aSetTransitionDuration->Execute();
        EXPECT_EQ(script.shown, 1);
        EXPECT_EQ(script.clip, clips[0]);
        EXPECT_EQ(script.maximum, c.maximum);
        EXPECT_EQ(clips[1]->GetBegin(), c.secondBegin);
        EXPECT_EQ(clips[2]->GetBegin(), c.thirdBegin);
    }
    // A single transition: no apply-to-all offered; the last clip has no pair.
    Place(clips, {0, 10000, 20000});
    SetTransition(clips[1], 0);
    script = TransitionScript{};
    Select(clips[0]);
    f.aSetTransitionDuration->Execute();
    EXPECT_EQ(script.maximum, 0);
    script = TransitionScript{};
    Select(clips[2]);
    f.aSetTransitionDuration->Execute();
    EXPECT_EQ(script.shown, 0) << "no clip follows the last";
}

// The file list finds its rows without regard to case, and so does "Delete": a file's clips spread
// over the line go, with the clip whose name differs only in case, and other files' clips stay.
TEST_F(MainFormEditingTest, DeleteRemovesEveryClipOfTheChosenFile)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("editing-delete");
    const std::string two = Clip(2);
    const std::string three = Clip(3);
    ASSERT_FALSE(two.empty());
    ASSERT_FALSE(three.empty());
    const std::string harbour = (scratch.Path() / "harbour.avi").string();
    const std::string harbourUpper = (scratch.Path() / "HARBOUR.avi").string();
    const std::string market = (scratch.Path() / "market.avi").string();
    std::filesystem::copy_file(two, harbour);
    std::filesystem::copy_file(two, harbourUpper);
    std::filesystem::copy_file(three, market);
    TMainForm& f = Form();
    for (const std::string& file : {harbour, market, harbour, harbourUpper, market}) {
        ASSERT_TRUE(f.ImportFile(UnicodeString(file)));
    }
    TListView* list = f.FileCollectionFrame->lvFiles;
    ASSERT_EQ(list->Items()->Count(), 2) << "one row for both spellings";
    // The menu offers "Delete" only with a row chosen.
    list->SetSelected(nullptr);
    f.pmFilesPopup(f.pmFiles);
    EXPECT_FALSE(f.aDeleteFile->Enabled());
    TListItem* row = f.FileCollectionFrame->FindFileRow(UnicodeString(harbour));
    ASSERT_NE(row, nullptr);
    list->SetSelected(row);
    f.pmFilesPopup(f.pmFiles);
    EXPECT_TRUE(f.aDeleteFile->Enabled());
    EXPECT_EQ(f.miDeleteFile->Caption(), u"Delete");
    discMenu.calls.clear();
    f.aDeleteFile->Execute();
    const std::vector<BaseLineObject*> clips = Clips();
    ASSERT_EQ(clips.size(), 2u);
    for (BaseLineObject* clip : clips) {
        EXPECT_EQ(Length(clip), 3000) << "only the other file's clips stay";
    }
    // The last file: the line empties and the disc commands go off.
    list->SetSelected(f.FileCollectionFrame->FindFileRow(UnicodeString(market)));
    f.aDeleteFile->Execute();
    EXPECT_TRUE(Line()->IsEmpty());
    EXPECT_FALSE(f.aShowChaptersPanel->Enabled());
    EXPECT_FALSE(f.aEnableVideoMenu->Enabled());
}

TEST_F(MainFormEditingTest, RecutNowHandsTheTimelineToTheOutputDialog)
{
    Import({2});
    TMainForm& f = Form();
    NullMenuEditor menuEditorDouble;
    IRecutMenuEditor* editor = &menuEditorDouble;
    discMenu.menuEditor = editor;
    discMenu.menuEnabled = false;
    f.FFirstClipAudio = {1, 16, 2, 44100, 192};
    int result = 2;
    bool buttonsOffDuring = false;
    int runs = 0;
    GetMainFormHooks().RecutNow = [&](TMainForm& owner, TimeLine* timeline, IRecutMenuEditor* menuEditor,
                                      bool menu, const std::array<int32_t, 5>& audio) {
        ++runs;
        EXPECT_EQ(&owner, &f);
        EXPECT_EQ(timeline, f.EditorFrame->GetTimeLine());
        EXPECT_EQ(menuEditor, editor);
        EXPECT_FALSE(menu);
        EXPECT_EQ(audio, (std::array<int32_t, 5>{1, 16, 2, 44100, 192}));
        EXPECT_EQ(f.PlayerFrame->GetSource(), nullptr) << "the preview stops first";
        buttonsOffDuring = !f.btnPrevKeyframe->Enabled() && !f.btnNextKeyframe->Enabled();
        return result;
    };
    EXPECT_EQ(f.aShowSaveMovieDialog->ShortCut(), ShortCut('P', TShiftState{ssCtrl}));
    f.aShowSaveMovieDialog->Execute();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(buttonsOffDuring);
    EXPECT_TRUE(f.FUsed);
    EXPECT_FALSE(f.FRecutDone) << "closed without a recut";
    EXPECT_TRUE(f.btnPrevKeyframe->Enabled()) << "the keyframe buttons follow their actions again";
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->GetSource() != nullptr; }, 20000))
        << "the preview restarts";
    result = 1;
    f.aShowSaveMovieDialog->Execute();
    EXPECT_TRUE(f.FRecutDone);
}

// "Record Video" runs the capture program, "Capture Screen" the screen recorder: both import what
// the program handed back in its order, and a program that cannot be found gets its message.
TEST_F(MainFormEditingTest, CaptureActionsImportWhatTheProgramHandsBack)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string two = Clip(2);
    const std::string three = Clip(3);
    TMainForm& f = Form();
    EXPECT_EQ(f.aRecordVideo->Caption(), u"Record Video");
    EXPECT_EQ(f.miCapture->Action(), f.aRecordVideo);
    EXPECT_EQ(f.aCaptureScreen->Caption(), u"Capture Screen");
    EXPECT_EQ(f.aCaptureScreen->ShortCut(), ShortCut('E', TShiftState{ssCtrl}));
    bool found = true;
    UnicodeString mapping;
    UnicodeString extra;
    auto handBack = [&](const UnicodeString& m, const UnicodeString& e, std::vector<UnicodeString>& files) {
        mapping = m;
        extra = e;
        files = {UnicodeString(three), UnicodeString(two)};
        return found;
    };
    GetMainFormHooks().RecordVideo = [&](TMainForm&, const UnicodeString& m, const UnicodeString& caption,
                                         std::vector<UnicodeString>& files) {
        return handBack(m, caption, files);
    };
    GetMainFormHooks().RecordScreen = [&](TMainForm&, const UnicodeString& m, const UnicodeString& folder,
                                          std::vector<UnicodeString>& files) {
        return handBack(m, folder, files);
    };
    struct Case
    {
        const char* name;
        TAction* action;
        UnicodeString extra; // the close button's caption, or the recordings' folder
        std::string missing;
    };
    const Case cases[] = {
        {"record video", f.aRecordVideo, u"Close",
         "Video capture application could not be found. Please download and install Capstow: "
         "https://www.orbelle.com/capstow/"},
        {"capture screen", f.aCaptureScreen, GetSettings().GetTempDirectory(),
         "Panecast application could not be found. Please re-install Cutlane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.aDeleteAllObjects->Execute();
        found = true;
        c.action->Execute();
        EXPECT_EQ(mapping, MainWindowMappingName());
        EXPECT_EQ(mapping.SubString(1, 8), u"CUTLANE_");
        EXPECT_EQ(extra, c.extra);
        std::vector<int> lengths;
        for (BaseLineObject* clip : Clips()) {
            lengths.push_back(Length(clip));
        }
        EXPECT_EQ(lengths, (std::vector<int>{3000, 2000})) << "imported in the order handed back";

        // A program that cannot be found: the message, nothing imported.
        found = false;
        BoxCloser closer;
        closer.timer.SetEnabled(true);
        c.action->Execute();
        EXPECT_EQ(closer.messages, std::vector<std::string>{c.missing});
        EXPECT_EQ(Clips().size(), 2u);
    }
}

TEST_F(MainFormEditingTest, DiscMenuCommandsGoToTheMenuFrames)
{
    TMainForm& f = Form();
    discMenu.calls.clear();
    discMenu.menuEnabled = true;
    f.aEnableVideoMenu->SetEnabled(true);
    f.aEnableVideoMenu->Execute();
    f.aEnableVideoMenu->Execute();
    f.ApplyMenuStyle(u"/styles/one.xml");
    TStringList files;
    f.dragWorkArea2DragFinish(nullptr, &files);
    files.Add(u"/media/first.png");
    files.Add(u"/media/second.png");
    f.dragWorkArea1DragFinish(nullptr, &files);
    f.dragWorkArea2DragFinish(nullptr, &files);
    f.dragWorkArea3DragFinish(nullptr, &files);
    f.dragMenuBgrndMusicDragFinish(nullptr, &files);
    EXPECT_EQ(discMenu.calls,
              (std::vector<std::string>{"SetMenuEnabled 0", "SetMenuEnabled 1", "Style /styles/one.xml",
                                        "WorkArea 0 /media/first.png", "WorkArea 1 /media/first.png",
                                        "WorkArea 2 /media/first.png", "Music /media/first.png"}));
    // The drop targets are the frames' controls.
    TPanel area(&f);
    discMenu.dropTargets[2] = &area;
    f.SetDiscMenuFrames(&discMenu);
    EXPECT_EQ(f.dragWorkArea3->DragDropComponent(), &area);
    discMenu.dropTargets[2] = nullptr;
    f.SetDiscMenuFrames(&discMenu);
}

TEST_F(MainFormEditingTest, FileListTipStandsBesideItsPicture)
{
    TMainForm& f = Form();
    f.LayoutFileListTip();
    TControl* list = f.FileCollectionFrame->lvFiles;
    ASSERT_GT(list->Width(), 0);
    const int textWidth = std::max(f.lblTipBig->Width(), f.lblTip->Width());
    const int top = (list->Height() - f.lblTipBig->Height() - f.lblTip->Height() + 1) / 2;
    EXPECT_EQ(f.imgTip->Left(), (list->Width() - f.imgTip->Width() - textWidth - 10) / 2);
    EXPECT_EQ(f.imgTip->Top(), top + 2);
    EXPECT_EQ(f.lblTipBig->Top(), top);
    EXPECT_EQ(f.lblTipBig->Left(), f.imgTip->Left() + f.imgTip->Width() + 10);
    EXPECT_EQ(f.lblTip->Top(), f.lblTipBig->Top() + f.lblTipBig->Height() - 1);
    EXPECT_EQ(f.lblTip->Left(), f.lblTipBig->Left() + 1);
    EXPECT_TRUE(f.imgTip->Visible());
    EXPECT_TRUE(f.lblTip->Visible());
    // A click on the tip asks for files: the open dialog's cancel imports nothing.
    int opened = 0;
    f.aImportVideo->OnExecute = [&](TObject*) { ++opened; };
    for (TControl* part : std::initializer_list<TControl*>{f.imgTip, f.lblTipBig, f.lblTip}) {
        part->OnClick(part);
    }
    EXPECT_EQ(opened, 3);
}

// The tip and the three social-network links show pictures the build drew (not a caption or an
// empty frame), each its own; a click on a link opens its network's page.
TEST_F(MainFormEditingTest, TipAndSocialLinksShowTheirPictures)
{
    TMainForm& f = Form();
    const std::vector<TColor> tip = PictureInk::Pixels(f.imgTip->Picture());
    EXPECT_EQ(f.imgTip->Picture()->Width(), 48);
    EXPECT_EQ(f.imgTip->Picture()->Height(), 48);
    EXPECT_GT(PictureInk::Inked(tip), 48 * 48 / 4);
    EXPECT_LT(PictureInk::Inked(tip), 48 * 48) << "the list shows through around the tip";

    std::vector<UnicodeString> opened;
    Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
        opened.push_back(UnicodeString(argv.back()));
        return true;
    });
    struct Link
    {
        TImage* image;
        const char16_t* page;
        const char16_t* hint;
    };
    std::vector<std::vector<TColor>> seen{tip};
    for (const Link& link : {Link{f.imgFacebook, FacebookPageLink, u"Facebook (Shift+Ctrl+F)"},
                             Link{f.imgTwitter, TwitterPageLink, u"Twitter (Shift+Ctrl+T)"},
                             Link{f.imgYoutube, YoutubePageLink, u"YouTube (Shift+Ctrl+Y)"}}) {
        ASSERT_NE(link.image, nullptr);
        SCOPED_TRACE(link.image->Name().ToUtf8());
        EXPECT_EQ(link.image->Picture()->Width(), 32);
        EXPECT_EQ(link.image->Picture()->Height(), 32);
        const std::vector<TColor> pixels = PictureInk::Pixels(link.image->Picture());
        EXPECT_GT(PictureInk::Inked(pixels), 32 * 32 / 2);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), pixels), 0) << "the same picture as another link";
        seen.push_back(pixels);
        EXPECT_EQ(link.image->Hint(), UnicodeString(link.hint));
        EXPECT_EQ(link.image->Cursor(), crHandPoint);
        opened.clear();
        link.image->OnClick(link.image);
        EXPECT_EQ(opened, std::vector<UnicodeString>{UnicodeString(link.page)});
    }
    Platform::SetShellLauncher({});
}

} // namespace

namespace {

// The program's own hooks: the duration and multi-trim dialogs are the real ones, and a screen
// recorder or capture program that is not installed gets the window's message.
TEST_F(MainFormEditingTest, ProgramHooksMakeTheDurationDialogAndReportAMissingRecorder)
{
    Import({10, 10});
    TMainForm& f = Form();
    InstallMainFormCommands();
    MainFormHooks& hooks = GetMainFormHooks();
    ASSERT_TRUE(hooks.MakeTransitionDialog);
    const std::vector<BaseLineObject*> clips = Clips();
    clips[1]->Move(-1000, true);
    std::unique_ptr<ITransitionDialog> dialog = hooks.MakeTransitionDialog(f);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Initialize(static_cast<SourceLineObject*>(clips[0]), 0));
    EXPECT_EQ(dialog->GetDuration(), 1000) << "the overlap the pair has";
    EXPECT_FALSE(dialog->GetApplyToAll());
    dialog.reset();
    ASSERT_TRUE(hooks.MakeMultiTrimDialog);
    std::unique_ptr<IMultiTrimDialog> trim = hooks.MakeMultiTrimDialog(f);
    ASSERT_NE(trim, nullptr);
    EXPECT_TRUE(trim->Initialize(static_cast<SourceLineObject*>(clips[0])->GetSource()));
    EXPECT_TRUE(trim->Result().empty()) << "nothing is handed back before OK";
    trim.reset();

    // Neither the capture program nor the screen recorder is installed here.
    BoxCloser closer;
    closer.timer.SetEnabled(true);
    f.aCaptureScreen->Execute();
    f.aRecordVideo->Execute();
    EXPECT_EQ(closer.messages,
              (std::vector<std::string>{"Panecast application could not be found. Please re-install Cutlane",
                                        "Video capture application could not be found. Please download and "
                                        "install Capstow: https://www.orbelle.com/capstow/"}));
    EXPECT_EQ(Clips().size(), 2u);
}

} // namespace
