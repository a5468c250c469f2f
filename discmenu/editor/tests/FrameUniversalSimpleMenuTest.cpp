// The universal simple menu editor frame: its wiring (viewer, compiler and page editor events
// relayed, all of it undone by Detach), the compiler that follows the menu's standard, one menu
// change per document batch, the work-area highlights hidden while the menu is serialized for a
// preview or a build and given back as the user set them, and OpenDiscFolder on DVD folders
// named in any letter case, with and without a trailing delimiter, on a disc root, twice in a
// row, while background tasks run, cancelled, and on a folder the finalizer cannot read.

#include "DvdTreeFixture.h"
#include "HeldTask.h"
#include "SimpleMenuTestSupport.h"

#include "discmenu/editor/Frameuniversalsimplemenu.h"
#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/MenuDocument.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The frame's events as text.
struct Recorder : SimpleMenuEditorBase::IEventsReceiver
{
    void OnMenuChanged(TUniversalSimpleMenuEditor*) override { log.push_back("menu"); }
    void OnPageChanged(TUniversalSimpleMenuEditor*, int page) override
    {
        log.push_back("page " + std::to_string(page));
    }
    void OnPlayTitle(TUniversalSimpleMenuEditor*, int title, int chapter) override
    {
        log.push_back("play " + std::to_string(title) + " " + std::to_string(chapter));
    }
    void OnCompileBegin(TUniversalSimpleMenuEditor*) override { log.push_back("begin"); }
    void OnCompileProgress(TUniversalSimpleMenuEditor*, int percent) override
    {
        log.push_back("progress " + std::to_string(percent));
    }
    void OnCompileStopped(TUniversalSimpleMenuEditor*) override { log.push_back("stopped"); }
    void OnCompileFinished(TUniversalSimpleMenuEditor*) override { log.push_back("finished"); }
    void OnCompileFailed(TUniversalSimpleMenuEditor*) override { log.push_back("failed"); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

using SimpleMenuTest::HeldTask;

class FrameUniversalSimpleMenuTest : public SimpleMenuTest::SimpleMenuFixture
{
protected:
    void SetUp() override
    {
        SimpleMenuFixture::SetUp();
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 400, 320);
        editor_ = new TUniversalSimpleMenuEditor(form_.get(), 4);
        editor_->SetParent(form_.get());
        editor_->GetEventsDispatcher()->AddReceiver(&recorder_);
    }
    void TearDown() override
    {
        if (editor_) {
            editor_->GetEventsDispatcher()->RemoveReceiver(&recorder_);
        }
        form_.reset();
        timelines_.clear();
        SimpleMenuFixture::TearDown();
    }
    MenuBase::Menu* Menu() const { return editor_->GetBuilder()->GetProject()->GetMenu(); }
    void AddTitle()
    {
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        AddMarkers(timelines_.back().get(), {0, 1000});
        ASSERT_GE(editor_->GetBuilder()->AddTitleSet(timelines_.back().get()), 0);
        Idle();
    }
    // The builder's background tasks (the new title's thumbnails) have ended and the editor has
    // heard so (its preview is no longer held): the processor clears its running flag before its
    // end reaches the editor on this thread.
    void Idle()
    {
        Tasks::TaskProcessor* tasks = editor_->GetBuilder()->GetTaskProcessor();
        TUniversalMenuViewer* viewer = editor_->GetMenuViewer();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !tasks->IsRunning() && !viewer->IsHeld(); }, 20000));
        Application->ProcessMessages();
    }
    // Waits for the build that OpenDiscFolder started to begin, then stops it.
    void StopBuild()
    {
        EXPECT_TRUE(
            TestSupport::PumpUntil([&] { return !editor_->IsCompiling() || HasEvent("begin"); }, 20000));
        editor_->CancelCompile();
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return !editor_->IsCompiling(); }, 20000));
        Application->ProcessMessages();
    }
    int MenuChanges()
    {
        const Log log = recorder_.Take();
        return int(std::count(log.begin(), log.end(), "menu"));
    }
    bool HasEvent(const std::string& event) const
    {
        return std::find(recorder_.log.begin(), recorder_.log.end(), event) != recorder_.log.end();
    }

    std::unique_ptr<TForm> form_;
    TUniversalSimpleMenuEditor* editor_ = nullptr;
    Recorder recorder_;
    std::vector<std::unique_ptr<TimeLineEditing::TimeLine>> timelines_;
};

// Frames of the fixture's DVD title (6 s of NTSC video) in ms, as the import measures it.
double TitleMs()
{
    return 180 / (30000.0 / 1001.0) * 1000.0;
}

} // namespace

// Attach connects the viewer, the compilers and the project; the frame relays their events;
// Detach takes every registration back.
TEST_F(FrameUniversalSimpleMenuTest, AttachRelaysTheEventsAndDetachUndoesIt)
{
    // Attach puts the background tasks on a worker that posts what it announces while stopping,
    // whatever they were set to before.
    Tasks::TaskProcessor* tasks = editor_->GetBuilder()->GetTaskProcessor();
    tasks->SetMode(1);
    tasks->SetNotifyWhileStopping(false);
    ASSERT_TRUE(editor_->Attach());
    EXPECT_EQ(tasks->GetMode(), 2);
    EXPECT_TRUE(tasks->NotifiesWhileStopping());
    EXPECT_TRUE(editor_->Attach()) << "attached already";
    TUniversalMenuViewer* viewer = editor_->GetMenuViewer();
    EXPECT_EQ(viewer->GetMenuProject(), editor_->GetBuilder()->GetProject());
    EXPECT_EQ(editor_->GetBuilder()->GetLoadingText(), UnicodeString(u"Preview loading..."));
    ASSERT_TRUE(MenuBase::IsDvdStandard(Menu()->GetStandard()));
    EXPECT_EQ(editor_->GetCurrentCompiler(), editor_->GetDvdCompiler());
    EXPECT_EQ(editor_->GetDvdCompiler()->GetSerializer(), viewer->GetSerializer());
    EXPECT_EQ(editor_->GetBluRayCompiler()->GetSerializer(), viewer->GetSerializer());

    auto fire = [&] {
        viewer->GetEventsDispatcher()->OnPageChanged(2);
        viewer->GetEventsDispatcher()->OnPlayTitle(1, 3);
        MenuBase::MenuCompiler* compiler = editor_->GetDvdCompiler();
        compiler->GetEvents()->OnBuildStarted(compiler);
        compiler->GetEvents()->OnBuildProgress(compiler, 40);
        compiler->GetEvents()->OnBuildStopped(compiler);
        compiler->GetEvents()->OnBuildFinished(compiler);
        compiler->GetEvents()->OnBuildFailed(compiler);
    };
    fire();
    EXPECT_EQ(recorder_.Take(),
              (Log{"page 2", "play 1 3", "begin", "progress 40", "stopped", "finished", "failed"}));

    // An object the page editor changed keeps the user's edits on its page.
    editor_->GetBuilder()->RebuildAll();
    editor_->SetEditMode(true);
    EXPECT_EQ(viewer->GetMode(), 1);
    editor_->GetPageEditor()->GetEventsDispatcher()->OnObjectChanged(0, 1);
    EXPECT_TRUE(editor_->GetBuilder()->GetPageStates().at(0).keepEdits);
    editor_->SetEditMode(false);
    EXPECT_EQ(viewer->GetMode(), 0);
    EXPECT_EQ(viewer->GetPageEditor(), nullptr);

    recorder_.Take();
    editor_->Detach();
    EXPECT_FALSE(editor_->IsAttached());
    EXPECT_EQ(editor_->GetCurrentCompiler(), nullptr);
    EXPECT_EQ(viewer->GetMenuProject(), nullptr);
    EXPECT_EQ(editor_->GetDvdCompiler()->GetSerializer(), nullptr);
    fire();
    EXPECT_EQ(recorder_.Take(), Log{});
    EXPECT_FALSE(editor_->OpenDiscFolder(u"/nonexistent")) << "detached";
}

// A change to the other family moves the compiler events; one between the two DVD aspect variants
// keeps them where they are.
TEST_F(FrameUniversalSimpleMenuTest, TheCompilerFollowsTheMenuStandard)
{
    ASSERT_TRUE(editor_->Attach());
    struct Case
    {
        int standard;
        bool dvd;
    } cases[] = {{2, true}, {4, false}, {8, false}, {0, true}};
    for (const Case& c : cases) {
        Menu()->SetStandard(c.standard);
        Application->ProcessMessages();
        recorder_.Take();
        MenuBase::MenuCompiler* fitting =
            c.dvd ? static_cast<MenuBase::MenuCompiler*>(editor_->GetDvdCompiler())
                  : editor_->GetBluRayCompiler();
        MenuBase::MenuCompiler* other =
            c.dvd ? static_cast<MenuBase::MenuCompiler*>(editor_->GetBluRayCompiler())
                  : editor_->GetDvdCompiler();
        EXPECT_EQ(editor_->GetCurrentCompiler(), fitting) << c.standard;
        other->GetEvents()->OnBuildStarted(other);
        EXPECT_EQ(recorder_.Take(), Log{}) << c.standard;
        fitting->GetEvents()->OnBuildStarted(fitting);
        EXPECT_EQ(recorder_.Take(), Log{"begin"}) << c.standard;
    }
}

// Page changes inside one document batch are announced once, when the batch ends; outside a
// batch at once.
TEST_F(FrameUniversalSimpleMenuTest, OneMenuChangePerBatch)
{
    ASSERT_TRUE(editor_->Attach());
    Application->ProcessMessages();
    recorder_.Take();
    MenuBase::MenuProject* project = editor_->GetBuilder()->GetProject();
    MenuBase::Page* page = Menu()->GetPages()->GetAt(0);
    ASSERT_NE(page, nullptr);
    project->BeginChanges();
    page->SetDuration(3);
    page->SetDuration(4);
    page->SetDuration(5);
    EXPECT_EQ(MenuChanges(), 0);
    project->EndChanges();
    EXPECT_EQ(MenuChanges(), 1);

    page->SetDuration(6);
    EXPECT_EQ(MenuChanges(), 1) << "outside a batch";
}

// Serializing for a preview or a build hides the work-area highlights; back in editing they are as
// the user left them, also after a build during a preview.
TEST_F(FrameUniversalSimpleMenuTest, HighlightsComeBackAsTheUserSetThem)
{
    ASSERT_TRUE(editor_->Attach());
    SimpleMenu::Builder* builder = editor_->GetBuilder();
    MenuBase::MenuSerializer* serializer = editor_->GetMenuViewer()->GetSerializer();
    for (bool user : {true, false}) {
        builder->SetWorkAreasHighlight(user);
        serializer->SetMode(MenuBase::MenuSerializer::kPreview);
        EXPECT_FALSE(builder->GetWorkAreasHighlight()) << user;
        serializer->SetMode(MenuBase::MenuSerializer::kBuild);
        EXPECT_FALSE(builder->GetWorkAreasHighlight()) << user;
        serializer->SetMode(MenuBase::MenuSerializer::kEditing);
        EXPECT_EQ(builder->GetWorkAreasHighlight(), user) << "after a build during a preview";
    }
}

// A DVD folder named VIDEO_TS in any letter case, with or without a trailing delimiter, is read as
// it is; a disc root through its VIDEO_TS folder; the build goes to the path as given.
TEST_F(FrameUniversalSimpleMenuTest, OpenDiscFolderOnDvdFolders)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("discs");
    ASSERT_TRUE(editor_->Attach());
    AddTitle();
    struct Case
    {
        std::string folder; // the folder written
        std::string passed; // the path given to OpenDiscFolder
    } cases[] = {
        {"a/video_ts", "a/video_ts"},
        {"b/Video_Ts", "b/Video_Ts/"},
        {"c/VIDEO_TS", "c"},
        {"d/VIDEO_TS", "d/"},
    };
    for (const Case& c : cases) {
        DvdTree::Write(scratch.Path() / c.folder, 6, 3);
        if (fs::path(c.folder).filename() != "VIDEO_TS") {
            // The DVD compiler writes into a VIDEO_TS folder spelled so below the path it is
            // given; the titles are read from the folder itself.
            fs::create_directories(scratch.Path() / c.folder / "VIDEO_TS");
        }
        const std::string passed = (scratch.Path() / c.passed).string();
        editor_->ClearImportedTitles();
        recorder_.Take();
        ASSERT_TRUE(editor_->OpenDiscFolder(UnicodeString(passed.c_str()))) << c.passed;
        EXPECT_FALSE(editor_->IsOpenPending());
        EXPECT_NEAR(editor_->GetImportOffset(), TitleMs(), 0.5) << c.passed;
        EXPECT_EQ(editor_->GetCurrentCompiler()->GetOutputFolder(), UnicodeString(passed.c_str()))
            << c.passed;
        StopBuild();
    }
    // Missing: no VIDEO_TS under the root, or no folder at all.
    fs::create_directories(scratch.Path() / "empty");
    EXPECT_FALSE(editor_->OpenDiscFolder(UnicodeString((scratch.Path() / "empty").string().c_str())));
    EXPECT_FALSE(editor_->OpenDiscFolder(UnicodeString((scratch.Path() / "none").string().c_str())));
}

// Two folders opened one after the other lay their titles end to end.
TEST_F(FrameUniversalSimpleMenuTest, TheSecondTitleStartsWhereTheFirstEnded)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("discs");
    ASSERT_TRUE(editor_->Attach());
    AddTitle();
    DvdTree::Write(scratch.Path() / "one" / "VIDEO_TS", 6, 3);
    DvdTree::Write(scratch.Path() / "two" / "VIDEO_TS", 6, 3);
    ASSERT_TRUE(editor_->OpenDiscFolder(UnicodeString((scratch.Path() / "one").string().c_str())));
    EXPECT_NEAR(editor_->GetImportOffset(), TitleMs(), 0.5);
    StopBuild();
    ASSERT_TRUE(editor_->OpenDiscFolder(UnicodeString((scratch.Path() / "two").string().c_str())));
    EXPECT_NEAR(editor_->GetImportOffset(), 2 * TitleMs(), 0.5);
    StopBuild();
    editor_->ResetImportOffset();
    EXPECT_EQ(editor_->GetImportOffset(), 0);
}

// A folder the finalizer cannot read fails and starts no build.
TEST_F(FrameUniversalSimpleMenuTest, AnUnreadableDiscFolderStartsNoBuild)
{
    TestSupport::ScratchFolder scratch("discs");
    ASSERT_TRUE(editor_->Attach());
    AddTitle();
    const fs::path videoTs = scratch.Path() / "bad" / "VIDEO_TS";
    fs::create_directories(videoTs);
    std::ofstream(videoTs / "VIDEO_TS.IFO") << "not an information file";
    recorder_.Take();
    EXPECT_FALSE(editor_->OpenDiscFolder(UnicodeString(videoTs.string().c_str())));
    EXPECT_FALSE(editor_->IsCompiling());
    Application->ProcessMessages();
    EXPECT_EQ(recorder_.Take(), Log{});
    EXPECT_EQ(editor_->GetImportOffset(), 0);

    // A Blu-ray menu on a folder without a readable BDMV tree, and on none at all.
    Menu()->SetStandard(4);
    ASSERT_EQ(editor_->GetCurrentCompiler(), editor_->GetBluRayCompiler());
    const fs::path empty = scratch.Path() / "empty";
    fs::create_directories(empty / "BDMV");
    std::ofstream(empty / "BDMV" / "index.bdmv") << "not an index";
    for (const fs::path& folder : {empty, scratch.Path() / "none"}) {
        recorder_.Take();
        EXPECT_FALSE(editor_->OpenDiscFolder(UnicodeString(folder.string().c_str()))) << folder;
        EXPECT_FALSE(editor_->IsCompiling());
        Application->ProcessMessages();
        EXPECT_EQ(recorder_.Take(), Log{}) << "no build began";
    }
}

// While background tasks run the request waits and runs when they end; cancelled meanwhile, it is
// dropped.
TEST_F(FrameUniversalSimpleMenuTest, OpenDiscFolderWaitsForTheBackgroundTasks)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("discs");
    ASSERT_TRUE(editor_->Attach());
    AddTitle();
    DvdTree::Write(scratch.Path() / "disc" / "VIDEO_TS", 6, 3);
    const UnicodeString disc((scratch.Path() / "disc").string().c_str());
    SimpleMenu::Builder* builder = editor_->GetBuilder();
    Tasks::TaskProcessor* tasks = builder->GetTaskProcessor();

    for (bool cancel : {false, true}) {
        auto* task = new HeldTask;
        task->AddRef();
        builder->AddTask(task, Menu());
        tasks->Start();
        ASSERT_TRUE(
            TestSupport::PumpUntil([&] { return task->started.load() && tasks->IsRunning(); }, 20000));
        editor_->ResetImportOffset();
        ASSERT_TRUE(editor_->OpenDiscFolder(disc)) << cancel;
        EXPECT_TRUE(editor_->IsOpenPending());
        EXPECT_EQ(editor_->GetImportOffset(), 0) << "not yet read";
        if (cancel) {
            editor_->CancelCompile();
            EXPECT_FALSE(editor_->IsOpenPending());
        }
        task->released = true;
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !tasks->IsRunning(); }, 20000));
        Application->ProcessMessages();
        if (cancel) {
            EXPECT_EQ(editor_->GetImportOffset(), 0);
            EXPECT_FALSE(editor_->IsCompiling());
        } else {
            EXPECT_TRUE(TestSupport::PumpUntil([&] { return editor_->GetImportOffset() > 0; }, 20000));
            EXPECT_FALSE(editor_->IsOpenPending());
            EXPECT_EQ(editor_->GetCurrentCompiler()->GetOutputFolder(), disc);
            StopBuild();
        }
        task->Release();
    }
}

// While background tasks run, the preview is held and the busy indicator shows over the frame of
// a visible form; when they end the indicator goes and a preview that played starts again.
TEST_F(FrameUniversalSimpleMenuTest, BackgroundTasksHoldThePreviewUnderTheBusyIndicator)
{
    ASSERT_TRUE(editor_->Attach());
    AddTitle();
    form_->Show();
    TUniversalMenuViewer* viewer = editor_->GetMenuViewer();
    ASSERT_TRUE(viewer->StartPreview());
    ASSERT_TRUE(viewer->IsPlaying());
    SimpleMenu::Builder* builder = editor_->GetBuilder();
    Tasks::TaskProcessor* tasks = builder->GetTaskProcessor();
    auto* task = new HeldTask;
    task->AddRef();
    builder->AddTask(task, Menu());
    tasks->Start();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return viewer->IsHeld(); }, 20000));
    EXPECT_TRUE(editor_->GetProgress()->Active());
    EXPECT_EQ(editor_->GetProgress()->ControlMessageObserver->Target(), editor_);
    task->released = true;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !viewer->IsHeld(); }, 20000));
    EXPECT_FALSE(editor_->GetProgress()->Active());
    EXPECT_TRUE(viewer->IsPlaying()) << "restarted";
    viewer->StopPreview();
    task->Release();

    // Not allowed: the indicator stays hidden.
    editor_->SetProgressAllowed(false);
    task = new HeldTask;
    task->AddRef();
    builder->AddTask(task, Menu());
    tasks->Start();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return viewer->IsHeld(); }, 20000));
    EXPECT_FALSE(editor_->GetProgress()->Active());
    task->released = true;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !viewer->IsHeld(); }, 20000));
    task->Release();
}
