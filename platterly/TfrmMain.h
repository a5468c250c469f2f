#pragma once

// The burner's only window. It burns the jobs of the job list one after another through the disc
// writer component: a DVD-Video folder, a Blu-ray folder structure, or data. Every call that makes
// the writer work is followed by WaitForWriter, which polls the writer until it is idle while the
// window stays responsive, drives the progress display and shows the writer's error. Two views
// share the window: the settings (drive, disc label, speed, verify and finalize) and the burning
// view (process list, gauge or marquee, elapsed time).

#include "platterly/MyRegistry.h"
#include "platterly/TJEXBoundlessSlider.h"
#include "suite/QivDiscWriter4Lib/TDataWriter4.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinComboBox.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/LongJob.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class TfrmMain : public TForm
{
public:
    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;

    // The message for a writer error code; empty for codes that show nothing.
    UnicodeString WriterErrorText(int Code) const;

    // Handlers bound in the window.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);
    void tmElapsedTimer(TObject* Sender);
    void btnBurnClick(TObject* Sender);
    void btnRefreshClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    // F1: the burning page of the program's help file in the help viewer, ending the viewer
    // this window started before.
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ShowBurningHelp();
    void cmbDriveClick(TObject* Sender);
    void cmbDriveComboBoxDrawItem(TCanvas* Canvas, int Index, const TRect& Rect);
    void cmbSpeedChange(TObject* Sender);
    void DataWriterMediaChange(TObject* Sender);

    // True once the writer is idle, false when it stayed busy beyond the time limit.
    bool WaitForWriter();
    // Returns when the writer is idle (after item-tree moves), or after the time limit.
    void SpinUntilIdle();
    bool LoadNextJob();
    bool AddBluRayJob(const UnicodeString& Path);
    // Tells the user what the writer left out of the job's items (devices, pipes, linked
    // folders) and why; nothing when it left out nothing.
    void ShowLeftOutItems();
    // Data kinds 2 and 3: the system's scratch folder for the writer, when its drive has room.
    bool HandTempFolderToWriter();
    bool CheckDiscCapacity();
    // "Burning failed: " and the cause, ending with a full stop.
    UnicodeString BurningFailedText(const UnicodeString& Cause) const;
    void AddProcessLine(const UnicodeString& Text, int Image = -1);
    void AddProcessPathLine(const UnicodeString& Path, bool WithIcon);
    void ShowWriterProgress(int Phase, int Operation);
    void PrepareBurning();
    void FinishBurning();
    void ShowSettingsView();
    void ShowBurningView();
    void InitWriter();
    void SetupWriterLog();
    void SetupCdFileParams();

    // The drive, disc and speed display.
    void StartDriveDetection();
    void FillDriveList();
    void ReadDiscInfo();
    void FillSpeedList();
    void UpdateReadyState();
    void ApplyDiscStructureOptions();
    void LoadOptions();
    void SelectDrive(int Index);
    void SetDiscStateCaption(int Mode);
    void SetCdSpeedUnit(int State, bool WriteOnce);
    void SetDvdSpeedUnit(int State, bool WriteOnce);
    void SetBdSpeedUnit(int State, bool WriteOnce);
    void ClearDiscInfo();
    UnicodeString GetDriveVolumeLabel(const UnicodeString& Letter);
    bool TreeHasContent();
    bool FindContentItem();

    // The text a drive list entry shows: the drive and, in brackets, the current disc.
    UnicodeString DriveEntryText(int Index) const;

    TspSkinPanel* pnlFileName = nullptr;
    TLabel* lblName = nullptr;
    TspSkinPanel* pnlSettings = nullptr;
    TspSkinComboBox* cmbDrive = nullptr;
    TLabel* lblLabelCaption = nullptr;
    TspSkinEdit* edLabel = nullptr;
    TLabel* lblSpeedCaption = nullptr;
    TspSkinComboBox* cmbSpeed = nullptr;
    TLabel* lblSpeed = nullptr;
    TspSkinCheckRadioBox* chVerify = nullptr;
    TspSkinCheckRadioBox* chbFinalize = nullptr;
    TspSkinPanel* pnlBurning = nullptr;
    TspSkinPanel* pnlLV = nullptr;
    TListView* lvProcess = nullptr;
    TLabel* lblElapsed = nullptr;
    TspSkinGauge* sldProgress = nullptr;
    TJEXBoundlessSlider* bsErasing = nullptr;
    TspSkinButton* btnBurn = nullptr;
    TspSkinButton* btnRefresh = nullptr;
    TspSkinButton* btnClose = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* tmElapsed = nullptr;
    TDataWriter4* dataWriter = nullptr;
    TImageList* ilSmallIcons = nullptr;
    TspDynamicSkinForm* spDynamicSkinForm1 = nullptr;
    TsiLang* siLang1 = nullptr;

    // The window's state.
    double StartTime = 0;
    int JobIndex = -1;
    bool Writable = false;
    double SpeedUnit = 176.4;
    UnicodeString DefaultLabel = u"My disc";
    bool VerificationSeen = false;
    std::unique_ptr<MyRegistry> Options;
    bool ListEventsOn = true;
    bool Burning = false;
    // While a disc burns: the machine kept awake, and the end told when the window is hidden.
    std::unique_ptr<Platform::LongJob> BurnJob;
    bool ErasePending = false;
    double ProgressScale = 0;
    int ProgressBase = 0;
    UnicodeString BlockingText;
    // The room the last refused job needed and the disc held ("the files need ... MB, ...").
    UnicodeString CapacityShortText;
    UnicodeString DiscTypeText;
    UnicodeString DiscStateText;
    // A help viewer was started by this window.
    bool HelpStarted = false;
    // Polls of 10 ms before a busy writer is given up.
    int WriterPollLimit = 30000000;
    // The speed number each entry of the speed list selects.
    std::vector<int> SpeedNumbers;

    // The window texts, loaded once at construction.
    UnicodeString msgAccessingDrive;
    UnicodeString msgAddForBurning;
    UnicodeString msgBack;
    UnicodeString msgBurn;
    UnicodeString msgBurningComplete;
    UnicodeString msgBurningFiles;
    UnicodeString msgCancel;
    UnicodeString msgClosingSession;
    UnicodeString msgCreateSVCDImage;
    UnicodeString msgCreateVCDImage;
    UnicodeString msgDiscClosed;
    UnicodeString msgDiscEmpty;
    UnicodeString msgDiscIsNotEmpty;
    UnicodeString msgDiscNotWritable;
    UnicodeString msgDiscOpen;
    UnicodeString msgDiscUnknown;
    UnicodeString msgDlgAddFilesBurn;
    UnicodeString msgDlgNoDisc;
    UnicodeString msgDlgNotWritable;
    UnicodeString msgEraseNeeded;
    UnicodeString msgErasingDisc;
    UnicodeString msgErrorVerify;
    UnicodeString msgEverythingIsReady;
    UnicodeString msgFormattable;
    UnicodeString msgInsertDisc;
    UnicodeString msgInsertNextDisc;
    UnicodeString msgLargerDisc;
    UnicodeString msgMethodDetecting;
    UnicodeString msgNewDisc;
    UnicodeString msgNoDisc;
    UnicodeString msgNoFiles;
    UnicodeString msgNoFreeSpace;
    UnicodeString msgNonDrive;
    UnicodeString msgOpeningSession;
    UnicodeString msgPleaseWait;
    UnicodeString msgRefresh;
    UnicodeString msgRefreshNeeded;
    UnicodeString msgResultVerify;
    UnicodeString msgStartBurning;
    UnicodeString msgSuccedVerify;
    UnicodeString msgUnknown;
    UnicodeString msgUnrecognized;
    UnicodeString msgVerificationProcess;

protected:
    void WndProc(TMessage& Message) override;

private:
    void LoadWindowTexts();
    // Path shortened to Width pixels of the window's font, middle folders replaced by "...".
    UnicodeString ShortenPath(const UnicodeString& Path, int Width);
    UnicodeString LabelFromPath(const UnicodeString& Path) const;
    void SetParam(const UnicodeString& Name, const VARIANT& Value);
    // Set while a burn that followed an erase ran inside a wait, so the outer wait does not show
    // the write's error a second time.
    bool burnAfterErase_ = false;
    // The writer error the last wait ended with.
    int shownError_ = 0;
};

extern TfrmMain* frmMain;
