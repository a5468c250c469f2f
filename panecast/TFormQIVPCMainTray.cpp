#include "panecast/TFormQIVPCMainTray.h"

#include "panecast/CaptureFreeSpace.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Messagedialog.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TSettings.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinDesktopWindows.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinWindows.h"

#include <algorithm>

namespace {

constexpr int IconWarning = 1;
// The tray icon's pictures: a red disc on navy, the disc pulsing while recording.
constexpr TColor TrayBackground = 0x582818;
constexpr TColor TrayDisc = 0x0000DC;
constexpr int TrayDiscRadii[] = {6, 5, 4, 5};

bool Paused(const TFormQIVPCMain& Form)
{
    const auto& hook = MainWindowHooks().CapturePaused;
    return hook && hook(Form);
}

// Whether a take has started: the capture button goes down as soon as a start is tried, but the
// tray shows its recording items only once the grabber runs. During the start question there is
// no take to finish or show.
bool TakeRunning(const TFormQIVPCMain& Form)
{
    return Form.Recording() && Form.CpmiTrayStop->Visible();
}

int16_t CheckState(const TMenuItem* Item)
{
    return Item->Checked() ? int16_t(-1) : int16_t(0);
}

void DrawDisc(TBitmap& Picture, int Size, TColor Background, TColor Disc, int Radius)
{
    Picture.SetSize(Size, Size);
    TCanvas* canvas = Picture.Canvas();
    canvas->Brush()->SetColor(Background);
    canvas->FillRect(TRect(0, 0, Size, Size));
    canvas->Brush()->SetColor(Disc);
    canvas->Pen()->SetColor(Disc);
    const int c = Size / 2;
    canvas->Ellipse(c - Radius, c - Radius, c + Radius, c + Radius);
}

TMenuItem* AddItem(TFormQIVPCMain& Form, TMenuItem* Parent, const char16_t* Name, const char16_t* Caption)
{
    auto* item = new TMenuItem(&Form);
    if (Name != nullptr) {
        item->SetName(Name);
    }
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
}

void AddLine(TFormQIVPCMain& Form, TMenuItem* Parent)
{
    AddItem(Form, Parent, nullptr, cLineCaption);
}

// The program's main window leaves and comes back through the tray icon; another window (a
// test's) directly. When no tray took the icon, a hidden main window could not be brought back:
// it is minimised instead, and the desktop's window list restores it.
void HideThroughTray(TFormQIVPCMain& Form)
{
    if (Application->MainForm() == &Form && !Form.CicnTray->InTray()) {
        Form.SetWindowState(wsMinimized);
    } else if (Application->MainForm() == &Form) {
        Form.CicnTray->HideMainForm();
    } else {
        Form.Hide();
    }
}

void ShowThroughTray(TFormQIVPCMain& Form)
{
    if (Form.WindowState() == wsMinimized) {
        Form.SetWindowState(wsNormal);
    }
    if (Application->MainForm() == &Form) {
        Form.CicnTray->ShowMainForm();
    } else {
        Form.Show();
    }
}

void ShowWhileRecording(TFormQIVPCMain& Form)
{
    if (!Form.Visible() || Form.WindowState() == wsMinimized) {
        AnimateTrayTransition(false, Form);
        ShowThroughTray(Form);
    }
    Form.CpmiTrayShow->SetEnabled(!Form.Visible());
}

} // namespace

void HideWhileRecording(TFormQIVPCMain& Form)
{
    AnimateTrayTransition(true, Form);
    HideThroughTray(Form);
    Form.CpmiTrayShow->SetEnabled(!Form.Visible());
}

void BuildTrayControls(TFormQIVPCMain& Form)
{
    TFormQIVPCMain* form = &Form;
    Form.CimlTray = Make<TImageList>(&Form, u"CimlTray");
    Form.CimlTray->SetSize(16, 16);
    for (int radius : TrayDiscRadii) {
        TBitmap picture;
        DrawDisc(picture, 16, TrayBackground, TrayDisc, radius);
        Form.CimlTray->Add(&picture, nullptr);
    }
    Form.CimlCapture = Make<TImageList>(&Form, u"CimlCapture");
    Form.CimlCapture->SetSize(16, 16);
    for (TColor disc : {TColor(0x000099), TColor(0x3030FF)}) {
        TBitmap picture;
        DrawDisc(picture, 16, clOlive, disc, 6);
        Form.CimlCapture->Add(&picture, nullptr);
    }

    Form.CpumTray = Make<TspSkinPopupMenu>(&Form, u"CpumTray");
    TMenuItem* items = Form.CpumTray->Items();
    Form.CpmiTrayShow = AddItem(Form, items, u"CpmiTrayShow", u"Show");
    Form.CpmiTrayShow->SetVisible(false);
    AddLine(Form, items);
    Form.CpmiTrayStart = AddItem(Form, items, u"CpmiTrayStart", u"Start Capture");
    Form.CpmiTrayPause = AddItem(Form, items, u"CpmiTrayPause", u"Pause Capture");
    Form.CpmiTrayPause->SetVisible(false);
    Form.CpmiTrayContinue = AddItem(Form, items, u"CpmiTrayContinue", u"Continue Capture");
    Form.CpmiTrayContinue->SetVisible(false);
    Form.CpmiTrayStop = AddItem(Form, items, u"CpmiTrayStop", u"Stop Capture");
    Form.CpmiTrayStop->SetVisible(false);
    AddLine(Form, items);
    Form.CpmiTraySound = AddItem(Form, items, u"CpmiTraySound", u"Sound");
    Form.CpmiTraySoundAudio = AddItem(Form, Form.CpmiTraySound, u"CpmiTraySoundAudio", u"Record Sound");
    Form.CpmiTraySoundClicks =
        AddItem(Form, Form.CpmiTraySound, u"CpmiTraySoundClicks", u"Add Mouse Click Sound");
    Form.CpmiTrayMouse = AddItem(Form, items, u"CpmiTrayMouse", u"Mouse Cursor");
    Form.CpmiTrayMouseCursor =
        AddItem(Form, Form.CpmiTrayMouse, u"CpmiTrayMouseCursor", u"Include Mouse Cursor");
    Form.CpmiTrayMouseHighlight =
        AddItem(Form, Form.CpmiTrayMouse, u"CpmiTrayMouseHighlight", u"Highlight Mouse Cursor");
    Form.CpmiTrayMouseClicks = AddItem(Form, Form.CpmiTrayMouse, u"CpmiTrayMouseClicks", u"Highlight Clicks");
    AddLine(Form, items);
    Form.CpmiTrayDrawing = AddItem(Form, items, u"CpmiTrayDrawing", u"Drawing");
    Form.CpmiTrayDrawing->SetEnabled(false);
    for (TMenuItem* option : {Form.CpmiTraySoundAudio, Form.CpmiTraySoundClicks, Form.CpmiTrayMouseCursor,
                              Form.CpmiTrayMouseHighlight, Form.CpmiTrayMouseClicks}) {
        option->SetAutoCheck(true);
    }
    Form.CpumTray->OnPopup = [form](TObject*) { CpumTrayPopup(*form); };
    Form.CpumTray->OnMenuClose = [form](TObject*) { CpumTrayMenuClose(*form); };
    Form.CpmiTrayShow->OnClick = [form](TObject*) { CpmiTrayShowClick(*form); };
    Form.CpmiTrayStart->OnClick = [form](TObject*) { CpmiTrayStartClick(*form); };
    for (TMenuItem* pause : {Form.CpmiTrayPause, Form.CpmiTrayContinue}) {
        pause->OnClick = [form](TObject*) { form->CbtnPause->OnClick(form->CbtnPause); };
    }
    Form.CpmiTrayStop->OnClick = [form](TObject*) { form->CbtnStop->OnClick(form->CbtnStop); };
    Form.CpmiTraySoundAudio->OnClick = [form](TObject*) { CpmiTraySoundAudioClick(*form); };
    Form.CpmiTraySoundClicks->OnClick = [form](TObject*) { CpmiTraySoundClicksClick(*form); };
    Form.CpmiTrayMouseCursor->OnClick = [form](TObject*) { CpmiTrayMouseCursorClick(*form); };
    Form.CpmiTrayMouseHighlight->OnClick = [form](TObject*) { CpmiTrayMouseHighlightClick(*form); };
    Form.CpmiTrayMouseClicks->OnClick = [form](TObject*) { CpmiTrayMouseClicksClick(*form); };

    Form.CicnTray = Make<TspSkinTrayIcon>(&Form, u"CicnTray");
    Form.CicnTray->SetIcons(Form.CimlTray);
    Form.CicnTray->SetAnimateInterval(50);
    Form.CicnTray->SetPopupMenu(Form.CpumTray);
    Form.CicnTray->OnClick = [form](TObject*) { CicnTrayClick(*form); };
    Form.CicnTray->OnDblClick = [form](TObject*) { CicnTrayDblClick(*form); };

    Form.CtmrWatching = Make<TTimer>(&Form, u"CtmrWatching");
    Form.CtmrWatching->SetEnabled(false);
    Form.CtmrWatching->SetInterval(1000);
    Form.CtmrWatching->SetOnTimer([form](TObject*) { CtmrWatchingTimer(*form); });

    TBitmap normal;
    Form.CimlCapture->GetBitmap(0, &normal);
    Form.CbtnCapture->SetGlyph(&normal);
    Form.CbtnCapture->OnMouseEnter = [form](TObject*) { CbtnCaptureMouseEnter(*form); };
    Form.CbtnCapture->OnMouseLeave = [form](TObject*) { CbtnCaptureMouseLeave(*form); };
    Form.CsknForm->OnMouseUpEvent = [form](const UnicodeString& IDName, int, int, TObject*, TMouseButton) {
        CsknFormMouseUpEvent(*form, IDName);
    };
    Form.CsknForm->OnSkinMenuOpen = [form](TObject*) { CsknFormSkinMenuOpen(*form); };
}

// ---- The tray menu -------------------------------------------------------------------------------

void CpumTrayPopup(TFormQIVPCMain& Form)
{
    const bool recording = Form.Recording();
    const bool grabCursor = Settings != nullptr && Settings->GrabCursor != 0;
    if (Settings != nullptr) {
        Form.CpmiTraySoundAudio->SetChecked(Settings->GrabSound != 0);
        Form.CpmiTraySoundClicks->SetChecked(Settings->AddClicks != 0);
        Form.CpmiTrayMouseCursor->SetChecked(grabCursor);
        Form.CpmiTrayMouseHighlight->SetChecked(Settings->HighlightCursor != 0 && grabCursor);
        Form.CpmiTrayMouseClicks->SetChecked(Settings->HighlightClicks != 0 && grabCursor);
    }
    Form.CpmiTrayMouseHighlight->SetEnabled(grabCursor);
    Form.CpmiTrayMouseClicks->SetEnabled(grabCursor);
    Form.CpmiTraySound->SetEnabled(!recording);
    Form.CpmiTrayMouse->SetEnabled(!recording);
    if (!recording) {
        RestoreFromTray(Form);
    }
}

void CpumTrayMenuClose(TFormQIVPCMain&)
{
    // The taskbar may leave the menu's shadow on the notification area: the window there redraws
    // its frame.
    HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
    HWND notify = taskbar != nullptr ? FindWindowExW(taskbar, nullptr, u"TrayNotifyWnd", nullptr) : nullptr;
    RECT bar{}, area{};
    if (notify == nullptr || !GetWindowRect(taskbar, &bar) || !GetWindowRect(notify, &area)) {
        return;
    }
    if (HWND under = WindowFromPoint(POINT{area.left, bar.top})) {
        SetWindowPos(under, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CpmiTrayShowClick(TFormQIVPCMain& Form)
{
    if (!Form.CpmiTrayShow->Visible() || !Form.CpmiTrayShow->Enabled()) {
        return;
    }
    if (Form.Recording()) {
        ShowWhileRecording(Form);
    } else {
        RestoreFromTray(Form);
    }
}

void CpmiTrayStartClick(TFormQIVPCMain& Form)
{
    Form.CbtnCapture->SetDown(true);
    if (Form.CbtnCapture->OnClick) {
        Form.CbtnCapture->OnClick(Form.CbtnCapture);
    }
}

void CpmiTraySoundAudioClick(TFormQIVPCMain& Form)
{
    if (Settings != nullptr) {
        Settings->GrabSound = CheckState(Form.CpmiTraySoundAudio);
    }
}

void CpmiTraySoundClicksClick(TFormQIVPCMain& Form)
{
    if (Settings != nullptr) {
        Settings->AddClicks = CheckState(Form.CpmiTraySoundClicks);
    }
}

void CpmiTrayMouseCursorClick(TFormQIVPCMain& Form)
{
    if (Settings != nullptr) {
        Settings->GrabCursor = CheckState(Form.CpmiTrayMouseCursor);
    }
}

void CpmiTrayMouseHighlightClick(TFormQIVPCMain& Form)
{
    if (Settings != nullptr) {
        Settings->HighlightCursor = CheckState(Form.CpmiTrayMouseHighlight);
    }
}

void CpmiTrayMouseClicksClick(TFormQIVPCMain& Form)
{
    if (Settings != nullptr) {
        Settings->HighlightClicks = CheckState(Form.CpmiTrayMouseClicks);
    }
}

void ShowTrayState(TFormQIVPCMain& Form)
{
    const bool recording = Form.Recording();
    const bool paused = recording && Paused(Form);
    Form.CpmiTrayShow->SetVisible(recording);
    Form.CpmiTrayShow->SetEnabled(recording && !Form.Visible());
    Form.CpmiTrayStart->SetVisible(!recording);
    Form.CpmiTrayPause->SetVisible(recording && !paused);
    Form.CpmiTrayContinue->SetVisible(recording && paused);
    Form.CpmiTrayStop->SetVisible(recording);
    // Stopping the cycling shows the first picture again.
    Form.CicnTray->SetAnimated(recording && !paused);
}

void DetachTrayMenu(TFormQIVPCMain& Form)
{
    Form.CicnTray->SetPopupMenu(nullptr);
}

void AttachTrayMenu(TFormQIVPCMain& Form)
{
    Form.CicnTray->SetPopupMenu(Form.CpumTray);
}

// ---- The caption's tray button and the capture button --------------------------------------------

void CsknFormMouseUpEvent(TFormQIVPCMain& Form, const UnicodeString& IDName)
{
    if (IDName != u"traybutton") {
        return;
    }
    if (Form.Recording()) {
        HideWhileRecording(Form);
    } else {
        HideToTray(Form);
    }
}

void CpmiSystemMinClick(TFormQIVPCMain& Form)
{
    CsknFormMouseUpEvent(Form, u"traybutton");
}

void CsknFormSkinMenuOpen(TFormQIVPCMain& Form)
{
    TspSkinPopupMenu* menu = Form.CsknForm->SkinMenu();
    if (menu == nullptr || menu->Items()->Count() == 0) {
        return;
    }
    TFormQIVPCMain* form = &Form;
    menu->Items()->Items(0)->OnClick = [form](TObject*) { CpmiSystemMinClick(*form); };
}

void CbtnCaptureMouseEnter(TFormQIVPCMain& Form)
{
    if (!Form.CbtnCapture->Enabled()) {
        return;
    }
    TBitmap picture;
    if (Form.CimlCapture->GetBitmap(1, &picture)) {
        Form.CbtnCapture->SetGlyph(&picture);
    }
}

void CbtnCaptureMouseLeave(TFormQIVPCMain& Form)
{
    TBitmap picture;
    if (Form.CimlCapture->GetBitmap(0, &picture)) {
        Form.CbtnCapture->SetGlyph(&picture);
    }
}

// ---- The watching timer --------------------------------------------------------------------------

bool HasEnoughFreeSpace(TFormQIVPCMain& Form)
{
    // A failed query keeps the last free bytes known.
    const auto& query = RecordingFreeSpace();
    const int64_t free = query ? query(Form.FCaptureRoot) : DiskFreeBytesAvailable(Form.FCaptureRoot);
    if (free >= 0) {
        Form.FFreeBytes = free;
    }
    return Form.FFreeBytes > RunningFreeBytesNeeded(CaptureFormat());
}

void ShowFreeSpaceMessage(TFormQIVPCMain& Form)
{
    ShowAreaMessage(Form, SafeFormat(Form.msgFreeDiskSpace, CaptureDriveShown(Form.FCaptureRoot)),
                    IconWarning);
}

void CtmrWatchingTimer(TFormQIVPCMain& Form)
{
    if (!Form.Recording()) {
        Form.CtmrWatching->SetEnabled(false);
        return;
    }
    if (HasEnoughFreeSpace(Form)) {
        return;
    }
    if (!Paused(Form)) {
        try {
            Call(MainWindowHooks().PauseCapture, Form);
        } catch (const Exception&) {
            // A grabber that will not pause: the user is still told why it should.
        }
    }
    // The pause stops the timer; should the take run on, it waits while the message is up, so the
    // message never stacks up once a second.
    const bool watching = Form.CtmrWatching->Enabled();
    Form.CtmrWatching->SetEnabled(false);
    ShowFreeSpaceMessage(Form);
    if (watching && Form.Recording() && !Paused(Form)) {
        Form.CtmrWatching->SetEnabled(true);
    }
}

// ---- The idle window and the tray ----------------------------------------------------------------

void AnimateTrayTransition(bool, TFormQIVPCMain&)
{
    // The desktop draws no caption animation between a window and the tray and has no setting
    // for one, so the window goes to the tray and comes back from it at once.
}

TRect TrayAreaRect()
{
    HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
    RECT r{};
    if (taskbar != nullptr) {
        if (HWND notify = FindWindowExW(taskbar, nullptr, u"TrayNotifyWnd", nullptr)) {
            if (GetWindowRect(notify, &r)) {
                return TRect(r);
            }
        }
    }
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        const TRect t(bar.rc);
        if (bar.uEdge == ABE_LEFT || bar.uEdge == ABE_RIGHT) {
            return TRect(t.left, t.bottom - 100, t.right, t.bottom - 16);
        }
        return TRect(t.right - 100, t.top, t.right - 16, t.bottom);
    }
    if (taskbar != nullptr && GetWindowRect(taskbar, &r)) {
        const TRect t(r);
        return TRect(std::max(t.left, t.right - 150), std::max(t.top, t.bottom - 30), t.right, t.bottom);
    }
    const TRect work = Screen->WorkAreaRect();
    return TRect(work.right - 150, work.bottom - 30, work.right, work.bottom);
}

void HideToTray(TFormQIVPCMain& Form)
{
    if (Form.FHiddenToTray) {
        return;
    }
    AnimateTrayTransition(true, Form);
    if (Form.Selection()) {
        Form.Selection()->SetMode(smNone);
    }
    HideThroughTray(Form);
    Form.FHiddenToTray = true;
}

void RestoreFromTray(TFormQIVPCMain& Form)
{
    if (Form.FHiddenToTray) {
        AnimateTrayTransition(false, Form);
        if (Form.Selection()) {
            Form.Selection()->SetMode(smArea);
        }
        ShowThroughTray(Form);
        Form.FHiddenToTray = false;
        return;
    }
    if (Form.WindowState() == wsMinimized) {
        Form.SetWindowState(wsNormal);
    }
    Form.Show();
    Form.BringToFront();
    SetForegroundWindow(Form.Handle());
}

void CicnTrayClick(TFormQIVPCMain& Form)
{
    if (TakeRunning(Form)) {
        Call(MainWindowHooks().FinishCapture, Form, true);
        return;
    }
    RestoreFromTray(Form);
}

void CicnTrayDblClick(TFormQIVPCMain& Form)
{
    if (TakeRunning(Form)) {
        ShowWhileRecording(Form);
        return;
    }
    RestoreFromTray(Form);
}

void InstallTrayHooks(PanecastMainHooks& Hooks)
{
    Hooks.HideToTray = HideToTray;
    Hooks.RestoreFromTray = RestoreFromTray;
}
