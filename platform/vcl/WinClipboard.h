#pragma once

// The Windows clipboard calls over the desktop's clipboard (Qt's), for text: CF_UNICODETEXT, and
// CF_TEXT / CF_OEMTEXT converted through the ANSI / OEM code page. Data moves in global memory
// blocks (platform/win/WinGlobalMemory.h), zero-terminated as on Windows.
//
// The clipboard is the user-interface thread's: the calls fail (FALSE or null) on other threads
// and without an application object, with ERROR_NOT_SUPPORTED. Opening it again while it is open
// succeeds and one CloseClipboard closes it. Calls that need it open fail with
// ERROR_CLIPBOARD_NOT_OPEN otherwise.

#include "platform/win/Export.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinTypes.h"

#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_OEMTEXT 7u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define CF_HDROP 15u

PLATFORM_API BOOL OpenClipboard(HWND hWndNewOwner);
// Frees the blocks GetClipboardData handed out while the clipboard was open.
PLATFORM_API BOOL CloseClipboard();
// Clears the desktop's clipboard; this program becomes its owner.
PLATFORM_API BOOL EmptyClipboard();
// Needs no open clipboard.
PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
// A block owned by the clipboard, valid until CloseClipboard; null when there is no text (or
// the format is not a text format).
PLATFORM_API HANDLE GetClipboardData(UINT uFormat);
// Puts the text of hMem (up to its terminating zero, at most the block's size) on the desktop's
// clipboard, replacing what was there. The clipboard owns hMem from then on and frees it at the
// next EmptyClipboard; the caller must not free it. Null on failure (ERROR_NOT_SUPPORTED for a
// format other than text or a null block, which would ask for delayed rendering;
// ERROR_INVALID_HANDLE for a block that is not one); the block then stays the caller's.
PLATFORM_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
