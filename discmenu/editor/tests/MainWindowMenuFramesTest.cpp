// The disc-menu frames of the editor's main window: the output dialog's menu builds reach its
// progress frame from start to end and leave a menu the outside readers decode, and a build asked
// for while the builder's tasks run answers for itself; a style the window picks itself is no
// change of the user's menu, while the user's choice of a style and a typed title are.

#include "discmenu/editor/MainWindowMenuFrames.h"

#include "discmenu/editor/Universalmenuviewer.h"
#include "discmenu/editor/tests/DvdTreeFixture.h"
#include "discmenu/editor/tests/HeldTask.h"

#include "cutlane/TMainForm.h"
#include "cutlane/tests/MainFormDoubles.h"
#include "discmenu/model/PresetCollection.h"
#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComPtr.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "timeline/model/TimeLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build events as the progress frame hears them.
struct Heard : IRecutMenuEditorEventsReceiver
{
    void OnMenuChanged() override {}
    void OnPageChanged() override {}
    void OnSelectionChanged() override {}
    void OnBuildStarted() override { events.push_back("started"); }
    void OnBuildProgress(int percent) override { percents.push_back(percent); }
    void OnBuildFinished() override { events.push_back("finished"); }
    void OnBuildCancelled() override { events.push_back("cancelled"); }
    void OnBuildFailed() override { events.push_back("failed"); }
    bool Ended() const
    {
        return !events.empty() &&
               (events.back() == "finished" || events.back() == "cancelled" || events.back() == "failed");
    }
    std::vector<std::string> events;
    std::vector<int> percents;
};

// A style of one main page with a chapters button and chapters pages of up to three buttons.
std::string WriteStyle(const fs::path& folder)
{
    fs::create_directories(folder);
    std::ofstream(folder / "Preset.xml")
        << "<Style typeid=\"#1200\" preset_name=\"Plain\"><MenuTypes typeid=\"#1204\" flags=\"invariable\">"
           "<MenuTypeDVD typeid=\"#1201\" flags=\"invariable\" typename=\"DVD\" menuwidth=\"720\" "
           "menuheight=\"480\"><PageTypes typeid=\"#1205\" flags=\"invariable\"><MainPage typeid=\"#1202\" "
           "flags=\"invariable\" typename=\"MainPage\"><Layouts typeid=\"#1206\" "
           "flags=\"invariable\"><Layout "
           "typeid=\"#1203\" chapterscount=\"0\"><SimpleMenu.MainPage><Objects><SimpleMenu.ChaptersButton "
           "typeid=\"#0806\"><Rect typeid=\"#0200\" x1=\"10\" y1=\"10\" x2=\"100\" y2=\"50\"/>"
           "</SimpleMenu.ChaptersButton></Objects></SimpleMenu.MainPage></Layout></Layouts></MainPage>"
           "<ChaptersPage typeid=\"#1202\" flags=\"invariable\" typename=\"ChaptersPage\"><Layouts "
           "typeid=\"#1206\" flags=\"invariable\"><Layout typeid=\"#1203\" chapterscount=\"3\">"
           "<SimpleMenu.ChaptersPage><Objects>"
           "<SimpleMenu.ChapterButton typeid=\"#0A05\"><Rect typeid=\"#0200\" x1=\"10\" y1=\"100\" x2=\"60\" "
           "y2=\"140\"/></SimpleMenu.ChapterButton>"
           "<SimpleMenu.ChapterButton typeid=\"#0A05\"><Rect typeid=\"#0200\" x1=\"70\" y1=\"100\" "
           "x2=\"120\" "
           "y2=\"140\"/></SimpleMenu.ChapterButton>"
           "<SimpleMenu.ChapterButton typeid=\"#0A05\"><Rect typeid=\"#0200\" x1=\"130\" y1=\"100\" "
           "x2=\"180\" "
           "y2=\"140\"/></SimpleMenu.ChapterButton>"
           "</Objects></SimpleMenu.ChaptersPage></Layout></Layouts></ChaptersPage></PageTypes></MenuTypeDVD>"
           "</MenuTypes></Style>";
    return folder.string();
}

class MainWindowMenuFramesTest : public ::testing::Test
{
protected:
    // First, so that the window goes before the program's globals.
    MainFormTesting::ProgramGlobals globals;

    void SetUp() override
    {
        GetMainFormHooks() = MainFormHooks{};
        form = std::make_unique<TMainForm>(nullptr);
        frames = std::make_unique<TMainWindowMenuFrames>(*form);
        form->SetDiscMenuFrames(frames.get());
    }
    void TearDown() override
    {
        form.reset();
        frames.reset();
        GetMainFormHooks() = MainFormHooks{};
    }
    TimeLineEditing::TimeLine* TimeLine() const { return form->EditorFrame->GetTimeLine(); }
    // The builder's background tasks (the chapter pictures) have ended.
    void Idle()
    {
        Tasks::TaskProcessor* tasks = frames->VideoMenuFrame->GetBuilder()->GetTaskProcessor();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !tasks || !tasks->IsRunning(); }, 30000));
        Application->ProcessMessages();
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainWindowMenuFrames> frames;
    TestSupport::ScratchFolder scratch{"window-menu"};
};

// Whether the process has the media libraries mapped that the suite's media servers bring in.
bool MediaLibrariesLoaded()
{
    return TestSupport::LibraryMapped("libavcodec");
}

// The window with its menu frames, made as the program makes them, paints before anything loads
// the media libraries: the menu control's resource loader, the compilers' controls and the
// builder's placeholder picture wait, and the menu preview gets the program's files caches once
// the window shows. The menu then still draws its pages and its placeholder.
TEST(MainWindowMenuFramesStartTest, TheWindowPaintsBeforeItsMenuFramesLoadTheMediaLibraries)
{
    if (MediaLibrariesLoaded()) {
        GTEST_SKIP() << "an earlier test of this process loaded the media libraries";
    }
    MainFormTesting::ProgramGlobals globals;
    GetMainFormHooks() = MainFormHooks{};
    auto form = std::make_unique<TMainForm>(nullptr);
    auto frames = std::make_unique<TMainWindowMenuFrames>(*form);
    form->SetDiscMenuFrames(frames.get());
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    EXPECT_FALSE(MediaLibrariesLoaded());

    // The start timer makes the servers once the window shows, and hands the caches over.
    ASSERT_TRUE(TestSupport::PumpUntil([] { return MediaLibrariesLoaded(); }, 60000));
    Tasks::TaskProcessor* tasks = frames->VideoMenuFrame->GetBuilder()->GetTaskProcessor();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !tasks || !tasks->IsRunning(); }, 30000));
    TUniversalMenuViewer* viewer = frames->VideoMenuFrame->GetMenuEditor()->GetMenuViewer();
    ASSERT_NE(viewer, nullptr);
    Com::ComPtr<IUnknown> page = Com::ComPtr<IUnknown>::Adopt(viewer->GetPageImage(0));
    EXPECT_NE(page.Get(), nullptr);
    EXPECT_NE(frames->VideoMenuFrame->GetBuilder()->GetPlaceholderImage(), nullptr);
    form.reset();
    frames.reset();
    GetMainFormHooks() = MainFormHooks{};
}

// The gallery, the menu editor and the work areas are set up, and nothing of it is a change of
// the user's.
void ExpectSetUp(TMainWindowMenuFrames& frames)
{
    EXPECT_FALSE(frames.IsSetUpPending());
    EXPECT_TRUE(frames.MenuPresetsFrame->IsInitialised());
    EXPECT_NE(frames.MenuEditor(), nullptr);
    EXPECT_FALSE(frames.ProjectFrames()->GetProjectState());
}

// The window paints before its menu frames set up the gallery, the menu editor and the work
// areas; its start timer sets them up afterwards.
TEST_F(MainWindowMenuFramesTest, TheMenuFramesSetUpComesAfterTheFirstPaint)
{
    form->Show();
    form->Repaint();
    EXPECT_TRUE(frames->IsSetUpPending());
    EXPECT_FALSE(frames->MenuPresetsFrame->IsInitialised());

    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !frames->IsSetUpPending(); }, 60000));
    ExpectSetUp(*frames);
}

// Any call that needs the set-up, made before the window shows, sets the frames up, and the
// gallery calls made before it (emptied, a folder loaded, the second style chosen) take effect
// in their order.
TEST_F(MainWindowMenuFramesTest, ACallBeforeTheWindowShowsSetsTheFramesUp)
{
    const fs::path styles = scratch.Path() / "styles";
    WriteStyle(styles / "a");
    WriteStyle(styles / "b");
    struct Case
    {
        const char* call;
        std::function<void(TMainWindowMenuFrames&)> make;
    };
    const Case cases[] = {
        {"menu editor", [](TMainWindowMenuFrames& f) { f.MenuEditor(); }},
        {"project state", [](TMainWindowMenuFrames& f) { f.ProjectFrames()->GetProjectState(); }},
        {"gallery", [](TMainWindowMenuFrames& f) { f.GetPresetCollection(); }},
        {"menu standard", [](TMainWindowMenuFrames& f) { f.SetMenuVideoFormat(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        if (!frames) {
            form = std::make_unique<TMainForm>(nullptr);
            frames = std::make_unique<TMainWindowMenuFrames>(*form);
            form->SetDiscMenuFrames(frames.get());
        }
        ASSERT_TRUE(frames->IsSetUpPending());
        frames->LoadPresetFolder(UnicodeString((scratch.Path() / "elsewhere").string().c_str()));
        frames->ClearPresets();
        frames->LoadPresetFolder(UnicodeString(styles.string().c_str()));
        frames->SelectPreset(1);
        ASSERT_TRUE(frames->IsSetUpPending());

        c.make(*frames);
        ExpectSetUp(*frames);
        Presets::PresetCollection* presets = frames->GetPresetCollection();
        ASSERT_EQ(presets->GetCount(), 2);
        const UnicodeString second = presets->GetPreset(1)->GetPath();
        EXPECT_EQ(frames->VideoMenuFrame->GetBuilder()->GetPresetPath(), second + u"/Preset.xml");
        form.reset();
        frames.reset();
    }
}

TEST_F(MainWindowMenuFramesTest, ARecutsMenuBuildReachesTheProgressFrameAndLeavesADecodableMenu)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    IRecutMenuEditor* editor = frames->MenuEditor();
    ASSERT_NE(editor, nullptr);
    Heard heard;
    Heard gone;
    EXPECT_TRUE(editor->AddReceiver(&heard));
    EXPECT_FALSE(editor->AddReceiver(&heard)) << "listed once";
    EXPECT_FALSE(editor->AddReceiver(nullptr));
    EXPECT_TRUE(editor->AddReceiver(&gone));
    editor->RemoveReceiver(&gone);

    // The title the recut wrote: six seconds in three chapters, as the project's timeline has them.
    for (double time : {0.0, 2000.0, 4000.0}) {
        TimeLine()->GetMarkers()->Add()->SetTime(time);
    }
    Idle();
    const fs::path disc = scratch.Path() / "disc";
    DvdTree::Write(disc / "VIDEO_TS", 6, 3);
    editor->SetSourceRange(-1.0, 6000.0, 0);
    ASSERT_TRUE(editor->BuildMenu(UnicodeString(disc.string().c_str())));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return heard.Ended(); }, 120000)) << "the build did not end";
    editor->SetSourceRange(-1.0, -1.0, 0);
    editor->RemoveReceiver(&heard);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"started", "finished"}));
    ASSERT_FALSE(heard.percents.empty());
    EXPECT_TRUE(std::is_sorted(heard.percents.begin(), heard.percents.end()));
    EXPECT_TRUE(gone.events.empty()) << "a receiver that left hears nothing";

    if (TestSupport::ToolInstalled("lsdvd")) {
        const auto listed = TestSupport::RunTool({"lsdvd", disc.string()});
        EXPECT_NE(listed.out.find("Chapters: 03"), std::string::npos) << listed.out << listed.err;
    }
    if (TestSupport::ToolInstalled("ffprobe")) {
        const auto probe =
            TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                  "default=nw=1", (disc / "VIDEO_TS" / "VIDEO_TS.VOB").string()});
        EXPECT_NE(probe.out.find("codec_name=mpeg2video"), std::string::npos) << probe.out;
    }
    // Finishing a Blu-ray folder leaves a DVD folder as it is.
    editor->ClearBluRayFolder(UnicodeString(disc.string().c_str()));
    EXPECT_TRUE(fs::exists(disc / "VIDEO_TS" / "VIDEO_TS.VOB"));
}

// Finishing a recut's Blu-ray folder keeps a whole structure (its index written) and clears what
// a stopped part left of one, whichever of its folders the path names.
TEST_F(MainWindowMenuFramesTest, FinishingABluRayFolderKeepsAWholeOneAndClearsALeftOver)
{
    IRecutMenuEditor* editor = frames->MenuEditor();
    ASSERT_NE(editor, nullptr);
    const auto write = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    };
    struct Case
    {
        const char* named; // the folder the path names, below the disc folder
        bool whole;
    };
    for (const Case& c : {Case{"", true}, Case{"BDMV", true}, Case{"BDMV/STREAM", true}, Case{"", false},
                          Case{"BDMV/STREAM", false}}) {
        SCOPED_TRACE(std::string(c.named) + (c.whole ? " whole" : " left over"));
        const fs::path disc = scratch.Path() / "bd";
        fs::remove_all(disc);
        write(disc / "BDMV" / "STREAM" / "00000.m2ts");
        write(disc / "BDMV" / "PLAYLIST" / "00000.mpls");
        if (c.whole) {
            write(disc / "BDMV" / "index.bdmv");
        }
        editor->ClearBluRayFolder(UnicodeString((disc / c.named).string().c_str()));
        EXPECT_EQ(fs::exists(disc / "BDMV" / "STREAM" / "00000.m2ts"), c.whole);
        if (std::string(c.named).empty()) {
            EXPECT_EQ(fs::exists(disc / "BDMV" / "PLAYLIST" / "00000.mpls"), c.whole);
        }
    }
}

using SimpleMenuTest::HeldTask;

// A build asked for while the builder's tasks run waits for them, so that an output that is no
// disc folder answers at once that no build started instead of a build that never ends.
TEST_F(MainWindowMenuFramesTest, ABuildWaitsForTheBuildersTasksAndAnswersForItself)
{
    IRecutMenuEditor* editor = frames->MenuEditor();
    ASSERT_NE(editor, nullptr);
    Heard heard;
    ASSERT_TRUE(editor->AddReceiver(&heard));
    SimpleMenu::Builder* builder = frames->VideoMenuFrame->GetBuilder();
    Tasks::TaskProcessor* tasks = builder->GetTaskProcessor();
    ASSERT_NE(tasks, nullptr);
    auto* task = new HeldTask;
    task->AddRef();
    builder->AddTask(task, builder->GetProject()->GetMenu());
    tasks->Start();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return task->started.load() && tasks->IsRunning(); }, 20000));
    // Let go from the user-interface thread while the build waits there.
    TTimer release(nullptr);
    release.SetInterval(1);
    release.OnTimer = [&](TObject*) {
        task->released = true;
        release.SetEnabled(false);
    };
    release.SetEnabled(true);
    const fs::path plain = scratch.Path() / "movie";
    fs::create_directories(plain);
    EXPECT_FALSE(editor->BuildMenu(UnicodeString(plain.string().c_str())));
    EXPECT_TRUE(task->released.load());
    EXPECT_FALSE(frames->VideoMenuFrame->GetMenuEditor()->IsOpenPending());
    Application->ProcessMessages();
    EXPECT_TRUE(heard.events.empty());
    editor->RemoveReceiver(&heard);
    task->Release();
}

TEST_F(MainWindowMenuFramesTest, OnlyTheUsersChangesLeaveTheMenuUnsaved)
{
    IProjectMenuFrames* project = frames->ProjectFrames();
    EXPECT_FALSE(project->GetProjectState()) << "set up";
    const std::string style = WriteStyle(scratch.Path() / "styles" / "plain");
    frames->ClearPresets();
    frames->LoadPresetFolder(UnicodeString((scratch.Path() / "styles").string().c_str()));
    ASSERT_EQ(frames->GetPresetCollection()->GetCount(), 1);
    // The window's own choice: the first style at the start and after a rescan.
    frames->SelectPreset(0);
    EXPECT_FALSE(project->GetProjectState()) << "the window's choice";
    EXPECT_EQ(frames->VideoMenuFrame->GetBuilder()->GetPresetPath(),
              UnicodeString(style.c_str()) + u"/Preset.xml");

    // The user's choice in the gallery.
    frames->MenuPresetsFrame->OnPresetSelected(frames->MenuPresetsFrame, UnicodeString(style.c_str()));
    EXPECT_TRUE(project->GetProjectState()) << "the user's choice";
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper menu = document.AppendNode(u"VideoMenu");
    ASSERT_TRUE(project->SaveToProject(menu));
    EXPECT_FALSE(project->GetProjectState()) << "saved";

    // A title typed by the user, once its delay has passed.
    frames->WorkAreasFrame->ebTheamTitle->SetText(u"Holiday");
    frames->WorkAreasFrame->TimerTheamTitleTimer(nullptr);
    EXPECT_TRUE(project->GetProjectState()) << "the user's title";
}

} // namespace
