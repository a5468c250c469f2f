#pragma once

// The component's desktop-wide mouse hook: clicks of every program (WM_LBUTTONDOWN 513 to
// WM_MBUTTONDBLCLK 521) reach the grabber object registered last. The hook runs on the thread
// that installed it, from that thread's event loop.

#include "platform/win/WinTypes.h"

// Receives the clicks the hook sees, on the hook's thread.
class MouseEventReceiver
{
public:
    virtual void OnMouseEvent(UINT message, int32_t x, int32_t y) = 0;

protected:
    ~MouseEventReceiver() = default;
};

// The WH_MOUSE_LL procedure: hands a click (code >= 0, message WM_LBUTTONDOWN to WM_MBUTTONDBLCLK) to the
// registered receiver and always passes the event on.
LRESULT MouseHookProc(int code, WPARAM message, LPARAM info);

// Installs the hook when none is installed; false when the desktop offers no hook (no X11).
bool InstallMouseHook();
// Removes the hook if one is installed.
void RemoveMouseHook();
// The grabber objects' use of the hook: the first user installs it, and it stays until the last
// user goes, so one grabber's end does not take the clicks from another. Each user adds itself
// once; false when the desktop offers no hook (the user is not counted then).
bool AddMouseHookUser();
void RemoveMouseHookUser();
bool MouseHookInstalled();

// The receiver of the hook's clicks: the grabber object created last. Clearing names the
// receiver that goes, so a receiver registered after it stays.
void SetMouseHookReceiver(MouseEventReceiver* receiver);
void ClearMouseHookReceiver(MouseEventReceiver* receiver);
