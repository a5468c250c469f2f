#pragma once

// The notification-area ("tray") icon on the desktop's tray (the freedesktop system tray that
// the X11 desktops and tray programs host), and the icons it shows.

#include "platform/vcl/WinUser.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIS_HIDDEN 0x00000001

struct NOTIFYICONDATAW
{
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uVersion;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// The icon (hWnd, uID): NIM_ADD shows it, NIM_MODIFY changes its icon, tip or hidden state,
// NIM_DELETE removes it. A click
// posts uCallbackMessage to hWnd with the icon's id in wParam and the mouse message in lParam:
// WM_LBUTTONDOWN and WM_LBUTTONUP for a left click, WM_LBUTTONDBLCLK then WM_LBUTTONUP for a
// double click, WM_RBUTTONDOWN and WM_RBUTTONUP for a right click, WM_MBUTTONDOWN and
// WM_MBUTTONUP for a middle click (trays report clicks only, not pointer moves). NIM_ADD fails
// with ERROR_FILE_NOT_FOUND when no tray runs on the desktop (as without a task bar), with
// ERROR_ALREADY_EXISTS for an icon added before; NIM_MODIFY and NIM_DELETE with
// ERROR_INVALID_PARAMETER for an icon never added.
//
// A tray that starts later (or again, after its program ended): as the shell does when its task bar
// is created, every window that has asked for an icon (NIM_ADD, whether it succeeded or not) is
// posted the registered message "TaskbarCreated" (RegisterWindowMessageW) on the user-interface
// thread, and adds its icon again. The tray's arrival is seen from the MANAGER message a tray
// sends to the root window when it takes the selection _NET_SYSTEM_TRAY_S<screen>.
PLATFORM_API BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);
inline BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATAW lpData)
{
    return Shell_NotifyIconW(dwMessage, lpData);
}
// Whether a tray runs on the desktop now.
PLATFORM_API bool TrayAvailable();

struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
// An icon from a colour bitmap (32-bit with alpha, or without alpha and a monochrome mask whose
// set pixels are transparent); null with ERROR_INVALID_PARAMETER without a colour bitmap.
PLATFORM_API HICON CreateIconIndirect(ICONINFO* piconinfo);
PLATFORM_API BOOL DestroyIcon(HICON hIcon);
