#pragma once

// The disc-menu panel of the main window: the simple-menu editor with its live preview and, under
// it, a control bar with Play and Stop, page navigation (previous, main, next and a row of page
// buttons), mute and a pop-up volume slider. It is the main window's face of the menu builder:
// it initialises the menu, loads and saves it with the project (paths relative to the program's
// folder), adds the project's timeline as the menu's title set, brackets menu-wide changes and
// tells whether the user changed the menu since the last load or save.
//
// The page buttons stand for the menu's visible pages only: button j shows the j-th visible page,
// whatever hidden pages lie between.
//
// User-interface thread; preview events that arrive on another thread are ignored.

#include "discmenu/editor/AutoUpdate.h"
#include "discmenu/editor/Formanimatedprogress.h"
#include "discmenu/editor/Frameuniversalsimplemenu.h"
#include "discmenu/editor/Frameworkareas.h"
#include "discmenu/model/PathConverter.h"
#include "discmenu/model/PresetCollection.h"

#include "foundation/xml/XMLNodeWrapper.h"
#include "widgets/controls/Jexactionbutton.h"

#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include <memory>
#include <vector>

class TsiLang;

namespace TimeLineEditing {
class TimeLine;
}

// What the frame asks of the presets gallery: the style presets it offers, the first of which is
// the default menu. The gallery frame implements it and the main window hands it over after
// Initialize (SetPresetFrame).
class IMenuPresetsFrame
{
public:
    // Null while the gallery has no collection.
    virtual Presets::PresetCollection* GetPresetCollection() = 0;

protected:
    ~IMenuPresetsFrame() = default;
};

class TFrameVideoMenu : public TFrame,
                        public EditorBase::INodeEventsReceiver,
                        public SimpleMenuEditorBase::IEventsReceiver,
                        public MenuViewerBase::IPreviewEventsReceiver,
                        public MenuViewerBase::IMenuViewerEventsReceiver,
                        public MenuBase::IMenuSerializerEventsReceiver,
                        public Tasks::ITaskProcessorEventsReceiver,
                        public IWorkAreasMenuFrame
{
public:
    // processors: handed to the editor's preview manager (0: the machine's count).
    explicit TFrameVideoMenu(TComponent* AOwner, int processors = 0);
    ~TFrameVideoMenu() override;

    // False when the editor or its builder cannot initialise; true also when initialised already.
    bool Initialize();
    void Finalize();
    TUniversalSimpleMenuEditor* GetMenuEditor() const { return UniversalSimpleMenuEditor; }
    // What the work areas panel asks of the frame: the builder, the viewer's current page and
    // menu, and the filter of the frame's file dialog.
    SimpleMenu::Builder* GetBuilder() override { return Builder(); }
    int GetCurrentPageIndex() override;
    MenuBase::Menu* GetCurrentMenu() override;
    void SetOpenDialogFilter(const UnicodeString& filter) override;
    // False while not initialised. A menu that cannot be read gives way to the default preset.
    bool LoadFromProject(const XML::XMLNodeWrapper& node);
    bool SaveToProject(const XML::XMLNodeWrapper& node);
    // Whether the user changed the menu since the last load or save; false while not initialised.
    bool GetProjectState() const;
    void SetModified(bool value) { modified = value; }
    void ApplyDefaultPreset();
    void AddTitleSet(TimeLineEditing::TimeLine* timeline);
    void RemoveFirstTitleSet();
    // A menu-wide change: the page buttons are rebuilt when it ends.
    void BeginMenuChange();
    void EndMenuChange();
    void StopPreview();
    // Non-zero while the builder's tasks run; otherwise the builder's answer.
    int RefreshChapterImages();
    void SetPresetFrame(IMenuPresetsFrame* frame) { presetFrame = frame; }
    IMenuPresetsFrame* GetPresetFrame() const { return presetFrame; }

    bool IsInitialized() const { return initialised; }
    bool IsBusy() const { return busy; }
    bool IsMuted() const;
    void SetMuted(bool muted);
    int GetVolume() const;
    void SetVolume(int percent);
    int GetPageCount() const { return pageCount; }
    // The page index in the menu's page list that the page button stands for; -1 for none.
    int CrumbPage(int button) const;
    EditorBase::PathConverter* GetPathConverter() const { return pathConverter.get(); }
    TFrmAnimatedProgress* GetBuildProgress() const { return buildProgress; }

    // EditorBase::INodeEventsReceiver: nothing to do.
    void OnNodeChanging(EditorBase::Node*, EditorBase::ChangeInfo*) override {}
    void OnNodeChanged(EditorBase::Node*, EditorBase::ChangeInfo*) override {}
    void OnBeginChanges() override {}
    void OnEndChanges() override {}

    // SimpleMenuEditorBase::IEventsReceiver.
    void OnMenuChanged(TUniversalSimpleMenuEditor* editor) override;
    void OnPageChanged(TUniversalSimpleMenuEditor* editor, int page) override;
    void OnPlayTitle(TUniversalSimpleMenuEditor* editor, int title, int chapter) override;
    void OnCompileBegin(TUniversalSimpleMenuEditor*) override {}
    void OnCompileProgress(TUniversalSimpleMenuEditor*, int) override {}
    void OnCompileStopped(TUniversalSimpleMenuEditor*) override {}
    void OnCompileFinished(TUniversalSimpleMenuEditor*) override {}
    void OnCompileFailed(TUniversalSimpleMenuEditor*) override {}

    // MenuViewerBase::IPreviewEventsReceiver.
    void OnPreviewPageStarted(int page) override;
    void OnPreviewPageReady(int page) override;
    void OnPreviewPageProgress(int page, int percent, int overall) override;
    void OnPreviewPageFailed(int page, int reason) override;
    void OnPreviewPlaybackStarted() override {}
    void OnPreviewPlaybackStopped() override {}

    // MenuViewerBase::IMenuViewerEventsReceiver.
    void OnPageChanged(int) override {}
    void OnButtonChanged(int) override {}
    void OnPlayTitle(int, int) override {}
    void OnDragOver(TObject* source, double x, double y, int state, bool& accept) override;
    void OnDragDrop(TObject* source, double x, double y) override;
    void OnDoubleClick(double x, double y) override;

    // MenuBase::IMenuSerializerEventsReceiver.
    void OnSerializerStateChanged(MenuBase::MenuSerializer* serializer) override;

    // Tasks::ITaskProcessorEventsReceiver.
    void OnProcessingStarted(Tasks::TaskProcessor* processor) override;
    void OnProcessingFinished(Tasks::TaskProcessor* processor) override;
    void OnTaskFinished(Tasks::TaskProcessor*, Tasks::Task*) override {}

    // Form handlers.
    void aPlayExecute(TObject* Sender);
    void aStopExecute(TObject* Sender);
    void aPreviosPageExecute(TObject* Sender);
    void aMainPageExecute(TObject* Sender);
    void aNextPageExecute(TObject* Sender);
    void aMuteExecute(TObject* Sender);
    void btnVolumeClick(TObject* Sender);
    void pnlControlsResize(TObject* Sender);
    void OnCrumbClick(TObject* Sender);

    void RebuildPageCrumbs();
    void UpdateControls();

    TUniversalSimpleMenuEditor* UniversalSimpleMenuEditor = nullptr;
    TspSkinPanel* pnlControls = nullptr;
    TJEXActionButton* MenuCrumbs = nullptr;
    TspSkinButton* btnPlay = nullptr;
    TspSkinButton* btnStop = nullptr;
    TspSkinButton* btnMute = nullptr;
    TspSkinButton* btnVolume = nullptr;
    TspSkinPanel* pnlNavButtons = nullptr;
    TspSkinButton* btnPrevPage = nullptr;
    TspSkinButton* btnRootPage = nullptr;
    TspSkinButton* btnNextPage = nullptr;
    TImageList* ilControls = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aPlay = nullptr;
    TAction* aStop = nullptr;
    TAction* aPreviosPage = nullptr;
    TAction* aMainPage = nullptr;
    TAction* aNextPage = nullptr;
    TAction* aMute = nullptr;
    // Its filter is the work areas panel's.
    TOpenDialog* OpenDialog = nullptr;
    TsiLang* siLang = nullptr;

    // The pictures of ilControls, in order.
    enum ControlImage
    {
        imgPlay,
        imgPause,
        imgStop,
        imgFullScreen,
        imgExitFullScreen,
        imgSnapshot,
        imgMute,
        imgSoundNone,
        imgSoundMin,
        imgSoundMax,
        imgVolume,
        imgPrevPage,
        imgRootPage,
        imgNextPage,
        imgLeftScroll,
        imgRightScroll,
        imgCount
    };

private:
    void OnEditorPageChanged(int page);
    void ShowBuildProgress();
    void HideBuildProgress();
    UnicodeString Text(const char16_t* key, const char16_t* english) const;
    UnicodeString MenuLanguage() const;
    void PutCrumbDown(int button);
    // The page button that stands for the page index; -1 for none (a hidden page).
    int CrumbOf(int page) const;
    TUniversalMenuViewer* Viewer() const;
    SimpleMenu::Builder* Builder() const;
    void Unregister();

    bool initialised = false;
    bool modified = false;
    bool crumbsEnabled = true;
    bool busy = false;
    IMenuPresetsFrame* presetFrame = nullptr;
    int pageCount = 0;
    TFrmAnimatedProgress* buildProgress = nullptr;
    int serializerMode = 0;
    std::unique_ptr<EditorBase::PathConverter> pathConverter;
    // The page index each page button stands for.
    std::vector<int> crumbPages;
};

// The frame's update bracket is a menu-wide change: BeginMenuChange now, EndMenuChange when it
// goes.
template <> class auto_update<TFrameVideoMenu>
{
public:
    explicit auto_update(TFrameVideoMenu* frame) : frame_(frame)
    {
        if (frame_) {
            frame_->BeginMenuChange();
        }
    }
    ~auto_update()
    {
        if (frame_) {
            frame_->EndMenuChange();
        }
    }
    auto_update(const auto_update&) = delete;
    auto_update& operator=(const auto_update&) = delete;

private:
    TFrameVideoMenu* frame_;
};

// The volume pop-up, one for the process, shared by every video-menu frame: a small borderless
// window with a vertical slider (5 ... 100), opened over a frame's volume button.
class TFrameMenuVolume
{
public:
    // Made on first use, owned by the application object.
    static TFrameMenuVolume& Instance();
    // The pop-up when one was made; null otherwise.
    static TFrameMenuVolume* Existing();
    ~TFrameMenuVolume();

    // The volume button's click: a second click on the same frame closes the pop-up; otherwise
    // it opens for the frame (null only closes).
    void Toggle(TFrameVideoMenu* frame);
    // The slider shows the frame's volume (5 when muted, then disabled) and its percentage hint.
    void Refresh(TFrameVideoMenu* frame);
    // The frame goes: the pop-up closes when it is open for it.
    void Forget(TFrameVideoMenu* frame);

    TFrameVideoMenu* BoundFrame() const { return bound; }
    TForm* PopupForm() const { return form; }
    TspSkinTrackBar* TrackBar() const { return trackBar; }
    bool ReopenGuard() const { return reopenGuard; }

    // The pop-up's own events (public for the window's handlers).
    void TrackBarChange(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void SkinFormShortCut(TWMKey& Msg, bool& Handled);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

private:
    TFrameMenuVolume();
    static TFrameMenuVolume*& Slot();
    void Hide();

    TFrameVideoMenu* bound = nullptr;
    TForm* form = nullptr;
    TspDynamicSkinForm* skinForm = nullptr;
    TspSkinPanel* panel = nullptr;
    TspSkinTrackBar* trackBar = nullptr;
    bool reopenGuard = false;
};
