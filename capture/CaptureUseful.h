#pragma once

// The capture program's small disk, duration, shell-folder and power functions. They hold no
// state, show nothing and raise nothing: failures give an empty text, 0, -1 or false.
//
// Paths here are host paths. A network path keeps its two-backslash form ("\\server\share"):
// it is measured through the system's free-space call, which does not know that form, so it
// measures 0. A "drive" is the mount point holding a path (platform/win/WinDisk.h), so the disk
// size is the size of the mount that holds the path, -1 when no mount holds it.

#include "platform/vcl/UnicodeString.h"

#include <cstdint>

namespace XU_Useful {

// The folder the user's shell-folder value of that name ("My Video", "My Pictures") holds, ended
// by a path delimiter ('/' appended unless it ends in '/' or '\\'); empty when the value is missing,
// unreadable or longer than 259 characters.
UnicodeString AxGetShellFolder(const UnicodeString& name);
// True when the text starts with two backslashes.
bool IsNetworkPath(const UnicodeString& path);
// Free bytes for the caller on the disk holding the path: 0 for the empty path, 209,715,200 for a
// path starting with one backslash.
int64_t DiskFreeBytes(const UnicodeString& path);
// Size of the disk holding the path: 0 for the empty path and a path starting with one
// backslash, -1 when no disk holds it.
int64_t DiskTotalBytes(const UnicodeString& path);
// "hh:mm:ss", each part truncated; hours are not wrapped ("100:00:00").
UnicodeString MillisecondsToTimeText(double milliseconds);
// Bytes of the first file the path (wildcards allowed in its last part) finds, 0 when none.
uint64_t FileSize64(const UnicodeString& path);
// True when the machine's power-off was requested (not forced: programs may hold it off).
bool ShutdownComputer();
// True when the machine's suspend was requested.
bool SleepComputer();

} // namespace XU_Useful
