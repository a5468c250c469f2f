#pragma once

// The disc-menu frames of the editor's main window: the presets gallery, the video-menu frame with
// its editor and preview, the work areas and the chapters panel, made for the window and placed in
// its panels, with what the window, its project commands and the output dialog ask of them. The
// frames' events reach the window (chapter chosen in the menu, chapter selection, chapter batch
// edits, the disc-menu switch) and the menu editor's build events reach the output dialog's
// progress frame. User-interface thread only.

#include "discmenu/editor/Framechapters.h"
#include "discmenu/editor/Framemenupresets.h"
#include "discmenu/editor/Framevideomenu.h"
#include "discmenu/editor/FramevideomenuProject.h"
#include "discmenu/editor/Frameworkareas.h"

#include "cutlane/IDiscMenuFrames.h"
#include "cutlane/IRecutMenuEditor.h"

#include <functional>
#include <memory>
#include <vector>

class TMainForm;

class TMainWindowMenuFrames : public IDiscMenuFrames,
                              public IRecutMenuEditor,
                              public IMenuPresetsFrame,
                              private SimpleMenuEditorBase::IEventsReceiver,
                              private IChaptersEventsReceiver,
                              private IDiskMenuSettingsEventsReceiver
{
public:
    // Makes the frames, owned by the window (they go with it); this object must outlive the
    // window's use of it, up to DetachFrames.
    explicit TMainWindowMenuFrames(TMainForm& form);
    ~TMainWindowMenuFrames();
    TMainWindowMenuFrames(const TMainWindowMenuFrames&) = delete;
    TMainWindowMenuFrames& operator=(const TMainWindowMenuFrames&) = delete;

    // What the project commands ask of the frames; each call sets the frames up first.
    IProjectMenuFrames* ProjectFrames();

    // IDiscMenuFrames.
    void SetMenuVideoFormat(int index) override;
    void SetUp(const DiscMenuPanels& panels, TimeLineEditing::TimeLine* timeline,
               Undo::UndoManager* undo) override;
    void ClearPresets() override;
    void LoadPresetFolder(const UnicodeString& folder) override;
    void SelectPreset(int index) override;
    void StopMenuPreview() override;
    bool IsMenuBusy() override;
    void BeginMenuChange() override;
    void EndMenuChange() override;
    bool IsMenuEnabled() override;
    void SetChaptersCurrentTime(double time) override;
    int ChapterCount() override;
    int SelectedChapter() override;
    bool CanRemoveChapter() override;
    void RemoveChapter() override;
    void DetachFrames() override;
    void SetMenuEnabled(bool enabled) override;
    void SetWorkAreaFile(int index, const UnicodeString& file) override;
    void SetBackgroundMusic(const UnicodeString& file) override;
    void ApplyMenuStyle(const UnicodeString& presetPath) override;
    TWinControl* DropTarget(int index) override;
    IRecutMenuEditor* MenuEditor() override;
    void ShareFilesCaches() override;
    void CompleteSetUp() override { Ready(); }
    // SetUp has run and the menu frames' own set-up waits for a call that needs it.
    bool IsSetUpPending() const { return pending; }

    // IRecutMenuEditor: the video-menu frame's editor builds into a recut's output.
    bool AddReceiver(IRecutMenuEditorEventsReceiver* receiver) override;
    void RemoveReceiver(IRecutMenuEditorEventsReceiver* receiver) override;
    void SetSourceRange(double begin, double duration, int flags) override;
    bool BuildMenu(const UnicodeString& path) override;
    void ClearBluRayFolder(const UnicodeString& path) override;

    // IMenuPresetsFrame: the gallery's collection.
    Presets::PresetCollection* GetPresetCollection() override;

    // The menu standard of the timeline's output video format (its size and rate).
    void SetMenuStandard(TimeLineEditing::TimeLine* timeline);

    TFrameMenuPresets* MenuPresetsFrame = nullptr;
    TFrameVideoMenu* VideoMenuFrame = nullptr;
    TFrameWorkAreas* WorkAreasFrame = nullptr;
    TFrameChapters* ChaptersFrame = nullptr;

private:
    // SimpleMenuEditorBase::IEventsReceiver.
    void OnMenuChanged(TUniversalSimpleMenuEditor* editor) override;
    void OnPageChanged(TUniversalSimpleMenuEditor* editor, int page) override;
    void OnPlayTitle(TUniversalSimpleMenuEditor* editor, int title, int chapter) override;
    void OnCompileBegin(TUniversalSimpleMenuEditor* editor) override;
    void OnCompileProgress(TUniversalSimpleMenuEditor* editor, int percent) override;
    void OnCompileStopped(TUniversalSimpleMenuEditor* editor) override;
    void OnCompileFinished(TUniversalSimpleMenuEditor* editor) override;
    void OnCompileFailed(TUniversalSimpleMenuEditor* editor) override;
    // IChaptersEventsReceiver.
    void OnActionsUpdated(TFrameChapters*) override;
    void OnChapterImagesUpdated(TFrameChapters*) override {}
    void OnChapterSelected(TFrameChapters* sender) override;
    void OnRemoveAllChapters(TFrameChapters* sender, bool starting) override;
    void OnAutoSetChapters(TFrameChapters* sender, bool starting) override;
    // IDiskMenuSettingsEventsReceiver.
    void OnWorkAreaChanging(TFrameWorkAreas* sender, bool starting, int index,
                            const UnicodeString& path) override;
    void OnMenuSettingsChanging(TFrameWorkAreas* sender, bool starting) override;

    // The receivers of the build events, a copy taken for each event so that one may leave.
    template <typename Call> void Tell(Call call);
    SimpleMenu::Builder* Builder() const;
    // The window's chapter commands (its Chapters menu, the time ruler's menu and the tool bar's
    // "Auto Set Chapters") run the chapters panel's actions.
    void BindChapterCommands();

    // The menu's standard before a build into a Blu-ray folder switched it; -1: none switched.
    void RestoreStandard();

    // The set-up of the gallery, the menu editor and the work areas that SetUp left, run once;
    // then the gallery calls made meanwhile, in their order.
    void Ready();
    class ReadyProjectFrames;

    TMainForm& form;
    std::unique_ptr<TVideoMenuProjectFrames> projectFrames;
    std::unique_ptr<ReadyProjectFrames> readyProjectFrames;
    bool pending = false;
    TimeLineEditing::TimeLine* pendingTimeline = nullptr;
    std::vector<std::function<void()>> pendingPresetCalls;
    std::vector<IRecutMenuEditorEventsReceiver*> receivers;
    bool initialised = false;
    bool detached = false;
    // SelectPreset is choosing the style, not the user.
    bool programChoice = false;
    int standardAfterBuild = -1;
};
