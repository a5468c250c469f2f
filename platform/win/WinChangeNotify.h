#pragma once

// Directory change notification (ReadDirectoryChangesW) on the kernel's inotify.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - A folder is opened for watching with CreateFileW, FILE_LIST_DIRECTORY access and
//   FILE_FLAG_BACKUP_SEMANTICS; the handle serves ReadDirectoryChangesW, GetOverlappedResult,
//   CancelIo and CloseHandle. Watching starts with the first ReadDirectoryChangesW; changes that
//   come between two calls are kept for the next one (about 64 KiB of records; beyond that they
//   are dropped and the next call answers no records, with ERROR_NOTIFY_ENUM_DIR for an
//   overlapped call, as Windows does when its buffer overflows).
// - Records follow the kernel's order of events: an entry made, moved in from another folder
//   (FILE_ACTION_ADDED), removed or moved out (FILE_ACTION_REMOVED), written, truncated or with
//   changed attributes (FILE_ACTION_MODIFIED), renamed inside the folder (FILE_ACTION_RENAMED_OLD_NAME
//   then FILE_ACTION_RENAMED_NEW_NAME, always as a pair). Names are the entries' names in the
//   folder. A change of an entry whose last waiting record is the same change adds no record
//   (the kernel merges repeated events the same way). The filter chooses among them: FILE_NAME and DIR_NAME
//   the names of files and of folders, SIZE and LAST_WRITE every write or truncation of a file, ATTRIBUTES,
//   SECURITY and LAST_WRITE a change of attributes, permissions or times, LAST_ACCESS reads.
// - Records that do not fit the caller's buffer wait for the next call; a single record larger
//   than the whole buffer is dropped and the call answers no records (ERROR_NOTIFY_ENUM_DIR).
// - With watchSubtree (the first call's choice holds for the handle) the folder's whole tree is
//   watched: every subfolder there when watching starts, and each new one as soon as it is made
//   or moved in (entries made in a new folder before its watch was set are reported as added).
//   Names are then paths below the watched folder, '/' between their parts ("sub/inner.txt");
//   a folder renamed within the tree keeps its subfolders watched under their new paths, one
//   moved out is watched no more. Subfolders are found by the watched folder's path when
//   watching began: after the watched folder itself is renamed, new subfolders are not added.
//   Symbolic links to folders are not followed. When the system has no watch left for a new
//   subfolder, the next call answers no records (ERROR_NOTIFY_ENUM_DIR), as on an overflow.
// - Completion routines are not offered (ERROR_NOT_SUPPORTED): the callers wait on the
//   OVERLAPPED's event.
// - An overlapped call returns at once; when records come, they are written to the buffer, the
//   OVERLAPPED's Internal field holds the Win32 result (STATUS_PENDING while the call is
//   outstanding) and InternalHigh the byte count, and its event is set. One overlapped call may
//   be outstanding per handle. Closing the handle or CancelIo ends it with ERROR_OPERATION_ABORTED
//   (and sets the event) before returning, so the caller's buffer is never written afterwards.
// - A watched folder that is renamed or moved stays watched; one that is removed (or whose file
//   system is unmounted) ends the outstanding call and every later one with ERROR_ACCESS_DENIED.
//   Records for reads (LAST_ACCESS) come only when the first call of the handle asks for them.

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTypes.h"

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001u
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002u
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004u
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008u
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010u
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020u
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040u
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100u

#define FILE_ACTION_ADDED 0x00000001u
#define FILE_ACTION_REMOVED 0x00000002u
#define FILE_ACTION_MODIFIED 0x00000003u
#define FILE_ACTION_RENAMED_OLD_NAME 0x00000004u
#define FILE_ACTION_RENAMED_NEW_NAME 0x00000005u

#define ERROR_NOTIFY_ENUM_DIR 1022L
#define STATUS_PENDING 0x00000103u
#define HasOverlappedIoCompleted(overlapped) ((overlapped)->Internal != STATUS_PENDING)

struct FILE_NOTIFY_INFORMATION
{
    DWORD NextEntryOffset;
    DWORD Action;
    DWORD FileNameLength; // in bytes, without a terminator
    WCHAR FileName[1];
};
using PFILE_NOTIFY_INFORMATION = FILE_NOTIFY_INFORMATION*;

using LPOVERLAPPED_COMPLETION_ROUTINE = void(CALLBACK*)(DWORD errorCode, DWORD bytesTransferred,
                                                        LPOVERLAPPED overlapped);

// Without an OVERLAPPED the call waits for the first records and answers their byte count.
PLATFORM_API BOOL ReadDirectoryChangesW(HANDLE directory, LPVOID buffer, DWORD bufferLength,
                                        BOOL watchSubtree, DWORD notifyFilter, LPDWORD bytesReturned,
                                        LPOVERLAPPED overlapped,
                                        LPOVERLAPPED_COMPLETION_ROUTINE completionRoutine);
// The result of an overlapped call on the handle; with wait TRUE it waits for the call to end,
// otherwise an outstanding call gives ERROR_IO_INCOMPLETE.
PLATFORM_API BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                                      BOOL wait);
// Ends the handle's outstanding call with ERROR_OPERATION_ABORTED.
PLATFORM_API BOOL CancelIo(HANDLE file);

#define ERROR_IO_INCOMPLETE 996L
