#include "discmenu/editor/MainWindowMenuFrames.h"

#include "discmenu/editor/MenuUtils.h"
#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/editor/Universalmenuviewer.h"

#include "cutlane/TMainForm.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/TimeLine.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <utility>

namespace {

// The frame fills its panel; nothing without a panel.
void Place(TControl* frame, TWinControl* panel)
{
    if (frame && panel) {
        frame->SetParent(panel);
        frame->SetAlign(alClient);
        frame->SetVisible(true);
    }
}

} // namespace

TMainWindowMenuFrames::TMainWindowMenuFrames(TMainForm& owner) : form(owner)
{
    MenuPresetsFrame = new TFrameMenuPresets(&form);
    MenuPresetsFrame->SetName(u"MenuPresetsFrame");
    VideoMenuFrame = new TFrameVideoMenu(&form);
    VideoMenuFrame->SetName(u"VideoMenuFrame");
    WorkAreasFrame = new TFrameWorkAreas(&form);
    WorkAreasFrame->SetName(u"WorkAreasFrame");
    ChaptersFrame = new TFrameChapters(&form);
    ChaptersFrame->SetName(u"ChaptersFrame");

    TVideoMenuProjectFrames::Hooks hooks;
    hooks.beginUpdate = [this] { WorkAreasFrame->BeginUpdate(); };
    hooks.endUpdate = [this] { WorkAreasFrame->EndUpdate(); };
    hooks.isMenuEnabled = [this] { return WorkAreasFrame->GetMenuEnabled(); };
    hooks.setMenuEnabled = [this](bool enabled) { WorkAreasFrame->SetMenuEnabled(enabled); };
    hooks.setMenuStandard = [this](TimeLineEditing::TimeLine* timeline) { SetMenuStandard(timeline); };
    hooks.updateChapterImages = [this] { ChaptersFrame->UpdateChapterImages(); };
    projectFrames = std::make_unique<TVideoMenuProjectFrames>(VideoMenuFrame, std::move(hooks));
    readyProjectFrames = std::make_unique<ReadyProjectFrames>(*this);
}

// The project commands' calls, each after the frames' set-up.
class TMainWindowMenuFrames::ReadyProjectFrames : public IProjectMenuFrames
{
public:
    explicit ReadyProjectFrames(TMainWindowMenuFrames& owner) : frames(owner) {}
    void BeginUpdate() override { Get()->BeginUpdate(); }
    void EndUpdate() override { Get()->EndUpdate(); }
    bool IsMenuEnabled() override { return Get()->IsMenuEnabled(); }
    void SetMenuEnabled(bool enabled) override { Get()->SetMenuEnabled(enabled); }
    bool SaveToProject(XML::XMLNodeWrapper videoMenu) override { return Get()->SaveToProject(videoMenu); }
    void SetMenuStandard(TimeLineEditing::TimeLine* timeline) override { Get()->SetMenuStandard(timeline); }
    void LoadFromProject(XML::XMLNodeWrapper videoMenu) override { Get()->LoadFromProject(videoMenu); }
    bool GetProjectState() override { return Get()->GetProjectState(); }
    void ApplyDefaultPreset() override { Get()->ApplyDefaultPreset(); }
    void ShowFirstPage() override { Get()->ShowFirstPage(); }
    void UpdateChapterImages() override { Get()->UpdateChapterImages(); }

private:
    TVideoMenuProjectFrames* Get()
    {
        frames.Ready();
        return frames.projectFrames.get();
    }
    TMainWindowMenuFrames& frames;
};

// The frames belong to the window and go with it; DetachFrames has left their events.
TMainWindowMenuFrames::~TMainWindowMenuFrames() = default;

IProjectMenuFrames* TMainWindowMenuFrames::ProjectFrames()
{
    Ready();
    return readyProjectFrames.get();
}

IRecutMenuEditor* TMainWindowMenuFrames::MenuEditor()
{
    Ready();
    return initialised ? this : nullptr;
}

SimpleMenu::Builder* TMainWindowMenuFrames::Builder() const
{
    return initialised ? VideoMenuFrame->GetBuilder() : nullptr;
}

void TMainWindowMenuFrames::SetUp(const DiscMenuPanels& panels, TimeLineEditing::TimeLine* timeline,
                                  Undo::UndoManager* undo)
{
    if (initialised || pending || detached) {
        return;
    }
    Place(MenuPresetsFrame, panels.presets);
    Place(VideoMenuFrame, panels.preview);
    Place(WorkAreasFrame, panels.workAreas);
    Place(ChaptersFrame, panels.chapters);

    ChaptersFrame->SetTimeLine(timeline, undo);
    ChaptersFrame->SetControlsVisible(false);
    ChaptersFrame->GetEventsDispatcher()->AddReceiver(this);
    BindChapterCommands();

    // The gallery's folder scan, the builder's default style and its work-area pictures take a
    // third of the program's start, and the menu tab shows none of them at the first paint: they
    // wait for the first call that needs them or for the window's start timer.
    pending = true;
    pendingTimeline = timeline;
}

void TMainWindowMenuFrames::Ready()
{
    if (!pending) {
        return;
    }
    pending = false;
    MenuPresetsFrame->Initialize();
    MenuPresetsFrame->OnPresetSelected = [this](TFrameMenuPresets*, const UnicodeString& path) {
        VideoMenuFrame->StopPreview();
        form.ApplyMenuStyle(path);
    };

    TimeLineEditing::TimeLine* timeline = pendingTimeline;
    pendingTimeline = nullptr;
    initialised = VideoMenuFrame->Initialize();
    if (initialised) {
        VideoMenuFrame->BeginMenuChange();
        VideoMenuFrame->SetPresetFrame(this);
        if (timeline) {
            VideoMenuFrame->AddTitleSet(timeline);
        }
        SetMenuStandard(timeline);
        VideoMenuFrame->EndMenuChange();
        VideoMenuFrame->GetMenuEditor()->GetEventsDispatcher()->AddReceiver(this);

        WorkAreasFrame->BeginUpdate();
        WorkAreasFrame->Initialize(VideoMenuFrame);
        WorkAreasFrame->EndUpdate();
        WorkAreasFrame->GetEventsDispatcher()->AddReceiver(this);
    }
    // Setting the frames up is no change of the user's.
    VideoMenuFrame->SetModified(false);

    const std::vector<std::function<void()>> calls = std::move(pendingPresetCalls);
    pendingPresetCalls.clear();
    for (const std::function<void()>& call : calls) {
        call();
    }
}

void TMainWindowMenuFrames::BindChapterCommands()
{
    // Each command runs the panel's action, which does nothing while the action is disabled.
    auto bind = [](TMenuItem* item, TAction* action) {
        if (item && action) {
            item->OnClick = [action](TObject*) { action->Execute(); };
        }
    };
    TFrameChapters* chapters = ChaptersFrame;
    bind(form.miAddChapter, chapters->aAdd);
    bind(form.miNextChapter, chapters->aNext);
    bind(form.miPrevChapter, chapters->aPrev);
    bind(form.miAutoSetChaptersEachClip, chapters->aAddByScene);
    bind(form.miAutoSetChaptersInterval, chapters->aAddByTime);
    bind(form.miAutoSetChaptersInput, chapters->aAddBySource);
    // The time ruler's menu: split, then add, remove, remove all, next, previous, and the three
    // automatic settings.
    if (TMenuItem* ruler = form.pmScaleSlider ? form.pmScaleSlider->Items() : nullptr;
        ruler && ruler->Count() >= 7) {
        TAction* const commands[] = {chapters->aAdd, chapters->aRemove, chapters->aRemoveAll, chapters->aNext,
                                     chapters->aPrev};
        for (int i = 0; i < 5; ++i) {
            bind(ruler->Items(i + 1), commands[i]);
        }
        TMenuItem* automatic = ruler->Items(6);
        TAction* const modes[] = {chapters->aAddByScene, chapters->aAddByTime, chapters->aAddBySource};
        for (int i = 0; i < 3 && i < automatic->Count(); ++i) {
            bind(automatic->Items(i), modes[i]);
        }
    }
    // The tool bar's button drops the panel's menu of the automatic settings down under itself.
    if (TControl* button = form.btnAutoSetChapters; button && chapters->pmAutoSetChapters) {
        button->OnClick = [button, chapters](TObject*) {
            const TPoint at = button->ClientToScreen(TPoint(0, button->Height()));
            chapters->pmAutoSetChapters->Popup(at.x, at.y);
        };
    }
}

void TMainWindowMenuFrames::SetMenuStandard(TimeLineEditing::TimeLine* timeline)
{
    Ready();
    SimpleMenu::Builder* builder = Builder();
    MenuBase::Menu* menu = builder && builder->GetProject() ? builder->GetProject()->GetMenu() : nullptr;
    Com::ComPtr<IQivMediaFormat> format;
    if (!menu || !timeline || !timeline->GetVideoFormat(format.Put()) || !format) {
        return;
    }
    Com::ComPtr<IQivVideoFormat> video = format.As<IQivVideoFormat>();
    if (!video) {
        return;
    }
    menu->SetStandard(TMainForm::MenuVideoFormatIndex(video.Get()));
}

void TMainWindowMenuFrames::SetMenuVideoFormat(int index)
{
    Ready();
    SimpleMenu::Builder* builder = Builder();
    if (MenuBase::Menu* menu =
            builder && builder->GetProject() ? builder->GetProject()->GetMenu() : nullptr) {
        menu->SetStandard(index);
    }
}

Presets::PresetCollection* TMainWindowMenuFrames::GetPresetCollection()
{
    Ready();
    return MenuPresetsFrame->GetCollection();
}

void TMainWindowMenuFrames::ClearPresets()
{
    if (pending) {
        // What was asked of the gallery meanwhile is emptied as well.
        pendingPresetCalls.clear();
        pendingPresetCalls.push_back([this] { ClearPresets(); });
        return;
    }
    if (Presets::PresetCollection* presets = GetPresetCollection()) {
        presets->Clear();
    }
}

void TMainWindowMenuFrames::LoadPresetFolder(const UnicodeString& folder)
{
    if (pending) {
        pendingPresetCalls.push_back([this, folder] { LoadPresetFolder(folder); });
        return;
    }
    if (Presets::PresetCollection* presets = GetPresetCollection()) {
        presets->LoadFolder(folder);
    }
}

void TMainWindowMenuFrames::SelectPreset(int index)
{
    // The window's own choice (the first style at start and after a rescan) is no change of the
    // user's menu; the user's choice in the gallery is.
    if (pending) {
        pendingPresetCalls.push_back([this, index] { SelectPreset(index); });
        return;
    }
    if (MenuPresetsFrame->IsInitialised()) {
        programChoice = true;
        MenuPresetsFrame->SelectPreset(index);
        programChoice = false;
    }
}

// Frames not yet set up have no preview running and no build.
void TMainWindowMenuFrames::StopMenuPreview()
{
    if (initialised) {
        VideoMenuFrame->StopPreview();
    }
}

bool TMainWindowMenuFrames::IsMenuBusy()
{
    return initialised && VideoMenuFrame->IsBusy();
}

void TMainWindowMenuFrames::BeginMenuChange()
{
    Ready();
    if (initialised) {
        VideoMenuFrame->BeginMenuChange();
    }
}

void TMainWindowMenuFrames::EndMenuChange()
{
    Ready();
    if (initialised) {
        VideoMenuFrame->EndMenuChange();
    }
}

bool TMainWindowMenuFrames::IsMenuEnabled()
{
    return WorkAreasFrame->GetMenuEnabled();
}

void TMainWindowMenuFrames::SetMenuEnabled(bool enabled)
{
    Ready();
    WorkAreasFrame->SetMenuEnabled(enabled);
}

void TMainWindowMenuFrames::SetChaptersCurrentTime(double time)
{
    ChaptersFrame->SetCurrentTime(time);
}

int TMainWindowMenuFrames::ChapterCount()
{
    return ChaptersFrame->colChapters ? ChaptersFrame->colChapters->GetCount() : 0;
}

int TMainWindowMenuFrames::SelectedChapter()
{
    return ChaptersFrame->GetSelectedIndex();
}

bool TMainWindowMenuFrames::CanRemoveChapter()
{
    return ChaptersFrame->aRemove && ChaptersFrame->aRemove->Enabled();
}

void TMainWindowMenuFrames::RemoveChapter()
{
    if (ChaptersFrame->aRemove) {
        ChaptersFrame->aRemove->Execute();
    }
}

void TMainWindowMenuFrames::DetachFrames()
{
    if (detached) {
        return;
    }
    detached = true;
    // Frames never set up have nothing of it to leave.
    pending = false;
    pendingTimeline = nullptr;
    pendingPresetCalls.clear();
    ChaptersFrame->GetEventsDispatcher()->RemoveReceiver(this);
    ChaptersFrame->DetachTimeLine();
    WorkAreasFrame->GetEventsDispatcher()->RemoveReceiver(this);
    if (initialised) {
        VideoMenuFrame->GetMenuEditor()->GetEventsDispatcher()->RemoveReceiver(this);
        VideoMenuFrame->SetPresetFrame(nullptr);
    }
    MenuPresetsFrame->OnPresetSelected = nullptr;
    MenuPresetsFrame->Finalize();
    initialised = false;
}

void TMainWindowMenuFrames::SetWorkAreaFile(int index, const UnicodeString& file)
{
    Ready();
    WorkAreasFrame->SetWorkAreaFile(index, file);
}

void TMainWindowMenuFrames::SetBackgroundMusic(const UnicodeString& file)
{
    Ready();
    WorkAreasFrame->SetBackgroundMusic(file);
}

void TMainWindowMenuFrames::ApplyMenuStyle(const UnicodeString& presetPath)
{
    Ready();
    SimpleMenu::Builder* builder = Builder();
    if (!builder) {
        return;
    }
    TUniversalMenuViewer* viewer = VideoMenuFrame->GetMenuEditor()->GetMenuViewer();
    WorkAreasFrame->BeginUpdate();
    if (viewer) {
        viewer->BeginViewUpdate();
    }
    builder->BeginUpdate();
    const bool applied = builder->ApplyPreset(presetPath, nullptr, false);
    builder->EndUpdate();
    if (viewer) {
        viewer->EndViewUpdate();
    }
    WorkAreasFrame->EndUpdate();
    if (applied && !programChoice) {
        VideoMenuFrame->SetModified(true);
    }
}

TWinControl* TMainWindowMenuFrames::DropTarget(int index)
{
    switch (index) {
    case 0:
        return WorkAreasFrame->pnlWorkArea1;
    case 1:
        return WorkAreasFrame->pnlWorkArea2;
    case 2:
        return WorkAreasFrame->pnlWorkArea3;
    case 3:
        return WorkAreasFrame->ebBGMusic;
    default:
        return nullptr;
    }
}

void TMainWindowMenuFrames::ShareFilesCaches()
{
    Ready();
    TUniversalSimpleMenuEditor* editor = VideoMenuFrame ? VideoMenuFrame->GetMenuEditor() : nullptr;
    if (TUniversalMenuViewer* viewer = editor ? editor->GetMenuViewer() : nullptr) {
        viewer->ShareFilesCaches();
    }
}

// The recut's menu builds

bool TMainWindowMenuFrames::AddReceiver(IRecutMenuEditorEventsReceiver* receiver)
{
    Ready();
    if (!receiver || std::find(receivers.begin(), receivers.end(), receiver) != receivers.end()) {
        return false;
    }
    receivers.push_back(receiver);
    return true;
}

void TMainWindowMenuFrames::RemoveReceiver(IRecutMenuEditorEventsReceiver* receiver)
{
    receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
}

void TMainWindowMenuFrames::SetSourceRange(double begin, double duration, int flags)
{
    Ready();
    if (SimpleMenu::Builder* builder = Builder()) {
        builder->SetTimeRange(begin, duration, flags != 0);
    }
}

bool TMainWindowMenuFrames::BuildMenu(const UnicodeString& path)
{
    Ready();
    if (!initialised) {
        return false;
    }
    // The menu's standard follows the timeline, a DVD one for DVD-sized clips; a Blu-ray output
    // folder takes a Blu-ray menu, so the build runs in the high-definition standard of the
    // timeline's rate and the timeline's standard comes back when the build ends.
    MenuBase::Menu* menu = Builder()->GetProject() ? Builder()->GetProject()->GetMenu() : nullptr;
    const UnicodeString folder = ExcludeTrailingPathDelimiter(path);
    const bool bluRay = DirectoryExists(folder + u"/BDMV") || ExtractFileName(folder) == u"BDMV" ||
                        ExtractFileName(folder) == u"STREAM";
    if (menu && bluRay && MenuBase::IsDvdStandard(menu->GetStandard())) {
        const bool modified = VideoMenuFrame->GetProjectState();
        standardAfterBuild = menu->GetStandard();
        // 720p at 50 pictures a second for a PAL timeline, at 59.94 for an NTSC one.
        menu->SetStandard(standardAfterBuild == 0 || standardAfterBuild == 2 ? 5 : 7);
        VideoMenuFrame->SetModified(modified);
    }
    // A build asked for while the builder's background tasks (the chapter pictures) run would be
    // put off until they end, and one that then cannot start (an output that is no disc folder)
    // would report no end, leaving the recut waiting for ever: the tasks are let finish first,
    // with the user interface kept alive, so that the answer is the build's own.
    Tasks::TaskProcessor* tasks = Builder()->GetTaskProcessor();
    while (tasks && tasks->IsRunning()) {
        Application->ProcessMessages();
        Sleep(10);
    }
    const bool started = VideoMenuFrame->GetMenuEditor()->OpenDiscFolder(path);
    if (!started) {
        RestoreStandard();
    }
    return started;
}

void TMainWindowMenuFrames::ClearBluRayFolder(const UnicodeString& path)
{
    // The recut asks this after every part. A part's Blu-ray folder is finished once its index is
    // there (it is written last, the structure whole): it is the user's output and stays. What a
    // stopped or failed part left of a structure, without its index, is cleared.
    UnicodeString bdmv = ExcludeTrailingPathDelimiter(path);
    if (ExtractFileName(bdmv) == u"STREAM") {
        bdmv = ExcludeTrailingPathDelimiter(ExtractFilePath(bdmv));
    } else if (ExtractFileName(bdmv) != u"BDMV") {
        bdmv += u"/BDMV";
    }
    if (!path.IsEmpty() && FileExists(bdmv + u"/index.bdmv")) {
        return;
    }
    MenuUtils::ClearBluRayFolder(path);
}

template <typename Call> void TMainWindowMenuFrames::Tell(Call call)
{
    const std::vector<IRecutMenuEditorEventsReceiver*> copy = receivers;
    for (IRecutMenuEditorEventsReceiver* receiver : copy) {
        if (std::find(receivers.begin(), receivers.end(), receiver) != receivers.end()) {
            call(receiver);
        }
    }
}

void TMainWindowMenuFrames::OnMenuChanged(TUniversalSimpleMenuEditor*)
{
    // The gallery shows the menu's style, whichever way it came (a choice, a project's load, the
    // default preset of a closed project).
    if (SimpleMenu::Builder* builder = Builder()) {
        MenuPresetsFrame->HighlightPreset(builder->GetPresetPath());
    }
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnMenuChanged(); });
}

void TMainWindowMenuFrames::OnPageChanged(TUniversalSimpleMenuEditor*, int)
{
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnPageChanged(); });
}

// A chapter button of the menu was run in the preview: the window shows that chapter.
void TMainWindowMenuFrames::OnPlayTitle(TUniversalSimpleMenuEditor*, int, int chapter)
{
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnSelectionChanged(); });
    form.OnMenuChapterChosen(chapter);
}

void TMainWindowMenuFrames::OnCompileBegin(TUniversalSimpleMenuEditor*)
{
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnBuildStarted(); });
}

void TMainWindowMenuFrames::OnCompileProgress(TUniversalSimpleMenuEditor*, int percent)
{
    Tell([percent](IRecutMenuEditorEventsReceiver* r) { r->OnBuildProgress(percent); });
}

void TMainWindowMenuFrames::RestoreStandard()
{
    MenuBase::Menu* menu =
        Builder() && Builder()->GetProject() ? Builder()->GetProject()->GetMenu() : nullptr;
    if (menu && standardAfterBuild >= 0) {
        const bool modified = VideoMenuFrame->GetProjectState();
        menu->SetStandard(standardAfterBuild);
        VideoMenuFrame->SetModified(modified);
    }
    standardAfterBuild = -1;
}

void TMainWindowMenuFrames::OnCompileStopped(TUniversalSimpleMenuEditor*)
{
    RestoreStandard();
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnBuildCancelled(); });
}

void TMainWindowMenuFrames::OnCompileFinished(TUniversalSimpleMenuEditor*)
{
    RestoreStandard();
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnBuildFinished(); });
}

void TMainWindowMenuFrames::OnCompileFailed(TUniversalSimpleMenuEditor*)
{
    RestoreStandard();
    Tell([](IRecutMenuEditorEventsReceiver* r) { r->OnBuildFailed(); });
}

// The chapters panel

// The window asks the panel for its state when it updates its own actions; telling it here would
// come back through SetChaptersCurrentTime.
void TMainWindowMenuFrames::OnActionsUpdated(TFrameChapters*) {}

void TMainWindowMenuFrames::OnChapterSelected(TFrameChapters*)
{
    form.OnChapterSelectionChange();
}

void TMainWindowMenuFrames::OnRemoveAllChapters(TFrameChapters*, bool starting)
{
    form.OnChapterChange(starting);
}

void TMainWindowMenuFrames::OnAutoSetChapters(TFrameChapters*, bool starting)
{
    form.OnChapterChange(starting);
}

// The work areas: every finished change is a change of the user's menu.

void TMainWindowMenuFrames::OnWorkAreaChanging(TFrameWorkAreas*, bool starting, int, const UnicodeString&)
{
    if (starting) {
        StopMenuPreview();
    } else {
        VideoMenuFrame->SetModified(true);
    }
}

void TMainWindowMenuFrames::OnMenuSettingsChanging(TFrameWorkAreas*, bool starting)
{
    if (!starting) {
        VideoMenuFrame->SetModified(true);
    }
    form.OnDiscMenuSwitch(starting);
}
