#pragma once

// The main window of Cutlane: the preview player above, the timeline editor below, the file list
// and the panels beside the player, the main menu, the actions, the status bar and two timers.
// It listens to the player, the edited timeline, the editor frame and the global video files
// cache; the disc-menu frames and the project commands plug in through IDiscMenuFrames and
// IProjectCommands, and the window works without them.
//
// Every way of bringing a media file in ends in ImportFile. The first clip of the main source
// line gives the timeline its output formats and the disc menu its video format; emptying the line
// resets what the first clip set.
//
// Everything runs on the user-interface thread; the video files cache may report progress from a
// worker thread, which is ignored.

#include "cutlane/IDiscMenuFrames.h"
#include "cutlane/IMultiTrimDialog.h"
#include "cutlane/IProjectCommands.h"
#include "cutlane/ITransitionDialog.h"
#include "cutlane/TFileCollectionFrame.h"
#include "cutlane/UpdateCheck.h"
#include "editor/IEditorEventsReceiver.h"
#include "editor/TFrameEditor.h"
#include "editor/TFramePlayer.h"
#include "editor/TFramePlayerEx.h"
#include "foundation/DisplayNameTable.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/AppEvnts.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "shell/NullEventsReceivers.h"
#include "timeline/model/IVideoFilesCacheEventsReceiver.h"
#include "timeline/model/Source.h"
#include "widgets/controls/Jexdragfiles.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class BaseEffectItemView;
class IRecutMenuEditor;
class MubEventDescription;
class MubContainer;
class MubStackView;
class MubStandardListCollection;
class MubWrappedLineView;
class TspDynamicSkinForm;
class TspSkinButton;
class VideoComposeCollection;

// The message the window named by "-twnd:" gets after every import and every project opened:
// wParam 0 on success, 1 on failure, lParam 0.
inline constexpr unsigned kImportNotifyMessage = WM_APP + 100;

class TMainForm;

// The dialogs and outside commands of the main window that other units provide. Each hook that is
// not set does nothing (a settings dialog not set counts as cancelled). Kept in one function-local
// object, so a program or a test plugs in its own.
struct MainFormHooks
{
    // Runs the settings dialog modally: the section (-1 the first) and whether the file list is
    // empty; true when it ended with OK.
    std::function<bool(TMainForm& form, int section, bool fileListEmpty)> RunSettings;
    // Runs the about box modally with its two documents.
    std::function<void(TMainForm& form, const UnicodeString& about, const UnicodeString& licence)> RunAbout;
    // Starts and ends the help access (help type and help file).
    std::function<void(int type, const UnicodeString& path)> InitializeHelp;
    std::function<void()> ReleaseHelp;
    // The menu commands carried out elsewhere: the help contents, "Recut Now!", the capture
    // program and the screen recorder.
    std::function<void(TMainForm& form)> ShowHelp;
    // Runs the output dialog modally for the timeline with the disc-menu editor (null: none), the
    // disc-menu switch and the first clip's five audio values; 1 when a recut sequence ended.
    std::function<int(TMainForm& form, TimeLineEditing::TimeLine* timeline, IRecutMenuEditor* menuEditor,
                      bool discMenu, const std::array<int32_t, 5>& audio)>
        RecutNow;
    // Runs the capture program with the mapping's name and the caption of its close button and
    // fills the files it handed back; false when the capture program cannot be found.
    std::function<bool(TMainForm& form, const UnicodeString& mappingName, const UnicodeString& closeCaption,
                       std::vector<UnicodeString>& files)>
        RecordVideo;
    // Runs the screen recorder with the mapping's name and the folder for its recordings and
    // fills the files it handed back; false when the recorder cannot be found.
    std::function<bool(TMainForm& form, const UnicodeString& mappingName, const UnicodeString& folder,
                       std::vector<UnicodeString>& files)>
        RecordScreen;
    // The dialogs of "Trim" and "Transition"; none made, the command does nothing.
    std::function<std::unique_ptr<IMultiTrimDialog>(TMainForm& form)> MakeMultiTrimDialog;
    std::function<std::unique_ptr<ITransitionDialog>(TMainForm& form)> MakeTransitionDialog;
};
MainFormHooks& GetMainFormHooks();
// Plugs the program's own settings dialog, about box and help access into the hooks.
void InstallMainFormCommands();

// Makes control visible and every other child of parent visible exactly when its alignment
// differs from control's; nothing unless both are given and control is a child of parent.
void ShowOnlyControl(TWinControl* parent, TControl* control);

class TMainForm : public TForm,
                  public NullPlayerEventsReceiver,
                  public NullTimeLineEventsReceiver,
                  public IEditorEventsReceiver,
                  public TimeLineEditing::IVideoFilesCacheEventsReceiver
{
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;

    // The plug-ins; not owned, null for none. Set before the window is shown.
    // The project commands fill the "Reopen Project" menu; the disc-menu frames are set up.
    void SetProjectCommands(IProjectCommands* commands);
    void SetDiscMenuFrames(IDiscMenuFrames* frames);

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void StartTimerTimer(TObject* Sender);

    // The program's arguments (ProgramArguments) in their order.
    void ProcessCommandLine();
    void ProcessCommandLine(const std::vector<UnicodeString>& arguments);
    // Opens a project through the project commands (false without them) and tells the notify
    // window.
    bool OpenProject(const UnicodeString& fileName);
    bool CloseProject();
    // The other project commands, through the project commands (false without them).
    bool SaveProjectTo(const UnicodeString& path);
    bool SaveProject();
    bool SaveProjectAs();
    bool IsProjectModified();
    // The media analysis made anew from the video files of the main source line's clips, in
    // order, each once (CollectSourceFiles, letter case ignored), after a project was opened.
    void AnalyzeProjectFiles();
    void CollectSourceFiles(TStrings* list);
    // The "File" menu's project commands.
    void aNewProjectExecute(TObject* Sender);
    void aOpenProjectExecute(TObject* Sender);
    void aSaveProjectExecute(TObject* Sender);
    void aSaveProjectAsExecute(TObject* Sender);
    // The caption names the current project: "<project name> - <application title>", or the
    // application title alone when no project is current (an empty name).
    void ShowProjectCaption(const UnicodeString& projectName);

    // Imports one file as one undo step; false when the analysis or the import refused it, or
    // while imports are blocked (no message here). The notify window hears the result.
    bool ImportFile(const UnicodeString& path);
    void aImportVideoExecute(TObject* Sender);
    void DragFilesDragFinish(TObject* Sender, TStrings* files);
    void SetOutputFormatsFromClip(TimeLineEditing::Source* source);
    void ResetAfterClear();
    // The disc menu's video format index for the clip (also handed to the disc-menu frames).
    int ChooseMenuVideoFormat(TimeLineEditing::Source* source);
    // The index for a frame size and rate (see the table in the .cpp); no format gives 0.
    static int MenuVideoFormatIndex(int width, int height, double frameRate);
    // The index for a video format's size and rate; 0 without a format.
    static int MenuVideoFormatIndex(IQivVideoFormat* video);
    void ApplyEditingMode();
    // Enables or disables the chapter and disc-menu commands.
    void EnableDiscActions(bool enable);
    // The status-bar gauge: a percentage shown, or hidden at 100 and above.
    void ShowParsingProgress(int percent);

    // Keeps the zoom track bar on the ruler's visible range (after a change of the range or of the
    // clips), and the ruler on the track bar when the user moves it; neither triggers the other.
    void UpdateZoomSlider();
    void sliderZoomChange(TObject* Sender);
    // The track bar's value for a ruler over full milliseconds showing view of them; false (the
    // track bar stays) when the ruler spans exactly 1000 ms.
    static bool ZoomValueForView(double full, double view, int min, int max, int& value);
    // The visible range for a track bar value: full - (full - 1000) * (value - min) / (max - min)
    // wide, centred on the selected position and shifted to lie within [minPos, maxPos].
    static void ViewForZoomValue(double minPos, double maxPos, double selectPos, int value, int min, int max,
                                 double& start, double& end);

    // The window's state and, unless maximised, its outer bounds under the program's
    // "Settings\State" key; restored kept on the screens that exist now.
    void SavePlacement();
    void RestorePlacement();
    // Where saved bounds place the window: off the summed monitor sizes, or both -1, centred on
    // the work area; never left of the work area (less the 7-pixel invisible border of a system
    // frame) or above it.
    static TRect PlacementBounds(int left, int top, int width, int height, int monitorsWidth,
                                 int monitorsHeight, const TRect& workArea, bool skinnedFrame);

    // The status of this run for "AppStatus": 3 a recut was saved, 2 the program was used, 1
    // otherwise.
    int RunStatus() const { return FRecutDone ? 3 : (FUsed ? 2 : 1); }
    // Writes the status when it is above the stored one (a stored value outside 0..3 counts as 0).
    static void WriteAppStatus(int status);

    // Set-up of the frames (the constructor's last step runs them all).
    void SetUpEditor();
    void SetUpPlayer();
    void SetUpFileList();
    void SetUpMenuFrames();
    void SetUpTransitionCategories();
    void FillReopenMenu();
    void ScanMenuPresets();
    void LayoutKeyframeButtons();
    // Shows one panel in each of the four slots; the zoom bar shows unless the disc-menu toolbar
    // does.
    void ShowPanelSet(TControl* topLeft, TControl* topRight, TControl* bottom, TControl* toolbar);
    // The commands' enabled states from the timeline.
    void UpdateActions();
    void UpdateSplitAction();
    void UpdateChapterActions();
    // The preview: the whole timeline handed to the player (started at once), or no source.
    void RestartPreview();
    void StopPreview();
    void HideParsingProgress();
    void aSettingsExecute(TObject* Sender);
    void aAboutProgramExecute(TObject* Sender);
    void aDeleteAllObjectsExecute(TObject* Sender);
    void SkinHintShowHint(UnicodeString& HintStr, bool& CanShow, THintInfo& HintInfo);
    // The registered presets-update message, when addressed to the application's own window.
    void ApplicationEventsMessage(MSG& Msg, bool& Handled);
    // The layout while the window is resized.
    void FormResize(TObject* Sender);
    void pnlMainToolbarResize(TObject* Sender);
    void splHorizontalCanResize(TObject* Sender, int& NewSize, bool& Accept);
    // The events of the disc-menu frames and of the project manager (see IDiscMenuFrames).
    void OnMenuChapterChosen(int index);
    bool OnChaptersMenuBusy();
    void OnChapterSelectionChange();
    void OnChapterChange(bool before);
    void OnDiscMenuSwitch(bool before);
    void OnProjectProgress(double percent);

    // player
    void OnControlsResize(TFramePlayer* player) override;
    void OnPositionChange(TFramePlayer* player) override;
    // timeline
    void OnObjectInsert(TimeLineObject* object, bool before) override;
    void OnObjectRemove(TimeLineObject* object, bool before) override;
    void OnMarkerInsert(TimeLineObject* marker, bool before) override;
    void OnMarkerRemove(TimeLineObject* marker, bool before) override;
    void OnMarkerChange(TimeLineObject* marker, bool before) override;
    // editor
    void OnUpdateActions(TFrameEditor* editor) override;
    void OnUpdateSplitAction(TFrameEditor* editor) override;
    void OnActiveLineChange(TFrameEditor*) override {}
    void OnActiveGroupChange(TFrameEditor*) override {}
    void OnSelectionChange(TFrameEditor*) override {}
    void OnTimeLineChange(TFrameEditor* editor) override;
    void OnGetDragItemInfo(TFrameEditor* editor, TObject* source, int& kind, double& duration) override;
    void OnDropOnClip(TFrameEditor* editor, TimeLineEditing::BaseLine* line,
                      TimeLineEditing::BaseLineObject* clip, double overlap) override;
    void OnCursorMove(TFrameEditor* editor, double time) override;
    void OnTimeLineMouseDown(TFrameEditor*, TMouseButton, TPoint, TQivTLDrawItem*, int) override {}
    void OnTimeLineDblClick(TFrameEditor*, TPoint, TQivTLDrawItem*, int) override {}
    void OnTimeLineMouseUp(TFrameEditor* editor, TMouseButton button, TPoint point, TQivTLDrawItem* item,
                           int kind) override;
    void OnObjectTrimmed(TFrameEditor*, TimeLineEditing::BaseLineObject*) override {}
    void OnDropRefused(TFrameEditor*, TObject*, TimeLineEditing::BaseLine*, double) override {}
    void OnKeyMessage(TFrameEditor* editor, TMessage& message, bool& handled) override;
    void OnMarkerClick(TFrameEditor*, int) override {}
    void OnViewRangeChange(TFrameEditor* editor) override;
    // video files cache
    void OnProgress(int item, int percent, SHORT* flag) override;

    // The editing commands (TMainFormEditing.cpp).
    void aExitExecute(TObject* Sender);
    // Pauses the player and moves it to where its source lands when seeking to time in a seek
    // mode (0 exact, 1 the key frame at or before, 2 the key frame after); nothing without a
    // source or when it cannot be locked.
    void SeekToKeyFrame(double time, int mode);
    void aGoToNextKeyFrameExecute(TObject* Sender);
    void aGoToPrevKeyFrameExecute(TObject* Sender);
    // The key-frame step in milliseconds: half a frame, at most 1.
    static double KeyFrameStep(double frameRate);
    void aSplitExecute(TObject* Sender);
    // The seek mode of a split-mode item while only key-frame cuts are possible.
    static int SplitSeekMode(int item);
    void cmbSplitModeChange(TObject* Sender);
    void aMultiTrimExecute(TObject* Sender);
    void aSetTransitionDurationExecute(TObject* Sender);
    // The "Apply to all" limit over the clips of a line for the pair (a, b), and in count the
    // transitions it found; 0 when the line holds at most one transition.
    static int TransitionApplyToAllLimit(TimeLineEditing::BaseLine* line, TimeLineEditing::BaseLineObject* a,
                                         TimeLineEditing::BaseLineObject* b, int& count);
    void aDeleteFileExecute(TObject* Sender);
    void pmFilesPopup(TObject* Sender);
    void aShowSaveMovieDialogExecute(TObject* Sender);
    void BeforeSaveDialog();
    void AfterSaveDialog();
    void aCaptureScreenExecute(TObject* Sender);
    // "Record Video": the capture program runs, and the files it handed back are imported.
    void aRecordVideoExecute(TObject* Sender);
    void aEnableVideoMenuExecute(TObject* Sender);
    void ApplyMenuStyle(const UnicodeString& presetPath);
    void dragWorkArea1DragFinish(TObject* Sender, TStrings* files);
    void dragWorkArea2DragFinish(TObject* Sender, TStrings* files);
    void dragWorkArea3DragFinish(TObject* Sender, TStrings* files);
    void dragMenuBgrndMusicDragFinish(TObject* Sender, TStrings* files);
    void LayoutFileListTip();
    void imgTipClick(TObject* Sender);
    // The social-network pages; the picture and the action of one network share the handler.
    void imgFacebookClick(TObject* Sender);
    void imgTwitterClick(TObject* Sender);
    void imgYoutubeClick(TObject* Sender);

    // The transitions browser (TMainFormTransitions.cpp).
    void RefreshTransitionCaptions();
    void FillTransitionCategories();
    // The text of the first row whose key is exactly word; "0" without one (or without a table).
    static UnicodeString TranslateCategoryName(const DisplayNameTable<UnicodeString>* table,
                                               const UnicodeString& word);
    void svTransitionsCategoriesSelectionChange(TObject* Sender, MubEventDescription* Description);
    void pmTransitionsPopup(TObject* Sender);
    void aAddOrReplaceTransitionClick(TObject* Sender);
    void aApplyTransitionToAllClick(TObject* Sender);
    void aApplyRandomTransitionsClick(TObject* Sender);
    // The random transitions draw from a generator of the window's own, seeded with the time at
    // each command, or with this seed once it is given (tests).
    void SetRandomTransitionsSeed(uint32_t seed) { randomSeed_ = seed; }
    VideoComposeCollection* TransitionsCollection() const { return transitions_.get(); }
    MubStandardListCollection* TransitionCategories() const { return categories_.get(); }

    // The controls.
    TPanel* pnlToolbar = nullptr;
    TPanel* pnlToolbarInner = nullptr;
    TButton* btnImportVideo = nullptr;
    TPanel* pnlWork = nullptr;
    TPanel* pnlFiles = nullptr;
    TFileCollectionFrame* FileCollectionFrame = nullptr;
    TPanel* pnlPlayer = nullptr;
    TFramePlayer* PlayerFrame = nullptr;
    TFrameEditor* EditorFrame = nullptr;
    TPanel* pnlZoom = nullptr;
    TTrackBar* sliderZoom = nullptr;
    TStatusBar* StatusBar = nullptr;
    TProgressBar* pbParsing = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* miFile = nullptr;
    TMenuItem* miAddFile = nullptr;
    TMenuItem* miExit = nullptr;
    TMenuItem* miHelp = nullptr;
    TMenuItem* miUpdatesSeparator = nullptr;
    TMenuItem* miCheckUpdatesOnStart = nullptr;
    TMenuItem* miCheckUpdates = nullptr;
    TActionList* ActionList = nullptr;
    TAction* aImportVideo = nullptr;
    TAction* aExit = nullptr;
    TAction* aShowFilesPanel = nullptr;
    TAction* aShowTransitionsPanel = nullptr;
    TAction* aShowChaptersPanel = nullptr;
    TAction* aEnableVideoMenu = nullptr;
    TAction* aCheckUpdatesOnStart = nullptr;
    TAction* aCheckUpdates = nullptr;
    TAction* aNewProject = nullptr;
    TAction* aOpenProject = nullptr;
    TAction* aSaveProject = nullptr;
    TAction* aSaveProjectAs = nullptr;
    TMenuItem* miNewProject = nullptr;
    TMenuItem* miOpenProject = nullptr;
    TMenuItem* miSaveProject = nullptr;
    TMenuItem* miSaveProjectAs = nullptr;
    TSaveDialog* SaveProjectDialog = nullptr;
    TOpenDialog* OpenProjectDialog = nullptr;
    TTimer* StartTimer = nullptr;
    TTimer* TimerUpdate = nullptr;
    TOpenDialog* dlgOpenVideo = nullptr;
    TJEXDragFiles* DragFiles = nullptr;
    TsiLang* siLang1 = nullptr;
    // The four panel slots and their panels.
    TPanel* pnlTopLeft = nullptr;
    TPanel* pnlTopRight = nullptr;
    TPanel* pnlBottom = nullptr;
    TSplitter* splVertical = nullptr;
    TSplitter* splHorizontal = nullptr;
    TPanel* pnlTransitions = nullptr;
    TPanel* pnlChapters = nullptr;
    TPanel* pnlVideoMenu = nullptr;
    TPanel* pnlVideoMenuPreview = nullptr;
    TPanel* pnlTimeline = nullptr;
    TPanel* pnlVideoMenuWorkAreas = nullptr;
    TPanel* pnlGeneralActions = nullptr;
    TPanel* pnlChaptersActions = nullptr;
    TPanel* pnlVideoMenuActions = nullptr;
    TPanel* pnlMainToolbar = nullptr;
    TPanel* pnlMainToolbarInner = nullptr;
    // The transitions panel: the categories beside the grid of transitions.
    MubContainer* conTransitionsCategories = nullptr;
    MubContainer* conTransitions = nullptr;
    MubStackView* svTransitionsCategories = nullptr;
    // The file list's tip.
    TLabel* lblTipBig = nullptr;
    TLabel* lblTip = nullptr;
    TButton* btnUndo = nullptr;
    TButton* btnRedo = nullptr;
    TButton* btnUndo2 = nullptr;
    TButton* btnRedo2 = nullptr;
    TButton* btnZoomToFit = nullptr;
    TButton* btnDeleteObject = nullptr;
    TButton* btnAutoSetChapters = nullptr;
    TButton* btnShowFiles = nullptr;
    TButton* btnShowTransitions = nullptr;
    TButton* btnRecut = nullptr;
    TButton* btnEnableVideoMenu = nullptr;
    TspSkinButton* btnPrevKeyframe = nullptr;
    TspSkinButton* btnNextKeyframe = nullptr;
    TMenuItem* miEdit = nullptr;
    // The first two items of "Edit", running the editor's Undo and Redo.
    TMenuItem* miUndo = nullptr;
    TMenuItem* miRedo = nullptr;
    TMenuItem* miView = nullptr;
    TMenuItem* miReopenProject = nullptr;
    TMenuItem* miSettings = nullptr;
    TMenuItem* miClear = nullptr;
    TMenuItem* miChapters = nullptr;
    TMenuItem* miAddChapter = nullptr;
    TMenuItem* miNextChapter = nullptr;
    TMenuItem* miPrevChapter = nullptr;
    TMenuItem* miAutoSetChaptersEachClip = nullptr;
    TMenuItem* miAutoSetChaptersInterval = nullptr;
    TMenuItem* miAutoSetChaptersInput = nullptr;
    TMenuItem* miAutoSetChapters = nullptr;
    TMenuItem* miAutoSetChapters2 = nullptr;
    TMenuItem* miAboutProgram = nullptr;
    TMenuItem* miHelpContents = nullptr;
    TMenuItem* miHomePage = nullptr;
    TMenuItem* miSupportPage = nullptr;
    TMenuItem* miEmail = nullptr;
    TMenuItem* miFacebook = nullptr;
    TMenuItem* miTwitter = nullptr;
    TMenuItem* miYoutube = nullptr;
    TMenuItem* miCapture = nullptr;
    TPopupMenu* pmEditor = nullptr;
    TPopupMenu* pmScaleSlider = nullptr;
    TAction* aSettings = nullptr;
    TAction* aAboutProgram = nullptr;
    TAction* aDeleteAllObjects = nullptr;
    TAction* aGoToPrevKeyFrame = nullptr;
    TAction* aGoToNextKeyFrame = nullptr;
    TAction* aShowSaveMovieDialog = nullptr;
    TAction* aMultiTrim = nullptr;
    TAction* aSetTransitionDuration = nullptr;
    TAction* aSplit = nullptr;
    TAction* aShowVideoMenuPanel = nullptr;
    TAction* aHelp = nullptr;
    TAction* aHomePage = nullptr;
    TAction* aSupportPage = nullptr;
    TAction* aEmail = nullptr;
    TAction* aFacebook = nullptr;
    TAction* aTwitter = nullptr;
    TAction* aYoutube = nullptr;
    TAction* aRecordVideo = nullptr;
    TAction* aCaptureScreen = nullptr;
    TAction* aDeleteFile = nullptr;
    TComboBox* cmbSplitMode = nullptr;
    TPopupMenu* pmFiles = nullptr;
    TMenuItem* miDeleteFile = nullptr;
    TMenuItem* miCaptureScreen = nullptr;
    TPopupMenu* pmTransitions = nullptr;
    TMenuItem* miAddOrReplaceTransition = nullptr;
    TMenuItem* miApplyTransitionToAll = nullptr;
    TMenuItem* miApplyRandomTransitions = nullptr;
    // The drop targets of the disc menu's work areas and of its background music.
    TJEXDragFiles* dragWorkArea1 = nullptr;
    TJEXDragFiles* dragWorkArea2 = nullptr;
    TJEXDragFiles* dragWorkArea3 = nullptr;
    TJEXDragFiles* dragMenuBgrndMusic = nullptr;
    // The file list tip's picture.
    TImage* imgTip = nullptr;
    // The three social-network links at the right of the toolbar row.
    TPanel* pnlSocial = nullptr;
    TImage* imgFacebook = nullptr;
    TImage* imgTwitter = nullptr;
    TImage* imgYoutube = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;
    // Draws the window's frame when the skin pack does (then the window state is its own).
    TspDynamicSkinForm* SkinForm = nullptr;

    // What the user did during this run.
    bool FUsed = false;
    bool FEdited = false;
    // The update check of the Help menu and of the start-up timer (it holds FUpdateAvailable).
    std::unique_ptr<UpdateCheck> Updates;
    bool FRecutDone = false;
    bool FImportBlocked = false;
    bool FZoomSyncBusy = false;
    HWND FNotifyWindow = nullptr;
    // FormatTag, SampleSize, Channels, SampleRate, Bitrate of the first clip's audio.
    std::array<int32_t, 5> FFirstClipAudio{};
    UnicodeString FPublisher;
    UnicodeString FCaption;
    unsigned FPresetsUpdateMessage = 0;

private:
    void BuildControls();
    void SetUpWindow();
    void WriteOverlayShim();
    void Notify(bool success);
    TimeLineEditing::TimeLine* TimeLine() const;
    int SourceLineCount() const;

    std::unique_ptr<TFramePlayerEx> FPlayerEx;
    IProjectCommands* projects_ = nullptr;
    IDiscMenuFrames* discMenu_ = nullptr;
    bool shown_ = false;
    // The disc commands wait for the suite's analyzer, made once the window shows.
    bool discAnswerPending_ = false;
    void BuildPanels();
    void BuildCommands();
    // The project actions, their "File" menu items and the two project file dialogs.
    void BuildProjectCommands();
    void BuildTransitions();
    void TearDownTransitions();
    void ShowFilesView();
    void ShowTransitionsView();
    void ShowChaptersView();
    void ShowVideoMenuView();
    void RunHook(const std::function<void(TMainForm&)>& hook);
    // The main source line's clip that follows the selected one; null without.
    TimeLineEditing::BaseLineObject* SelectedClip() const;
    std::unique_ptr<VideoComposeCollection> transitions_;
    std::unique_ptr<MubWrappedLineView> transitionsView_;
    std::unique_ptr<BaseEffectItemView> transitionsItemView_;
    std::unique_ptr<MubStandardListCollection> categories_;
    std::unique_ptr<MubStackView> categoriesView_;
    void BuildEditingCommands();
    void BuildTransitionCommands();
    void DropOnWorkArea(int index, TStrings* files);
    // "Apply Transition to All" with the transition id for each clip.
    void ApplyTransitionsToAll(const std::function<int32_t()>& idForClip);
    // A transition id drawn as "Apply Random Transitions" draws it.
    int32_t RandomTransitionId();
    std::mt19937 random_;
    std::optional<uint32_t> randomSeed_;
    bool SkinnedFrame() const;
    TWindowState PlacementState() const;
    void SetPlacementState(TWindowState state);
    TShowHintEvent previousShowHint_;
};

// The main window; null before it is made.
extern TMainForm* MainForm;

// The open-file dialog's filter: the translated "All supported video" entry, the fixed groups,
// and the translated "All files" entry.
UnicodeString VideoFilesFilter(const UnicodeString& allSupported, const UnicodeString& allFiles);
