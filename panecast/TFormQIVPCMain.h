#pragma once

// The screen recorder's main window: a small skinned tool bar that floats beside the area to be
// recorded. It holds the recording, snapshot, capture-mode, drawing and settings buttons over a
// lower panel (drawing tools or area size), is woken by a second start, validates the options at
// its first show and works out the initial capture area, asks before a running recording is
// thrown away on close, keeps the take when the session ends, and hands the saved files back to
// the main program that started it. What the buttons start is carried out through
// PanecastMainHooks.

#include "panecast/PanecastMainHooks.h"

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinMenuSpeedButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/TspSkinSpeedButton.h"
#include "platform/skin/TspSkinSpinEdit.h"
#include "platform/skin/TspSkinTrayIcon.h"
#include "platform/vcl/AppEvnts.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Types.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TFormQIVPCMain : public TForm
{
public:
    // Reads "-folder:" and "-sharememory:" from the program's arguments.
    explicit TFormQIVPCMain(TComponent* AOwner);
    // Keeps the area panel's state and size, frees the selection and hands the saved files back
    // when the main program started this one.
    ~TFormQIVPCMain() override;

    // The heights of the button row and of a lower panel.
    static constexpr int ButtonRowHeight = 64;
    static constexpr int LowerPanelHeight = 35;
    // The client heights of the folded window (the buttons alone) and of the open one (one lower
    // panel below them).
    static constexpr int FoldedClientHeight = ButtonRowHeight;
    static constexpr int OpenClientHeight = ButtonRowHeight + LowerPanelHeight;

    // Applies the ranges and fallbacks of the options and the process priority.
    void ValidateSettings();
    // The capture area of the first show: the kept size when it is wanted and fits the screen,
    // else the window's width by three quarters of it; centred on the primary screen.
    static TRect InitialArea(bool keepAreaSize, int keptWidth, int keptHeight, int windowWidth,
                             int screenWidth, int screenHeight);

    // A take the viewer saved; kept once, names compared ignoring case.
    void AddSavedFile(const UnicodeString& name);

    // Shows and enables the controls of the recording (true) or of the idle state (false).
    void SetRecordingControls(bool recording);
    // Whether a take is being recorded (the capture button is down).
    bool Recording() const;

    // Folder choice for the settings dialog; see BrowseForFolder.h.
    bool BrowseForFolder(const UnicodeString& title, UnicodeString& folder, bool fixedDisksOnly);

    // The selection's rectangle (empty before the first show).
    TRect SelectionRect() const;
    IPanecastSelection* Selection() const { return FSelection.get(); }

    TspSkinSpeedButton* CbtnCapture;
    TspSkinSpeedButton* CbtnPause;
    TspSkinSpeedButton* CbtnStop;
    TspSkinSpeedButton* CbtnSnapshot;
    TspSkinSpeedButton* CbtnSelectScreen;
    TspSkinSpeedButton* CbtnSelectArea;
    TspSkinSpeedButton* CbtnSelectWindow;
    TspSkinSpeedButton* CbtnDrawing;
    TspSkinSpeedButton* CbtnSettings;
    TspSkinPanel* CpnlDraw;
    TspSkinPanel* CpnlArea;
    TspSkinSpinEdit* CedtAreaWidth;
    TspSkinSpinEdit* CedtAreaHeight;
    // The area-size presets: the button that shows the chosen one and its menu ("Custom..."
    // first, then the sizes, small to large).
    TspSkinMenuSpeedButton* CbtnAreaSize;
    TspSkinPopupMenu* CpumAreaSize;
    TMenuItem* MenuItemCustom;
    // The tray icon with its pictures (the first idle, all of them cycled while recording), its
    // menu, and the timer that watches the free space while a take runs.
    TspSkinTrayIcon* CicnTray;
    TImageList* CimlTray;
    TspSkinPopupMenu* CpumTray;
    TMenuItem *CpmiTrayShow, *CpmiTrayStart, *CpmiTrayPause, *CpmiTrayContinue, *CpmiTrayStop;
    TMenuItem *CpmiTraySound, *CpmiTraySoundAudio, *CpmiTraySoundClicks;
    TMenuItem *CpmiTrayMouse, *CpmiTrayMouseCursor, *CpmiTrayMouseHighlight, *CpmiTrayMouseClicks;
    TMenuItem* CpmiTrayDrawing;
    TTimer* CtmrWatching;
    // The capture button's pictures: 0 normal, 1 under the mouse.
    TImageList* CimlCapture;
    // The 40 colour swatches of the drawing colour menu, 12 x 12 each.
    TImageList* CimlDrawColors;
    TApplicationEvents* CapeEvents;
    TspDynamicSkinForm* CsknForm;
    TsiLang* CsiLang;

    // Messages and captions, loaded from the translation store at construction.
    UnicodeString msgWrongOS, msgStartCapture, msgFreeDiskSpace, msgStopExit, msgErrError, msgErrStart,
        msgErrInit, msgErrFile, msgErrFormat, msgErrDiskSpace;
    UnicodeString cptStart, cptPause, cptContinue;
    UnicodeString hntPause, hntStop, hntSnapshot, cptHintContinue;

    // 0 the user moved the window, 1 placed inside the selection, 2 placed beside it.
    int FPlacement = 1;
    bool FIgnoreNextMove = true;
    bool FMoving = false;
    bool FHiddenToTray = false;
    bool FNewerSystem = false;
    double FScaleFactor = 1.0;
    bool FAreaPanelWanted = false;
    bool FAreaPanelSuppressed = false;
    bool FDrawPanelOpen = false;
    TRect FTaskbarRect;
    TRect FCaptureRect;
    UnicodeString FCaptureRoot;
    int64_t FFreeBytes = 0;
    UnicodeString FTempFileName;
    std::vector<UnicodeString> FSavedFiles;
    UnicodeString FHandBackFolder;
    HANDLE FMapping = nullptr;
    bool FStartedByMain = false;
    // Times the running copy was woken by a second start.
    int WakeUps = 0;
    // The identifiers of the registered global hotkeys (0 while a hotkey is not registered).
    ATOM FStopHotKeyAtom = 0;
    ATOM FPauseHotKeyAtom = 0;
    ATOM FSnapshotHotKeyAtom = 0;

protected:
    void WndProc(TMessage& Message) override;

private:
    void BuildControls();
    void BuildColorSwatches();
    void LoadTexts();
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CapeEventsMessage(MSG& Msg, bool& Handled);
    // The session ends while recording: the take is closed and kept, its name logged.
    void EndSessionDuringCapture();
    void WakeUp();
    double DpiScale() const;

    bool firstShow_ = true;
    std::unique_ptr<IPanecastSelection> FSelection;
};

extern TFormQIVPCMain* FormQIVPCMain;
