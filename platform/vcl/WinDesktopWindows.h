#pragma once

// The windows of every program on the X11 display, as the window under a point (WindowFromPoint)
// and as handles that FindWindowW finds and the window calls answer for and act on.
//
// The windows are the window manager's stacking list ("_NET_CLIENT_LIST_STACKING" on the root
// window), or without a window manager that publishes one, the root window's children in their
// stacking order. A top-level window of another program gets a handle of this process the first
// time it is found (the same handle each time after); its rectangle is read from the display each
// time it is asked for, with the window manager's frame ("_NET_FRAME_EXTENTS"). Once the window is
// gone its handle names no window. A form of this process is answered with its own handle; the
// point over no window gives the desktop window (GetDesktopWindow).
//
// Such a window's class name is the class of its WM_CLASS ("XTerm"; FindWindowW also matches the
// instance name, "xterm"), its caption its _NET_WM_NAME (or WM_NAME). SetWindowPos, ShowWindow and
// SetForegroundWindow act on it: under a window manager through its requests
// ("_NET_MOVERESIZE_WINDOW" with the frame's place and the client's size, "_NET_RESTACK_WINDOW",
// "_NET_WM_STATE" for top-most and maximised, "_NET_ACTIVE_WINDOW", WM_CHANGE_STATE to minimise),
// all sent as a pager's (source indication 2); without one on the display itself (configure,
// map, unmap, the input focus). WM_CLOSE or WM_SYSCOMMAND SC_CLOSE sent or posted to it asks it
// to close ("_NET_CLOSE_WINDOW"; without a window manager WM_DELETE_WINDOW, or the end of its
// client when it does not take that request), as a user's click on its close button would.

#include "platform/vcl/WinUser.h"

#include <vector>

// The window under the point: another program's top-level window, or of this process's forms
// the deepest shown windowed control there; forms that let the mouse through (layered and
// transparent) or whose shape leaves the point out are passed over, as the system's hit test
// does. The desktop window over none; null with ERROR_ACCESS_DENIED without an X11 session.
PLATFORM_API HWND WindowFromPoint(POINT Point);

#include <functional>
#include <string>

namespace Platform::DesktopWindows {

// What happened to a watched window.
enum class Change
{
    Moved, // its rectangle or visibility may have changed (ConfigureNotify, MapNotify, UnmapNotify)
    Gone   // it was destroyed (DestroyNotify); the watch has ended
};
// Watches a top-level window of the display (another program's or a form of this process) through
// the X server's structure events of it (StructureNotifyMask), as the window manager's moves of
// its frame are told to the client with a ConfigureNotify too. changed runs on the calling
// thread's event loop (the user-interface thread). The watch's id, or 0 with
// ERROR_INVALID_WINDOW_HANDLE for a handle without a window on the display (also one gone) and
// ERROR_ACCESS_DENIED without an X11 session.
PLATFORM_API int WatchWindow(HWND window, std::function<void(Change)> changed);
PLATFORM_API void UnwatchWindow(int id);

// For the window calls (platform-internal): whether the handle names another program's window
// or the desktop window, and if so its answer.
bool Rect(HWND hwnd, RECT& rect);
bool Visible(HWND hwnd, BOOL& visible);
bool Iconic(HWND hwnd, BOOL& iconic);

// For the window calls: whether the handle names another program's window.
bool IsForeign(HWND hwnd);
// Other programs' top-level windows (not this process's), topmost first: handle, WM_CLASS
// instance and class, caption. Empty without an X11 session.
struct Named
{
    HWND hwnd = nullptr;
    std::u16string instance;
    std::u16string className;
    std::u16string caption;
};
std::vector<Named> ForeignTopLevel();
// The class name (WM_CLASS's class) or caption of another program's window; false for a handle
// that names none.
bool Text(HWND hwnd, bool className, std::u16string& text);
// SetWindowPos, ShowWindow and SetForegroundWindow for another program's window (flags and
// commands as there); false with the last error set.
bool Place(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool Show(HWND hwnd, int command, BOOL& wasVisible);
bool Activate(HWND hwnd);
// Asks the window manager to end the full-screen state of a top-level window of this process
// (whatever Qt takes its state to be); nothing without one.
void EndFullScreen(HWND window);

// Keeps a top-level window of this process above some of its others (a tool bar above the
// overlays that cover the screen it works on), as the program stacks them: whenever the window
// manager publishes a stacking in which one of them stands above the window, it is asked again to
// reckon that one's layer (its "above" state anew) and to put it below the window
// ("_NET_RESTACK_WINDOW"), at most three times in a row until the active window changes. Without a
// window manager nothing is done: the display keeps the order the program raised the windows in.
// Handles that name no shown window are passed over until they do. The keeping's id, or 0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that is not a form's, ERROR_ACCESS_DENIED without an X11
// session.
PLATFORM_API int KeepAbove(HWND window, std::vector<HWND> below);
PLATFORM_API void StopKeepingAbove(int id);

// This process's top-level windows that the display stacks, topmost first (the order of the
// window manager's stacking list, or of the root window's children without one); false without an
// X11 session.
bool OwnStacking(std::vector<HWND>& topFirst);
// Puts one top-level window of this process directly below another one: through the window
// manager ("_NET_RESTACK_WINDOW") when one publishes its stacking, else on the display itself;
// false when either has no X window.
bool PlaceBelow(HWND window, HWND above);

} // namespace Platform::DesktopWindows
