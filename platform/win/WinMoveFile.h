#pragma once

// Moving files with progress, and the long form of a path.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - A move inside one file system is a rename: it is not reported to the progress routine. A
//   move to another file system (with MOVEFILE_COPY_ALLOWED) is a copy through CopyFileExW, with
//   its progress calls and its cancelling, followed by removing the source; a failed or cancelled
//   copy leaves the source as it was and no part of the copy. A symbolic link is moved as a link.
//   Folders move only inside their file system (ERROR_NOT_SAME_DEVICE otherwise, also for a file
//   without MOVEFILE_COPY_ALLOWED).
// - A target that exists is replaced only with MOVEFILE_REPLACE_EXISTING, and never when it is a
//   folder (ERROR_ALREADY_EXISTS). A target file system without room gives ERROR_DISK_FULL (also
//   for a full quota; ERROR_HANDLE_DISK_FULL is not given here).
// - MOVEFILE_WRITE_THROUGH returns once the move is on the disk: the copy is flushed (as every
//   copy is) and the folders of the source and the target are flushed after the rename or removal.
//   Moves at the next restart (MOVEFILE_DELAY_UNTIL_REBOOT) are not offered (ERROR_INVALID_PARAMETER).
// - Paths have no short forms: the long form of an existing path is the path itself.

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTypes.h"

#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_HANDLE_DISK_FULL 39L

PLATFORM_API BOOL MoveFileWithProgressW(LPCWSTR existingFileName, LPCWSTR newFileName,
                                        LPPROGRESS_ROUTINE progressRoutine, LPVOID data, DWORD flags);

// The path (which must exist) in its long form. Returns the length written without the
// terminator, or the size needed with it when the buffer is too small; 0 on failure.
PLATFORM_API DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);
