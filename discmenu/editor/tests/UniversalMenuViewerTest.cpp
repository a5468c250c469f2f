// The live menu viewer with the real menu control: pages and buttons chosen through the control's
// command XML, the preview source the processor count chooses, the private preview folder and
// its removal (links inside it stay where they point), the audio volume and mute as the preview
// controller receives them (a recording controller stands in for the control's), the preview's
// start and stop, and on a private X display the preview presentation with the busy indicator
// over it, kept as screenshots.

#include "MenuViewerTestSupport.h"

#include "discmenu/editor/Formanimatedprogress.h"
#include "discmenu/editor/Universalmenuviewer.h"
#include "discmenu/model/DrawingBase.h"
#include "discmenu/model/PropertyList.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace MenuViewerTest;
namespace fs = std::filesystem;

// Records the playback calls as text ("start <folder> <ms> <rate>", "stop", "play", "pause 2",
// "seek 1500", "SetAudioVolume 32768") and fires build events on demand.
class RecordingController
    : public Com::ComObject<Com::DispatchImpl<IBluRayMenuPreviewController>, Com::ConnectionPointContainer>
{
public:
    RecordingController() : events_(this, DIID_IBluRayMenuPreviewControllerEvents)
    {
        AddConnectionPoint(&events_);
    }

    HRESULT STDMETHODCALLTYPE Start(BSTR folder, DOUBLE time, DOUBLE rate, VARIANT_BOOL*) override
    {
        return Note("start " + Platform::Utf16ToUtf8(std::u16string(folder, SysStringLen(folder))) + " " +
                    std::to_string(long(time)) + " " + std::to_string(long(rate)));
    }
    HRESULT STDMETHODCALLTYPE Stop(VARIANT_BOOL*) override { return Note("stop"); }
    HRESULT STDMETHODCALLTYPE Play(VARIANT_BOOL*) override { return Note("play"); }
    HRESULT STDMETHODCALLTYPE Pause(LONG value, VARIANT_BOOL*) override
    {
        return Note("pause " + std::to_string(value));
    }
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE time, VARIANT_BOOL*) override
    {
        return Note("seek " + std::to_string(long(time)));
    }
    HRESULT STDMETHODCALLTYPE BuildElement(LONG, LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteElement(LONG, LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE StopBuildElement(LONG, LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteAll(VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BuildPage(LONG page, DOUBLE, VARIANT_BOOL*) override
    {
        return Note("build " + std::to_string(page));
    }
    HRESULT STDMETHODCALLTYPE DeletePage(LONG, VARIANT_BOOL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsStarted(VARIANT_BOOL* v) override { return *v = VARIANT_FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsPlayed(VARIANT_BOOL* v) override { return *v = VARIANT_FALSE, S_OK; }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override
    {
        VARIANT number;
        VariantInit(&number);
        VariantChangeType(&number, &value, 0, VT_I4);
        return Note(Platform::Utf16ToUtf8(std::u16string(name, SysStringLen(name))) + " " +
                    std::to_string(number.lVal) + (value.vt == VT_I4 ? "" : " (not VT_I4)"));
    }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return S_OK; }

    // A page's build beginning and ending well, fired from another thread as the controller's
    // build threads do.
    void FireBuilt(LONG page)
    {
        std::thread([&] {
            events_.Fire(DISPID_BuildElementBegin, LONG(1), page, LONG(-1));
            events_.Fire(DISPID_BuildElementEnd, LONG(1), page, LONG(-1));
        }).join();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls_);
        return out;
    }

protected:
    ~RecordingController() override = default;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HRESULT Note(const std::string& call)
    {
        calls_.push_back(call);
        return S_OK;
    }
    Com::ConnectionPoint events_;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

class UniversalMenuViewerTest : public SimpleMenuTest::SimpleMenuFixture
{
protected:
    void TearDown() override
    {
        form_.reset();
        EditorBase::ReleaseObject(project_);
        if (recorder_) {
            recorder_->Release();
        }
        SimpleMenuFixture::TearDown();
    }
    void MakeViewer(int processors)
    {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 760, 620);
        viewer_ = new TUniversalMenuViewer(form_.get(), processors);
        viewer_->SetParent(form_.get());
        viewer_->SetBounds(0, 0, 720, 576);
    }
    void LoadMenu()
    {
        project_ = LoadProject(factory_, 0, 720, 576);
        ASSERT_TRUE(project_);
        viewer_->SetMenuProject(project_);
        viewer_->Refresh();
    }
    // The preview controller's calls go to a recorder from here on.
    void Record()
    {
        recorder_ = new RecordingController;
        recorder_->AddRef();
        viewer_->GetPreviewController()->ConnectTo(static_cast<IBluRayMenuPreviewController*>(recorder_));
    }

    std::unique_ptr<TForm> form_;
    TUniversalMenuViewer* viewer_ = nullptr;
    MenuBase::MenuProject* project_ = nullptr;
    RecordingController* recorder_ = nullptr;
};

} // namespace

// The control's page and button follow the set commands and answer the get commands; the
// viewer's page is the page list's index of the control's visible page; negative indexes change
// nothing.
TEST_F(UniversalMenuViewerTest, PagesAndButtonsThroughTheCommandXml)
{
    MakeViewer(4);
    ASSERT_NE(viewer_->MenuView->DefaultInterface(), nullptr);
    LoadMenu();
    EXPECT_EQ(viewer_->GetActivePage(), 0);

    struct Case
    {
        int position;
        int active;
        int page;
    } cases[] = {{1, 1, 2}, {-1, 1, 2}, {0, 0, 0}, {1, 1, 2}};
    for (const Case& c : cases) {
        viewer_->ShowPage(c.position);
        EXPECT_EQ(viewer_->GetActivePage(), c.active) << c.position;
        EXPECT_EQ(viewer_->GetCurrentPage(), c.page) << c.position;
    }
    viewer_->ShowPage(0);
    viewer_->SelectButton(2);
    EXPECT_EQ(viewer_->GetActiveButton(), 2);
    viewer_->SelectButton(-1);
    EXPECT_EQ(viewer_->GetActiveButton(), 2);
    // The mouse over a button highlights it; over no button nothing changes.
    viewer_->MenuViewEventMouseMove(1);
    EXPECT_EQ(viewer_->GetActiveButton(), 1);
    viewer_->MenuViewEventMouseMove(-1);
    EXPECT_EQ(viewer_->GetActiveButton(), 1);

    // A still picture of a page comes from the control; none for a negative page.
    IUnknown* frame = viewer_->GetPageImage(0);
    ASSERT_NE(frame, nullptr);
    frame->Release();
    EXPECT_EQ(viewer_->GetPageImage(-1), nullptr);
    EXPECT_GT(viewer_->GetMenuSize(), 0);
}

// With more than one processor the preview plays in real time; with one it is prebuilt into a
// private folder of the viewer's own, which goes with the viewer.
TEST_F(UniversalMenuViewerTest, PreviewSourceFollowsTheProcessorCount)
{
    MakeViewer(4);
    EXPECT_EQ(viewer_->GetPreviewSource(), 0);
    EXPECT_TRUE(viewer_->IsLiveEnabled());
    EXPECT_TRUE(viewer_->GetPreviewFolder().IsEmpty());
    EXPECT_EQ(viewer_->GetVolume(), 100);
    form_.reset();

    MakeViewer(1);
    EXPECT_EQ(viewer_->GetPreviewSource(), 1);
    EXPECT_TRUE(viewer_->IsLiveEnabled());
    ASSERT_FALSE(viewer_->GetPreviewFolder().IsEmpty());
    EXPECT_TRUE(viewer_->OwnsPreviewFolder());
    const fs::path folder = Platform::Utf16ToUtf8(std::u16string(viewer_->GetPreviewFolder().c_str()));
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::is_symlink(folder));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "private to the user";
    if (const char* temp = std::getenv("TMPDIR")) {
        EXPECT_TRUE(fs::equivalent(folder.parent_path(), temp)) << folder;
    }

    // A second viewer gets a folder of its own.
    auto* other = new TUniversalMenuViewer(form_.get(), 1);
    EXPECT_NE(other->GetPreviewFolder(), viewer_->GetPreviewFolder());
    delete other;

    form_.reset();
    EXPECT_FALSE(fs::exists(folder));
}

// Removing the preview folder removes what it holds and never what a link inside it points to.
TEST_F(UniversalMenuViewerTest, DeletingThePreviewFolderLeavesWhatLinksPointTo)
{
    TestSupport::ScratchFolder outside("outside");
    const fs::path keep = outside.Path() / "keep";
    fs::create_directories(keep);
    std::ofstream(keep / "precious.txt") << "keep me";
    std::ofstream(outside.Path() / "file.txt") << "keep me too";

    MakeViewer(1);
    const fs::path folder = Platform::Utf16ToUtf8(std::u16string(viewer_->GetPreviewFolder().c_str()));
    ASSERT_TRUE(fs::is_directory(folder));
    fs::create_directories(folder / "page0");
    std::ofstream(folder / "page0" / "preview.avi") << "frames";
    fs::create_directory_symlink(keep, folder / "linked-folder");
    fs::create_directory_symlink(keep, folder / "page0" / "deep-link");
    fs::create_symlink(outside.Path() / "file.txt", folder / "linked-file");

    form_.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::exists(keep / "precious.txt"));
    EXPECT_TRUE(fs::exists(outside.Path() / "file.txt"));
}

// A folder that was replaced by a link is left alone, and so is what it points to.
TEST_F(UniversalMenuViewerTest, APreviewFolderReplacedByALinkIsNotFollowed)
{
    TestSupport::ScratchFolder outside("outside");
    std::ofstream(outside.Path() / "precious.txt") << "keep me";
    MakeViewer(1);
    const fs::path folder = Platform::Utf16ToUtf8(std::u16string(viewer_->GetPreviewFolder().c_str()));
    fs::remove(folder);
    fs::create_directory_symlink(outside.Path(), folder);
    form_.reset();
    EXPECT_TRUE(fs::exists(outside.Path() / "precious.txt"));
    fs::remove(folder);
}

// The volume as the controller receives it: percent x 65 535 / 100 rounded, clamped to 0 ... 100,
// sent only when it changes; muting sends 0 once, unmuting the last volume.
TEST_F(UniversalMenuViewerTest, VolumeAndMute)
{
    MakeViewer(4);
    Record();
    struct Case
    {
        int percent;
        Calls sent;
        int read;
    } cases[] = {
        {50, {"SetAudioVolume 32768"}, 50},
        {150, {"SetAudioVolume 65535"}, 100},
        {100, {}, 100},
        {37, {"SetAudioVolume 24248"}, 37},
        {-20, {"SetAudioVolume 0"}, 0},
        {100, {"SetAudioVolume 65535"}, 100},
        {37, {"SetAudioVolume 24248"}, 37},
    };
    for (const Case& c : cases) {
        viewer_->SetVolume(c.percent);
        EXPECT_EQ(recorder_->Take(), c.sent) << c.percent;
        EXPECT_EQ(viewer_->GetVolume(), c.read) << c.percent;
    }
    viewer_->SetMute(true);
    viewer_->SetMute(true);
    EXPECT_EQ(recorder_->Take(), (Calls{"SetAudioVolume 0"}));
    EXPECT_TRUE(viewer_->IsMuted());
    viewer_->SetMute(false);
    EXPECT_EQ(recorder_->Take(), (Calls{"SetAudioVolume 24248"}));
    viewer_->SetMute(false);
    EXPECT_EQ(recorder_->Take(), Calls{});
}

// Choosing a source starts the controller on it and stops it again: the real-time name or the
// preview folder, 10 s at 12 frames a second.
TEST_F(UniversalMenuViewerTest, ChoosingASourcePreparesTheController)
{
    MakeViewer(4);
    Record();
    viewer_->SetPreviewSource(0);
    EXPECT_EQ(recorder_->Take(), (Calls{"start __REALTIME_PREVIEW__ 10000 12", "stop"}));
    EXPECT_FALSE(viewer_->IsLiveEnabled());
    viewer_->SetPreviewSource(1);
    const std::string folder = Platform::Utf16ToUtf8(std::u16string(viewer_->GetPreviewFolder().c_str()));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(recorder_->Take(), (Calls{"start " + folder + " 10000 12", "stop"}));
    viewer_->SetPreviewSource(7);
    EXPECT_EQ(recorder_->Take(), Calls{});
    EXPECT_EQ(viewer_->GetPreviewSource(), 7);

    viewer_->PausePreview();
    viewer_->ResumePreviewAt(1500);
    EXPECT_EQ(recorder_->Take(), (Calls{"pause 2", "pause 0", "seek 1500"}));
}

// Starting the preview switches the serializer to the preview and plays (not while held);
// stopping it returns to editing. The playback events reach the preview receivers, except the
// stop while held.
TEST_F(UniversalMenuViewerTest, StartAndStopThePreview)
{
    MakeViewer(4);
    LoadMenu();
    Record();
    struct Events : MenuViewerBase::IPreviewEventsReceiver
    {
        void OnPreviewPageStarted(int) override {}
        void OnPreviewPageReady(int) override {}
        void OnPreviewPageProgress(int, int, int) override {}
        void OnPreviewPageFailed(int, int) override {}
        void OnPreviewPlaybackStarted() override { log.push_back("started"); }
        void OnPreviewPlaybackStopped() override { log.push_back("stopped"); }
        std::vector<std::string> log;
    } events;
    viewer_->GetPreviewManager()->Dispatcher()->AddReceiver(&events);

    ASSERT_TRUE(viewer_->StartPreview());
    EXPECT_TRUE(viewer_->IsPlaying());
    EXPECT_EQ(viewer_->GetSerializer()->GetMode(), MenuBase::MenuSerializer::kPreview);
    EXPECT_EQ(recorder_->Take(), (Calls{"stop", "play"}));
    EXPECT_EQ(events.log, (std::vector<std::string>{"started"}));

    // Showing another page restarts the real-time preview on it.
    viewer_->ShowPage(1);
    EXPECT_EQ(recorder_->Take(), (Calls{"stop", "stop", "play"}));

    viewer_->StopPreview();
    EXPECT_FALSE(viewer_->IsPlaying());
    EXPECT_EQ(viewer_->GetSerializer()->GetMode(), MenuBase::MenuSerializer::kEditing);
    EXPECT_EQ(viewer_->GetActivePage(), 1) << "the page stays after the reload";

    events.log.clear();
    recorder_->Take();
    viewer_->HoldPreview();
    viewer_->RestartPreview();
    EXPECT_EQ(recorder_->Take(), (Calls{"stop"})) << "held: no play";
    viewer_->EndPreview();
    EXPECT_EQ(events.log, (std::vector<std::string>{"started"})) << "held: no stopped event";
    viewer_->ReleasePreview();
    EXPECT_FALSE(viewer_->IsHeld());
    viewer_->GetPreviewManager()->Dispatcher()->RemoveReceiver(&events);
}

// With prebuilt previews, showing a page while playing restarts playback only when that page's
// preview is built; a build that ends for the page on screen starts it.
TEST_F(UniversalMenuViewerTest, PrebuiltPreviewPlaysBuiltPagesOnly)
{
    MakeViewer(1);
    LoadMenu();
    Record();
    ASSERT_EQ(viewer_->GetPreviewSource(), 1);
    ASSERT_TRUE(viewer_->StartPreview());
    Calls calls = recorder_->Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 0) << "nothing built yet";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "build 0"), calls.end()) << "the page on screen first";

    // Page 0 (on screen) is built: it plays.
    recorder_->FireBuilt(0);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return viewer_->GetPreviewManager()->IsPageReady(0); }));
    calls = recorder_->Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play"), calls.end());

    // The third page (visible position 1) is not built: showing it plays nothing.
    viewer_->ShowPage(1);
    calls = recorder_->Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 0);
    EXPECT_EQ(viewer_->GetPreviewManager()->CurrentPage(), 2);
    // Back to the built page: it plays again.
    viewer_->ShowPage(0);
    calls = recorder_->Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "play"), 1);
    viewer_->StopPreview();
}

// A double click in the live control reaches the receivers in menu pixels; other window messages
// the control passes on do not.
TEST_F(UniversalMenuViewerTest, OnlyADoubleClickCommandIsReported)
{
    MakeViewer(4);
    LoadMenu();
    struct Clicks : MenuViewerBase::IMenuViewerEventsReceiver
    {
        void OnPageChanged(int) override {}
        void OnButtonChanged(int) override {}
        void OnPlayTitle(int, int) override {}
        void OnDragOver(TObject*, double, double, int, bool&) override {}
        void OnDragDrop(TObject*, double, double) override {}
        void OnDoubleClick(double, double) override { ++count; }
        int count = 0;
    } clicks;
    viewer_->GetEventsDispatcher()->AddReceiver(&clicks);
    viewer_->MenuViewEventCommand(513, u"");
    viewer_->MenuViewEventCommand(516, u"");
    EXPECT_EQ(clicks.count, 0);
    viewer_->MenuViewEventCommand(515, u"");
    EXPECT_EQ(clicks.count, 1);
    viewer_->GetEventsDispatcher()->RemoveReceiver(&clicks);
}

namespace {

constexpr const char* kViewerChild = "ORBELLE_UNIVERSAL_VIEWER_CHILD";

// Gives every drawing under node a solid brush: grey for the first (the page's background), then
// the objects' colours in turn.
void Colour(EditorBase::Node* node, int& count)
{
    if (auto* drawing = dynamic_cast<DrawingBase::VectorObject*>(node)) {
        if (EditorBase::PropertyList* brush = drawing->GetBrush()) {
            const COLORREF c = count == 0 ? kPageGrey : ObjectColor(count - 1);
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_I4;
            value.lVal = 1;
            brush->SetProperty(u"visible", value);
            value.lVal = LONG(c);
            brush->SetProperty(u"brush-color1", value);
            ++count;
        }
    }
    if (auto* composite = dynamic_cast<EditorBase::CompositeNode*>(node)) {
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            Colour(composite->GetChild(i), count);
        }
    }
}

} // namespace

// On a private display: the live control in the preview presentation draws the first page
// (grey page, coloured buttons over the background), then the busy indicator sits over it.
TEST(UniversalMenuViewerXvfbChild, PreviewAndBusyIndicator)
{
    const char* out = std::getenv(kViewerChild);
    if (!out) {
        GTEST_SKIP() << "runs only as the child of UniversalMenuViewerXvfbTest";
    }
    const std::string base(out);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        TimeLineEditing::Init init;
        auto* factory = new SimpleMenu::Factory;
        Held<MenuBase::MenuProject> project(LoadProject(factory, 0, 720, 576));
        ASSERT_TRUE(project.get());
        int drawings = 0;
        Colour(project->GetMenu(), drawings);
        ASSERT_GT(drawings, 3);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption(u"Universal menu viewer");
        form->SetBounds(0, 0, 760, 620);
        auto* viewer = new TUniversalMenuViewer(form.get(), 4);
        viewer->SetParent(form.get());
        viewer->SetBounds(0, 0, 720, 576);
        viewer->SetMenuProject(project.get());
        viewer->Refresh();
        form->Show();
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                return viewer->MenuView->ControlWindow() != nullptr && TestSupport::Exposed(form->Widget());
            },
            20000));
        EXPECT_EQ(viewer->GetMode(), 0);
        EXPECT_TRUE(viewer->pnlPreview->Visible());
        Application->ProcessMessages();

        // The shown page differs from a blank window once the control has drawn it.
        const std::string shot = base + "-preview.png";
        auto grab = [&](const std::string& file) {
            return TestSupport::RunTool({"import", "-window", "root", "-crop", "760x620+0+0", file})
                       .exitCode == 0;
        };
        auto colours = [&](const std::string& file) {
            TestSupport::ToolResult r =
                TestSupport::RunTool({"convert", file, "-crop", "720x576+0+0", "-unique-colors", "txt:-"});
            return std::count(r.out.begin(), r.out.end(), '\n');
        };
        const bool drawn = TestSupport::PumpUntil([&] { return grab(shot) && colours(shot) > 3; }, 20000);
        TestSupport::KeepArtifact(shot, "universal-viewer-preview.png");
        ASSERT_TRUE(drawn) << "the control drew the page";

        // Owned by the form, as the editor frame's indicator is by its frame.
        TFrmAnimatedProgress& indicator = *new TFrmAnimatedProgress(form.get());
        indicator.ControlMessageObserver->SetTarget(viewer);
        indicator.SetActive(true);
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return indicator.Visible(); }, 20000));
        const TPoint centre = viewer->ClientToScreen(TPoint(viewer->Width() / 2 - indicator.Width() / 2,
                                                            viewer->Height() / 2 - indicator.Height() / 2));
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] { return indicator.Left() == centre.x && indicator.Top() == centre.y; }, 20000));
        Application->ProcessMessages();
        const std::string busy = base + "-busy.png";
        ASSERT_TRUE(grab(busy));
        TestSupport::KeepArtifact(busy, "universal-viewer-busy.png");
        indicator.SetActive(false);

        viewer->SetMenuProject(nullptr);
        form.reset();
        factory->Release();
    }
    CoUninitialize();
}

TEST(UniversalMenuViewerXvfbTest, PreviewPresentationAndBusyIndicatorScreenshots)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("convert");
    const std::string base = (TestSupport::ScratchFolder::TempRoot() / "universal-viewer").string();
    EXPECT_EQ(TestSupport::RunChildOnXvfb("UniversalMenuViewerXvfbChild.PreviewAndBusyIndicator",
                                          {std::string(kViewerChild) + "=" + base}, "1024x768x24", 120),
              0);
}
