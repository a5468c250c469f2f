#pragma once

// CopyImage (user32) for bitmaps: a copy of a bitmap, of its own size or stretched to another.

#include "platform/win/gdi/WinGdi.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYFROMRESOURCE 0x00004000

// IMAGE_BITMAP: a new bitmap with the picture of h, cx by cy pixels (0 keeps the width or height),
// of the same colour depth. LR_CREATEDIBSECTION makes it a DIB section (bottom-up, as Windows
// makes them), whose bits the caller may read through GetObject; LR_COPYDELETEORG deletes h
// after the copy; LR_COPYRETURNORG answers h itself when no copy is needed (same size, and a DIB
// section where one is asked for). Null with ERROR_INVALID_HANDLE for a handle that is no bitmap,
// ERROR_NOT_SUPPORTED for icons and cursors and for LR_MONOCHROME.
PLATFORM_API HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);
