#pragma once

// Window DCs (GetDC and GetWindowDC with a window, platform/win/gdi/WinGdi.h) over the class
// library's windows (platform-internal). The application object installs them when it is created.
//
// A window DC draws on a picture of the window as it shows now; ReleaseDC hands the picture to the
// window, which shows it at once (on the user-interface thread; a DC released on another thread
// reaches the window at that thread's next turn of the event loop) and keeps showing it, over its
// controls without a window of their own too, until it paints itself again (an invalidated area,
// an exposure), as a window drawn on through its DC does on Windows.

namespace Platform {

void InstallWindowDCs();

} // namespace Platform
