/*
 * Keeps the main window in step with the capture selection and with the settings. The buttons set
 * the selection's rectangle or mode; the selection's events then set the buttons' Down states, the
 * size fields, the lower panel and the window's place, so either side can start a change. The
 * lower panel is shared by the area and drawing panels, and FAreaPanelWanted, FAreaPanelSuppressed
 * and FDrawPanelOpen record which one belongs there. The settings command copies TSettings into
 * the dialog's values and back when the dialog returns 1. InstallModeHooks connects the handlers
 * to the main window.
 */
#include "panecast/TFormQIVPCMainModes.h"

#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "panecast/TFormQIVPCMainTray.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinWindows.h"

#include <algorithm>

namespace {

// The gap between the window and the selection or a hint.
constexpr int PlacementGap = 10;
// The size is in the selection's logical units; ShowAreaSize converts it to pixels for the fields.
constexpr int DefaultAreaWidth = 640;
constexpr int DefaultAreaHeight = 480;

// The edges are half open: rectangles that merely touch do not intersect. An empty rectangle meets
// nothing, so an empty hint rectangle never pushes the window aside.
bool Intersects(const TRect& a, const TRect& b)
{
    if (a.IsEmpty() || b.IsEmpty()) {
        return false;
    }
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A null monitor stands for the primary one; without a primary monitor the result is an empty
// rectangle.
TRect MonitorBounds(const TMonitor* monitor)
{
    if (monitor == nullptr) {
        return Screen->PrimaryMonitor() ? Screen->PrimaryMonitor()->BoundsRect() : TRect();
    }
    return monitor->BoundsRect();
}

// Whether the area is the whole of its monitor (full-screen recording).
bool SelectsWholeMonitor(const IPanecastSelection& selection)
{
    return selection.BoundsRect() == MonitorBounds(selection.GetMonitor());
}

// The field takes the value as a copy of the selection's size: its change events, the spin edit's
// and those of the text it holds (which run while the user types), do not act on it.
void SetValueQuietly(TspSkinSpinEdit* edit, int value)
{
    // Taking the handler out silences the spin edit itself, while the AreaFieldCopying tag marks
    // the copy for the text's own events. The old tag goes back before the handler, so the handler
    // never finds the copying mark left over from here.
    TNotifyEvent change = std::move(edit->OnChange);
    edit->OnChange = nullptr;
    const NativeInt state = edit->Tag();
    edit->SetTag(AreaFieldCopying);
    edit->SetValue(value);
    edit->SetTag(state);
    edit->OnChange = std::move(change);
}

// The area's size in the spin edits and the area-size menu.
void ShowAreaSize(TFormQIVPCMain& form, int width, int height)
{
    if (!form.CpnlArea->Enabled()) {
        return;
    }
    // The fields and presets count physical pixels, the selection logical ones.
    SetValueQuietly(form.CedtAreaWidth, AreaFieldPixels(width));
    SetValueQuietly(form.CedtAreaHeight, AreaFieldPixels(height));
    Call(MainWindowHooks().CheckAreaSizePreset, form, AreaFieldPixels(width), AreaFieldPixels(height));
}

// Grows (steps 1) or shrinks (steps -1) the window by one lower panel, within the folded and
// the open heights.
void ResizeLowerPanel(TFormQIVPCMain& form, int steps)
{
    // The clamp makes a repeated call harmless: an open window cannot grow again and a folded one
    // cannot shrink further; both leave through the test below.
    const int height = std::clamp(form.ClientHeight() + steps * TFormQIVPCMain::LowerPanelHeight,
                                  TFormQIVPCMain::FoldedClientHeight, TFormQIVPCMain::OpenClientHeight);
    if (height == form.ClientHeight()) {
        return;
    }
    // A window that would grow past the screen's bottom is moved up first. With a screen height of
    // 1080, top 900, height 150 and a growth of 60, the bottom would be at 1110, so the top
    // becomes 1080 - 150 - 60 = 870.
    if (steps > 0) {
        const int grow = height - form.ClientHeight();
        const int screenBottom = Screen->Height();
        if (form.Top() + form.Height() + grow > screenBottom) {
            form.SetTop(screenBottom - form.Height() - grow);
        }
    }
    form.SetClientHeight(height);
}

// The lower panel while the whole screen is selected: the area panel gives way to the drawing
// panel (or the window folds) until a smaller area is selected again.
void FullScreenPanels(TFormQIVPCMain& form)
{
    // If the user does not want the area panel, there is nothing to suppress, and the window keeps
    // its height.
    if (!form.CpnlArea->Enabled() || !form.FAreaPanelWanted) {
        return;
    }
    form.CpnlArea->Hide();
    if (form.FDrawPanelOpen) {
        form.CpnlDraw->Show();
    } else {
        form.CpnlDraw->Hide();
        ResizeLowerPanel(form, -1);
    }
    // FAreaPanelWanted stays true beside this flag: the pair means that the area panel is to come
    // back, which CbtnSelectAreaClick and CbtnDrawingClick test for.
    form.FAreaPanelSuppressed = true;
}

// A hidden window is left hidden and does not take the foreground.
void Activate(TFormQIVPCMain& form)
{
    if (form.Visible()) {
        form.BringToFront();
        SetForegroundWindow(form.Handle());
    }
}

// The strip computed from the primary monitor's work area is a first value; the rectangle of the
// real taskbar window replaces it when that window is found. If neither can be had, the previous
// rectangle stays.
void RefreshTaskbarRect(TFormQIVPCMain& form)
{
    if (TMonitor* primary = Screen->PrimaryMonitor()) {
        form.FTaskbarRect = TaskbarStrip(primary->BoundsRect(), primary->WorkareaRect());
    }
    if (HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr)) {
        RECT r{};
        if (GetWindowRect(taskbar, &r)) {
            form.FTaskbarRect = TRect(r);
        }
    }
}

// An index outside the list falls back to the first entry: 5 in a list of 4 gives 0. An empty list
// gives 0 as well, not -1.
int IndexOrZero(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

// The key is shown as its position in the dialog's key list. A key that is not listed gives -1,
// while the modifier boxes are still set from the shortcut.
void HotKeyToDialog(TShortCut shortCut, TSettingsDialogHotKey& hotKey)
{
    WORD key = 0;
    TShiftState shift;
    ShortCutToKey(shortCut, key, shift);
    const auto found = std::find(hotKey.List.Keys.begin(), hotKey.List.Keys.end(), key);
    hotKey.List.ItemIndex =
        found == hotKey.List.Keys.end() ? -1 : static_cast<int>(found - hotKey.List.Keys.begin());
    hotKey.Shift = shift.Contains(ssShift);
    hotKey.Ctrl = shift.Contains(ssCtrl);
    hotKey.Alt = shift.Contains(ssAlt);
}

// The reverse of HotKeyToDialog. With no valid list entry the key is 0, and the ticked modifiers
// are still passed on.
TShortCut HotKeyFromDialog(const TSettingsDialogHotKey& hotKey)
{
    const int index = hotKey.List.ItemIndex;
    const WORD key =
        index >= 0 && index < static_cast<int>(hotKey.List.Keys.size()) ? hotKey.List.Keys[index] : 0;
    TShiftState shift;
    if (hotKey.Shift) {
        shift << ssShift;
    }
    if (hotKey.Ctrl) {
        shift << ssCtrl;
    }
    if (hotKey.Alt) {
        shift << ssAlt;
    }
    return ShortCut(key, shift);
}

// Quality 2 is the last entry and quality 1 the one before it, so longer lists keep their extra
// entries at the low end. With 5 entries, qualities 0, 1 and 2 give 0, 3 and 4; with 2 entries
// they give 0, 0 and 1. Other values select nothing (-1).
int QualityToIndex(int quality, int count)
{
    if (quality == 0) {
        return 0;
    }
    if (quality == 2) {
        return count - 1;
    }
    if (quality == 1) {
        return count >= 3 ? count - 2 : 0;
    }
    return -1;
}

// Maps the last three entries to 0, 1 and 2 and all earlier ones to 0: with 5 entries, indexes 0
// to 2 give 0, 3 gives 1 and 4 gives 2. A list of two has no entry for 0, so a stored 0 shown
// there as index 0 comes back as 1. A list of one or none gives 2.
int QualityFromIndex(int index, int count)
{
    if (count <= 1) {
        return 2;
    }
    if (count == 2) {
        return index + 1;
    }
    if (count == 3) {
        return index;
    }
    return index < count - 3 ? 0 : index - (count - 3);
}

// An empty name or a file that no longer exists is replaced by the shipped sound. The dialog then
// holds that path, and CopySettingsFromDialog stores it if it is still there on confirmation.
UnicodeString SoundFileOrShipped(const UnicodeString& file, const char16_t* shipped)
{
    return !file.IsEmpty() && FileExists(file) ? file : ProgramFolder() + shipped;
}

} // namespace

// ---- The settings dialog's copy ------------------------------------------------------------------

void CopySettingsToDialog(const TSettings& S, TSettingsDialogValues& D)
{
    D.CcmbFormat.ItemIndex = S.Format == 1 || S.Format == 2 ? S.Format : 0;
    // The index depends on the list's length, so the quality list must be filled before this
    // function runs; an empty one gets -1.
    const int qualities = D.CcmbQuality.Count();
    D.CcmbQuality.ItemIndex = qualities > 0 && S.Format >= 0 ? QualityToIndex(S.Quality, qualities) : -1;
    D.CedtDir = ExcludeTrailingPathDelimiter(S.TempDir);
    D.CchbGrabSound = S.GrabSound != 0;
    // The device index is passed on unchecked, unlike the input below, where an index past the end
    // becomes 0 and an empty list gives -1.
    D.CcmbDevice.ItemIndex = S.AudioDeviceIndex;
    D.CcmbInput.ItemIndex = D.CcmbInput.Count() == 0                   ? -1
                            : S.AudioSourceIndex < D.CcmbInput.Count() ? S.AudioSourceIndex
                                                                       : 0;
    D.CchbClicks = S.AddClicks != 0;
    D.CedtButtonDownSound = SoundFileOrShipped(S.MouseDown, ClickDownSoundFile);
    D.CedtButtonUpSound = SoundFileOrShipped(S.MouseUp, ClickUpSoundFile);
    D.CchbGrabCursor = S.GrabCursor != 0;
    D.CchbHighlightCursor = S.HighlightCursor != 0;
    D.CcmbMarker.ItemIndex = IndexOrZero(S.MarkerType, D.CcmbMarker.Count());
    D.CrbnMarkerSize16 = S.MarkerSize == 0;
    D.CrbnMarkerSize32 = S.MarkerSize == 2;
    // Any size other than 0 and 2 shows as 24, so exactly one of the three size buttons is set.
    D.CrbnMarkerSize24 = !D.CrbnMarkerSize16 && !D.CrbnMarkerSize32;
    D.CchbHighlightClicks = S.HighlightClicks != 0;
    D.CcmbClickLeft.ItemIndex = S.ClickLeftType;
    D.CcmbClickRight.ItemIndex = S.ClickRightType;
    D.CbtnClickLeftColorTag = S.ClickLeftColor;
    D.CbtnClickRightColorTag = S.ClickRightColor;
    HotKeyToDialog(S.ShortCutStop, D.CcmbHotKeyStop);
    HotKeyToDialog(S.ShortCutPause, D.CcmbHotKeyPause);
    HotKeyToDialog(S.ShortCutSnapshot, D.CcmbHotKeySnapshot);
    D.CedtSnapshotFileDefaultDir = ExcludeTrailingPathDelimiter(S.SnapshotDir);
    D.CrbnSnapshotFileAsk = S.SnapshotAsk;
    D.CrbnSnapshotFileDefault = !S.SnapshotAsk;
    D.CrbnSnapshotJPE = S.SnapshotF == 3;
    D.CrbnSnapshotBMP = S.SnapshotF == 1;
    // PNG takes every value other than 3 and 1; CopySettingsFromDialog writes it back as 4.
    D.CrbnSnapshotPNG = !D.CrbnSnapshotJPE && !D.CrbnSnapshotBMP;
    // The list runs opposite to the stored value: 2 is entry 0, 1 is entry 1 and anything else is
    // entry 2. CopySettingsFromDialog turns it round again.
    D.CcmbPriority.ItemIndex = S.ProcessPriority == 2 ? 0 : S.ProcessPriority == 1 ? 1 : 2;
    D.CchbKeepAreaSize = S.KeepAreaSize;
    D.CchbBufferMode = S.BufferMode;
}

// The flags of type int16_t are stored as -1 for on, whereas CopySettingsToDialog accepts any
// nonzero value as on. Device and input are stored both as index and as text.
void CopySettingsFromDialog(const TSettingsDialogValues& D, TSettings& S)
{
    const int format = D.CcmbFormat.ItemIndex;
    S.Format = format == 1 || format == 2 ? format : 0;
    S.Quality = QualityFromIndex(D.CcmbQuality.ItemIndex, D.CcmbQuality.Count());
    S.TempDir = D.CedtDir;
    S.GrabSound = D.CchbGrabSound ? -1 : 0;
    S.AudioDeviceIndex = D.CcmbDevice.ItemIndex;
    S.AudioDevice = D.CcmbDevice.Text();
    S.AudioSourceIndex = D.CcmbInput.ItemIndex;
    S.AudioSource = D.CcmbInput.Text();
    S.AddClicks = D.CchbClicks ? -1 : 0;
    S.MouseDown = D.CedtButtonDownSound;
    S.MouseUp = D.CedtButtonUpSound;
    S.GrabCursor = D.CchbGrabCursor ? -1 : 0;
    // An unticked box stores the remembered value rather than a plain 0. CopySettingsToDialog does
    // not fill that field, so it has to be set elsewhere before the values are copied back.
    // HighlightClicks below works the same way.
    S.HighlightCursor = D.CchbHighlightCursor ? int16_t(-1) : D.RememberedHighlightCursor;
    S.MarkerType = D.CcmbMarker.ItemIndex;
    S.MarkerSize = D.CrbnMarkerSize16 ? 0 : D.CrbnMarkerSize32 ? 2 : 1;
    S.HighlightClicks = D.CchbHighlightClicks ? int16_t(-1) : D.RememberedHighlightClicks;
    S.ClickLeftType = D.CcmbClickLeft.ItemIndex;
    S.ClickRightType = D.CcmbClickRight.ItemIndex;
    S.ClickLeftColor = D.CbtnClickLeftColorTag;
    S.ClickRightColor = D.CbtnClickRightColorTag;
    S.ShortCutStop = HotKeyFromDialog(D.CcmbHotKeyStop);
    S.ShortCutPause = HotKeyFromDialog(D.CcmbHotKeyPause);
    S.ShortCutSnapshot = HotKeyFromDialog(D.CcmbHotKeySnapshot);
    S.SnapshotDir = D.CedtSnapshotFileDefaultDir;
    S.SnapshotAsk = D.CrbnSnapshotFileAsk;
    S.SnapshotF = D.CrbnSnapshotJPE ? 3 : D.CrbnSnapshotBMP ? 1 : 4;
    const int priority = D.CcmbPriority.ItemIndex;
    S.ProcessPriority = priority == 0 ? 2 : priority == 1 ? 1 : 0;
    S.KeepAreaSize = D.CchbKeepAreaSize;
    S.BufferMode = D.CchbBufferMode;
}

// ---- The capture-mode buttons --------------------------------------------------------------------

void CbtnSelectAreaClick(TFormQIVPCMain& Form)
{
    IPanecastSelection* selection = Form.Selection();
    if (selection == nullptr) {
        return;
    }
    // Down already holds the state after the click: a raised button means that the user has
    // switched the area off.
    if (!Form.CbtnSelectArea->Down()) {
        selection->SetMode(smNone);
        return;
    }
    // A rectangle covering the whole monitor has to shrink before the mode is set, because
    // SelectionModeChanged would otherwise press the screen button instead. On a 1920 x 1080
    // screen the new area is (640, 300) to (1280, 780).
    if (SelectsWholeMonitor(*selection)) {
        // From the whole screen back to an area: a 640 x 480 one in the middle of the screen.
        const int left = (Screen->Width() - DefaultAreaWidth) / 2;
        const int top = (Screen->Height() - DefaultAreaHeight) / 2;
        selection->SetBoundsRect(TRect(left, top, left + DefaultAreaWidth, top + DefaultAreaHeight));
        ShowAreaSize(Form, DefaultAreaWidth, DefaultAreaHeight);
    }
    selection->SetMode(smArea);
    Form.CbtnSelectWindow->SetDown(false);
    Form.CbtnSelectScreen->SetDown(false);
    // The area panel that full-screen selection put away comes back, unless
    // CbtnSelectAreaMouseDown has just cleared FAreaPanelWanted.
    if (Form.CpnlArea->Enabled() && Form.FAreaPanelWanted && Form.FAreaPanelSuppressed) {
        Call(MainWindowHooks().ToggleAreaPanel, Form);
    }
}

void CbtnSelectAreaMouseDown(TFormQIVPCMain& Form)
{
    if (!Form.CpnlArea->Enabled()) {
        return;
    }
    // Pressing the button while it is already down shows or folds the area panel. Coming from the
    // whole screen with the drawing panel open, clearing FAreaPanelWanted makes the following
    // click leave the drawing panel in place; FAreaPanelSuppressed stays set, so releasing the
    // drawing button later brings the area panel back.
    if (Form.CbtnSelectArea->Down()) {
        Call(MainWindowHooks().ToggleAreaPanel, Form);
    } else if (Form.CbtnSelectScreen->Down() && Form.CbtnDrawing->Down()) {
        Form.FAreaPanelWanted = false;
    }
}

// FromButton is true for the user's click, which has to move the selection. SelectionModeChanged
// passes false because the selection already covers the monitor; only the panels follow then, and
// the mode is not set again from inside its own event.
void CbtnSelectScreenClick(TFormQIVPCMain& Form, bool FromButton)
{
    IPanecastSelection* selection = Form.Selection();
    if (selection == nullptr || !Form.CbtnSelectScreen->Down()) {
        return;
    }
    if (FromButton) {
        // The rectangle is set before the mode, so that the mode's event already finds the whole
        // monitor selected.
        selection->SetBoundsRect(MonitorBounds(selection->GetMonitor()));
        selection->SetMode(smArea);
        Form.CbtnSelectArea->SetDown(false);
        Form.CbtnSelectWindow->SetDown(false);
    }
    FullScreenPanels(Form);
}

void CbtnSelectWindowClick(TFormQIVPCMain& Form)
{
    if (IPanecastSelection* selection = Form.Selection()) {
        selection->SetMode(smWindow);
    }
    Form.CbtnSelectArea->SetDown(false);
    Form.CbtnSelectScreen->SetDown(false);
}

// ---- The lower panel -----------------------------------------------------------------------------

void CbtnDrawingClick(TFormQIVPCMain& Form)
{
    // The area panel fills the lower space when it is enabled, wanted and not suppressed. In that
    // case the two panels swap and the height stays; otherwise the window has to grow or shrink.
    const bool areaPanel = Form.CpnlArea->Enabled();
    const bool wanted = Form.FAreaPanelWanted;
    const bool suppressed = Form.FAreaPanelSuppressed;
    if (Form.CbtnDrawing->Down()) {
        if (!areaPanel || !wanted || suppressed) {
            ResizeLowerPanel(Form, 1);
        }
        if (areaPanel) {
            Form.CpnlArea->Hide();
            Form.CpnlDraw->Show();
            Form.FDrawPanelOpen = true;
        }
    } else {
        // On release, wanted without suppressed swaps back to the area panel at the same height.
        // Both set, as under full-screen selection, or both clear folds the window. Suppressed
        // without wanted is the state left by CbtnSelectAreaMouseDown: the area panel returns and
        // the flags go back to wanted and not suppressed.
        if (!areaPanel || wanted == suppressed) {
            ResizeLowerPanel(Form, -1);
        }
        if (areaPanel && wanted != suppressed) {
            Form.CpnlDraw->Hide();
            Form.CpnlArea->Show();
            if (suppressed) {
                Form.FAreaPanelWanted = true;
                Form.FAreaPanelSuppressed = false;
            }
        }
        Form.FDrawPanelOpen = false;
        // The tools are released together with their panel, so no tool stays chosen while its
        // button is out of reach.
        Call(MainWindowHooks().ReleaseDrawingTools, Form);
    }
    Form.Invalidate();
}

// ---- The settings command ------------------------------------------------------------------------

int ShowSettingsDialog(TFormQIVPCMain& Form, IPanecastSettingsDialog& Dialog)
{
    const TFormStyle style = Form.FormStyle();
    Form.SetFormStyle(fsStayOnTop);
    // The rectangle is taken before the selection is switched off; the same copy goes to the
    // dialog and decides where it opens.
    const TRect selection = Form.SelectionRect();
    Dialog.SetSelectionRect(selection);
    if (Form.Selection()) {
        Form.Selection()->SetMode(smNone);
    }
    int result = 0;
    {
        // Lives just for this block, so the tray menu is detached while the dialog is open and its
        // destructor runs before the selection comes back.
        const TrayMenuDetached trayMenuOff(Form);
        result = Dialog.ShowModalBeside(selection, Form.BoundsRect());
    }
    // The selection returns as an area whatever mode it had before the dialog.
    if (Form.Selection()) {
        Form.Selection()->SetMode(smArea);
    }
    // Restoring the style has to come last: switching to smArea runs SelectionModeChanging, which
    // sets fsStayOnTop.
    Form.SetFormStyle(style);
    return result;
}

void CbtnSettingsClick(TFormQIVPCMain& Form, IPanecastSettingsDialog& Dialog)
{
    if (Settings == nullptr) {
        return;
    }
    CopySettingsToDialog(*Settings, Dialog.Values());
    // With any result other than 1 the settings stay untouched, since the dialog worked on a copy.
    if (ShowSettingsDialog(Form, Dialog) != 1) {
        return;
    }
    CopySettingsFromDialog(Dialog.Values(), *Settings);
    Settings->SaveBufferMode();
    Form.ValidateSettings();
}

// ---- The selection's events ----------------------------------------------------------------------

void SelectionModeChanging(TFormQIVPCMain& Form, TJEXSelectionMode NewMode)
{
    // Runs before the change: Mode() is still the old mode and NewMode the coming one. The two
    // tests are therefore independent, the first for leaving a window pick and the later ones for
    // what begins.
    IPanecastSelection* selection = Form.Selection();
    if (selection != nullptr && selection->Mode() == smWindow) {
        // A pick ends: the window comes back beside the picked area.
        PlaceBesideSelection(Form);
        Form.Show();
        Activate(Form);
    }
    if (NewMode == smArea) {
        Form.SetFormStyle(fsStayOnTop);
    }
    if (NewMode == smWindow) {
        // The window must not be picked itself.
        Form.Hide();
        return;
    }
    Activate(Form);
}

// Runs after the change and makes the buttons follow the mode. In area mode the window button is
// left as it is; SelectionRectChanged raises it once no window is hovered.
void SelectionModeChanged(TFormQIVPCMain& Form)
{
    IPanecastSelection* selection = Form.Selection();
    if (selection == nullptr) {
        return;
    }
    switch (selection->Mode()) {
    case smNone:
        Form.CbtnSelectArea->SetDown(false);
        Form.CbtnSelectScreen->SetDown(false);
        Form.CbtnSelectWindow->SetDown(false);
        break;
    case smWindow:
        Form.CbtnSelectArea->SetDown(false);
        Form.CbtnSelectScreen->SetDown(false);
        break;
    case smArea:
        if (SelectsWholeMonitor(*selection)) {
            // The screen button must be down before the call below, which returns at once when it
            // is not.
            Form.CbtnSelectScreen->SetDown(true);
            Form.CbtnSelectArea->SetDown(false);
            CbtnSelectScreenClick(Form, false);
        } else {
            Form.CbtnSelectArea->SetDown(true);
            Form.CbtnSelectScreen->SetDown(false);
            const TRect area = selection->BoundsRect();
            ShowAreaSize(Form, area.Width(), area.Height());
        }
        break;
    }
    RefreshTaskbarRect(Form);
}

void SelectionRectChanged(TFormQIVPCMain& Form)
{
    IPanecastSelection* selection = Form.Selection();
    if (selection == nullptr || selection->Mode() != smArea) {
        return;
    }
    if (SelectsWholeMonitor(*selection)) {
        // The panels are changed just on the step to full screen, not on each further event while
        // the rectangle still covers the monitor.
        if (!Form.CbtnSelectScreen->Down()) {
            Form.CbtnSelectArea->SetDown(false);
            Form.CbtnSelectScreen->SetDown(true);
            FullScreenPanels(Form);
        }
    } else {
        Form.CbtnSelectScreen->SetDown(false);
        Form.CbtnSelectArea->SetDown(true);
        const TRect area = selection->BoundsRect();
        ShowAreaSize(Form, area.Width(), area.Height());
    }
    if (selection->HoveredWindow() == nullptr) {
        Form.CbtnSelectWindow->SetDown(false);
    }
    // FMoving is set while PlaceBesideSelection moves the window; a selection event arriving
    // during that move must not place it again.
    if (!Form.FMoving) {
        PlaceBesideSelection(Form);
    }
}

// ---- The window's place --------------------------------------------------------------------------

TPoint BesideSelectionPlace(const TRect& S, const TRect& Window, const TRect& H1, const TRect& H2,
                            const TRect& H3, const TRect& B, int& Placement)
{
    // Placement tells the caller the outcome: 2 is beside the selection, 1 inside it. For a
    // selection (100, 100) to (740, 580), a 400 x 200 window, a 1920 x 1080 desktop and empty
    // hints, the window fits below at (220, 590).
    Placement = 2;
    const int width = Window.Width();
    const int height = Window.Height();
    TRect W;
    const auto setLeft = [&](int left) {
        W.left = left;
        W.right = left + width;
    };
    const auto setTop = [&](int top) {
        W.top = top;
        W.bottom = top + height;
    };
    const auto setRight = [&](int right) { setLeft(right - width); };
    const auto setBottom = [&](int bottom) { setTop(bottom - height); };

    // Centred below the selection, below the height hint when it is in the way.
    setLeft(S.left + (S.Width() - width) / 2);
    setTop(S.bottom + PlacementGap);
    if (Intersects(W, H3)) {
        setTop(H3.bottom + PlacementGap);
    }
    // Only the horizontal position is corrected here. It also holds for the place above, which
    // changes nothing but the top and bottom.
    if (W.left < B.left) {
        setLeft(B.left);
    } else if (W.right > B.right) {
        setRight(B.right);
    }
    if (W.bottom > B.bottom) {
        // No room below: above the selection and its hints.
        setBottom(S.top - PlacementGap);
        // The hints are tested one after the other against the window as already moved, so
        // stepping over H1 can still lead to a further step over H2.
        if (Intersects(W, H1)) {
            setBottom(H1.top - PlacementGap);
        }
        if (Intersects(W, H2)) {
            setBottom(H2.top - PlacementGap);
        }
        // Each place is tried only after the one before it has failed. For a selection (100, 300)
        // to (740, 1000) in the example above, the bottom below would be 1210; above, the window
        // runs from 90 to 290 and stays there.
        if (W.top < B.top) {
            // No room above: left of the selection, level with its bottom.
            setRight(S.left - PlacementGap);
            setBottom(S.bottom);
            if (Intersects(W, H3)) {
                setRight(H3.left - PlacementGap);
            }
            if (W.left < B.left) {
                // No room on the left: on the right.
                setLeft(S.right + PlacementGap);
                if (Intersects(W, H2)) {
                    setLeft(H2.right + PlacementGap);
                }
                // A selection filling a 1920 x 1080 screen ends here: below, above, left and right
                // all pass the bounds, so a 400 x 200 window goes to (760, 870), 10 above the
                // selection's bottom.
                if (W.right > B.right) {
                    // No room anywhere: inside the selection, above its bottom.
                    Placement = 1;
                    setLeft(S.left + (S.Width() - width) / 2);
                    setBottom(S.bottom - PlacementGap);
                }
            }
        }
    }
    return TPoint(W.left, W.top);
}

void PlaceBesideSelection(TFormQIVPCMain& Form)
{
    IPanecastSelection* selection = Form.Selection();
    if (selection == nullptr) {
        return;
    }
    const TRect S = selection->BoundsRect();
    const TRect W = Form.BoundsRect();
    // A window the user moved stays where it is until the selection comes over it.
    if (Form.FPlacement == 0 && !Intersects(W, S)) {
        return;
    }
    const TRect monitor = MonitorBounds(selection->GetMonitor());
    // For a whole monitor the bounds are that monitor alone, so the window lands inside the
    // selection instead of on a neighbouring screen. A smaller selection may use the whole
    // desktop.
    const TRect B = S == monitor ? monitor : Screen->DesktopRect();
    // FPlacement is written by this call and becomes 1 or 2, so a window that the selection has
    // pushed away follows it again from then on.
    const TPoint place =
        BesideSelectionPlace(S, W, selection->GetPositionHintRect(), selection->GetWidthHintRect(),
                             selection->GetHeightHintRect(), B, Form.FPlacement);
    Form.FMoving = true;
    // The zero size is ignored because of SWP_NOSIZE. The window neither takes the focus nor
    // changes its place in the Z order while it follows the selection.
    SetWindowPos(Form.Handle(), nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    Form.FMoving = false;
}

// The taskbar is the part of the monitor that the work area leaves out, looked for at the bottom,
// top, left and right in that order. Bounds of 1920 x 1080 with a work area ending at 1040 give
// (0, 1040) to (1920, 1080). If the work area covers the whole monitor, the result is empty.
TRect TaskbarStrip(const TRect& Bounds, const TRect& WorkArea)
{
    if (WorkArea.bottom < Bounds.bottom) {
        return TRect(Bounds.left, WorkArea.bottom, Bounds.right, Bounds.bottom);
    }
    if (WorkArea.top > Bounds.top) {
        return TRect(Bounds.left, Bounds.top, Bounds.right, WorkArea.top);
    }
    if (WorkArea.left > Bounds.left) {
        return TRect(Bounds.left, Bounds.top, WorkArea.left, Bounds.bottom);
    }
    if (WorkArea.right < Bounds.right) {
        return TRect(WorkArea.right, Bounds.top, Bounds.right, Bounds.bottom);
    }
    return TRect();
}

void InstallModeHooks(PanecastMainHooks& Hooks)
{
    Hooks.SelectArea = CbtnSelectAreaClick;
    Hooks.SelectAreaMouseDown = CbtnSelectAreaMouseDown;
    Hooks.SelectScreen = [](TFormQIVPCMain& form) { CbtnSelectScreenClick(form, true); };
    Hooks.SelectWindow = CbtnSelectWindowClick;
    Hooks.ToggleDrawing = CbtnDrawingClick;
    Hooks.OpenSettings = [](TFormQIVPCMain& form) {
        // The dialog is looked up at the moment of the click, so its hook may be set after this
        // function has run. Without a hook, or when it returns null, the command does nothing.
        const auto& dialog = MainWindowHooks().SettingsDialog;
        if (IPanecastSettingsDialog* d = dialog ? dialog(form) : nullptr) {
            CbtnSettingsClick(form, *d);
        }
    };
    Hooks.SelectionModeChanging = SelectionModeChanging;
    Hooks.SelectionModeChanged = SelectionModeChanged;
    Hooks.SelectionRectChanged = SelectionRectChanged;
}
