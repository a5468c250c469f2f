// The main window's set-up and panels: the views of the four panel slots, the commands' states as
// clips come and go, the preview of the whole timeline, the settings, about and clear commands
// through their hooks, the presets-update message, the disc-menu frames and the project commands
// through their doubles, and the layout handlers.

#include "cutlane/Settings.h"
#include "cutlane/TMainForm.h"
#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "cutlane/transitions/VideoComposeCollection.h"
#include "shell/TPCConfigData.h"

#include "editor/TFramePlayerEx.h"
#include "editor/UndoManager.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComRuntime.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoFilesCache.h"
#include "widgets/timeline/TQivScaleSlider3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TimeLineEditing;
using MainFormTesting::DiscMenu;
using MainFormTesting::Projects;

std::string ShortClip()
{
    return TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=0.4", "-f", "lavfi", "-i",
                                     "sine=f=440:d=0.4", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                    "panels-clip.avi");
}

class MainFormPanelsTest : public ::testing::Test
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
        }
        return *form;
    }
    SourceLine* Line() { return Form().EditorFrame->GetTimeLine()->GetSourceLine(); }
    void Import(int count)
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        const std::string clip = ShortClip();
        ASSERT_FALSE(clip.empty());
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(Form().ImportFile(UnicodeString(clip)));
        }
    }

    std::unique_ptr<TMainForm> form;
    Projects projects;
    DiscMenu discMenu;
};

TEST(ShowOnlyControlTest, ShowsOneAndKeepsOtherAlignmentsVisible)
{
    (void)Application;
    TForm owner(nullptr);
    TPanel parent(&owner);
    parent.SetParent(&owner);
    auto* a = new TPanel(&owner);
    auto* b = new TPanel(&owner);
    auto* side = new TPanel(&owner);
    for (TPanel* p : {a, b, side}) {
        p->SetParent(&parent);
    }
    a->SetAlign(alClient);
    b->SetAlign(alClient);
    side->SetAlign(alRight);
    side->SetVisible(false);
    a->SetVisible(false);
    ShowOnlyControl(&parent, a);
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(side->Visible()) << "another alignment shows";
    // Nothing happens without both, or for a control of another parent.
    TPanel stranger(&owner);
    stranger.SetParent(&owner);
    ShowOnlyControl(&parent, &stranger);
    ShowOnlyControl(nullptr, b);
    ShowOnlyControl(&parent, nullptr);
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(b->Visible());
}

TEST_F(MainFormPanelsTest, EachViewShowsItsPanelsAndTheZoomBarOnlyBesideTheGeneralTools)
{
    TMainForm& f = Form();
    // The file list is the first view.
    EXPECT_TRUE(f.pnlFiles->Visible());
    EXPECT_FALSE(f.pnlTransitions->Visible());
    EXPECT_TRUE(f.pnlPlayer->Visible());
    EXPECT_TRUE(f.pnlTimeline->Visible());
    EXPECT_TRUE(f.pnlGeneralActions->Visible());
    EXPECT_TRUE(f.pnlZoom->Visible());
    struct Case
    {
        TAction* action;
        TPanel* topLeft;
        TPanel* topRight;
        TPanel* bottom;
        TPanel* toolbar;
        bool zoom;
    };
    // The disc commands follow the components' abilities; here they are on.
    f.EnableDiscActions(true);
    const Case cases[] = {
        {f.aShowTransitionsPanel, f.pnlTransitions, f.pnlPlayer, f.pnlTimeline, f.pnlGeneralActions, true},
        {f.aShowChaptersPanel, f.pnlChapters, f.pnlPlayer, f.pnlTimeline, f.pnlChaptersActions, true},
        {f.aShowVideoMenuPanel, f.pnlVideoMenu, f.pnlVideoMenuPreview, f.pnlVideoMenuWorkAreas,
         f.pnlVideoMenuActions, false},
        {f.aShowFilesPanel, f.pnlFiles, f.pnlPlayer, f.pnlTimeline, f.pnlGeneralActions, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->Name().ToUtf8());
        c.action->Execute();
        for (TWinControl* slot : {f.pnlTopLeft, f.pnlTopRight, f.pnlBottom}) {
            for (int i = 0; i < slot->ControlCount(); ++i) {
                TControl* panel = slot->Controls(i);
                EXPECT_EQ(panel->Visible(), panel == c.topLeft || panel == c.topRight || panel == c.bottom)
                    << panel->Name().ToUtf8();
            }
        }
        for (TPanel* tools : {f.pnlGeneralActions, f.pnlChaptersActions, f.pnlVideoMenuActions}) {
            EXPECT_EQ(tools->Visible(), tools == c.toolbar) << tools->Name().ToUtf8();
        }
        EXPECT_EQ(f.pnlZoom->Visible(), c.zoom);
        // The view's command alone stays pressed.
        for (TAction* view :
             {f.aShowFilesPanel, f.aShowTransitionsPanel, f.aShowChaptersPanel, f.aShowVideoMenuPanel}) {
            EXPECT_EQ(view->Checked(), view == c.action) << view->Name().ToUtf8();
        }
    }
}

TEST_F(MainFormPanelsTest, SetUpWiresTheEditorPlayerMenusAndPlugIns)
{
    QivRegistry(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\")
        .WriteInteger(u"TimeLineEndIndent", 37);
    QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).WriteInteger(u"HelpType", 1);
    int helpType = -1;
    UnicodeString helpPath;
    int released = 0;
    GetMainFormHooks().InitializeHelp = [&](int type, const UnicodeString& path) {
        helpType = type;
        helpPath = path;
    };
    GetMainFormHooks().ReleaseHelp = [&] { ++released; };
    TMainForm& f = Form();
    EXPECT_EQ(f.Caption(), Application->Title());
    EXPECT_EQ(f.FPresetsUpdateMessage, RegisterWindowMessage(u"orbellemenupresetsupdatemsg"));
    EXPECT_GE(f.FPresetsUpdateMessage, 0xC000u);
    // The editor.
    EXPECT_EQ(f.EditorFrame->GetLineOptions(), TFrameEditor::lineOptFixedLine1);
    for (int bit : {0, 9, 14, 18}) {
        EXPECT_TRUE(f.EditorFrame->GetOptions() & (1u << bit)) << "option bit " << bit;
    }
    EXPECT_EQ(f.EditorFrame->GetRulerMode(), 1);
    EXPECT_EQ(f.EditorFrame->GetEndIndent(), 37);
    EXPECT_EQ(f.EditorFrame->QivScaleSlider->PopupMenu(), f.pmScaleSlider);
    // The player, with the keyframe buttons in its control panel right of "next scene".
    EXPECT_EQ(f.PlayerFrame->GetScreenMode(), 0b011);
    EXPECT_EQ(f.btnPrevKeyframe->Parent(), f.PlayerFrame->pnlControls);
    EXPECT_EQ(f.btnPrevKeyframe->Left(),
              f.PlayerFrame->btnNextScene->Left() + f.PlayerFrame->btnNextScene->Width() + 2);
    EXPECT_EQ(f.btnNextKeyframe->Left(), f.btnPrevKeyframe->Left() + f.btnNextKeyframe->Width());
    EXPECT_EQ(f.btnPrevKeyframe->Top(), f.PlayerFrame->btnNextFrame->Top());
    EXPECT_EQ(f.btnNextKeyframe->Height(), f.PlayerFrame->btnNextFrame->Height());
    // A new layout of the control panel places them again.
    f.PlayerFrame->pnlControls->SetWidth(f.PlayerFrame->pnlControls->Width() - 40);
    f.btnPrevKeyframe->SetLeft(0);
    f.PlayerFrame->pnlControls->OnResize(f.PlayerFrame->pnlControls);
    EXPECT_EQ(f.btnPrevKeyframe->Left(),
              f.PlayerFrame->btnNextScene->Left() + f.PlayerFrame->btnNextScene->Width() + 2);
    // Icon buttons have no caption but a picture each, Undo and Redo the same on both toolbars;
    // the tip sits in the file list.
    EXPECT_EQ(f.btnUndo->Caption(), u"");
    EXPECT_EQ(f.btnZoomToFit->Caption(), u"");
    ASSERT_NE(f.btnUndo->Images(), nullptr);
    EXPECT_EQ(f.btnUndo->Images()->Count(), 3);
    const std::pair<TButton*, int> pictures[] = {
        {f.btnUndo, 0}, {f.btnRedo, 1}, {f.btnUndo2, 0}, {f.btnRedo2, 1}, {f.btnZoomToFit, 2}};
    for (size_t i = 0; i < std::size(pictures); ++i) {
        EXPECT_EQ(pictures[i].first->Images(), f.btnUndo->Images()) << i;
        EXPECT_EQ(pictures[i].first->ImageIndex(), pictures[i].second) << i;
    }
    EXPECT_EQ(f.btnDeleteObject->Caption(), u"Delete");
    EXPECT_EQ(f.lblTipBig->Parent(), f.FileCollectionFrame->lvFiles);
    EXPECT_EQ(f.lblTipBig->Caption(), u"Click here to add files");
    EXPECT_TRUE(f.lblTipBig->Visible());
    EXPECT_FALSE(f.pbParsing->Visible());
    // Help starts with the machine's type and the program's help file.
    EXPECT_EQ(helpType, 1);
    EXPECT_EQ(helpPath, ChangeFileExt(Application->ExeName(), u".chm"));

    // The plug-ins.
    projects.recent = {
        u"/home/user/first.ctp",
        u"/home/user/a/very/long/folder/name/that/does/not/fit/into/the/menu/at/all/second.ctp"};
    f.SetProjectCommands(&projects);
    ASSERT_EQ(f.miReopenProject->Count(), 2);
    EXPECT_TRUE(f.miReopenProject->Enabled());
    EXPECT_EQ(projects.attached, std::vector<TFrameEditor*>{f.EditorFrame});
    EXPECT_EQ(f.miReopenProject->Items(0)->Caption(), u"/home/user/first.ctp");
    EXPECT_NE(f.miReopenProject->Items(1)->Caption(), projects.recent[1]) << "shortened to fit";
    EXPECT_TRUE(f.miReopenProject->Items(1)->Caption().Pos(u"...") > 0);
    f.miReopenProject->Items(1)->Click();
    EXPECT_EQ(projects.reopened, std::vector<int>{1});
    projects.recent.clear();
    f.FillReopenMenu();
    EXPECT_EQ(f.miReopenProject->Count(), 0);
    EXPECT_FALSE(f.miReopenProject->Enabled());

    f.SetDiscMenuFrames(&discMenu);
    const std::string folder =
        IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())).ToUtf8() + "MenuStyles/";
    EXPECT_EQ(discMenu.calls, (std::vector<std::string>{"SetUp", "ClearPresets", "Load " + folder + "Main/",
                                                        "Load " + folder + "Addon/", "Select 0"}));
    EXPECT_EQ(discMenu.panels.chapters, f.pnlChapters);
    EXPECT_EQ(discMenu.panels.workAreas, f.pnlVideoMenuWorkAreas);
    EXPECT_EQ(discMenu.setUpTimeline, f.EditorFrame->GetTimeLine());
    EXPECT_EQ(discMenu.setUpUndo, f.EditorFrame->GetUndoManager());
    // Going, the window lets the frames and the project manager finish.
    discMenu.calls.clear();
    form.reset();
    EXPECT_EQ(discMenu.calls, std::vector<std::string>{"DetachFrames"});
    EXPECT_EQ(projects.shutDowns, 1);
    EXPECT_EQ(released, 1);
}

// Whether the process has the media libraries that the suite's analysing and caching servers
// bring in mapped.
bool MediaLibrariesLoaded()
{
    return TestSupport::LibraryMapped("libavcodec");
}

// The window is built and painted before the servers that load the media libraries: the files
// caches, the media analyzer and the transitions' image processing are made once the window
// shows, and the disc commands take the analyzer's answer then.
TEST(MainFormStartTest, TheWindowPaintsBeforeTheMediaServersLoad)
{
    if (MediaLibrariesLoaded()) {
        GTEST_SKIP() << "an earlier test of this process loaded the media libraries";
    }
    MainFormTesting::ProgramGlobals globals;
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    EXPECT_FALSE(MediaLibrariesLoaded());
    EXPECT_FALSE(MediaAnalyzer->HasAnalyzer());
    EXPECT_FALSE(form->aShowChaptersPanel->Enabled());

    ASSERT_TRUE(TestSupport::PumpUntil([] { return MediaAnalyzer->HasAnalyzer(); }));
    EXPECT_TRUE(MediaLibrariesLoaded());
    EXPECT_TRUE(gVideoFilesCache->IsValid());
    EXPECT_TRUE(gImageFilesCache->IsValid());
    EXPECT_NE(form->TransitionsCollection()->GetPictureTransformer(), nullptr);
    // The analyzer that saw no file allows no disc output.
    EXPECT_FALSE(form->aShowChaptersPanel->Enabled());
    EXPECT_FALSE(form->aShowVideoMenuPanel->Enabled());
    form.reset();
}

TEST_F(MainFormPanelsTest, CommandsFollowTheClipsAndClearDisablesTheDiscCommands)
{
    TMainForm& f = Form();
    f.SetDiscMenuFrames(&discMenu);
    for (TAction* act : {f.aDeleteAllObjects, f.aGoToPrevKeyFrame, f.aGoToNextKeyFrame,
                         f.aShowSaveMovieDialog, f.aMultiTrim, f.aSetTransitionDuration}) {
        EXPECT_FALSE(act->Enabled()) << act->Name().ToUtf8();
    }
    EXPECT_FALSE(f.miAutoSetChapters->Enabled());
    EXPECT_FALSE(f.btnAutoSetChapters->Enabled());
    Import(2);
    EXPECT_EQ(Line()->GetCount(), 2);
    for (TAction* act :
         {f.aDeleteAllObjects, f.aGoToPrevKeyFrame, f.aGoToNextKeyFrame, f.aShowSaveMovieDialog}) {
        EXPECT_TRUE(act->Enabled()) << act->Name().ToUtf8();
    }
    EXPECT_TRUE(f.miAutoSetChapters->Enabled());
    EXPECT_TRUE(f.miAutoSetChapters2->Enabled());
    EXPECT_FALSE(f.lblTipBig->Visible()) << "the tip goes with the first clip";
    EXPECT_FALSE(discMenu.chapterTimes.empty()) << "the chapters hear the cursor";

    // Selecting the first clip enables "Trim" and, with a clip after it, "Transition".
    TimeLineTable* table = f.EditorFrame->GetTimeLineTable();
    f.EditorFrame->QivTimeLine->SelectItem(table->GetItem(Line()->GetFirst()));
    f.UpdateActions();
    EXPECT_TRUE(f.aMultiTrim->Enabled());
    EXPECT_EQ(f.aSetTransitionDuration->Enabled(), f.aShowTransitionsPanel->Enabled());
    f.EditorFrame->QivTimeLine->SelectItem(table->GetItem(Line()->GetLast()));
    f.UpdateActions();
    EXPECT_TRUE(f.aMultiTrim->Enabled());
    EXPECT_FALSE(f.aSetTransitionDuration->Enabled()) << "no clip follows the last";

    // "Split" follows the editor's own action.
    f.EditorFrame->aSplit->SetEnabled(true);
    f.UpdateSplitAction();
    EXPECT_TRUE(f.aSplit->Enabled());
    f.EditorFrame->aSplit->SetEnabled(false);
    f.UpdateSplitAction();
    EXPECT_FALSE(f.aSplit->Enabled());

    // "Clear" empties the line as one undo step and disables the disc commands.
    f.EnableDiscActions(true);
    EXPECT_TRUE(f.aShowChaptersPanel->Enabled());
    EXPECT_TRUE(f.miAddChapter->Enabled());
    EXPECT_FALSE(f.miNextChapter->Enabled()) << "no chapter yet";
    discMenu.chapters = 1;
    f.EnableDiscActions(true);
    EXPECT_TRUE(f.miNextChapter->Enabled());
    f.aDeleteAllObjects->Execute();
    EXPECT_EQ(Line()->GetCount(), 0);
    EXPECT_FALSE(f.aShowChaptersPanel->Enabled());
    EXPECT_FALSE(f.aShowVideoMenuPanel->Enabled());
    EXPECT_FALSE(f.miChapters->Enabled());
    EXPECT_FALSE(f.miNextChapter->Enabled());
    EXPECT_FALSE(f.aDeleteAllObjects->Enabled());
    EXPECT_TRUE(f.lblTipBig->Visible());
    f.EditorFrame->aUndoExecute(nullptr);
    EXPECT_EQ(Line()->GetCount(), 2) << "one undo brings both clips back";
}

TEST_F(MainFormPanelsTest, SettingsAndAboutRunThroughTheirHooks)
{
    struct Case
    {
        const char* name;
        bool hooked;
        bool accept;
        bool used;
    };
    const Case cases[] = {
        {"no dialog plugged in", false, false, false},
        {"cancelled", true, false, false},
        {"accepted", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        GetMainFormHooks() = MainFormHooks{};
        int runs = 0;
        if (c.hooked) {
            GetMainFormHooks().RunSettings = [&](TMainForm& owner, int section, bool empty) {
                EXPECT_EQ(&owner, form.get());
                EXPECT_EQ(section, -1);
                EXPECT_TRUE(empty);
                ++runs;
                return c.accept;
            };
        }
        Form().aSettings->Execute();
        EXPECT_EQ(runs, c.hooked ? 1 : 0);
        EXPECT_EQ(Form().FUsed, c.used);
    }
    UnicodeString about;
    UnicodeString licence;
    GetMainFormHooks().RunAbout = [&](TMainForm&, const UnicodeString& a, const UnicodeString& l) {
        about = a;
        licence = l;
    };
    const UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
    form.reset();
    Form().aAboutProgram->Execute();
    EXPECT_EQ(about, folder + u"About.rtf");
    EXPECT_EQ(licence, folder + u"License Agreement.rtf");
    EXPECT_TRUE(Form().FUsed);
    QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).WriteString(u"PathToLicence", u"/opt/licence.rtf");
    Form().aAboutProgram->Execute();
    EXPECT_EQ(licence, u"/opt/licence.rtf");
    // The outside commands run their hooks.
    std::vector<std::string> ran;
    GetMainFormHooks().ShowHelp = [&](TMainForm&) { ran.push_back("help"); };
    GetMainFormHooks().RecordVideo = [&](TMainForm&, const UnicodeString&, const UnicodeString&,
                                         std::vector<UnicodeString>&) {
        ran.push_back("capture");
        return true;
    };
    Form().aHelp->Execute();
    Form().aRecordVideo->Execute();
    EXPECT_EQ(ran, (std::vector<std::string>{"help", "capture"}));
}

TEST_F(MainFormPanelsTest, PresetsMessageIsTakenOnlyAtTheApplicationWindow)
{
    TMainForm& f = Form();
    f.SetDiscMenuFrames(&discMenu);
    struct Case
    {
        const char* name;
        HWND window;
        UINT message;
        bool handled;
    };
    const Case cases[] = {
        {"the application's window", Application->Handle(), f.FPresetsUpdateMessage, true},
        {"another window of the program", f.Handle(), f.FPresetsUpdateMessage, false},
        {"another message", Application->Handle(), f.FPresetsUpdateMessage + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        discMenu.calls.clear();
        MSG msg{};
        msg.hwnd = c.window;
        msg.message = c.message;
        bool handled = false;
        f.ApplicationEventsMessage(msg, handled);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(discMenu.calls.size(), c.handled ? 4u : 0u);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    // Posted by another program to the application's window, it arrives through the message loop.
    discMenu.calls.clear();
    ASSERT_TRUE(
        PostMessage(Application->Handle(), RegisterWindowMessage(u"ORBELLEMENUPRESETSUPDATEMSG"), 0, 0));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return discMenu.calls.size() == 4; }, 30000));
    EXPECT_EQ(discMenu.calls.back(), "Select 0");
}

TEST_F(MainFormPanelsTest, PreviewPlaysTheWholeTimelineAndStopsEmpty)
{
    // Each import changes the timeline, and the preview follows it to its full length.
    Import(2);
    TMainForm& f = Form();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->Engine().GetDuration() > 700; }, 20000))
        << "the preview spans both clips: " << f.PlayerFrame->Engine().GetDuration();
    f.StopPreview();
    EXPECT_EQ(f.PlayerFrame->GetSource(), nullptr);
    f.RestartPreview();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return f.PlayerFrame->GetSource() != nullptr; }, 20000));
}

TEST_F(MainFormPanelsTest, LayoutKeepsThePlayerWideCentresTheToolsAndLocksTheTimeline)
{
    TMainForm& f = Form();
    f.SetBounds(0, 0, 1000, 700);
    // The upper panels fill what the toolbar, the thin splitter, the timeline and the status bar
    // leave.
    EXPECT_EQ(f.splHorizontal->Height(), 4);
    EXPECT_EQ(f.pnlWork->Height() + f.splHorizontal->Height() + f.pnlBottom->Height() +
                  f.StatusBar->Height() + f.pnlToolbar->Height(),
              f.ClientHeight());
    EXPECT_GT(f.FileCollectionFrame->lvFiles->Height(), 200);
    EXPECT_GT(f.PlayerFrame->Height(), 200);
    f.pnlTopLeft->SetWidth(600);
    // A narrow window: the file list gives way so the player keeps the splitter's minimum.
    f.SetBounds(0, 0, 800, 700);
    f.FormResize(&f);
    EXPECT_GE(f.pnlTopRight->Width(), f.splVertical->MinSize());
    EXPECT_LT(f.pnlTopLeft->Width(), 600);
    // Wide enough: nothing changes.
    const int left = f.pnlTopLeft->Width();
    f.FormResize(&f);
    EXPECT_EQ(f.pnlTopLeft->Width(), left);

    // The tools stay centred in the toolbar as the window widens.
    for (int width : {1100, 1301}) {
        f.SetBounds(0, 0, width, 700);
        EXPECT_EQ(f.pnlMainToolbarInner->Left(),
                  (f.pnlMainToolbar->Width() - f.pnlMainToolbarInner->Width()) / 2);
        EXPECT_GT(f.pnlMainToolbarInner->Left(), 0);
    }

    int size = 300;
    bool accept = true;
    f.splHorizontalCanResize(f.splHorizontal, size, accept);
    EXPECT_FALSE(accept);
    ASSERT_TRUE(f.splHorizontal->OnCanResize);
    accept = true;
    f.splHorizontal->OnCanResize(f.splHorizontal, size, accept);
    EXPECT_FALSE(accept) << "the splitter asks the window";
}

} // namespace

namespace {

TEST_F(MainFormPanelsTest, SkinnedFrameKeepsTheStateInTheSkinFormAndCentresWithoutTheBorder)
{
    auto skin = std::make_unique<TSkinData>(nullptr);
    SkinData = skin.get();
    skin->GlobalSkinData->SetSkinnableForm(true);
    const TRect work = Screen->WorkAreaRect();
    const UnicodeString key = UnicodeString(CutlaneRegistryKey) + u"Settings\\State";
    {
        TMainForm& f = Form();
        EXPECT_EQ(f.SkinForm->SkinData(), skin->GlobalSkinData);
        EXPECT_EQ(f.Left(), std::max<int>((work.Width() - f.Width()) / 2, work.left));
        EXPECT_EQ(f.Top(), std::max<int>((work.Height() - f.Height()) / 2, work.top)) << "no 7-pixel border";
        f.SetBounds(work.left + 30, work.top + 40, 700, 500);
        // The skin form's state is the one saved.
        f.SkinForm->SetWindowState(wsMaximized);
        form.reset();
    }
    QivRegistry state(HKEY_CURRENT_USER, key);
    EXPECT_EQ(state.ReadInteger(u"WindowState", -1), 2);
    EXPECT_EQ(state.ReadInteger(u"Left", -1), -1) << "a maximised close writes no bounds";
    // The next start gives the state to the skin form.
    EXPECT_EQ(Form().SkinForm->WindowState(), wsMaximized);
    form.reset();
    SkinData = nullptr;
}

} // namespace

namespace {

TEST_F(MainFormPanelsTest, ZoomBarAndTimeRulerFollowEachOtherInTheWindow)
{
    Import(2);
    TMainForm& f = Form();
    TQivScaleSlider3* ruler = f.EditorFrame->QivScaleSlider;
    const double full = ruler->MaxPos() - ruler->MinPos();
    ASSERT_GT(full, 1000.0);
    // The ruler showing all of it puts the bar at 0, one second of it at 40.
    ruler->SetViewRange(ruler->MinPos(), ruler->MaxPos());
    f.UpdateZoomSlider();
    EXPECT_EQ(f.sliderZoom->Position(), 0);
    ruler->SetViewRange(ruler->MinPos(), ruler->MinPos() + 1000.0);
    f.UpdateZoomSlider();
    EXPECT_EQ(f.sliderZoom->Position(), 40);
    // Moving the bar sets the ruler around the cursor, kept inside the ruler.
    ruler->SetSelectPos(ruler->MinPos() + 100.0);
    f.sliderZoom->SetPosition(20);
    f.sliderZoomChange(f.sliderZoom);
    EXPECT_DOUBLE_EQ(ruler->StartView(), ruler->MinPos());
    EXPECT_NEAR(ruler->EndView() - ruler->StartView(), full - (full - 1000.0) / 2, 1e-6);
    // While one direction works the other stays still.
    f.FZoomSyncBusy = true;
    f.sliderZoom->SetPosition(40);
    f.sliderZoomChange(f.sliderZoom);
    EXPECT_NEAR(ruler->EndView() - ruler->StartView(), full - (full - 1000.0) / 2, 1e-6);
    f.FZoomSyncBusy = false;
}

} // namespace
