#pragma once

// Files and folders with POSIX semantics behind the Windows names the system calls.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - Paths are UTF-16 texts of host paths; the delimiter is '/'. Nothing maps drive letters.
// - Attributes: FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_HIDDEN when the name starts
//   with '.'; FILE_ATTRIBUTE_READONLY when the user may not write the entry; FILE_ATTRIBUTE_REPARSE_POINT
//   for a symbolic link (with FILE_ATTRIBUTE_DIRECTORY when it points to a folder, as a junction
//   shows on Windows); FILE_ATTRIBUTE_NORMAL for a plain file with none of these. There is no
//   system attribute.
// - A file search (FindFirstFileW) takes a path whose last part may hold the wildcards '*' and '?';
//   "*.*" matches every name, as on Windows, and a pattern ending in ".*" also matches names
//   without a dot. Matching is case-sensitive, as the host's file systems are. Folders before the
//   last part are taken literally, so a folder named "a*" is that folder and nothing else. A
//   search of a folder's entries yields "." and ".." first, then the other names in byte order.
// - The temporary folder is the user's: $TMPDIR when set, else /tmp.
// - Copies go to a scratch file beside the target that replaces the target only when the copy
//   is complete, so a cancelled or failed copy leaves an existing target as it was.
// - A module is a shared object or the executable; its handle (HMODULE) is any address inside it.
// Failures set the last error (GetLastError) to the Win32 code that matches the host's error.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define ERROR_REQUEST_ABORTED 1235L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_MORE_FILES 18L

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// A search handle is closed with FindClose (not CloseHandle). A search that finds nothing gives
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the folder is missing).
// Names longer than MAX_PATH - 1 UTF-16 characters are passed over.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
PLATFORM_API BOOL FindClose(HANDLE findFile);

// The attributes of the entry itself (a link reports FILE_ATTRIBUTE_REPARSE_POINT).
PLATFORM_API DWORD GetFileAttributesW(LPCWSTR fileName);

// DeleteFileW removes a file or a symbolic link, never a folder. RemoveDirectoryW removes an empty
// folder, or a symbolic link to a folder without touching what it points to.
PLATFORM_API BOOL DeleteFileW(LPCWSTR fileName);
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR pathName);
// New folders get mode 0777 less the umask; the security attributes are ignored.
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
// Fails with ERROR_ALREADY_EXISTS when the target exists (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING replaces a file). Moves across file systems copy and delete.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
PLATFORM_API BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
PLATFORM_API BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);

// Copies with progress. The routine is called once before the first byte (CALLBACK_STREAM_SWITCH)
// and after every chunk (CALLBACK_CHUNK_FINISHED); the cancel flag is read before every chunk
// and may be set by another thread. PROGRESS_CANCEL, PROGRESS_STOP or a set cancel flag end the
// copy with ERROR_REQUEST_ABORTED and leave no part of the copy behind. PROGRESS_QUIET stops the
// calls. The file handles passed to the routine are null. The copy keeps the source's permission
// bits and last write time.
#define PROGRESS_CONTINUE 0u
#define PROGRESS_CANCEL 1u
#define PROGRESS_STOP 2u
#define PROGRESS_QUIET 3u
#define CALLBACK_CHUNK_FINISHED 0x00000000u
#define CALLBACK_STREAM_SWITCH 0x00000001u
#define COPY_FILE_FAIL_IF_EXISTS 0x00000001u
#define COPY_FILE_RESTARTABLE 0x00000002u
#define COPY_FILE_OPEN_SOURCE_FOR_WRITE 0x00000004u
#define COPY_FILE_ALLOW_DECRYPTED_DESTINATION 0x00000008u

using LPPROGRESS_ROUTINE = DWORD(CALLBACK*)(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                            LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                            DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                            HANDLE destinationFile, LPVOID data);

PLATFORM_API BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
PLATFORM_API BOOL CopyFileExW(LPCWSTR existingFileName, LPCWSTR newFileName,
                              LPPROGRESS_ROUTINE progressRoutine, LPVOID data, LPBOOL cancel,
                              DWORD copyFlags);

// The user's temporary folder with a trailing '/'. Returns the length written, or the size
// needed (terminator included) when the buffer is too small.
PLATFORM_API DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
// unique 0: creates a new empty file "<path>/<prefix, at most 3 characters><hex number>.tmp"
// (mode 0600) and returns its number; otherwise only forms the name with that number. The
// buffer must hold MAX_PATH characters. 0 on failure.
PLATFORM_API UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);

// The executable (null module) or the shared object holding the address given as the module.
// Truncates like Windows: a buffer too small gets size - 1 characters and ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// File handles (CreateFileW ... CloseHandle). Access is GENERIC_READ and/or GENERIC_WRITE; the
// share mode, security attributes, template and attribute flags are ignored (the host does not
// lock files). New files get mode 0666 less the umask. A folder can be opened only with
// FILE_FLAG_BACKUP_SEMANTICS, for change notification (WinChangeNotify.h); otherwise
// ERROR_ACCESS_DENIED. The handle has one file pointer; a read or write with an OVERLAPPED
// structure happens at the offset it names and, as for a synchronous handle on Windows, is
// complete when the call returns; the pointer then stands after the bytes it moved.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_LIST_DIRECTORY 0x00000001u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
#define ERROR_NEGATIVE_SEEK 131L

struct OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                                DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to `toRead` bytes; at the end of the file it succeeds with 0 bytes read.
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// Writes every byte or fails (a full disk gives ERROR_DISK_FULL); `written` tells how many went.
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                            LPOVERLAPPED overlapped);
PLATFORM_API BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer,
                                   DWORD moveMethod);
PLATFORM_API BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR for a device, FILE_TYPE_PIPE for a pipe or
// socket.
PLATFORM_API DWORD GetFileType(HANDLE file);

namespace Platform {
// The file holding code or data at an address (the executable or a shared object); empty when
// none does.
PLATFORM_API std::u16string ModulePathOfAddress(const void* address);
// The folders of an installation laid out the Linux way (<prefix>/bin/ holds the programs,
// <prefix>/lib/orbelle/ the libraries and servers, <prefix>/share/orbelle/ the data): for a program
// started from <prefix>/bin/ whose <prefix>/share/orbelle/ (or lib/orbelle/) exists, that folder;
// otherwise the program's own folder, where the build tree keeps everything beside the programs.
// Each ends with '/'. Found from where the running program is, so a moved installation still finds
// its files.
PLATFORM_API std::u16string ProgramDataFolder();
PLATFORM_API std::u16string ProgramModuleFolder();
// Makes a new folder "<parent><prefix><6 random characters>" that only the user may enter
// (Windows would give it the user's private security descriptor); `parent` ends with '/'.
// Returns its path without a trailing '/', or an empty text with the last error set.
PLATFORM_API std::u16string CreatePrivateFolder(const std::u16string& parent, const std::u16string& prefix);
// The last error that matches a host errno value.
PLATFORM_API DWORD Win32ErrorFromErrno(int error);
} // namespace Platform
