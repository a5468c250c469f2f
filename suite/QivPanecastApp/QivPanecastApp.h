#pragma once

// The screen recorder's hook library: the desktop's mouse and keys, and one watched window,
// posted as messages to a window of the caller's. The program imports it by name: the shared
// library QivPanecastApp.so beside the platform's libraries, linked or loaded with
// LoadLibraryW(u"QivPanecastApp.so"), its four calls found by their names. All four belong on
// the user-interface thread, whose event loop delivers what the hooks see.

#include "platform/vcl/Messages.h"
#include "platform/win/WinTypes.h"

extern "C" {

// From now until _RemoveHookMouse, every mouse message the desktop sees (moves, buttons, wheel)
// is posted to notify as mouseMessage, with the mouse message's id in wParam and the pointer's
// screen position in lParam (x in the low 16 bits, y in the high 16 bits, each signed); every key
// press as keyboardMessage, with the virtual key in wParam. A second call replaces the first.
// FALSE when the hooks cannot be set (no X11 session: the last error says so).
using SetHookMouseProc = BOOL (*)(UINT mouseMessage, UINT keyboardMessage, HWND notify);
using RemoveHookMouseProc = void (*)();
// From now until _RemoveHookWindow, what happens to the top-level window watched is posted to
// notify as message: WM_DESTROY in wParam when it is gone (the watch ends then),
// WM_WINDOWPOSCHANGED when it has moved, changed its size or been shown again. The display tells
// of each change as it happens (the window's structure events, platform/vcl/WinDesktopWindows.h),
// delivered on the calling thread's event loop; a request to close it (a system command, which
// the window manager sends to the window's own program alone) is not seen. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a handle that names no window on the display, ERROR_ACCESS_DENIED
// without an X11 session.
using SetHookWindowProc = BOOL (*)(HWND watched, UINT message, HWND notify);
using RemoveHookWindowProc = void (*)();
}
