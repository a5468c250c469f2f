#pragma once

// The windows of every program on the X11 display, as the window under a point (WindowFromPoint)
// and as handles that GetWindowRect, IsWindowVisible and IsIconic answer for.
//
// The windows are the window manager's stacking list ("_NET_CLIENT_LIST_STACKING" on the root
// window), or without a window manager that publishes one, the root window's mapped children in
// their stacking order. A top-level window of another program gets a handle of this process the
// first time it is found (the same handle each time after); its rectangle is read from the display
// each time it is asked for, with the window manager's frame ("_NET_FRAME_EXTENTS"). Once the
// window is gone its handle names no window. Messages posted to such a handle reach nothing, as
// messages to another program's window mean nothing here. A form of this process is answered with
// its own handle; the point over no window gives the desktop window (GetDesktopWindow).

#include "platform/vcl/WinUser.h"

#include <vector>

// The window under the point: another program's top-level window, or of this process's forms
// the deepest shown windowed control there; forms that let the mouse through (layered and
// transparent) or whose shape leaves the point out are passed over, as the system's hit test
// does. The desktop window over none; null with ERROR_ACCESS_DENIED without an X11 session.
PLATFORM_API HWND WindowFromPoint(POINT Point);

namespace Platform::DesktopWindows {

// For the window calls (platform-internal): whether the handle names another program's window
// or the desktop window, and if so its answer.
bool Rect(HWND hwnd, RECT& rect);
bool Visible(HWND hwnd, BOOL& visible);
bool Iconic(HWND hwnd, BOOL& iconic);

// This process's top-level windows that the display stacks, topmost first (the order of the
// window manager's stacking list, or of the root window's children without one); false without an
// X11 session.
bool OwnStacking(std::vector<HWND>& topFirst);
// Puts one top-level window of this process directly below another one: through the window
// manager ("_NET_RESTACK_WINDOW") when one publishes its stacking, else on the display itself;
// false when either has no X window.
bool PlaceBelow(HWND window, HWND above);

} // namespace Platform::DesktopWindows
