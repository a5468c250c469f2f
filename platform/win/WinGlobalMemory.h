#pragma once

// Global memory blocks, as the clipboard and memory streams hand them around. A fixed block's
// handle is the address of its bytes, as on Windows; a moveable block's handle is a token that
// GlobalLock turns into the address (which changes only when GlobalReAlloc grows the block). Every
// call checks the handle: an unknown one fails with ERROR_INVALID_HANDLE and never touches memory.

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
// Resizes a block, keeping its bytes (GMEM_ZEROINIT zeroes a grown tail). A moveable block that
// nobody holds locked may move to new memory (its handle stays); a fixed or locked block keeps
// its address, so it can only shrink: growing it fails with ERROR_NOT_ENOUGH_MEMORY and leaves
// it as it was. Null on failure, the handle on success.
PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The size asked for at allocation (or at the last GlobalReAlloc); 0 for an unknown handle.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL hMem);
