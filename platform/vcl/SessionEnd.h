#pragma once

// The end of the desktop session as the programs' windows know it: WM_QUERYENDSESSION and then
// WM_ENDSESSION sent to every form. Two sources raise it once `WatchSessionEnd` has run (the
// application's message loop runs it): the session manager's commit-data request (log-off), and
// systemd-logind's PrepareForShutdown(true) on the system bus, which a delay inhibitor
// ("shutdown:sleep", mode "delay") holds back until the windows have been told; the inhibitor is
// let go then, and also before a suspend (PrepareForSleep), taken again after it.
//
// ORBELLE_LOGIND_BUS, when set, is the D-Bus address that stands in for the system bus (tests
// run a private bus with a fake logind on it).

#include "platform/vcl/Messages.h"
#include "platform/win/Export.h"

namespace Platform {

// Sends WM_QUERYENDSESSION (lParam 0) to every form and then WM_ENDSESSION with wParam TRUE, or
// FALSE when `canCancel` and a form answered 0. Returns whether the session ends. Runs on the
// main thread.
PLATFORM_API bool EndSession(bool canCancel);

// Starts the watch, once per process; does nothing without a bus or a logind.
PLATFORM_API void WatchSessionEnd();

} // namespace Platform
