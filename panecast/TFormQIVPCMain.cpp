/*
 * Builds the recorder's main window and turns clicks, window messages and the first show into
 * calls on a shared table of hooks, which carry out the capture, selection and drawing work. The
 * constructor makes the controls, reads the texts and the command line; the first FormShow creates
 * the selection and places the initial area; the destructor stores the panel and area state and
 * hands back the saved files. Whether a take is running is held in one place, the Down state of
 * the capture button, which closing, waking and the end of the session all consult.
 */
#include "panecast/TFormQIVPCMain.h"

#include "panecast/BrowseForFolder.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/HandBack.h"
#include "panecast/Messagedialog.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/SettingsValidation.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinHotKeys.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinVersion.h"

TFormQIVPCMain* FormQIVPCMain = nullptr;

namespace {

// The number of marker images the settings dialog offers (its 24-pixel list).
constexpr int MarkerImageCount = 6;

// The buttons of the row: each takes a slot of this width (room for "Selected Window" in the
// 11-pixel Tahoma), with a gap of two pixels around.
constexpr int ButtonSlotWidth = 88;
// Slots 0 to 6. Pause and stop share slot 0 with the capture button and add none, so the row is 2
// + 7 * 88 = 618 pixels wide.
constexpr int ButtonSlotCount = 7;
constexpr int ButtonRowWidth = 2 + ButtonSlotCount * ButtonSlotWidth;

// The drawing colours, #RRGGBB in the menu's order (five rows of eight). Magenta and white are
// one step off pure: pure fuchsia is the transparent colour of the program's windows.
constexpr uint32_t DrawColors[40] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333335, 0x333333, 0x800000, 0xFF6600,
    0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080, 0xFF0000, 0xFF9900, 0x99CC00, 0x339966,
    0x33CCCC, 0x3366FF, 0x800080, 0x999999, 0xFF01FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF,
    0x993366, 0xC0C0C0, 0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC00FF, 0xFEFFFF,
};

// The selection controller until the screen selection exists: it keeps the rectangle and the
// mode and tells the owner of their changes, but shows nothing.
class TPlainSelection final : public IPanecastSelection
{
public:
    TRect BoundsRect() const override { return rect_; }
    void SetBoundsRect(const TRect& Rect) override
    {
        // In window mode the rectangle cannot be set from outside. An unchanged rectangle raises
        // no event, so a handler that writes the same value back does not set off another round.
        if (mode_ == smWindow || Rect == rect_) {
            return;
        }
        rect_ = Rect;
        if (OnRectChange) {
            OnRectChange(nullptr);
        }
    }
    TSize MinSize() const override { return TSize(16, 16); }
    void SetPickCursor(TCursor) override {}
    TJEXSelectionMode Mode() const override { return mode_; }
    void SetMode(TJEXSelectionMode Mode) override
    {
        if (Mode == mode_) {
            return;
        }
        // The changing event runs while Mode() still returns the old mode, and the change event
        // below runs once it returns the new one. Handlers may rely on that difference.
        if (OnModeChanging) {
            OnModeChanging(nullptr, Mode);
        }
        mode_ = Mode;
        if (OnModeChange) {
            OnModeChange(nullptr);
        }
    }
    TMonitor* GetMonitor() const override { return MonitorOfArea(rect_); }
    HWND HoveredWindow() const override { return nullptr; }
    bool EditVisible() const override { return false; }
    void SetEditVisible(bool) override {}
    TRect GetPositionHintRect() const override { return TRect(); }
    TRect GetWidthHintRect() const override { return TRect(); }
    TRect GetHeightHintRect() const override { return TRect(); }

private:
    TRect rect_;
    TJEXSelectionMode mode_ = smNone;
};

} // namespace

// One table for the whole program, created at the first call, so hooks can be filled in before any
// form exists. Hooks whose result is needed are tested for being set at the place of use.
PanecastMainHooks& MainWindowHooks()
{
    static PanecastMainHooks hooks;
    return hooks;
}

TFormQIVPCMain::TFormQIVPCMain(TComponent* AOwner) : TForm(AOwner)
{
    // 1. The form from its design; the system version.
    SetName(u"FormQIVPCMain");
    // Must come before the rest: LoadTexts reads the translation store and the captions and hints
    // of the buttons, and the panel setup below uses the panels made here.
    BuildControls();
    // The low byte of the low word is the major version: 5.1 gives 5 and false, 6.1 gives 6 and
    // true. It is set before DpiScale, which passes it to its hook.
    FNewerSystem = LOBYTE(LOWORD(GetVersion())) > 5;
    FScaleFactor = DpiScale();

    // 2. Texts and captions.
    LoadTexts();

    // 3. The state (the fields' initialisers) and 4. the lower panels.
    const bool areaPanel = Settings == nullptr || Settings->EnableAreaPanel;
    // The enabled state of this panel also serves as the flag for the whole area feature: FormShow
    // and the destructor test it before they touch the size fields or the stored visibility.
    // Without settings the feature counts as on.
    CpnlArea->SetEnabled(areaPanel);
    CpnlArea->SetVisible(false);
    CpnlDraw->SetVisible(true);
    FAreaPanelWanted = FAreaPanelSuppressed = FDrawPanelOpen = false;
    if (areaPanel) {
        const int widths[] = {AreaFieldPixels(Screen->DesktopWidth()),
                              AreaFieldPixels(Screen->DesktopHeight())};
        TspSkinSpinEdit* edits[] = {CedtAreaWidth, CedtAreaHeight};
        for (int i = 0; i < 2; ++i) {
            edits[i]->SetMaxValue(widths[i]);
            // The text length follows the digits of the maximum: 800 allows three characters, 1920
            // four. From 10000 on the field keeps its own limit.
            if (widths[i] < 1000) {
                edits[i]->Edit()->SetMaxLength(3);
            } else if (widths[i] < 10000) {
                edits[i]->Edit()->SetMaxLength(4);
            }
        }
    }

    // 5. The capture button over the place of pause and stop; the idle controls.
    CbtnCapture->SetTop(CbtnPause->Top());
    CicnTray->SetHint(ApplicationTitle);
    SetRecordingControls(false);

    // 6. The command line.
    const HandBackArguments handBack = ReadHandBackArguments(PanecastArguments());
    FHandBackFolder = handBack.Folder;
    if (!handBack.MappingName.IsEmpty()) {
        FMapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, handBack.MappingName.c_str());
    }
    // Handing back needs both an opened mapping and a folder. With only one of them the program
    // runs as if started alone, and the destructor just closes the mapping if there is one.
    FStartedByMain = FMapping != nullptr && !FHandBackFolder.IsEmpty();

    // 7. Double buffered. The form stays without the opaque style: here no skin form paints the
    // gaps between the buttons, so the form paints its background itself.
    SetDoubleBuffered(true);

    // 8. The colour swatches and the stored pen.
    BuildColorSwatches();
    if (Settings != nullptr) {
        Call(MainWindowHooks().ShowDrawingPen, *this, Settings->DrawLineWidth, Settings->DrawLineColor);
    }

    // 9. The grabber's options.
    Call(MainWindowHooks().SetGrabberOption, UnicodeString(u"ReinitWaveFormat"), true);
    if (LogRequested) {
        Call(MainWindowHooks().SetGrabberOption, UnicodeString(u"CreateLog"), true);
    }

    // The window events are connected last, when the controls, texts and fields their handlers use
    // are in place.
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

// Creates the components and wires their events, but sets no recording state; the constructor does
// that through SetRecordingControls. The translation store is made here because LoadTexts needs it
// right afterwards.
void TFormQIVPCMain::BuildControls()
{
    SetCaption(ApplicationTitle);
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons{});
    SetTransparentColorValue(clFuchsia);
    SetTransparentColor(true);
    SetShowHint(true);
    SetPosition(poScreenCenter);
    SetClientWidth(ButtonRowWidth);
    SetClientHeight(ButtonRowHeight);

    // The skinned frame: a system menu and the minimise-to-tray caption button, nothing to size.
    CsknForm = Make<TspDynamicSkinForm>(this, u"CsknForm");
    CsknForm->Sizeable = false;
    CsknForm->MinimizeButton = false;
    CsknForm->MaximizeButton = false;
    CsknForm->ShowSystemMenu = true;
    CsknForm->SetShowTrayButton(true);
    CsknForm->SetSkinData(GlobalSkin());
    CsiLang = Make<TsiLang>(this, u"CsiLang");
    SetUpTranslationStore(CsiLang, u"FormQIVPCMain.CsiLang");
    CapeEvents = Make<TApplicationEvents>(this, u"CapeEvents");
    CapeEvents->OnMessage = [this](MSG& Msg, bool& Handled) { CapeEventsMessage(Msg, Handled); };

    // Makes a button of the row in its slot: slot 6 starts at 2 + 6 * 88 = 530 and is 86 wide, so
    // it ends at 616, two pixels before the edge of the row.
    const auto button = [this](const char16_t* name, int slot, const char16_t* caption,
                               const char16_t* hint) {
        TspSkinSpeedButton* b =
            Make<TspSkinSpeedButton>(this, this, name, 2 + slot * ButtonSlotWidth, 2, ButtonSlotWidth - 2, 60)
                .Set(&TspGraphicSkinControl::SetSkinData, GlobalSkin())
                .Caption(caption)
                .Hint(hint);
        return b;
    };
    // The capture button is made at the right of the row and moved onto its place by the
    // constructor, as the design has it.
    CbtnCapture = button(u"CbtnCapture", 0, u"Start Capture", u"Start capturing");
    CbtnCapture->SetTop(ButtonRowHeight);
    // A group of its own with all-up allowed makes this a toggle: a click presses it and the next
    // one releases it. Recording() depends on that state.
    CbtnCapture->SetGroupIndex(1);
    CbtnCapture->SetAllowAllUp(true);
    // Pause and stop split the first slot: each is 43 wide, from 2 to 45 and from 45 to 88, which
    // together is just the place of the capture button.
    CbtnPause = Make<TspSkinSpeedButton>(this, this, u"CbtnPause", 2, 2, ButtonSlotWidth / 2 - 1, 60)
                    .Set(&TspGraphicSkinControl::SetSkinData, GlobalSkin())
                    .Caption(u"Pause")
                    .Hint(u"Pause capture");
    CbtnStop = Make<TspSkinSpeedButton>(this, this, u"CbtnStop", 2 + ButtonSlotWidth / 2 - 1, 2,
                                        ButtonSlotWidth / 2 - 1, 60)
                   .Set(&TspGraphicSkinControl::SetSkinData, GlobalSkin())
                   .Caption(u"Stop")
                   .Hint(u"Stop capture");
    CbtnSnapshot = button(u"CbtnSnapshot", 1, u"Snapshot", u"Take a snapshot");
    CbtnSelectScreen =
        button(u"CbtnSelectScreen", 2, u"Full Screen", u"Select the whole screen for capturing");
    // Full screen and selected area share group 2, so pressing one releases the other. The window
    // button has no group and does not stay down.
    CbtnSelectScreen->SetGroupIndex(2);
    CbtnSelectArea = button(u"CbtnSelectArea", 3, u"Selected Area", u"Select a screen area for capturing");
    CbtnSelectArea->SetGroupIndex(2);
    CbtnSelectArea->SetDown(true);
    CbtnSelectWindow =
        button(u"CbtnSelectWindow", 4, u"Selected Window", u"Select a window on the screen for capturing");
    CbtnDrawing = button(u"CbtnDrawing", 5, u"Drawing", u"Show or hide Drawing Tools panel");
    CbtnDrawing->SetGroupIndex(3);
    CbtnDrawing->SetAllowAllUp(true);
    CbtnSettings = button(u"CbtnSettings", 6, u"Settings", u"Open program settings");

    CpnlDraw =
        Make<TspSkinPanel>(this, this, u"CpnlDraw", 0, ButtonRowHeight, ButtonRowWidth, LowerPanelHeight);
    CpnlArea =
        Make<TspSkinPanel>(this, this, u"CpnlArea", 0, ButtonRowHeight, ButtonRowWidth, LowerPanelHeight);
    CedtAreaWidth = Make<TspSkinSpinEdit>(this, CpnlArea, u"CedtAreaWidth", 8, 7, 70, 21);
    CedtAreaHeight = Make<TspSkinSpinEdit>(this, CpnlArea, u"CedtAreaHeight", 86, 7, 70, 21);
    BuildAreaSizeControls(*this);
    BuildTrayControls(*this);
    // The lower panels and their controls drawn from the skin like the button row.
    for (int i = 0; i < ComponentCount(); ++i) {
        // Controls that got their skin when they were made are left alone; only those still
        // without one receive the global skin. New controls must therefore be made before this
        // loop to be covered by it.
        if (auto* control = dynamic_cast<TspSkinControl*>(Components(i)); control && !control->SkinData()) {
            control->SetSkinData(GlobalSkin());
        } else if (auto* graphic = dynamic_cast<TspGraphicSkinControl*>(Components(i));
                   graphic && !graphic->SkinData()) {
            graphic->SetSkinData(GlobalSkin());
        }
    }

    // A click that left the button down starts a take; one that left it up ends the take with the
    // viewer.
    CbtnCapture->OnClick = [this](TObject*) {
        if (CbtnCapture->Down()) {
            Call(MainWindowHooks().StartCapture, *this);
        } else {
            Call(MainWindowHooks().FinishCapture, *this, true);
        }
    };
    CbtnPause->OnClick = [this](TObject*) {
        const auto& hooks = MainWindowHooks();
        // Without a CapturePaused hook the take counts as running, so the click asks for a pause.
        if (hooks.CapturePaused && hooks.CapturePaused(*this)) {
            Call(hooks.ResumeCapture, *this);
        } else {
            Call(hooks.PauseCapture, *this);
        }
    };
    CbtnStop->OnClick = [this](TObject*) { Call(MainWindowHooks().FinishCapture, *this, true); };
    CbtnSnapshot->OnClick = [this](TObject*) { Call(MainWindowHooks().TakeSnapshot, *this); };
    CbtnSelectScreen->OnClick = [this](TObject*) { Call(MainWindowHooks().SelectScreen, *this); };
    CbtnSelectArea->OnClick = [this](TObject*) { Call(MainWindowHooks().SelectArea, *this); };
    // The press is passed on separately from the click, which follows only when the button is
    // released.
    CbtnSelectArea->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        Call(MainWindowHooks().SelectAreaMouseDown, *this);
    };
    CbtnSelectWindow->OnClick = [this](TObject*) { Call(MainWindowHooks().SelectWindow, *this); };
    CbtnDrawing->OnClick = [this](TObject*) { Call(MainWindowHooks().ToggleDrawing, *this); };
    CbtnSettings->OnClick = [this](TObject*) { Call(MainWindowHooks().OpenSettings, *this); };
}

void TFormQIVPCMain::BuildColorSwatches()
{
    CimlDrawColors = Make<TImageList>(this, u"CimlDrawColors");
    CimlDrawColors->SetSize(12, 12);
    TBitmap swatch;
    swatch.SetSize(12, 12);
    // The images are added in the order of DrawColors, so an image's index is also the index of
    // its colour in that table.
    for (uint32_t rgb : DrawColors) {
        // #RRGGBB to the colour value 0x00BBGGRR.
        const TColor color =
            static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        // For 0x993300 the value is 0x003399: the red 0x99 moves to the low byte, the green 0x33
        // stays in the middle and the blue 0x00 goes to the top.
        swatch.Canvas()->Brush()->SetColor(color);
        swatch.Canvas()->FillRect(TRect(0, 0, 12, 12));
        CimlDrawColors->Add(&swatch, nullptr);
    }
}

// Must run after BuildControls, since it looks up the texts in CsiLang and takes some of them from
// the buttons themselves.
void TFormQIVPCMain::LoadTexts()
{
    const auto text = [this](const char16_t* id, const char16_t* english) {
        return GetTranslatedText(CsiLang, id, english);
    };
    msgWrongOS = text(u"msgWrongOS", u"%s application is designed for Windows XP or newer operating system.");
    msgStartCapture =
        text(u"msgStartCapture", u"To stop capture press '%s' or click the '%s' icon in the System Tray.");
    msgFreeDiskSpace =
        text(u"msgFreeDiskSpace",
             u"The recording has been paused due to the lack of free space on drive %s. Please "
             u"free several megabytes of disk space and use 'Continue' to resume the recording "
             u"process, or use 'Stop' to finish recording.");
    msgStopExit = text(u"msgStopExit", u"Do you really want to stop recording, delete the captured video and "
                                       u"close the application?");
    msgErrError = text(u"msgErrError", u"Cannot start capturing.");
    msgErrStart = text(u"msgErrStart", u"Start capturing error.");
    msgErrInit = text(u"msgErrInit", u"Initializing error.");
    msgErrFile = text(u"msgErrFile", u"File creation error.");
    msgErrFormat = text(u"msgErrFormat", u"Format setting error.");
    msgErrDiskSpace =
        text(u"msgErrDiskSpace",
             u"There is not enough free space on drive %s. Please free at least %d megabytes of "
             u"disk space or use 'Settings' to select another disk to save your video file.");
    cptStart = text(u"cptStart", u"Start");
    cptPause = CbtnPause->Caption();
    cptContinue = text(u"cptContinue", u"Continue");
    // The bare hints are kept because SetRecordingControls appends the shortcut to them at each
    // start. Appending to the hint on display would add another shortcut with each take.
    hntPause = CbtnPause->Hint();
    hntStop = CbtnStop->Hint();
    hntSnapshot = CbtnSnapshot->Hint();
    cptHintContinue = text(u"cptHintContinue", u"Continue capture");

    ButtonCaptionAbort = text(u"cptAbort", u"Abort");
    ButtonCaptionCancel = text(u"cptCancel", u"Cancel");
    ButtonCaptionContinue = text(u"cptContinue", u"Continue");
    ButtonCaptionIgnore = text(u"cptIgnore", u"Ignore");
    ButtonCaptionNo = text(u"cptNo", u"No");
    ButtonCaptionNoToAll = text(u"cptNoToAll", u"No To All");
    ButtonCaptionRetry = text(u"cptRetry", u"Retry");
    ButtonCaptionTryAgain = text(u"cptTryAgain", u"Try Again");
    ButtonCaptionYes = text(u"cptYes", u"Yes");
    ButtonCaptionYesToAll = text(u"cptYesToAll", u"Yes To All");
    DefaultDialogCaption = Application->Title();
}

// The settings are written first, while the panel and the selection still exist to be read. The
// mapping is closed last, because WriteHandBack needs its handle.
TFormQIVPCMain::~TFormQIVPCMain()
{
    if (Settings != nullptr) {
        // With the area feature off the panel is hidden anyway, so the stored wish to show it is
        // left untouched.
        if (CpnlArea->Enabled()) {
            Settings->ShowAreaPanel = CpnlArea->Visible();
        }
        // FSelection is still null when the window was never shown or the system check ended the
        // program; the stored size then stays as it was.
        if (Settings->KeepAreaSize && FSelection) {
            const TRect area = FSelection->BoundsRect();
            Settings->AreaSizeWidth = area.Width();
            Settings->AreaSizeHeight = area.Height();
        }
    }
    Call(MainWindowHooks().UnregisterSnapshotHotkey, *this);
    // The handlers of the selection capture this form, so it is destroyed here while the form's
    // members are still alive.
    FSelection.reset();
    if (FStartedByMain) {
        WriteHandBack(FMapping, FSavedFiles);
    }
    if (FMapping != nullptr) {
        CloseHandle(FMapping);
        FMapping = nullptr;
    }
}

// Collects the names that the destructor writes to the mapping when FStartedByMain is set.
void TFormQIVPCMain::AddSavedFile(const UnicodeString& name)
{
    ::AddSavedFile(FSavedFiles, name);
}

bool TFormQIVPCMain::Recording() const
{
    // The button is the only record of a running take. Code that ends a take must release it, or
    // FormClose goes on asking and WakeUp goes on doing nothing.
    return CbtnCapture->Down();
}

TRect TFormQIVPCMain::SelectionRect() const
{
    // Before the first show there is no selection, and callers get a default rectangle.
    return FSelection ? FSelection->BoundsRect() : TRect();
}

double TFormQIVPCMain::DpiScale() const
{
    const auto& hook = MainWindowHooks().GetDpiScale;
    // The scale never falls below 1.0: a hook result of 1.5 is kept, 0.75 becomes 1.0, and without
    // a hook it is 1.0.
    return hook ? std::max(1.0, hook(FNewerSystem)) : 1.0;
}

// Switches the controls between idle and recording. It leaves the Down state of the capture button
// alone, so the caller has to keep that in step.
void TFormQIVPCMain::SetRecordingControls(bool recording)
{
    CbtnPause->SetVisible(recording);
    CbtnStop->SetVisible(recording);
    CbtnCapture->SetEnabled(!recording);
    CbtnSelectScreen->SetEnabled(!recording);
    CbtnSelectArea->SetEnabled(!recording);
    CbtnSettings->SetEnabled(!recording);
    // The scale is read again at every switch, so a change since the last one is noticed.
    // Selecting a window is offered only at 1.0: at 1.25 the button stays disabled even when idle.
    FScaleFactor = DpiScale();
    CbtnSelectWindow->SetEnabled(!recording && FScaleFactor <= 1.0);
    CpnlDraw->SetEnabled(recording);
    Call(MainWindowHooks().EnableDrawingTools, *this, recording);
    if (recording) {
        const UnicodeString pauseKey = Settings ? ShortCutToText(Settings->ShortCutPause) : UnicodeString();
        const UnicodeString stopKey = Settings ? ShortCutToText(Settings->ShortCutStop) : UnicodeString();
        // A new take starts with the pause caption, whatever the previous take left on the button.
        // The shortcuts are read at each start too, so keys changed in between show up in the
        // hints.
        CbtnPause->SetCaption(cptPause);
        CbtnPause->SetHint(hntPause + u" (" + pauseKey + u")");
        CbtnStop->SetHint(hntStop + u" (" + stopKey + u")");
    }
}

void TFormQIVPCMain::ValidateSettings()
{
    // The values are checked in place first, so that the hotkey hook finds the settings as the
    // check leaves them. The hook is called even without settings.
    if (Settings != nullptr) {
        ValidateSettingsValues(*Settings, MarkerImageCount, ApplicationTitle);
    }
    Call(MainWindowHooks().RegisterSnapshotHotkey, *this);
}

// Returns the centred first area. A window width of 600 gives a height of 450, and on a 1920 x
// 1080 screen left 660 and top 315, so the rectangle is 660, 315, 1260, 765.
TRect TFormQIVPCMain::InitialArea(bool keepAreaSize, int keptWidth, int keptHeight, int windowWidth,
                                  int screenWidth, int screenHeight)
{
    int width = windowWidth;
    int height = windowWidth * 3 / 4;
    // The kept size is used only as a whole. If either side is zero, negative or larger than the
    // screen, both are dropped: 2000 x 500 on a 1920 wide screen falls back to the 4:3 size.
    if (keepAreaSize && keptWidth > 0 && keptWidth <= screenWidth && keptHeight > 0 &&
        keptHeight <= screenHeight) {
        width = keptWidth;
        height = keptHeight;
    }
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    return TRect(left, top, left + width, top + height);
}

// The first show does the set-up that needs a visible window; later shows only refresh the size
// presets at the end.
void TFormQIVPCMain::FormShow(TObject*)
{
    auto& hooks = MainWindowHooks();
    if (firstShow_) {
        // Cleared before anything else, so that a further show during the set-up, for instance
        // while a dialog is open, does not start it again.
        firstShow_ = false;
        // 1. The system check.
        if (LOBYTE(LOWORD(GetVersion())) < 5) {
            // The first number counts the pairs of caption and result that follow: here one button
            // with the result 1.
            Messagedialog::TMessageButtons buttons(1, &ButtonCaptionOK, 1);
            Messagedialog::TMessageOptions options(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                                   UnicodeString(), 0, Messagedialog::teWrap,
                                                   Messagedialog::PositionScreenCenter);
            ShowMessageDialog(this, SafeFormat(msgWrongOS, Application->Title()), 2, buttons, options,
                              DefaultDialogCaption);
            Application->Terminate();
            // Leaves before the selection is made, which is why other methods test FSelection for
            // null.
            return;
        }
        // 2. The selection controller; 3. the sound input; 4. its cursor.
        FSelection = hooks.MakeSelection ? hooks.MakeSelection(*this) : nullptr;
        // A missing hook and a hook that returns null both end here, so the code below can use
        // FSelection without a test.
        if (!FSelection) {
            FSelection = std::make_unique<TPlainSelection>();
        }
        // The handlers are attached before the initial area is set, so that the first rectangle
        // already reaches the hook.
        FSelection->OnModeChanging = [this](TObject*, TJEXSelectionMode mode) {
            Call(MainWindowHooks().SelectionModeChanging, *this, mode);
        };
        FSelection->OnModeChange = [this](TObject*) { Call(MainWindowHooks().SelectionModeChanged, *this); };
        FSelection->OnRectChange = [this](TObject*) { Call(MainWindowHooks().SelectionRectChanged, *this); };
        if (CpnlArea->Enabled()) {
            // The lower limits come from the selection and are set before the values, so the
            // fields have both limits by the time they receive the area's size.
            CedtAreaWidth->SetMinValue(AreaFieldPixels(FSelection->MinSize().cx));
            CedtAreaHeight->SetMinValue(AreaFieldPixels(FSelection->MinSize().cy));
        }
        Call(hooks.ChooseSoundInput, *this);
        FSelection->SetPickCursor(100);
        // 5. The initial area.
        const bool keep = Settings != nullptr && Settings->KeepAreaSize;
        // Without settings the size is passed as 0 with keep false, and InitialArea takes the size
        // derived from the window's width.
        const TRect area =
            InitialArea(keep, Settings ? Settings->AreaSizeWidth : 0, Settings ? Settings->AreaSizeHeight : 0,
                        Width(), Screen->Width(), Screen->Height());
        FSelection->SetBoundsRect(area);
        if (CpnlArea->Enabled()) {
            CedtAreaWidth->SetValue(AreaFieldPixels(area.Width()));
            CedtAreaHeight->SetValue(AreaFieldPixels(area.Height()));
        }
        // 6. The options; 7. the area mode; 8. the area panel.
        ValidateSettings();
        Call(hooks.SelectArea, *this);
        // WndProc lets the next WM_MOVE only clear this flag, so that move does not count as the
        // user's and the automatic placement stays on.
        FIgnoreNextMove = true;
        if (CpnlArea->Enabled() && Settings != nullptr && Settings->ShowAreaPanel) {
            Call(hooks.ToggleAreaPanel, *this);
        }
        // Takes left by an earlier run, once the window is up and the message loop runs.
        if (hooks.OfferInterruptedTakes) {
            // The timer belongs to the form and is freed with it.
            auto* offer = new TTimer(this);
            offer->SetInterval(1);
            offer->SetOnTimer([this, offer](TObject*) {
                // Switched off before the hook runs: if the hook shows a dialog, its message loop
                // could otherwise deliver more ticks and make the offer again.
                offer->SetEnabled(false);
                Call(MainWindowHooks().OfferInterruptedTakes, *this);
            });
            offer->SetEnabled(true);
        }
    }
    Call(hooks.UpdateAreaSizePresets, *this);
}

// Closing goes ahead at once when nothing is recorded. During a take the recording is paused, the
// user is asked, and the answer decides between ending the take and staying open.
void TFormQIVPCMain::FormClose(TObject*, TCloseAction& Action)
{
    if (!Recording()) {
        return;
    }
    auto& hooks = MainWindowHooks();
    // Remembers a pause made by the user, so that answering No does not resume a take that was
    // already paused before the question.
    const bool wasPaused = hooks.CapturePaused && hooks.CapturePaused(*this);
    if (!wasPaused) {
        Call(hooks.PauseCapture, *this);
    }
    const TRect area = SelectionRect();
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    // Packs the centre of the area as y in the high word and x in the low word: 960, 540 becomes
    // 0x021C03C0. The 16-bit casts keep the sign bits of a negative x, from a monitor to the left,
    // out of the y half.
    const uint32_t centre =
        (static_cast<uint32_t>(static_cast<uint16_t>(cy)) << 16) | static_cast<uint16_t>(cx);
    Messagedialog::TMessageButtons buttons(2, &ButtonCaptionYes, 6, &ButtonCaptionNo, 7);
    Messagedialog::TMessageOptions options(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                           UnicodeString(), 0, Messagedialog::teWrap, centre, fsStayOnTop,
                                           Handle());
    const int answer =
        ShowMessageDialog(this, msgStopExit, 1, buttons, options, DefaultDialogCaption).ModalResult;
    // 6 is the result given to the Yes button above. The take ends without the viewer, and Action
    // is left unchanged so that the window closes.
    if (answer == 6) {
        Call(hooks.FinishCapture, *this, false);
        return;
    }
    // Any other answer, including a dialog dismissed without a button, keeps the window open.
    Action = caNone;
    if (!wasPaused) {
        Call(hooks.ResumeCapture, *this);
    }
}

// Catches the end of the session among the messages the application takes from its queue; WndProc
// handles it when it is delivered to this window directly.
void TFormQIVPCMain::CapeEventsMessage(MSG& Msg, bool& Handled)
{
    if (Msg.message == WM_QUERYENDSESSION && Recording()) {
        EndSessionDuringCapture();
        Handled = true;
    }
}

// Both message paths may lead here, but the take is closed only once: the capture button is
// released at the end, so a second notice finds Recording() false.
void TFormQIVPCMain::EndSessionDuringCapture()
{
    // Finishing without the viewer would delete the take; when the session ends the user cannot
    // be asked, so the take is closed and its file kept where it is.
    const auto& hook = MainWindowHooks().CloseTakeKeeping;
    const UnicodeString kept = hook ? hook(*this) : FTempFileName;
    PanecastLog(kept.IsEmpty() ? UnicodeString(u"Session ends during a recording; no take was kept.")
                               : u"Session ends during a recording; the take is kept as \"" + kept + u"\".");
    SetRecordingControls(false);
    // SetRecordingControls does not release the button, so it is done here; otherwise a following
    // close would still ask whether to stop a take that has ended.
    CbtnCapture->SetDown(false);
}

void TFormQIVPCMain::WakeUp()
{
    // Each request is counted, also one that is ignored because a take is running.
    ++WakeUps;
    // During a take the window stays as it is, so it does not come up in front of what is being
    // recorded.
    if (Recording()) {
        return;
    }
    // The tray's restore brings back a window hidden there and otherwise a minimised or covered
    // one.
    if (MainWindowHooks().RestoreFromTray) {
        MainWindowHooks().RestoreFromTray(*this);
        return;
    }
    SetVisible(true);
    BringToFront();
}

// The dialog is owned by this window through its handle. The folder is passed by reference, so the
// caller's variable can carry the choice back.
bool TFormQIVPCMain::BrowseForFolder(const UnicodeString& title, UnicodeString& folder, bool fixedDisksOnly)
{
    return ::BrowseForFolder(title, folder, Handle(), fixedDisksOnly);
}

// Handles the program's own wake-up message and the end of a session during a take completely;
// moves and hotkeys are noted and then still reach the inherited handler.
void TFormQIVPCMain::WndProc(TMessage& Message)
{
    if (Message.Msg == WakeUpMessage) {
        WakeUp();
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_MOVE) {
        // The first move after the flag was set only clears it; a move the window did not make
        // itself is the user's, and stops the automatic placement.
        if (FIgnoreNextMove) {
            FIgnoreNextMove = false;
        } else if (!FMoving) {
            FPlacement = 0;
        }
    }
    if (Message.Msg == WM_QUERYENDSESSION && Recording()) {
        EndSessionDuringCapture();
        // TRUE agrees to the end of the session, once the take has been closed. Without a running
        // take the message goes to the inherited handler.
        Message.Result = TRUE;
        return;
    }
    if (Message.Msg == WM_HOTKEY) {
        // For WM_HOTKEY WParam is the identifier the key was registered with, by which the hook
        // can tell the keys apart.
        Call(MainWindowHooks().HotKey, *this, Message.WParam);
    }
    TForm::WndProc(Message);
}
