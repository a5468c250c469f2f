#pragma once

// System-wide hot keys (RegisterHotKey) on the X11 session: a registered combination is grabbed on
// the root window, so it reaches the registering window as WM_HOTKEY whichever program has the
// focus, and no other program sees it. A combination another client of the display holds (another
// program's hot key, the desktop's own shortcuts) cannot be registered, as on Windows. On a
// session without X11 RegisterHotKey fails with ERROR_ACCESS_DENIED (platform/win/WinInput.h).

#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"

#define WM_HOTKEY 0x0312u

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

// Registers the combination of modifiers and virtual key as hot key id of the window; each press
// posts WM_HOTKEY (wParam id, lParam MAKELPARAM(modifiers without MOD_NOREPEAT, vk)) to hWnd.
// MOD_NOREPEAT drops the presses the keyboard repeats while the key is held. FALSE with
// ERROR_HOTKEY_ALREADY_REGISTERED when the window has the id already or when this or another
// program holds the combination, ERROR_INVALID_WINDOW_HANDLE for a handle that names no window
// (the thread's message queue, a null window, has no handle here), ERROR_INVALID_PARAMETER for a
// key the keyboard has no key for or unknown modifier bits.
PLATFORM_API BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
// FALSE with ERROR_HOTKEY_NOT_REGISTERED when the window has no hot key id.
PLATFORM_API BOOL UnregisterHotKey(HWND hWnd, int id);
