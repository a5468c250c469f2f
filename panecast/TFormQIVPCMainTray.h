#pragma once

// The screen recorder's main window and the tray: the tray icon with its menu (start, pause,
// continue and stop a take, the sound and mouse-cursor options, the drawing actions), hiding the
// window to the tray from the caption's tray button or the system menu and bringing it back, the
// capture button's hover picture, and the watching timer that pauses a running take when the
// drive of its file runs out of room.

#include "panecast/PanecastMainHooks.h"

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>

class TFormQIVPCMain;

// The tray icon, its pictures and menu, the watching timer and the capture button's pictures;
// called while the window's controls are built.
void BuildTrayControls(TFormQIVPCMain& Form);

// The tray menu opens: the option items show the settings, the sub-menus are enabled only while
// idle, and the idle window comes back from the tray.
void CpumTrayPopup(TFormQIVPCMain& Form);
// The tray menu closed: the window under the notification area's top-left redraws its frame.
void CpumTrayMenuClose(TFormQIVPCMain& Form);
void CpmiTrayShowClick(TFormQIVPCMain& Form);
void CpmiTrayStartClick(TFormQIVPCMain& Form);
// The option items store their new check state as -1 (checked) or 0.
void CpmiTraySoundAudioClick(TFormQIVPCMain& Form);
void CpmiTraySoundClicksClick(TFormQIVPCMain& Form);
void CpmiTrayMouseCursorClick(TFormQIVPCMain& Form);
void CpmiTrayMouseHighlightClick(TFormQIVPCMain& Form);
void CpmiTrayMouseClicksClick(TFormQIVPCMain& Form);

// The skinned caption's buttons (only "traybutton" is handled) and the system menu's first item.
void CsknFormMouseUpEvent(TFormQIVPCMain& Form, const UnicodeString& IDName);
void CpmiSystemMinClick(TFormQIVPCMain& Form);
void CsknFormSkinMenuOpen(TFormQIVPCMain& Form);

void CbtnCaptureMouseEnter(TFormQIVPCMain& Form);
void CbtnCaptureMouseLeave(TFormQIVPCMain& Form);

// The tray items and the icon's cycling for the window's state: idle, recording or paused.
void ShowTrayState(TFormQIVPCMain& Form);
// The tray menu taken off the icon while a dialog of the take is open, and put back.
void DetachTrayMenu(TFormQIVPCMain& Form);
void AttachTrayMenu(TFormQIVPCMain& Form);
// The tray menu off the icon for the guard's life and put back however the scope is left, so that
// a dialog that throws never leaves the icon without its menu.
class TrayMenuDetached
{
public:
    explicit TrayMenuDetached(TFormQIVPCMain& Form) : form_(Form) { DetachTrayMenu(form_); }
    ~TrayMenuDetached() { AttachTrayMenu(form_); }
    TrayMenuDetached(const TrayMenuDetached&) = delete;
    TrayMenuDetached& operator=(const TrayMenuDetached&) = delete;

private:
    TFormQIVPCMain& form_;
};

// Once a second while a take runs: a take short of room is paused and the user told why.
void CtmrWatchingTimer(TFormQIVPCMain& Form);
// Asks the free bytes of the take's drive (kept in the window; a failed query keeps the last
// ones) and whether they are more than the running threshold of the format.
bool HasEnoughFreeSpace(TFormQIVPCMain& Form);
// The free-space warning: the take was paused for lack of room on its drive.
void ShowFreeSpaceMessage(TFormQIVPCMain& Form);

// While a take runs the window only flies to the tray and hides there (the selection stays as it
// is); "Show" is offered while it is hidden.
void HideWhileRecording(TFormQIVPCMain& Form);
// The idle window to the tray and back; the tray icon's clicks.
void HideToTray(TFormQIVPCMain& Form);
void RestoreFromTray(TFormQIVPCMain& Form);
void CicnTrayClick(TFormQIVPCMain& Form);
void CicnTrayDblClick(TFormQIVPCMain& Form);
// The flight of the window's caption to the tray (ToTray) or back.
void AnimateTrayTransition(bool ToTray, TFormQIVPCMain& Form);
// The rectangle of the notification area the window flies to.
TRect TrayAreaRect();

// Fills the hooks of the tray's hide and restore.
void InstallTrayHooks(PanecastMainHooks& Hooks);
