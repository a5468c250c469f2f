#pragma once

// Window handles and messages.
//
// Window handles are 32-bit values from the platform's window table: bits 20..30 hold the
// process's slot + 1, bits 0..19 a counter within the process. A slot (0..2046, the first free
// one from the process id modulo 2047) is claimed in the user's runtime folder as the lock file
// "hwnd-slots/<slot>", held locked for the life of the process and holding its process id, so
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
