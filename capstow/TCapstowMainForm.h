#pragma once

// The main window of Capstow and the owner of every object of the capture program's shell: its
// components at their designed places (the video area with the capture control and the device
// and history panels, the three pages of settings, the start button and a calling program's close
// button), the capture parameter model, the scheduler, the processor meter and the muting of the
// recording lines. Its window class "TCapstowMainForm" is how a second start finds the running
// instance and asks it to come to the front.
//
// The constructor runs the fixed construction order: COM for the user-interface thread, the
// parameter model, the process priority, the stored language, the application's exception and
// message events, the command line and the switches it hands to the model, the owned objects,
// help and the recording lines. The device panel, the capture history, the full-screen
// controller and the handlers of device connection, capture and the scheduler's operations are
// other units', reached through CapstowMainFormHooks.h. User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowSettings.h"
#include "capstow/Skinchart.h"
#include "capstow/TQivGraphicPanel.h"
#include "capture/CProcInfo.h"
#include "capture/CaptureLineMutes.h"
#include "capture/Scheduler.h"
#include "capture/TDropFilesOnEdit.h"
#include "capture/TSnapShotThread.h"
#include "capture/VideoCaptureParameters.h"

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinTimeEdit.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SyncObjs.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Sent by a second start to the running instance's main window: wParam and lParam 1000; the
// reply is the running instance's application window.
inline constexpr UINT WM_CAPSTOW_BRING_TO_FRONT = WM_USER + 201;

// The full-screen controller's cursor hiding.
inline constexpr int kFullScreenCursorHideSeconds = 5;

class TspDynamicSkinFormSaveState;

class TCapstowMainForm : public TForm
{
public:
    explicit TCapstowMainForm(TComponent* AOwner);
    ~TCapstowMainForm() override;

    // The output path from the stored folder and file name (with the shell folders "My Video" and
    // "Personal" as fallbacks), the drop target on it, the parameter model's events, the profiles
    // and the model's start over the capture control, then the device connection or list. Errors
    // of the capture engine pass to the caller.
    void InitializeCapture();
    // "Qiv Capstow", with the device kind and name while a device is connected; the application
    // title follows it.
    void UpdateCaption();
    // Creates the log folder with its parents, points the capture control's log there and
    // creates the log file "Capstow.log" in it.
    void StartLog();
    // Shows the usage followed by "%".
    void ShowCpuUsage(CProcInfo* meter);
    // The translation of a string id ("IDS_<id>") in the window's store.
    UnicodeString TranslateText(int Id) const;

    // The application's exception and message events.
    void AppException(TObject* Sender, Exception* E);
    void AppMessage(MSG& Msg, bool& Handled);

    // The engine's error callback: stores the code and text for TimerDeviceError to report.
    int32_t OnCaptureError(int32_t Code, const UnicodeString& Text);
    // The stored error (code 0: none).
    void StoredDeviceError(int32_t& Code, UnicodeString& Text);
    void ShowErrorMessage(const UnicodeString& Text, int ErrorId, bool OfferSupport);

    // The handlers carried out through the hooks.
    void EnableMainControls(bool Enable);
    void SetCapturingPanels(bool Capturing);
    void SchedulerOperateMessage(TSchedulerOperationType Operation);
    void GetCurrentFileSize(TObject* Sender, int64_t& Size);
    void DVCamStatusChange(int32_t Status);
    // The camcorder's buttons, menu and status text; Enable is false while a capture locks the
    // settings.
    void UpdateDVControls(bool Enable);
    void ShowDVTime(uint32_t Hour, uint32_t Minute, uint32_t Second);
    void RestartSchedulerClock();
    void UpdateDiskNote();
    void FilesDroppedOnPath(TStrings* Files);

    // Snapshots and the full-screen preview (TCapstowMainFormSnapshots.cpp).
    void ActionSnapShotUpdate(TObject* Sender);
    // Saves the current frame as a numbered bitmap where the user chooses.
    void ActionSnapShotExecute(TObject* Sender);
    // The snapshot's last steps for the path the user chose: the stored folder and name (not for
    // a network path) and the numbered file the bitmap is saved to.
    void SaveSnapShot(TBitmap* Bitmap, const UnicodeString& Chosen);
    void ActionFullScreenExecute(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void spSkinPopupMenuPopup(TObject* Sender);
    void spSkinPopupMenuMenuClose(TObject* Sender);
    void CVideoDxCapture4MouseMove(TObject* Sender, int X, int Y);
    void FullScreenMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CVideoDxCapture4LButtonDown(TObject* Sender, int Button, int X, int Y);
    void FullScreenMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CVideoDxCapture4LButtonDblClk(TObject* Sender, int X, int Y);
    void QivGraphicPanelDblClick(TObject* Sender);

    // ---- bottom bar ----
    TPanel* PanelBottom = nullptr;
    TPanel* PanelStartStopButton = nullptr;
    TButton* ButtonStartStopCapture = nullptr;
    TPanel* PanelForeignButtons = nullptr;
    TButton* ButtonClose = nullptr;
    TLabel* LabelCPUUsage = nullptr;
    TLabel* lblStatus = nullptr;
    // ---- pages ----
    TPageControl* PageControl = nullptr;
    TTabSheet* TabSheetCapture = nullptr;
    TTabSheet* TabSheetSheduller = nullptr;
    TTabSheet* TabSheetParameters = nullptr;
    TLabel* LabelCaptureInfo = nullptr;
    TLabel* LabelVideoFormat = nullptr;
    TLabel* LabelAudioFormat = nullptr;
    TspSkinEdit* EditFilePath = nullptr;
    TButton* ButtonBrowse = nullptr;
    TPanel* PanelStopCapture = nullptr;
    TLabel* LabelDiskNote = nullptr;
    TGroupBox* GroupBoxQuality = nullptr;
    TRadioButton* RadioBoxPresetDefault = nullptr;
    TRadioButton* RadioBoxPresetNative = nullptr;
    TRadioButton* RadioBoxPresetMPEG2 = nullptr;
    TComboBox* ComboBoxVideoFormatNative = nullptr;
    TComboBox* ComboBoxVideoFormatMPEG2 = nullptr;
    TCheckBox* CheckBoxScreenSave = nullptr;
    TGroupBox* GroupBoxAutoSplit = nullptr;
    TCheckBox* CheckBoxSplit = nullptr;
    TRadioButton* RadioBoxSplitTime = nullptr;
    TRadioButton* RadioBoxSplitSize = nullptr;
    TspSkinTimeEdit* TimeEditSplitTime = nullptr;
    TEdit* SpinEditSplitSize = nullptr;
    TGroupBox* GroupBoxAutoStop = nullptr;
    TCheckBox* CheckBoxStopCapture = nullptr;
    TRadioButton* RadioBoxStopCaptureTime = nullptr;
    TRadioButton* RadioBoxStopCaptureSize = nullptr;
    TspSkinTimeEdit* TimeEditStopTime = nullptr;
    TEdit* SpinEditStopSize = nullptr;
    TGroupBox* GroupBoxAfterCapture = nullptr;
    TCheckBox* CheckBoxAfterCapture = nullptr;
    TRadioButton* RadioBoxShutdown = nullptr;
    TRadioButton* RadioBoxSleep = nullptr;
    TGroupBox* GroupBoxDeviceSettings = nullptr;
    TGroupBox* GroupBoxAudioParameters = nullptr;
    // The capture parameters' lists; a list whose Tag is 1 stays disabled.
    TComboBox* cbVideoDeviceInput = nullptr;
    TComboBox* cbVideoDeviceStandard = nullptr;
    TComboBox* cbAudioDevice = nullptr;
    TComboBox* cbAudioDeviceInput = nullptr;
    TComboBox* cbAudioFormat = nullptr;
    TComboBox* cbAudioBitRateOrSampleSize = nullptr;
    TComboBox* cbAudioSampleRate = nullptr;
    TComboBox* cbAudioChannels = nullptr;
    TLabel* LabelSampleSizeOrBitRate = nullptr;
    // While capturing: the capture information and the disk chart's place.
    TPanel* PanelStartCapture = nullptr;
    TPanel* PanelForChart = nullptr;
    TPanel* PanelDescriptionDiskFree = nullptr;
    TPanel* PanelDescriptionDiskUsage = nullptr;
    TLabel* LabelCurrentFileName = nullptr;
    TLabel* LabdelVideoDuration = nullptr;
    TLabel* LabelTotalVideoDuration = nullptr;
    TLabel* LabelVideoSize = nullptr;
    TLabel* LabelTotalVideoSize = nullptr;
    TLabel* LabelFilesCount = nullptr;
    TLabel* LabelDroppedFrames = nullptr;
    TLabel* LabelDiskFreeSpace = nullptr;
    TLabel* LabelDiskUsage = nullptr;
    // The disk chart and its legend swatches, made at the first capture start; owned by the
    // window as components.
    TSkinChartDiskSpace* DiskChart = nullptr;
    TBackgroundPanel* DiskFreeLegend = nullptr;
    TBackgroundPanel* DiskUsageLegend = nullptr;
    // Otherwise: the totals of the files captured since the start.
    TLabel* LabelSummaryVideoDuration = nullptr;
    TLabel* LabelSummaryVideoSize = nullptr;
    TLabel* LabelSummaryFilesCount = nullptr;
    // ---- the video area ----
    TPanel* PanelFullScreen = nullptr;
    TCVideoDxCapture4* CVideoDxCapture4 = nullptr;
    TQivGraphicPanel* QivGraphicPanelDivecesList = nullptr;
    TImageList* PILDevices = nullptr;
    TQivGraphicPanel* QivGraphicPanelCaptureHistory = nullptr;
    TPanel* PanelDVCamStatus = nullptr;
    TPanel* PanelDVCameraControls = nullptr;
    TPanel* PanelMessage = nullptr;
    TImage* ImageMessage = nullptr;
    TImageList* ImageListRecord = nullptr;
    TPanel* PanelPreviewMute = nullptr;
    TButton* ButtonPreview = nullptr;
    TButton* ButtonMute = nullptr;
    TButton* ButtonSnapShot = nullptr;
    TButton* ButtonFullScreen = nullptr;
    // ---- non-visual ----
    TActionList* ActionList = nullptr;
    TAction* ActionExit = nullptr;
    TAction* ActionCapture = nullptr;
    TAction* ActionPreview = nullptr;
    // The snapshot (Alt+S), its captionless twin, and the full-screen preview (Alt+Enter).
    TAction* ActionSnapShot = nullptr;
    TAction* ActionSnapShotWithOutCaption = nullptr;
    TAction* ActionFullScreen = nullptr;
    TMenuItem* MenuSnapShot = nullptr;
    TMenuItem* MenuFullScreen = nullptr;
    TAction* ActionMute = nullptr;
    TAction* ActionMuteWithOutCaption = nullptr;
    TAction* ActionAbout = nullptr;
    TAction* ActionHelp = nullptr;
    TAction* ActionChangeLanguage = nullptr;
    TAction* ActionFacebook = nullptr;
    TAction* ActionTwitter = nullptr;
    TAction* ActionYoutube = nullptr;
    TImage* imgFacebook = nullptr;
    TImage* imgTwitter = nullptr;
    TImage* imgYoutube = nullptr;
    TButton* ButtonDeviceDriverInterface = nullptr;
    // Restores the window's state and place at the first show and saves them when it goes.
    TspDynamicSkinFormSaveState* spDynamicSkinFormSaveState1 = nullptr;
    TspSkinPopupMenu* PopupMenu = nullptr;
    TsiLang* siLang = nullptr;
    TTimer* TimerShowForm = nullptr;
    TTimer* TimerDeviceArrived = nullptr;
    TTimer* TimerDeviceError = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    const CapstowOptions& Options() const { return options_; }
    // The connected device's kind text and name; empty without a device.
    UnicodeString DeviceTypeName;
    UnicodeString DeviceName;

    // State of the later units, set up here.
    bool Capturing = false;
    bool DVUnknownStatusSeen = false;
    bool CoversPrimaryMonitor = false;
    bool AutoStartPreview = true;
    bool FirstShowPending = false;
    bool SampleRateNoticeSuppressed = false;
    int64_t CapturedFilesCount = 0;
    int64_t CapturedFilesSize = 0;
    double CapturedFilesDuration = 0;

    // The capture state: the output file of the running or of the last capture (full path),
    // whether the scheduler stopped it, the visible panel (0 device list, 1 video, 2 history).
    UnicodeString CurrentFile;
    bool StoppedByScheduler = false;
    // The file a split has already handed to the history and the caller: a stop that follows a
    // failed split does not hand it in again.
    UnicodeString SplitRecordedFile;
    int32_t PanelKind = 0;
    // The engine was told to capture into CurrentFile: only such a file joins the totals.
    bool DeviceCaptureStarted = false;
    // The files in the totals; a file is counted once, however many stop steps hand it in.
    std::set<std::u16string> CountedFiles;
    // A film was added to the history since it was last shown.
    bool HistoryChanged = false;
    // The last preview picture being fetched for the history's background; waited for before
    // the capture control goes.
    std::unique_ptr<TSnapShotThread> SnapshotThread;
    // The control that shows each parameter type (Qiv_VideoCapture::ParametersType).
    std::map<int32_t, TControl*> TypeToControl;
    // Disabled while capturing, in this order.
    std::vector<TControl*> SettingsLockList;
    // A guarded control is enabled only while its guard box is checked and enabled.
    std::map<TControl*, TControl*> GuardMap;
    // The string id whose translation is a component's caption or hint, set at run time.
    std::map<TComponent*, UnicodeString> CaptionKeys;
    std::map<TComponent*, UnicodeString> HintKeys;

    Qiv_VideoCapture::VideoCaptureParameters* Parameters() const { return parameters_.get(); }
    TScheduler* Scheduler() const { return scheduler_.get(); }
    CProcInfo* ProcInfo() const { return procInfo_.get(); }
    TCaptureLineMutes& LineMutes() { return lineMutes_; }
    CapstowOwnedPart* DevicePanelManager() const { return devicePanel_.get(); }
    CapstowOwnedPart* CaptureHistoryManager() const { return captureHistory_.get(); }
    CapstowOwnedPart* FullScreen() const { return fullScreen_.get(); }
    CapstowOwnedPart* DVTransportPanel() const { return dvTransport_.get(); }
    XU_Useful::TDropFilesOnEdit* PathDropTarget() const { return pathDropTarget_.get(); }

protected:
    void WndProc(TMessage& Message) override;

private:
    void BuildControls();
    void BuildBottomBar();
    void BuildPages();
    void BuildVideoArea();
    void BuildNonVisual();
    void BuildParameterLists();
    void BuildLookupTables();
    void BuildViewActions();
    bool FullScreenShown();

    CapstowOptions options_;
    std::unique_ptr<Qiv_VideoCapture::VideoCaptureParameters> parameters_;
    std::unique_ptr<TScheduler> scheduler_;
    std::unique_ptr<CProcInfo> procInfo_;
    std::unique_ptr<CapstowOwnedPart> devicePanel_;
    std::unique_ptr<CapstowOwnedPart> captureHistory_;
    std::unique_ptr<CapstowOwnedPart> fullScreen_;
    std::unique_ptr<CapstowOwnedPart> dvTransport_;
    std::unique_ptr<XU_Useful::TDropFilesOnEdit> pathDropTarget_;
    std::unique_ptr<TCriticalSection> deviceErrorLock_;
    int32_t deviceErrorCode_ = 0;
    UnicodeString deviceErrorText_;
    TCaptureLineMutes lineMutes_;
    bool comInitialized_ = false;
    // The constructor got as far as the full-screen controller: the destructor's shutdown steps
    // (stop, hand-back, closing the engine) run only then.
    bool shutdownReady_ = false;
};

extern TCapstowMainForm* CapstowMainForm;

// The program's arguments after its name; the entry function fills them before the main window
// is made.
std::vector<UnicodeString>& CapstowArguments();
