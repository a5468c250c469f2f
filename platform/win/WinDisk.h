#pragma once

// Drives and free space. There are no drive letters here: a drive is the mount point that holds
// a path (the longest mount point of /proc/self/mountinfo that is a leading part of the path),
// and the drive part of a path is that mount point. Free space comes from statvfs. A drive is
// DRIVE_REMOTE when its file system is a network one (nfs, cifs, smb3, sshfs, 9p ...),
// DRIVE_CDROM for optical-disc file systems, DRIVE_RAMDISK for memory file systems, DRIVE_REMOVABLE
// when the kernel marks its block device removable, DRIVE_FIXED otherwise.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u

// Any folder of the volume (null: the current folder). Each result pointer may be null.
PLATFORM_API BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                                      ULARGE_INTEGER* totalNumberOfBytes,
                                      ULARGE_INTEGER* totalNumberOfFreeBytes);
// The type of the drive holding the path (null: the current folder). A path that does not exist,
// or the empty text, gives DRIVE_NO_ROOT_DIR.
PLATFORM_API UINT GetDriveTypeW(LPCWSTR rootPathName);

namespace Platform {

struct MountPoint
{
    std::string path;       // unescaped mount point
    std::string fileSystem; // "ext4", "nfs4", "fuse.sshfs" ...
    unsigned major = 0;     // device numbers of the mounted file system
    unsigned minor = 0;
};

// The mounts described by a mountinfo text; malformed lines are passed over.
PLATFORM_API std::vector<MountPoint> ParseMountInfo(std::string_view text);
// The drive type a file system of that name gives (never DRIVE_REMOVABLE or DRIVE_NO_ROOT_DIR).
PLATFORM_API UINT DriveTypeOfFileSystem(std::string_view fileSystem);
// The mount that holds an absolute path, by its leading parts; false for a relative path.
PLATFORM_API bool MountOf(const std::vector<MountPoint>& mounts, std::string_view absolutePath,
                          MountPoint& mount);
// The mounts of this machine now, in the order of the mount-info file.
PLATFORM_API std::vector<MountPoint> CurrentMounts();
// The mount point holding a path of this machine ("" for a relative path or when unknown).
PLATFORM_API std::u16string MountPointOf(std::u16string_view path);
// The file the machine's mounts are read from (/proc/self/mountinfo); tests point it at a
// fixture to give a folder the file system they need. Returns the previous file; the empty text
// puts the machine's own back.
PLATFORM_API std::string SetMountInfoFile(const std::string& path);

} // namespace Platform
