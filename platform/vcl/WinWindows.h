#pragma once

// Windows as user32 offers them: placement and stacking, finding windows by class and caption
// (also windows of the user's other processes), window classes for hidden windows, subclassing,
// window properties, thread message hooks, window regions and layered windows.
//
// A handle names either a control of the class library (a form or a windowed control; its Qt
// widget is the window) or a window made by CreateWindowExW from a registered class (a hidden
// window of the window table: messages, class, caption and rectangle, no pixels). Each process
// publishes the class names, captions, rectangles and visibility of its top-level windows in
// the user's runtime folder ("hwnd-names-<slot>"), so FindWindowW, GetClassNameW,
// GetWindowTextW, GetWindowRect and IsWindowVisible answer for the windows of the user's other
// processes too; placing, showing or reshaping another process's window fails with
// ERROR_ACCESS_DENIED. Windows of programs outside the suite are found and acted on through the
// X11 display (platform/vcl/WinDesktopWindows.h): FindWindowW finds them by WM_CLASS and title
// after the suite's own, and SetWindowPos, ShowWindow and SetForegroundWindow place, show, stack
// and activate them.
//
// The class name of a control's window is its class's name ("TForm", "TButton").
// All calls run on the user-interface thread, like the controls they reach.

#include "platform/vcl/WinUser.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinShell.h"

#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_SCREEN_ALREADY_LOCKED 1440L

// ---- Placement and state ----------------------------------------------------------------------

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// The SW_* show commands are the shell's (platform/win/WinShell.h).

// Moves, sizes, stacks, shows or hides the window. HWND_TOPMOST keeps a top-level window above
// the others (the window manager's "above" state), HWND_NOTOPMOST ends that, HWND_TOP raises,
// HWND_BOTTOM lowers, another handle puts the window just below that one. Without
// SWP_NOACTIVATE a shown top-level window is activated; with it the focus stays where it was.
// SWP_FRAMECHANGED repaints the whole window. Coordinates are the parent's client coordinates
// for a child, screen coordinates for a top-level window. A top-level window without a frame
// placed exactly over a monitor is that monitor's full-screen window, as the system's shell takes
// such a window: it asks the window manager for the full-screen state ("_NET_WM_STATE_FULLSCREEN"),
// which keeps it above the desktop's panels, until it is placed otherwise.
PLATFORM_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// Whether the window was visible before.
PLATFORM_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
// The window's rectangle in screen coordinates (with the window manager's frame).
PLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// (0, 0, client width, client height).
PLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL IsIconic(HWND hWnd);
// The window and all its parents are shown.
PLATFORM_API BOOL IsWindowVisible(HWND hWnd);
// Raises the window's top-level window and gives it the focus.
PLATFORM_API BOOL SetForegroundWindow(HWND hWnd);
// The active top-level window of this process, or null.
PLATFORM_API HWND GetForegroundWindow();

// Another windowed control becomes the parent (its client coordinates keep the window's left
// and top); null or the desktop window (GetDesktopWindow) makes the window a top-level window of
// its own at the same place on the same screen. The previous parent, or null.
PLATFORM_API HWND SetParent(HWND hWndChild, HWND hWndNewParent);
// The parent of a child window, the owner of a top-level one; null for none.
PLATFORM_API HWND GetParent(HWND hWnd);
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
PLATFORM_API HWND GetAncestor(HWND hwnd, UINT gaFlags);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// Siblings in the parent's order of windowed controls (top-level windows: in the order they were
// made), the owner, or the first windowed child.
PLATFORM_API HWND GetWindow(HWND hWnd, UINT uCmd);

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800
// RDW_INVALIDATE marks the rectangle (or the region, or the whole window) for painting,
// RDW_UPDATENOW/RDW_ERASENOW paint it before returning; RDW_FRAME marks the whole window.
PLATFORM_API BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Stops painting of one window until LockWindowUpdate(nullptr); FALSE with
// ERROR_SCREEN_ALREADY_LOCKED while another window is locked.
PLATFORM_API BOOL LockWindowUpdate(HWND hWndLock);

// ---- Finding windows ---------------------------------------------------------------------------

// A top-level window whose class name and caption match (case-insensitive class, exact caption;
// null matches any, an empty caption only an empty one); a class atom (MAKEINTATOM) matches the
// windows of that registered class. This process's windows first, then the other processes' of
// the suite, then other programs' windows on the display (topmost first). Null when none matches.
PLATFORM_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// The same among the children of hWndParent (top-level windows for null, message-only windows
// for HWND_MESSAGE), after hWndChildAfter.
PLATFORM_API HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
inline HWND FindWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    return FindWindowW(lpClassName, lpWindowName);
}
inline HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow)
{
    return FindWindowExW(hWndParent, hWndChildAfter, lpszClass, lpszWindow);
}
// The class name and caption, cut to nMaxCount - 1 characters; the characters copied.
PLATFORM_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
PLATFORM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
PLATFORM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
inline int GetClassName(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    return GetClassNameW(hWnd, lpClassName, nMaxCount);
}
inline int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    return GetWindowTextW(hWnd, lpString, nMaxCount);
}
inline BOOL SetWindowText(HWND hWnd, LPCWSTR lpString)
{
    return SetWindowTextW(hWnd, lpString);
}

// ---- Window classes and hidden windows ---------------------------------------------------------

using HHOOK = struct HHOOK__*;
#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// The class's atom (0xC000 and above); 0 with ERROR_CLASS_ALREADY_EXISTS for a name registered
// before, ERROR_INVALID_PARAMETER without a name or window procedure.
PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
inline ATOM RegisterClass(const WNDCLASSW* lpWndClass)
{
    return RegisterClassW(lpWndClass);
}
// FALSE with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
PLATFORM_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
// A window of a registered class: a hidden window of the window table whose messages reach the
// class's window procedure on the creating thread (HWND_MESSAGE as parent: a message-only
// window). The procedure gets WM_CREATE (with the CREATESTRUCTW) before this returns; -1 from
// it destroys the window and the call answers null. Null with ERROR_CANNOT_FIND_WND_CLASS for
// an unknown class. Such windows are never drawn: WS_VISIBLE only marks them visible.
PLATFORM_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                  int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                  HINSTANCE hInstance, LPVOID lpParam);
inline HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                           int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           LPVOID lpParam)
{
    return CreateWindowExW(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                           hMenu, hInstance, lpParam);
}
// Sends WM_DESTROY and frees the handle (its properties go with it). Windows of controls are
// freed with their controls, not here: FALSE with ERROR_ACCESS_DENIED.
PLATFORM_API BOOL DestroyWindow(HWND hWnd);

// ---- Subclassing, properties and hooks ---------------------------------------------------------

#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)

// GWLP_WNDPROC: the window procedure; setting it subclasses the window (every message, also
// the input of a control, reaches the new procedure first, which hands what it does not handle
// to the old one with CallWindowProcW). The procedure read from a control that was never
// subclassed runs the control's own message handling. GWL_EXSTYLE: WS_EX_LAYERED,
// WS_EX_TRANSPARENT (with layered: mouse input passes through), WS_EX_NOACTIVATE (never takes
// the focus), WS_EX_TOOLWINDOW (a tool window, not on the task bar); WS_EX_TOPMOST is read
// only (SetWindowPos sets it). GWL_STYLE reads the style. GWLP_USERDATA keeps a value.
// 0 with ERROR_INVALID_INDEX for other indices.
PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The 32-bit forms: a window procedure does not fit in 32 bits on this system, so GWL_WNDPROC
// fails here with ERROR_INVALID_INDEX; use the pointer forms (or SetWindowLong with the
// procedure itself, below).
PLATFORM_API LONG GetWindowLongW(HWND hWnd, int nIndex);
PLATFORM_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
inline LONG GetWindowLong(HWND hWnd, int nIndex)
{
    return GetWindowLongW(hWnd, nIndex);
}
inline LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return SetWindowLongW(hWnd, nIndex, dwNewLong);
}
// Subclassing with the procedure itself: the previous procedure.
inline WNDPROC SetWindowLong(HWND hWnd, int nIndex, WNDPROC proc)
{
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, nIndex, reinterpret_cast<LONG_PTR>(proc)));
}
inline LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    return GetWindowLongPtrW(hWnd, nIndex);
}
inline LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return SetWindowLongPtrW(hWnd, nIndex, dwNewLong);
}
PLATFORM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

// Window properties: a value per name (case-insensitive) and window, freed with the window.
PLATFORM_API BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
// The value, or null.
PLATFORM_API HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
// Removes the property and answers its value (null when there was none).
PLATFORM_API HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
inline BOOL SetProp(HWND hWnd, LPCWSTR lpString, HANDLE hData)
{
    return SetPropW(hWnd, lpString, hData);
}
inline HANDLE GetProp(HWND hWnd, LPCWSTR lpString)
{
    return GetPropW(hWnd, lpString);
}
inline HANDLE RemoveProp(HWND hWnd, LPCWSTR lpString)
{
    return RemovePropW(hWnd, lpString);
}

#define WH_CALLWNDPROC 4
#define WH_CALLWNDPROCRET 12
#define HC_ACTION 0
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
// What a WH_CALLWNDPROC hook sees (lParam), before the window procedure runs; wParam is nonzero
// when the message came from another thread.
struct CWPSTRUCT
{
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
// What a WH_CALLWNDPROCRET hook sees, after the window procedure ran.
struct CWPRETSTRUCT
{
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
// Thread hooks (dwThreadId the calling thread's id, or 0 for it): the hooks see the messages
// sent (SendMessage, also from other threads and processes) to the windows of that thread and
// the WM_CREATE and WM_DESTROY of the windows CreateWindowExW makes there, newest hook first;
// each passes the call on with CallNextHookEx. WH_MOUSE_LL and WH_KEYBOARD_LL (dwThreadId 0) see
// the whole desktop's input (platform/vcl/WinInputHooks.h). Null with ERROR_INVALID_HOOK_FILTER
// for other hook kinds, ERROR_ACCESS_DENIED for another thread's messages.
PLATFORM_API HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
PLATFORM_API BOOL UnhookWindowsHookEx(HHOOK hhk);
PLATFORM_API LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
inline HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId)
{
    return SetWindowsHookExW(idHook, lpfn, hmod, dwThreadId);
}

#define MSGFLT_ADD 1
#define MSGFLT_REMOVE 2
// Windows filters messages from programs of lower integrity; this system has no such levels,
// so every message already passes: the call succeeds and changes nothing.
PLATFORM_API BOOL ChangeWindowMessageFilter(UINT message, DWORD dwFlag);

// ---- Regions and layered windows ---------------------------------------------------------------

// The window's shape (window coordinates): outside it the window shows nothing and takes no
// input. The system owns the region afterwards (it is deleted here); null restores the full
// window. 0 on failure.
PLATFORM_API int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies the window's shape into hRgn: the region kind, or ERROR (0) when the window has none.
PLATFORM_API int GetWindowRgn(HWND hWnd, HRGN hRgn);

#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002
#define ULW_OPAQUE 0x00000004
// A layered window (WS_EX_LAYERED) of a control: LWA_ALPHA gives the whole window bAlpha's
// opacity (shown by a compositing window manager), LWA_COLORKEY cuts the key colour's pixels out
// of the window's shape, recomputed whenever the window paints anew. FALSE with
// ERROR_INVALID_PARAMETER for a window that is not layered.
PLATFORM_API BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// Shows the bitmap selected into hdcSrc (from pptSrc, size psize) as the window's picture, the
// window moved to pptDst and sized to psize when given. ULW_ALPHA with AC_SRC_ALPHA: a
// premultiplied per-pixel alpha picture, times SourceConstantAlpha (blended by a compositing
// window manager; without one the window shows the picture over black); ULW_COLORKEY: crKey's
// pixels cut out of the shape; ULW_OPAQUE: the picture as it is. FALSE with
// ERROR_INVALID_PARAMETER for a window that is not layered or a DC without a bitmap.
struct BLENDFUNCTION;
PLATFORM_API BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc,
                                      POINT* pptSrc, COLORREF crKey, BLENDFUNCTION* pblend, DWORD dwFlags);

#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinDesktopWindows.h"
#include "platform/vcl/WinHotKeys.h"
#include "platform/vcl/WinInputHooks.h"
#include "platform/vcl/WinSystemMenu.h"
#include "platform/vcl/WinTray.h"
