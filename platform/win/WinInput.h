#pragma once

// The desktop's cursor and keyboard as user32 offers them, on the X11 session
// (platform/win/WinX11Session.h): the pointer's position, its confinement to a rectangle,
// synthetic input, the desktop window's handle and the atom table that names hot keys.
//
// Coordinates are those of the X screen (the virtual screen). On a session without X11 every call
// here that reaches the desktop fails with ERROR_ACCESS_DENIED, as Windows answers when the
// session's desktop is not the input desktop; Platform::X11::UnavailableText says why.

#include "platform/win/Export.h"
#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#ifndef ERROR_HOTKEY_ALREADY_REGISTERED
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#endif
#ifndef ERROR_HOTKEY_NOT_REGISTERED
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#endif
#ifndef ERROR_INVALID_ATOM_NAME
#define ERROR_INVALID_ATOM_NAME 0x3F0L
#endif

// ---- The cursor -----------------------------------------------------------------------------------

PLATFORM_API BOOL GetCursorPos(LPPOINT lpPoint);
// Moves the pointer (into the clip rectangle when one is set).
PLATFORM_API BOOL SetCursorPos(int X, int Y);
// Keeps the pointer inside the rectangle (right and bottom exclusive) until ClipCursor(nullptr):
// a pointer moved out of it, by the user or by another program, is put back at the nearest point
// inside as soon as its move is seen. The rectangle is cut to the screen.
PLATFORM_API BOOL ClipCursor(const RECT* lpRect);
// The clip rectangle, or the whole screen when none is set.
PLATFORM_API BOOL GetClipCursor(LPRECT lpRect);
namespace Platform::Input {
// The clip rectangle while ClipCursor confines the pointer; false when none is set (for the
// class library, which reports pointer positions inside it, as the system never lets the
// pointer leave it).
PLATFORM_API bool ActiveCursorClip(RECT& rect);
} // namespace Platform::Input

// The desktop window: its DC (GetWindowDC) draws and reads the whole screen.
PLATFORM_API HWND GetDesktopWindow();

// ---- Synthetic input ------------------------------------------------------------------------------

#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2

#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008

#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_VIRTUALDESK 0x4000
#define MOUSEEVENTF_ABSOLUTE 0x8000
#ifndef WHEEL_DELTA
#define WHEEL_DELTA 120
#endif

struct MOUSEINPUT
{
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT
{
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct HARDWAREINPUT
{
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};
struct INPUT
{
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};
using LPINPUT = INPUT*;

// Plays the events into the desktop's input stream, as the user's own would arrive: keys by
// virtual key (KEYEVENTF_KEYUP releases), mouse moves (relative, or with MOUSEEVENTF_ABSOLUTE in
// 0..65535 across the screen), buttons and the wheel. The number of events played; it stops at
// the first one that cannot be (a virtual key the keyboard has no key for, scan codes and
// KEYEVENTF_UNICODE characters, hardware input: ERROR_NOT_SUPPORTED), and answers 0 with
// ERROR_INVALID_PARAMETER when cbSize is not that of INPUT.
PLATFORM_API UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize);
PLATFORM_API void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);
PLATFORM_API void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, ULONG_PTR dwExtraInfo);

// ---- Atoms ----------------------------------------------------------------------------------------

// The atom table of the process (hot-key ids and other names handed to the calls of this process):
// "#<n>" names the integer atom n (1..0xBFFF); any other name (up to 255 characters,
// case-insensitive) gets an atom from 0xC000 up, counted: each add needs a delete. 0 with
// ERROR_INVALID_PARAMETER for an empty or too long name, ERROR_INVALID_ATOM_NAME for "#0" or
// beyond 0xBFFF.
PLATFORM_API ATOM GlobalAddAtomW(LPCWSTR lpString);
// The atom of a name added before, 0 (ERROR_FILE_NOT_FOUND) when there is none.
PLATFORM_API ATOM GlobalFindAtomW(LPCWSTR lpString);
// Lowers the atom's count and frees it at 0: 0 on success; the atom itself (ERROR_INVALID_HANDLE)
// for one that names no atom. Integer atoms need no delete: 0.
PLATFORM_API ATOM GlobalDeleteAtom(ATOM nAtom);
inline ATOM GlobalAddAtom(LPCWSTR lpString)
{
    return GlobalAddAtomW(lpString);
}
inline ATOM GlobalFindAtom(LPCWSTR lpString)
{
    return GlobalFindAtomW(lpString);
}
