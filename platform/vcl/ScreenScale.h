#pragma once

// How many of the screen's physical pixels one of the windows' pixels covers: the toolkit's
// device-pixel ratio of the primary screen (from QT_SCALE_FACTOR, or the desktop's font DPI,
// Xft.dpi, over 96). The windows and their sizes are in the toolkit's logical pixels; what reads
// the screen itself (a grabber of the X server's pixels) works in physical ones.

#include "platform/win/Export.h"

namespace Platform {

// The primary screen's device-pixel ratio; 1 for a process without an application or screen.
PLATFORM_API double ScreenPixelRatio();

} // namespace Platform
