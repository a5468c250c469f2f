#pragma once

// Monitors, system metrics and the taskbar (user32 and shell32).
//
// Monitors are Qt's screens, in Qt's order, the same list as TScreen's monitors; a monitor handle
// names a place in that list and stays valid while the number of screens does not change. The work
// area of a monitor is its bounds cut to the work area the window manager publishes on the root
// window ("_NET_WORKAREA" of the current desktop); without a window manager that publishes one
// (or without X11) it is the whole monitor. On a display with several X screens (each one a desktop
// of its own, all with their origin at 0, 0), every X screen is a monitor and a window's monitor is
// the screen it is shown on.
//
// These calls read the screens through Qt: they are for the user-interface thread (and for other
// threads while the screens do not change). Without an application object one 1024 x 768 monitor
// is reported, as TScreen does.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

// ---- System metrics ----------------------------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SERVERR2 89

// SM_CXSCREEN/SM_CYSCREEN: the primary monitor's size; the virtual screen is the rectangle around
// all monitors; the scroll bars are the class library's (17 pixels); SM_SERVERR2 is 0 (no server
// release). Any other index answers 0, as Windows does for an index it does not know.
PLATFORM_API int GetSystemMetrics(int nIndex);

#define SPI_GETWORKAREA 0x0030
// X11 has no wheel setting: asking for it fails, and callers take the system's default of 3.
#define SPI_GETWHEELSCROLLLINES 0x0068

// SPI_GETWORKAREA fills the RECT at pvParam with the primary monitor's work area. Any other action
// fails with ERROR_INVALID_PARAMETER (nothing else is offered).
PLATFORM_API BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni)
{
    return SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
}

// ---- Monitors -----------------------------------------------------------------------------------

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
#define CCHDEVICENAME 32

struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

struct MONITORINFOEXW : MONITORINFO
{
    WCHAR szDevice[CCHDEVICENAME];
};

using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);

// The monitor that holds the point; when none does, as dwFlags says: null, the primary monitor,
// or the nearest one.
PLATFORM_API HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
// The monitor with the largest part of the rectangle; when none has any, as dwFlags says.
PLATFORM_API HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
// The monitor the window is shown on (for a window of this process; a form or a control inside
// it); a window on no monitor (not shown yet) is judged by its rectangle. Null with
// ERROR_INVALID_WINDOW_HANDLE for a handle that names no window of this process.
PLATFORM_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// cbSize must be that of MONITORINFO or MONITORINFOEXW (the device name is "\\.\DISPLAY<n>", n
// from 1). FALSE with ERROR_INVALID_PARAMETER for another size, ERROR_INVALID_MONITOR_HANDLE for a
// handle that names no monitor now.
PLATFORM_API BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
inline BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    return GetMonitorInfoW(hMonitor, lpmi);
}
// Calls lpfnEnum for each monitor that meets lprcClip (every monitor for a null rectangle) with
// the monitor's part of the rectangle, in the monitors' order, until it answers FALSE. Only the
// screen as a whole is offered: a DC (hdc not null) fails with ERROR_NOT_SUPPORTED.
PLATFORM_API BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData);

#ifndef ERROR_INVALID_MONITOR_HANDLE
#define ERROR_INVALID_MONITOR_HANDLE 1461L
#endif

// ---- The taskbar (shell32) ----------------------------------------------------------------------

#define ABM_GETSTATE 0x00000004
#define ABM_GETTASKBARPOS 0x00000005
#define ABE_LEFT 0
#define ABE_TOP 1
#define ABE_RIGHT 2
#define ABE_BOTTOM 3
#define ABS_AUTOHIDE 0x0000001
#define ABS_ALWAYSONTOP 0x0000002

struct APPBARDATA
{
    DWORD cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};
using PAPPBARDATA = APPBARDATA*;

// X11 has no taskbar of its own; the desktop's panels show only as the part of the primary
// monitor that the window manager keeps out of the work area. ABM_GETTASKBARPOS answers that
// strip (the widest one when panels take several edges) with its edge in uEdge and TRUE; FALSE
// when the work area is the whole monitor (no panel the shell can report). ABM_GETSTATE answers
// ABS_ALWAYSONTOP when there is such a strip, else 0. Other messages (registering an application
// bar, auto-hide bars) answer 0 with ERROR_NOT_SUPPORTED.
PLATFORM_API UINT_PTR SHAppBarMessage(DWORD dwMessage, PAPPBARDATA pData);

namespace Platform {

// The work area of Qt's screen number index (screen coordinates): its bounds cut to the window
// manager's work area of the current desktop of its X screen (the whole screen when it publishes
// none); without X11, the work area Qt reports. Empty for an index that names no screen.
PLATFORM_API RECT ScreenWorkArea(int index);

} // namespace Platform
