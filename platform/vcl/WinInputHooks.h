#pragma once

// The desktop-wide low-level input hooks (SetWindowsHookExW with WH_MOUSE_LL or WH_KEYBOARD_LL,
// platform/vcl/WinWindows.h) on the X11 session: the hook sees the pointer's moves, the buttons,
// the wheel and the keys of every program on the display, read from the X Input extension's raw
// events. As on Windows, the procedure runs on the thread that set the hook, from its event loop
// (a thread without a running event loop sees nothing), with HC_ACTION, the mouse or key message
// in wParam and an MSLLHOOKSTRUCT or KBDLLHOOKSTRUCT in lParam. X delivers input to its programs
// without asking the hooks, so a hook cannot swallow an event: what the procedure answers is not
// read. On a session without X11 SetWindowsHookExW fails with ERROR_ACCESS_DENIED.

#include "platform/vcl/WinWindows.h"

#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14

#define WM_MOUSEHWHEEL 0x020Eu
#define WM_XBUTTONDOWN 0x020Bu
#define WM_XBUTTONUP 0x020Cu

#define LLMHF_INJECTED 0x00000001
#define LLKHF_UP 0x00000080

struct MSLLHOOKSTRUCT
{
    POINT pt;        // screen coordinates
    DWORD mouseData; // the wheel's delta (a multiple of WHEEL_DELTA) in the high word
    DWORD flags;
    DWORD time; // milliseconds of the display's clock
    ULONG_PTR dwExtraInfo;
};
using PMSLLHOOKSTRUCT = MSLLHOOKSTRUCT*;

struct KBDLLHOOKSTRUCT
{
    DWORD vkCode;   // 0 for a key without a virtual key
    DWORD scanCode; // the display's key code
    DWORD flags;    // LLKHF_UP for a release
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
using PKBDLLHOOKSTRUCT = KBDLLHOOKSTRUCT*;

namespace Platform::InputHooks {

// The low-level part of SetWindowsHookExW and UnhookWindowsHookEx (platform-internal).
HHOOK Set(int kind, HOOKPROC proc);
// Whether hook was a low-level hook (and is gone now).
bool Remove(HHOOK hook);

} // namespace Platform::InputHooks
