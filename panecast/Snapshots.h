#pragma once

// Still pictures of the selected area and the three system-wide hotkeys of the screen recorder:
// stop the recording, pause or resume it, take a snapshot. The hotkeys are registered for the
// main window under global atoms, which the window keeps while a hotkey is registered; they work
// while another program has the focus. A combination the system refuses is simply unusable.

#include "panecast/PanecastMainHooks.h"

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

class TFormQIVPCMain;

// The atom names of the three hotkeys.
inline constexpr char16_t StopHotKeyAtomName[] = u"PanecastStopHotKey";
inline constexpr char16_t PauseHotKeyAtomName[] = u"PanecastPauseHotKey";
inline constexpr char16_t SnapshotHotKeyAtomName[] = u"PanecastSnapshotHotKey";

// The filter of the snapshot's save dialog.
inline constexpr char16_t SnapshotDialogFilter[] =
    u"All Supported Images|*.bmp;*.jpg;*.jpeg;*.png|PNG (Portable Network Graphics file format)|*.png|"
    u"JPEG (Joint Photographic Expert Group file format)|*.jpg;*.jpeg|BMP (standard Windows Bitmap file "
    u"format)|*.bmp|All Files|*.*";

// Each registration unregisters the same hotkey first. The snapshot hotkey's shortcut is also
// shown in the snapshot button's hint; unregistering it puts the stored hint back.
void RegisterStopHotKey(TFormQIVPCMain& Form);
void UnregisterStopHotKey(TFormQIVPCMain& Form);
void RegisterPauseHotKey(TFormQIVPCMain& Form);
void UnregisterPauseHotKey(TFormQIVPCMain& Form);
void RegisterSnapshotHotKey(TFormQIVPCMain& Form);
void UnregisterSnapshotHotKey(TFormQIVPCMain& Form);

// WM_HOTKEY of the main window: the snapshot hotkey takes a snapshot at any time; the stop and
// pause hotkeys act only while a take is recorded.
void HotKeyMessage(TFormQIVPCMain& Form, WPARAM Id);

// Takes a snapshot of the selection's rectangle into the snapshot folder under the next free
// "Snapshot_<n>" name, or, when the settings ask for it, under the name chosen in a save dialog
// (a running recording is paused while the dialog is open). A grab that fails writes nothing.
void CbtnSnapshotClick(TFormQIVPCMain& Form);

// The first "Snapshot_<n>" of the folder (with its trailing delimiter) that nothing (file or
// folder, whatever its extension) takes, with the extension of the image format.
UnicodeString NextSnapshotFileName(const UnicodeString& Folder, int ImageFormat);
// The save dialog's filter for an extension: 2 ".png", 3 ".jpg", 4 ".bmp", else 1.
int SnapshotFilterIndex(const UnicodeString& Extension);
// The area in the screen's pixels: each coordinate times a scale factor above 1, truncated.
TRect ScaledSnapshotArea(const TRect& Area, double ScaleFactor);

// Fills the hooks of snapshots and hotkeys.
void InstallSnapshotHooks(PanecastMainHooks& Hooks);
