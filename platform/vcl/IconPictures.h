#pragma once

// Private to the class library: the picture behind an icon handle of CreateIconIndirect
// (platform/vcl/WinTray.cpp), for the calls that draw or take apart icons.

#include "platform/win/WinTypes.h"

#include <QImage>

namespace Platform {

// The icon's picture at its largest size (non-premultiplied ARGB); null for a handle that names no
// icon of CreateIconIndirect.
QImage IconImage(HICON icon);

} // namespace Platform
