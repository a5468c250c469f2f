#pragma once

// Global memory blocks, as the clipboard and memory streams hand them around. A fixed block's
// handle is the address of its bytes, as on Windows; a moveable block's handle is a token that
// GlobalLock turns into the address (which never changes). Every call checks the handle: an
// unknown one fails with ERROR_INVALID_HANDLE and never touches memory.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had. A block of 0 bytes is allowed.
PLATFORM_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Null when the block was freed; the handle when it was not (an unknown handle).
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL hMem);
// The block's bytes; each lock counts and GlobalUnlock takes one back (FALSE once none is left).
PLATFORM_API LPVOID GlobalLock(HGLOBAL hMem);
PLATFORM_API BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for at allocation; 0 for an unknown handle.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL hMem);
