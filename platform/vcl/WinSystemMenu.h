#pragma once

// A window's system menu (the window menu of its frame: restore, move, size, minimise, maximise,
// close). The window manager draws and runs that menu on X11, so a program does not own its
// entries; what it can say is which of them the window takes. Greying or deleting an entry here
// takes the matching function away from the window in its _MOTIF_WM_HINTS ("size" the resizing,
// "move" the moving, "minimize", "maximize", "close"; "restore" has none), which a window manager
// that honours those hints (openbox and most others) shows by leaving the entry, and its caption
// button, out of its window menu and refusing the command. The hints are written again whenever
// the class library rewrites them (a change of the window's frame), so the entries stay away.
// Only top-level windows of the class library (forms) have one; calls on the user-interface
// thread.

#include "platform/vcl/WinUser.h"

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MAXIMIZE 0xF030
#define SC_RESTORE 0xF120

#define ERROR_INVALID_MENU_HANDLE 1401L

#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L

// The window's system menu, which the calls below change; bRevert TRUE puts back the whole menu
// and answers null. Null with ERROR_INVALID_WINDOW_HANDLE for a handle that is no form.
PLATFORM_API HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// Greys (MF_GRAYED or MF_DISABLED) or enables an entry, by command (MF_BYCOMMAND) or position
// (MF_BYPOSITION; the separator before "close" counts): the entry's former state (MF_ENABLED,
// MF_GRAYED or MF_DISABLED), or -1 when the menu has no such entry.
PLATFORM_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Removes an entry; FALSE with ERROR_INVALID_PARAMETER when the menu has no such entry (or
// ERROR_INVALID_MENU_HANDLE for a handle that is no system menu).
PLATFORM_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
