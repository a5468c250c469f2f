// The video menu frame: its page buttons for the visible pages (and the pages they open), the
// navigation commands at the ends, the mute button's picture by volume, Play while background
// tasks run or the menu is serialized, the menu saved with a project and read back (and the
// default style when it cannot be read), the answers to drags and double clicks over the preview,
// and the volume pop-up opened and closed by its button.

#include "SimpleMenuBuilderFixture.h"

#include "discmenu/editor/Framevideomenu.h"
#include "discmenu/editor/FramevideomenuProject.h"
#include "discmenu/editor/Frameworkareas.h"
#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/MenuDocument.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "foundation/xml/XMLDocumentWrapper.h"

#include "platform/skin/TspSkinEdit.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers every file dialog with the file given (cancels without one) and keeps the requests.
class FileDialogAnswers : public Platform::TDialogHost
{
public:
    FileDialogAnswers() { previous = Platform::SetDialogHost(this); }
    ~FileDialogAnswers() override { Platform::SetDialogHost(previous); }
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        titles.push_back(request.Title);
        if (file.IsEmpty()) {
            return false;
        }
        answer.Files = {file};
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return false;
    }

    UnicodeString file;
    std::vector<UnicodeString> titles;

private:
    Platform::TDialogHost* previous = nullptr;
};

// The presets gallery's part: a collection of the presets given, the first the default style.
class PresetsFrame : public IMenuPresetsFrame
{
public:
    explicit PresetsFrame(const std::vector<UnicodeString>& paths)
    {
        for (const UnicodeString& path : paths) {
            collection.AddPreset(path);
        }
    }
    Presets::PresetCollection* GetPresetCollection() override { return &collection; }
    SimpleMenu::MenuPresetCollection collection;
};

// Work area 1 on the main page, over the upper left quarter.
const char* const kWorkArea =
    "<SimpleMenu.WorkArea1 typeid=\"#1400\"><Rect typeid=\"#0200\" x1=\"0\" y1=\"0\" x2=\"200\" y2=\"200\"/>"
    "</SimpleMenu.WorkArea1>";

class FrameVideoMenuTest : public SimpleMenuTest::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        frame_ = MakeFrame();
    }
    void TearDown() override
    {
        forms_.clear();
        BuilderFixture::TearDown();
    }
    // A frame on a form of its own.
    TFrameVideoMenu* MakeFrame()
    {
        forms_.push_back(std::make_unique<TForm>(nullptr));
        TForm* form = forms_.back().get();
        form->SetBounds(0, 0, 720, 560);
        auto* frame = new TFrameVideoMenu(form, 4);
        frame->SetParent(form);
        frame->SetAlign(alClient);
        return frame;
    }
    SimpleMenu::Builder* Builder(TFrameVideoMenu* frame = nullptr) const
    {
        return (frame ? frame : frame_)->GetMenuEditor()->GetBuilder();
    }
    MenuBase::Menu* Menu(TFrameVideoMenu* frame = nullptr) const
    {
        return Builder(frame)->GetProject()->GetMenu();
    }
    TUniversalMenuViewer* Viewer() const { return frame_->GetMenuEditor()->GetMenuViewer(); }
    // The frame as the main window starts it: initialised with the title's chapters.
    void Start(TFrameVideoMenu* frame, int chapters)
    {
        auto_update<TFrameVideoMenu> change(frame);
        ASSERT_TRUE(frame->Initialize());
        timelines_.push_back(std::make_unique<TimeLineEditing::TimeLine>());
        std::vector<double> times;
        for (int i = 0; i < chapters; ++i) {
            times.push_back(1000.0 * i);
        }
        AddMarkers(timelines_.back().get(), times);
        frame->AddTitleSet(timelines_.back().get());
    }
    // The builder's background tasks have ended and the frame has heard so: the processor
    // clears its running flag before its end reaches the frame on this thread.
    void Idle(TFrameVideoMenu* frame = nullptr)
    {
        TFrameVideoMenu* watched = frame ? frame : frame_;
        Tasks::TaskProcessor* tasks = Builder(frame)->GetTaskProcessor();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !tasks->IsRunning() && !watched->IsBusy(); }, 20000));
        Application->ProcessMessages();
    }
    std::vector<UnicodeString> Crumbs() const
    {
        std::vector<UnicodeString> captions;
        for (int i = 0; i < frame_->MenuCrumbs->GetCount(); ++i) {
            captions.push_back(frame_->MenuCrumbs->GetButton(i)->Caption());
        }
        return captions;
    }
    int DownCrumb() const
    {
        for (int i = 0; i < frame_->MenuCrumbs->GetCount(); ++i) {
            if (frame_->MenuCrumbs->GetButton(i)->Down()) {
                return i;
            }
        }
        return -1;
    }
    // A point of the page inside a work area, found on a grid; false when the page has none.
    bool WorkAreaPoint(int page, double& x, double& y)
    {
        for (y = 4; y < 576; y += 8) {
            for (x = 4; x < 720; x += 8) {
                if (Builder()->WorkAreaAt(page, x, y) >= 0) {
                    return true;
                }
            }
        }
        return false;
    }

    std::vector<std::unique_ptr<TForm>> forms_;
    TFrameVideoMenu* frame_ = nullptr;
};

using Captions = std::vector<UnicodeString>;

} // namespace

// A main page and four chapters pages of which one is hidden: Main, Page 1 to Page 3, each button
// opening the visible page it stands for, and the viewer's page putting its button down.
TEST_F(FrameVideoMenuTest, PageButtonsStandForTheVisiblePages)
{
    Start(frame_, 20);
    Idle();
    ASSERT_EQ(Menu()->GetPages()->Count(), 5);
    EXPECT_EQ(Crumbs(), (Captions{u"Main", u"Page 1", u"Page 2", u"Page 3", u"Page 4"}));
    {
        auto_update<TFrameVideoMenu> change(frame_);
        Menu()->GetPages()->GetAt(2)->SetVisible(false);
    }
    Idle();
    EXPECT_EQ(frame_->GetPageCount(), 5);
    EXPECT_EQ(Crumbs(), (Captions{u"Main", u"Page 1", u"Page 2", u"Page 3"}));
    EXPECT_EQ(frame_->MenuCrumbs->GetButton(0)->Width(), 80);
    EXPECT_EQ(frame_->MenuCrumbs->GetButton(3)->Width(), 120);
    EXPECT_EQ(DownCrumb(), 0);

    struct Case
    {
        int button;
        int page;
    };
    for (const Case& c : {Case{2, 3}, Case{3, 4}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(frame_->CrumbPage(c.button), c.page);
        frame_->OnCrumbClick(frame_->MenuCrumbs->GetButton(c.button));
        EXPECT_EQ(Viewer()->GetCurrentPage(), c.page);
        EXPECT_EQ(DownCrumb(), c.button);
    }
    // The editor's page announcement puts down the button of that page, not the button at its
    // index; a hidden page leaves the buttons as they are.
    frame_->OnPageChanged(frame_->GetMenuEditor(), 3);
    EXPECT_EQ(DownCrumb(), 2);
    frame_->OnPageChanged(frame_->GetMenuEditor(), 2);
    EXPECT_EQ(DownCrumb(), 2);
    EXPECT_EQ(frame_->CrumbPage(4), -1);
}

// Previous is off on the first page and Next on the last; Main goes to the main page.
TEST_F(FrameVideoMenuTest, NavigationAtTheEndsAndToTheMainPage)
{
    Start(frame_, 15);
    Idle();
    const int last = Menu()->GetPages()->Count() - 1;
    ASSERT_EQ(last, 3);
    struct Case
    {
        int page;
        bool previous;
        bool next;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{last, true, false}}) {
        SCOPED_TRACE(c.page);
        Viewer()->SetCurrentPage(c.page);
        frame_->UpdateControls();
        EXPECT_EQ(frame_->aPreviosPage->Enabled(), c.previous);
        EXPECT_EQ(frame_->aNextPage->Enabled(), c.next);
        EXPECT_TRUE(frame_->aMainPage->Enabled());
    }
    frame_->aPreviosPage->Execute();
    EXPECT_EQ(Viewer()->GetCurrentPage(), last - 1);
    frame_->aNextPage->Execute();
    EXPECT_EQ(Viewer()->GetCurrentPage(), last);
    frame_->aMainPage->Execute();
    EXPECT_EQ(Viewer()->GetCurrentPage(), 0);

    // The navigation buttons stay centred at the bar's bottom.
    const int width = frame_->pnlControls->Width();
    EXPECT_EQ(frame_->pnlNavButtons->Left(), (width - 103) / 2);
    EXPECT_EQ(frame_->pnlNavButtons->Top(), 61 - 31 + 1);
    forms_[0]->SetClientWidth(601);
    ASSERT_EQ(frame_->pnlControls->Width(), 601);
    EXPECT_EQ(frame_->pnlNavButtons->Left(), (601 - 103) / 2);
    ASSERT_NE(dynamic_cast<SimpleMenu::MainPage*>(Menu()->GetPages()->GetAt(0)), nullptr);
}

// The mute button's picture follows the volume; muted it shows the mute picture and the command
// reads "Unmute".
TEST_F(FrameVideoMenuTest, TheMuteButtonShowsTheVolume)
{
    Start(frame_, 3);
    Idle();
    struct Case
    {
        int volume;
        bool muted;
        int image;
        const char16_t* caption;
    };
    const Case cases[] = {
        {30, false, TFrameVideoMenu::imgSoundMin, u"Mute"},
        {5, false, TFrameVideoMenu::imgSoundNone, u"Mute"},
        {50, false, TFrameVideoMenu::imgSoundMax, u"Mute"},
        {9, false, TFrameVideoMenu::imgSoundNone, u"Mute"},
        {10, false, TFrameVideoMenu::imgSoundMin, u"Mute"},
        {49, false, TFrameVideoMenu::imgSoundMin, u"Mute"},
        {100, false, TFrameVideoMenu::imgSoundMax, u"Mute"},
        {50, true, TFrameVideoMenu::imgMute, u"Unmute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << (c.muted ? " muted" : ""));
        frame_->SetMuted(false);
        frame_->SetVolume(c.volume);
        if (c.muted) {
            frame_->aMute->Execute();
        }
        EXPECT_EQ(frame_->IsMuted(), c.muted);
        EXPECT_EQ(frame_->btnMute->ImageIndex(), c.image);
        EXPECT_EQ(frame_->aMute->Caption(), UnicodeString(c.caption));
        EXPECT_EQ(frame_->aMute->Hint(), UnicodeString(c.caption));
    }
    frame_->aMute->Execute();
    EXPECT_FALSE(frame_->IsMuted());
    EXPECT_EQ(frame_->GetVolume(), 50) << "unmuted at the last volume";
}

// Play is off while the builder's tasks run and while the menu is serialized for a preview or a
// build; Play and Stop do nothing while busy.
TEST_F(FrameVideoMenuTest, PlayWaitsForTasksAndForTheEditingView)
{
    Start(frame_, 3);
    Idle();
    // The page previews are serialized in the background at first; Play waits for the editing view.
    MenuBase::MenuSerializer* serializer = Viewer()->GetSerializer();
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return serializer->GetMode() == MenuBase::MenuSerializer::kEditing && !frame_->IsBusy(); },
        20000));
    frame_->UpdateControls();
    EXPECT_TRUE(frame_->aPlay->Enabled());

    // Play starts the preview and waits for its end; Stop and a play button of the preview end it.
    frame_->aPlay->Execute();
    EXPECT_TRUE(Viewer()->IsPlaying());
    EXPECT_FALSE(frame_->aPlay->Enabled());
    frame_->aStop->Execute();
    EXPECT_FALSE(Viewer()->IsPlaying());
    EXPECT_TRUE(frame_->aPlay->Enabled());
    frame_->aPlay->Execute();
    frame_->GetMenuEditor()->GetEventsDispatcher()->OnPlayTitle(frame_->GetMenuEditor(), 0, 1);
    EXPECT_FALSE(Viewer()->IsPlaying());
    EXPECT_TRUE(frame_->aPlay->Enabled());

    Tasks::TaskProcessor* tasks = Builder()->GetTaskProcessor();
    tasks->GetEvents()->OnProcessingStarted(tasks);
    EXPECT_TRUE(frame_->IsBusy());
    EXPECT_FALSE(frame_->aPlay->Enabled());
    frame_->UpdateControls();
    EXPECT_FALSE(frame_->aPlay->Enabled());
    frame_->StopPreview();
    EXPECT_FALSE(frame_->aPlay->Enabled()) << "Stop does nothing while busy";
    frame_->aPlayExecute(nullptr);
    EXPECT_FALSE(Viewer()->IsPlaying());
    EXPECT_EQ(frame_->RefreshChapterImages(), 1);
    // Preview pages of the current page change nothing while busy.
    frame_->OnPreviewPageReady(Viewer()->GetCurrentPage());
    EXPECT_FALSE(frame_->aPlay->Enabled());
    tasks->GetEvents()->OnProcessingFinished(tasks);
    EXPECT_FALSE(frame_->IsBusy());
    EXPECT_TRUE(frame_->aPlay->Enabled());
    EXPECT_EQ(frame_->RefreshChapterImages(), 0);

    serializer->SetMode(MenuBase::MenuSerializer::kBuild);
    frame_->UpdateControls();
    EXPECT_FALSE(frame_->aPlay->Enabled());
    serializer->SetMode(MenuBase::MenuSerializer::kEditing);
    EXPECT_TRUE(frame_->aPlay->Enabled()) << "back in editing the preview stops and Play comes back";
    frame_->UpdateControls();
    EXPECT_TRUE(frame_->aPlay->Enabled());

    // Preview pages: started disables Play, ready and failed enable it.
    const int page = Viewer()->GetCurrentPage();
    frame_->OnPreviewPageStarted(page);
    EXPECT_FALSE(frame_->aPlay->Enabled());
    frame_->OnPreviewPageReady(page + 1);
    EXPECT_FALSE(frame_->aPlay->Enabled()) << "another page";
    // From another thread: ignored.
    std::thread([&] { frame_->OnPreviewPageFailed(page, 2); }).join();
    EXPECT_FALSE(frame_->aPlay->Enabled());
    frame_->OnPreviewPageFailed(page + 1, 2);
    EXPECT_TRUE(frame_->aPlay->Enabled());

    // Progress of the page on screen shows the busy indicator with ten spokes; its page ready
    // hides it.
    EXPECT_EQ(frame_->GetBuildProgress(), nullptr);
    forms_[0]->Show();
    frame_->OnPreviewPageProgress(page + 1, 50, 20);
    EXPECT_EQ(frame_->GetBuildProgress(), nullptr) << "another page";
    frame_->OnPreviewPageProgress(page, 50, 20);
    ASSERT_NE(frame_->GetBuildProgress(), nullptr);
    EXPECT_EQ(frame_->GetBuildProgress()->SpokeCount(), 10);
    EXPECT_TRUE(frame_->GetBuildProgress()->Active());
    frame_->OnPreviewPageReady(page);
    EXPECT_FALSE(frame_->GetBuildProgress()->Active());
    EXPECT_TRUE(frame_->aPlay->Enabled());

    // Finalised, the frame hears nothing more and frees the indicator.
    frame_->Finalize();
    EXPECT_EQ(frame_->GetBuildProgress(), nullptr);
    tasks->GetEvents()->OnProcessingStarted(tasks);
    EXPECT_FALSE(frame_->IsBusy());
    tasks->GetEvents()->OnProcessingFinished(tasks);
}

// The menu goes into the project's element and comes back in a new frame; a menu that cannot be
// read gives way to the default style; neither leaves the project marked changed. Not
// initialised, the frame neither saves nor loads.
TEST_F(FrameVideoMenuTest, TheMenuIsSavedWithTheProjectAndLoadedBack)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper element = document.AppendNode(u"VideoMenu");
    EXPECT_FALSE(frame_->SaveToProject(element));
    EXPECT_FALSE(frame_->LoadFromProject(element));
    EXPECT_FALSE(frame_->GetProjectState());

    Start(frame_, 12);
    Idle();
    // Program-relative paths in the project.
    EXPECT_EQ(frame_->GetPathConverter()->GetConverterMode(), 1);
    EXPECT_EQ(frame_->GetPathConverter()->GetBasePath(), ExtractFilePath(Application->ExeName()));
    ASSERT_TRUE(Builder()->SetChaptersPerPage(3));
    ASSERT_TRUE(Builder()->SetPageTitle(1, u"Scenes", SimpleMenu::Builder::kScopePage));
    Idle();
    frame_->SetModified(true);
    EXPECT_TRUE(frame_->GetProjectState());
    ASSERT_TRUE(frame_->SaveToProject(element));
    EXPECT_FALSE(frame_->GetProjectState());

    TFrameVideoMenu* other = MakeFrame();
    Start(other, 12);
    Idle(other);
    ASSERT_EQ(Builder(other)->GetChaptersPerPage(), -1) << "the style's own";
    other->SetModified(true);
    {
        auto_update<TFrameVideoMenu> change(other);
        ASSERT_TRUE(other->LoadFromProject(element));
    }
    Idle(other);
    EXPECT_FALSE(other->GetProjectState());
    EXPECT_EQ(Builder(other)->GetChaptersPerPage(), 3);
    EXPECT_EQ(Menu(other)->GetPages()->Count(), 5);
    EXPECT_EQ(Builder(other)->GetPageTitle(1), UnicodeString(u"Scenes"));

    // An element without a menu: a fresh main page in the gallery's first style.
    const UnicodeString first = Preset({2}, kWorkArea);
    PresetsFrame presets({first, Preset({4})});
    other->SetPresetFrame(&presets);
    XML::XMLNodeWrapper empty = document.AppendNode(u"Empty");
    other->SetModified(true);
    ASSERT_TRUE(other->LoadFromProject(empty));
    Idle(other);
    EXPECT_FALSE(other->GetProjectState());
    EXPECT_EQ(Builder(other)->GetPresetPath(), first + u"/Preset.xml");
    EXPECT_EQ(Builder(other)->GetPageTitle(1), UnicodeString());

    other->Finalize();
    EXPECT_FALSE(other->IsInitialized());
    EXPECT_FALSE(other->SaveToProject(element));
}

// Drags over the preview are refused; a drop or a double click on a work area marks the project
// changed, the double click after "Load Media" gave a file; elsewhere nothing happens.
TEST_F(FrameVideoMenuTest, DragsAreRefusedAndADoubleClickLoadsAWorkArea)
{
    PresetsFrame presets({Preset({5}, kWorkArea)});
    frame_->SetPresetFrame(&presets);
    Start(frame_, 3);
    frame_->ApplyDefaultPreset();
    Idle();
    FileDialogAnswers dialogs;
    double x = 0, y = 0;
    const bool hasArea = WorkAreaPoint(0, x, y);
    ASSERT_TRUE(hasArea);
    const double emptyX = -50, emptyY = -50;
    ASSERT_LT(Builder()->WorkAreaAt(0, emptyX, emptyY), 0);

    for (bool onArea : {false, true}) {
        SCOPED_TRACE(onArea ? "on a work area" : "elsewhere");
        const double px = onArea ? x : emptyX, py = onArea ? y : emptyY;
        bool accept = true;
        frame_->OnDragOver(nullptr, px, py, 0, accept);
        EXPECT_FALSE(accept);
        frame_->SetModified(false);
        frame_->OnDragDrop(nullptr, px, py);
        EXPECT_EQ(frame_->GetProjectState(), onArea);

        frame_->SetModified(false);
        dialogs.titles.clear();
        frame_->OnDoubleClick(px, py);
        EXPECT_EQ(dialogs.titles.size(), onArea ? 1u : 0u);
        EXPECT_FALSE(frame_->GetProjectState()) << "cancelled";
        if (onArea) {
            EXPECT_EQ(dialogs.titles.at(0), UnicodeString(u"Load Media"));
        }
    }

    // A picture chosen in "Load Media" goes into the work area.
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string picture = scratch_.File("still.png");
    ASSERT_TRUE(
        TestSupport::MakeMedia({"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"}, picture));
    dialogs.file = UnicodeString(Platform::Utf8ToUtf16(picture).c_str());
    frame_->SetModified(false);
    frame_->OnDoubleClick(x, y);
    Idle();
    EXPECT_TRUE(frame_->GetProjectState());
    auto* area = dynamic_cast<MenuWorkAreas::WorkArea*>(
        Menu()->GetPages()->GetAt(0)->GetObjects()->FindByName(u"SimpleMenu.WorkArea1"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetFilePath(), dialogs.file);
}

// The volume button opens the pop-up over itself and a second click closes it; the slider shows
// the volume and its percentage, the minimum while muted; moving it sets the frame's volume;
// Escape closes the pop-up.
TEST_F(FrameVideoMenuTest, TheVolumePopUpOpensAndClosesOverItsButton)
{
    Start(frame_, 3);
    Idle();
    forms_[0]->Show();
    frame_->SetVolume(37);
    TFrameMenuVolume& volume = TFrameMenuVolume::Instance();
    frame_->btnVolumeClick(frame_->btnVolume);
    EXPECT_EQ(volume.BoundFrame(), frame_);
    EXPECT_TRUE(volume.PopupForm()->Visible());
    EXPECT_TRUE(frame_->btnVolume->Down());
    EXPECT_EQ(volume.TrackBar()->Value(), 37);
    EXPECT_EQ(volume.TrackBar()->Hint(), UnicodeString(u"37%"));
    // Right edge one pixel left of the button's, bottom at the button's top.
    TspSkinButton* button = frame_->btnVolume;
    const TPoint corner =
        frame_->pnlControls->ClientToScreen(TPoint(button->Left() + button->Width() - 1, button->Top()));
    EXPECT_EQ(volume.PopupForm()->Left() + volume.PopupForm()->Width(), corner.x);
    EXPECT_EQ(volume.PopupForm()->Top() + volume.PopupForm()->Height(), corner.y);

    volume.TrackBar()->SetValue(80);
    EXPECT_EQ(frame_->GetVolume(), 80);
    EXPECT_EQ(volume.TrackBar()->Hint(), UnicodeString(u"80%"));
    frame_->SetMuted(true);
    volume.Refresh(frame_);
    EXPECT_EQ(volume.TrackBar()->Value(), 5);
    EXPECT_FALSE(volume.TrackBar()->Enabled());
    frame_->SetMuted(false);
    volume.Refresh(frame_);
    EXPECT_EQ(volume.TrackBar()->Value(), 80);

    frame_->btnVolumeClick(frame_->btnVolume);
    EXPECT_EQ(volume.BoundFrame(), nullptr);
    EXPECT_FALSE(volume.PopupForm()->Visible());
    EXPECT_FALSE(frame_->btnVolume->Down());

    frame_->btnVolumeClick(frame_->btnVolume);
    EXPECT_TRUE(volume.PopupForm()->Visible());
    TWMKey escape{};
    escape.CharCode = VK_ESCAPE;
    bool handled = false;
    volume.SkinFormShortCut(escape, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(volume.PopupForm()->Visible());
    EXPECT_EQ(volume.BoundFrame(), nullptr);

    // A wheel notch moves the slider to an end.
    frame_->btnVolumeClick(frame_->btnVolume);
    handled = false;
    volume.FormMouseWheel(nullptr, {}, -120, TPoint(0, 0), handled);
    EXPECT_EQ(volume.TrackBar()->Value(), 5);
    EXPECT_EQ(frame_->GetVolume(), 5);
    frame_->btnVolumeClick(frame_->btnVolume);
}

// The project commands' view of the frames: nested update batches rebuild the page buttons once,
// when the outermost ends; the menu goes into the project's "VideoMenu" element and comes back
// in another frame; the work areas' and chapters' parts go to their hooks when given.
TEST_F(FrameVideoMenuTest, TheProjectCommandsReachTheFrameThroughTheirInterface)
{
    Start(frame_, 20);
    Idle();
    TVideoMenuProjectFrames frames(frame_);
    ASSERT_EQ(Crumbs().size(), 5u);
    frames.BeginUpdate();
    frames.BeginUpdate();
    Menu()->GetPages()->GetAt(4)->SetVisible(false);
    frames.EndUpdate();
    Idle();
    EXPECT_EQ(Crumbs().size(), 5u) << "an inner batch ends";
    frames.EndUpdate();
    Idle();
    EXPECT_EQ(Crumbs().size(), 4u) << "the outermost ends";
    frames.EndUpdate();
    EXPECT_EQ(frames.GetUpdateDepth(), 0) << "an unpaired end is ignored";

    EXPECT_TRUE(frames.IsMenuEnabled());
    frames.SetMenuEnabled(false);
    EXPECT_FALSE(frames.IsMenuEnabled());

    ASSERT_TRUE(Builder()->SetPageTitle(1, u"Trip", SimpleMenu::Builder::kScopePage));
    frame_->SetModified(true);
    EXPECT_TRUE(frames.GetProjectState());
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper element = document.AppendNode(u"VideoMenu");
    ASSERT_TRUE(frames.SaveToProject(element));
    EXPECT_FALSE(frames.GetProjectState());

    TFrameVideoMenu* other = MakeFrame();
    Start(other, 20);
    Idle(other);
    std::vector<std::string> calls;
    TVideoMenuProjectFrames::Hooks hooks;
    hooks.beginUpdate = [&] { calls.push_back("begin"); };
    hooks.endUpdate = [&] { calls.push_back("end"); };
    hooks.isMenuEnabled = [&] { return false; };
    hooks.setMenuEnabled = [&](bool on) { calls.push_back(on ? "enable" : "disable"); };
    hooks.setMenuStandard = [&](TimeLineEditing::TimeLine* t) { calls.push_back(t ? "standard" : "none"); };
    hooks.updateChapterImages = [&] { calls.push_back("chapters"); };
    TVideoMenuProjectFrames loading(other, hooks);
    loading.BeginUpdate();
    loading.SetMenuStandard(timelines_.back().get());
    loading.LoadFromProject(element);
    loading.SetMenuEnabled(true);
    loading.EndUpdate();
    loading.UpdateChapterImages();
    Idle(other);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "standard", "enable", "end", "chapters"}));
    EXPECT_FALSE(loading.IsMenuEnabled()) << "the work areas' switch";
    EXPECT_EQ(Builder(other)->GetPageTitle(1), UnicodeString(u"Trip"));
    EXPECT_FALSE(Menu(other)->GetPages()->GetAt(4)->IsVisible());
    EXPECT_EQ(other->MenuCrumbs->GetCount(), 4);
    loading.ShowFirstPage();
    EXPECT_EQ(other->GetMenuEditor()->GetMenuViewer()->GetCurrentPage(), 0);
}

// The work areas panel bound to the frame itself: it reads the frame's builder, its current page
// and menu, sets the filter of the frame's file dialog, and a title typed in the panel reaches
// the builder's pages a second after the last key.
TEST_F(FrameVideoMenuTest, TheWorkAreasPanelWorksOnTheFrame)
{
    Start(frame_, 4);
    Idle();
    EXPECT_EQ(frame_->GetBuilder(), Builder());
    EXPECT_EQ(frame_->GetCurrentMenu(), Viewer()->GetMenu());
    EXPECT_EQ(frame_->GetCurrentPageIndex(), Viewer()->GetCurrentPage());
    frame_->SetOpenDialogFilter(u"Pictures|*.png");
    EXPECT_EQ(frame_->OpenDialog->Filter(), UnicodeString(u"Pictures|*.png"));

    auto* panel = new TFrameWorkAreas(forms_.front().get());
    panel->SetParent(forms_.front().get());
    {
        auto_update<TFrameWorkAreas> update(panel);
        ASSERT_EQ(panel->Initialize(frame_), 1);
    }
    panel->ebTheamTitle->SetText(u"Our holiday");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !panel->TimerTheamTitle->Enabled(); }, 10000));
    Idle();
    EXPECT_EQ(Builder()->GetPageTitle(Viewer()->GetCurrentPage()), UnicodeString(u"Our holiday"));
    delete panel;
}
