#pragma once

// Window handles and messages.
//
// Window handles are 32-bit values from the platform's window table: bits 20..30 hold the
// process's slot + 1, bits 0..19 a counter within the process. A slot (0..2046, the first free
// one from the process id modulo 2047) is claimed in the user's runtime folder as the lock file
// "hwnd-slots/<slot>", held locked for the life of the process and holding its process id (and
// the line "form" once a form's window exists, for WaitForInputIdle), so
// no two live processes of the user share one and a dead owner is recognised. A handle thus
// names its owning process, survives a trip through a command line or a 32-bit field, and is
// never 0, never negative and never one of the HWND_ constants.
//
// Messages posted to a window of this process are delivered on the event loop of the thread
// that created it; SendMessage runs the handler at once on that thread (waiting for it when
// called from another thread; a thread blocked in TThread::WaitFor still runs such messages).
// Messages posted to a window of another process of the user travel over that process's
// datagram socket in the runtime folder ("hwnd-<slot>.sock") and are posted there;
// HWND_BROADCAST reaches the top-level windows (forms and AllocateHWnd windows) of every
// process of the user. SendMessage to another process's window sends the request to that
// socket and waits for the answer on a socket of its own ("hwnd-reply-<slot>-<n>.sock") for as
// long as the other process lives (0 with ERROR_INVALID_WINDOW_HANDLE once it is gone).
// Pointers in wParam/lParam mean nothing in the other process, as on Windows.

#include "platform/vcl/Messages.h"
#include "platform/win/WinError.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinTypes.h"

#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)))
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// FALSE with ERROR_INVALID_WINDOW_HANDLE when the handle names no live window (or its process
// is gone).
PLATFORM_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The handler's result; 0 with ERROR_INVALID_WINDOW_HANDLE when the handle names no live
// window.
PLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// A window of this process: whether it exists. A window of another process: whether that
// process still runs.
PLATFORM_API BOOL IsWindow(HWND hWnd);
// Waits until the process (a handle of CreateProcessW or OpenProcess) has made its first form's
// window, the point from which it takes input: 0 then, WAIT_TIMEOUT when the time is up first,
// WAIT_FAILED when the handle names no process or the process ended without a form.
PLATFORM_API DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);
// The creating thread's id (GetCurrentThreadId's numbering); processId gets the owner's process
// id. For another process's window the thread is reported as that process's main thread. 0 for
// a handle that names no window.
PLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// A message number in 0xC000..0xFFFF, the same for the same name (case-insensitive) in every
// process of the user; 0 for an empty name.
PLATFORM_API UINT RegisterWindowMessageW(LPCWSTR lpString);
PLATFORM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

inline BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(hWnd, Msg, wParam, lParam);
}
inline LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hWnd, Msg, wParam, lParam);
}
inline UINT RegisterWindowMessage(LPCWSTR lpString)
{
    return RegisterWindowMessageW(lpString);
}
inline LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hWnd, Msg, wParam, lParam);
}

// Virtual-key codes; letters and digits are their capital ASCII codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_MULTIPLY 0x6A
#define VK_DIVIDE 0x6F
#define VK_NUMPAD0 0x60
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// Key flags of a key message's lParam, in its high word (KF_ALTDOWN << 16: Alt was held).
#define KF_ALTDOWN 0x2000

// Key states in wParam of the mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Mouse coordinates in lParam are signed 16-bit values (negative left of or above the window).
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))
#define WHEEL_DELTA 120

// Hit-test codes (the low word of WM_SETCURSOR's lParam).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// Window styles a control's CreateParams describes.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                                  \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_NOCLOSE 0x0200
#define CS_DROPSHADOW 0x00020000

// The state of a key when the message being handled was made: the high bit (negative) while
// down. Tracks Shift, Ctrl, Alt (also their left/right codes) and the mouse buttons.
PLATFORM_API SHORT GetKeyState(int nVirtKey);
// The state of a key now: the high bit while down, the low bit when it went down since the
// last call.
PLATFORM_API SHORT GetAsyncKeyState(int vKey);

// Mouse capture (one window of the process at a time): the captured window gets every mouse
// message, also while the pointer is outside it. SetCapture answers the window that held the
// capture before (or null); the window losing it gets WM_CAPTURECHANGED.
PLATFORM_API HWND SetCapture(HWND hWnd);
PLATFORM_API BOOL ReleaseCapture();
PLATFORM_API HWND GetCapture();
// The pointer's position (GetCursorPos) is the desktop's, in platform/win/WinInput.h.

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// TME_LEAVE: WM_MOUSELEAVE is posted to hwndTrack once the pointer leaves the window (its own
// area and its non-windowed children); the request ends with it and must be made again. When
// the pointer is not over the window the message is posted at once. TME_CANCEL ends a request;
// TME_QUERY fills in the present one. Hover tracking is not offered. FALSE for a handle that
// names no control.
PLATFORM_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);

// Marks a part of the window (the whole client area for a null rectangle) for repainting; the
// paint that follows has that part as its clip rectangle.
PLATFORM_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
// Paints the invalid parts of the window now.
PLATFORM_API BOOL UpdateWindow(HWND hWnd);
#include "platform/vcl/WinMonitors.h"

// Placement, finding, window classes, subclassing, hooks, regions, layered windows and the tray.
#include "platform/vcl/WinWindows.h"
