// The main window's answers to its frames: the player's control panel skins, a transition dropped
// on a clip (one undo step, the next clip pulled back, or the message when it cannot be), the keys
// the timeline passes on, the chapter markers, the disc-menu frames' events through their double
// and the project manager's progress.

#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "shell/TPCConfigData.h"

#include "cutlane/transitions/BaseEffectItem.h"
#include "editor/UndoManager.h"
#include "foundation/TFormMessageDlg.h"
#include "platform/com/ComRuntime.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "timeline/model/Init.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using MainFormTesting::BoxCloser;
using MainFormTesting::DiscMenu;

class MainFormEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<Init>();
        config = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config.get();
        analyzer = std::make_unique<TMediaAnalyzer>(nullptr);
        MediaAnalyzer = analyzer.get();
        form = std::make_unique<TMainForm>(nullptr);
        form->SetDiscMenuFrames(&discMenu);
    }
    void TearDown() override
    {
        form.reset();
        MediaAnalyzer = nullptr;
        analyzer.reset();
        PCConfigData = nullptr;
        config.reset();
        init.reset();
        CoUninitialize();
    }
    SourceLine* Line() { return form->EditorFrame->GetTimeLine()->GetSourceLine(); }
    bool ImportTwo()
    {
        const std::string clip = TestSupport::CachedMedia(
            {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-c:v", "mpeg4", "-an"}, "events-clip.avi");
        return !clip.empty() && form->ImportFile(UnicodeString(clip)) &&
               form->ImportFile(UnicodeString(clip));
    }

    std::unique_ptr<Init> init;
    std::unique_ptr<TPCConfigData> config;
    std::unique_ptr<TMediaAnalyzer> analyzer;
    std::unique_ptr<TMainForm> form;
    DiscMenu discMenu;
};

TEST_F(MainFormEventsTest, ControlPanelLayoutGivesTheTransportButtonsTheirSkins)
{
    TFramePlayer* player = form->PlayerFrame;
    player->btnPlay->SetSkinDataName(u"button");
    form->OnControlsResize(player);
    for (TspSkinButton* b : {player->btnPlay, player->btnPrevFrame, player->btnFullScreen, player->btnMute,
                             form->btnPrevKeyframe}) {
        EXPECT_EQ(b->SkinDataName(), u"gray_midpanel_acorfirst") << b->Name().ToUtf8();
    }
    for (TspSkinButton* b : {player->btnStop, player->btnNextFrame, player->btnSnapshot, player->btnVolume,
                             form->btnNextKeyframe}) {
        EXPECT_EQ(b->SkinDataName(), u"gray_midpanel_acorlast") << b->Name().ToUtf8();
    }
    EXPECT_EQ(player->btnNextScene->SkinDataName(), u"gray_midpanel_button");
}

TEST_F(MainFormEventsTest, TransitionDroppedOnAClipPullsTheNextOneBackAsOneStep)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(ImportTwo());
    ASSERT_EQ(Line()->GetCount(), 2);
    auto* first = dynamic_cast<SourceLineObject*>(Line()->GetFirst());
    BaseLineObject* second = Line()->GetNext(first);
    ASSERT_TRUE(first && second);
    const double begin = second->GetBegin();
    const int oldId = first->GetVideoCompose()->GetId();

    // Nothing without a transition chosen in the panel (the panel chooses its first one itself).
    form->conTransitions->GetView()->GetSelectedItems()->Clear();
    form->OnDropOnClip(form->EditorFrame, Line(), first, 500);
    EXPECT_EQ(second->GetBegin(), begin);
    EXPECT_EQ(first->GetVideoCompose()->GetId(), oldId);

    form->aShowTransitionsPanel->Execute();
    MubView* view = form->conTransitions->GetView();
    ASSERT_NE(view, nullptr);
    view->GetSelectedItems()->Select(3);
    auto* item = dynamic_cast<VideoComposeItem*>(view->GetSelectedItems()->GetFirstSelectedItem());
    ASSERT_NE(item, nullptr);
    Undo::UndoManager* undo = form->EditorFrame->GetUndoManager();
    form->OnDropOnClip(form->EditorFrame, Line(), first, 500);
    EXPECT_EQ(first->GetVideoCompose()->GetId(), item->GetComposeID());
    EXPECT_DOUBLE_EQ(second->GetBegin(), begin - 500);
    EXPECT_TRUE(form->FUsed);
    EXPECT_TRUE(form->FEdited);
    form->EditorFrame->aUndoExecute(nullptr);
    first = dynamic_cast<SourceLineObject*>(Line()->GetFirst());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetVideoCompose()->GetId(), oldId) << "one undo takes the transition back";
    EXPECT_DOUBLE_EQ(Line()->GetNext(first)->GetBegin(), begin) << "and the move";
    (void)undo;

    // An overlap that moves nothing tells the user.
    form->FUsed = false;
    BoxCloser closer;
    form->OnDropOnClip(form->EditorFrame, Line(), first, 0);
    EXPECT_FALSE(form->FUsed);
    EXPECT_EQ(closer.messages, std::vector<std::string>{"Cannot add a transition. The reason can be that the "
                                                        "previous transition duration is too long."});
}

TEST_F(MainFormEventsTest, TimelineKeysGoToTheWindowsCommandsAndDeleteToTheChapters)
{
    int splits = 0;
    form->aSplit->OnExecute = [&](TObject*) { ++splits; };
    struct Case
    {
        const char* name;
        WORD key;
        bool chaptersShown;
        bool canRemove;
        bool handled;
        int splits;
        bool removed;
    };
    const Case cases[] = {
        {"F8 splits", VK_F8, false, false, true, 1, false},
        {"Delete in the chapters panel removes the chapter", VK_DELETE, true, true, true, 0, true},
        {"Delete with nothing to remove", VK_DELETE, true, false, false, 0, false},
        {"Delete beside the file list", VK_DELETE, false, true, false, 0, false},
        {"another key", 'A', true, true, false, 0, false},
    };
    form->EnableDiscActions(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        splits = 0;
        discMenu.calls.clear();
        (c.chaptersShown ? form->aShowChaptersPanel : form->aShowFilesPanel)->Execute();
        discMenu.canRemove = c.canRemove;
        // The panel switch takes the editor's split state; here a split is possible.
        form->aSplit->SetEnabled(true);
        TMessage message{WM_KEYDOWN, c.key, 0, 0};
        bool handled = false;
        form->OnKeyMessage(form->EditorFrame, message, handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(splits, c.splits);
        EXPECT_EQ(!discMenu.calls.empty() && discMenu.calls.back() == "RemoveChapter", c.removed);
    }
}

TEST_F(MainFormEventsTest, DiscMenuChaptersAndProjectEventsReachTheWindow)
{
    // Markers refresh the chapter commands, which tell the chapters the cursor.
    discMenu.chapterTimes.clear();
    MarkerList* markers = form->EditorFrame->GetTimeLine()->GetMarkers();
    Marker* marker = markers->Add();
    EXPECT_FALSE(discMenu.chapterTimes.empty());

    discMenu.calls.clear();
    form->OnChapterChange(true);
    form->OnChapterChange(false);
    form->OnDiscMenuSwitch(true);
    EXPECT_EQ(discMenu.calls,
              (std::vector<std::string>{"BeginMenuChange", "EndMenuChange", "StopMenuPreview"}));
    for (bool on : {false, true}) {
        discMenu.menuEnabled = on;
        form->OnDiscMenuSwitch(false);
        EXPECT_EQ(form->aEnableVideoMenu->Caption(), on ? u"Disc Menu Enabled" : u"Disc Menu Disabled");
        EXPECT_EQ(form->aEnableVideoMenu->ImageIndex(), on ? 15 : 16);
        EXPECT_EQ(form->btnEnableVideoMenu->Caption(), form->aEnableVideoMenu->Caption());
    }
    discMenu.busy = true;
    EXPECT_TRUE(form->OnChaptersMenuBusy());
    discMenu.busy = false;
    EXPECT_FALSE(form->OnChaptersMenuBusy());

    // A chapter chosen in the menu editor: the player goes to its marker and the chapters show;
    // an index past the markers changes nothing.
    (void)marker;
    form->EnableDiscActions(true);
    form->OnMenuChapterChosen(5);
    EXPECT_FALSE(form->pnlChapters->Visible());
    form->OnMenuChapterChosen(0);
    EXPECT_TRUE(form->pnlChapters->Visible());

    // The project manager's progress: the gauge shows it, and goes above 98.
    struct Step
    {
        double percent;
        bool shown;
        int position;
    };
    for (const Step& s : {Step{12.7, true, 12}, Step{98.0, true, 98}, Step{98.5, false, 98}}) {
        form->OnProjectProgress(s.percent);
        EXPECT_EQ(form->pbParsing->Visible(), s.shown) << s.percent;
        EXPECT_EQ(form->pbParsing->Position(), s.position) << s.percent;
    }
}

} // namespace
