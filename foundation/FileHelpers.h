#pragma once

// The file-system helpers of REZOVUZI: existence and size of files and folders, folder trees
// (size, file count, copy with progress, delete), free disk space, version resources, drive
// parts of paths, file-name checks and generation, byte counts as text, temporary files and
// shutting the machine down.
//
// Paths are the platform's (see platform/win/WinFile.h and WinDisk.h): the drive of a path is
// the mount point that holds it, and a network path is one on a network file system. Tree walks
// never follow a symbolic link to a folder: a linked folder is not measured, counted or copied,
// and deleting a tree removes the link itself, never what it points to. Failures are results
// (false, 0, the empty text or "0.0.0.0"), never raised errors.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

namespace REZOVUZI {

// 0 nothing found, 1 a file, 2 a folder. One trailing delimiter is removed first; wildcards in
// the last part of the path match, and the first match decides.
int FileExists(const UnicodeString& path);
bool DirectoryExists(const UnicodeString& path);
// Bytes of the first entry found, 0 when none.
int64_t FileSize(const UnicodeString& path);
// Bytes of all files of the tree; folders whose names start with "." are not entered.
uint64_t DirectorySize(UnicodeString folder);
// True for a path that is not an existing folder, and for a folder holding nothing but "." and "..".
bool IsDirectoryEmpty(UnicodeString folder);
int FileCount(UnicodeString folder, bool recursive);

// Free bytes of the path's drive for the caller: 0 for the empty path, 209,715,200 for a path in
// the network form (first character "\") and for a path on a network file system (neither asks
// the system: a share that does not answer would hold the caller up), -1 when the system cannot
// tell.
int64_t DiskFree(UnicodeString path);
bool GetDiskFreeSpaceW(const UnicodeString& path, uint64_t& bytes);

// One file copy through the system's progress-reporting copy; the cancel flag may be set from
// another thread and stops the copy.
bool CopyFileW(const UnicodeString& from, const UnicodeString& to, LPPROGRESS_ROUTINE progress, int* cancel,
               unsigned long flags);
// A tree copy; callers pass level 0. The progress routine sees the whole tree's total and the
// bytes copied so far; the copy stops only through the cancel flag. Keeps its totals in
// process-wide variables, so only one tree copy may run at a time in a process. A target inside
// the source is refused (false), as that copy would never end.
bool CopyDirectory(UnicodeString from, UnicodeString to, LPPROGRESS_ROUTINE progress, int* cancel,
                   unsigned long flags, long level);
// The routine CopyDirectory gives every file copy; always answers PROGRESS_CONTINUE.
DWORD CALLBACK CopyDirectoryProgress(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                     LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                     DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                     HANDLE destinationFile, LPVOID data);
// Deletes the entries of the folder and, unless keepFolder, the folder. Folders whose names
// start with "." are left, and the result is then false. Every entry is attempted.
bool DeleteDirectory(UnicodeString folder, bool keepFolder);

// A version-resource string ("FileVersion", "ProductName" ... or "Language"), "0.0.0.0" when
// the file, its version record or the key is missing.
UnicodeString GetVersionInfo(const UnicodeString& file, const UnicodeString& key, bool useEnglish);
UnicodeString FileVersion(const UnicodeString& file, bool useEnglish);
// The first 1 to 3 numbers of the file version joined by "."; other counts give the whole text.
UnicodeString FileVersion(const UnicodeString& file, long parts);

// 'A' + the lowest set bit of bits 0 to 25; '[' when none is set.
char16_t FirstDriveFromMask(unsigned long mask);
// The first character of the path's drive part: "/" for an absolute path, else empty.
UnicodeString ExtractDrive(UnicodeString path);
// The characters of the path after its drive part (the mount point holding it).
UnicodeString ExcludeDrive(const UnicodeString& path);
// False when the name holds one of \ / : * ? " < > |.
bool CheckFileName(const UnicodeString& name);
// The first free "<folder>/<name>_<counter><extension>" for counters 1 to max - 1, empty when
// every one exists or max is below 1.
UnicodeString GenerateFileName(const UnicodeString& folder, const UnicodeString& name,
                               const UnicodeString& extension, int max);
// "1023 bytes", "1 kb", "1.05 Mb", "1.50 Gb".
UnicodeString MinimizeFileSize(int64_t bytes);
bool ValidFileTime(FILETIME time);
// The user's temporary folder with a trailing delimiter.
bool GetTempPathW(UnicodeString& path);
// Creates a new empty file "Qiv<number>.tmp" in the temporary folder and gives its name.
bool GetTempFileNameW(UnicodeString& path);
// Asks the system's power service to restart (reboot) or power off the machine.
bool ShutdownWindows(bool reboot, bool force);

} // namespace REZOVUZI
