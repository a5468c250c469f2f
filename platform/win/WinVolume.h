#pragma once

// Volume information: the label, serial number, name length and file system of the volume that
// holds a path.
//
// What the Windows notions mean here, chosen once for the whole platform: the volume is the mount
// that holds the path (WinDisk.h), and any existing path of it may be given, not only its root
// (null: the current folder). The label is the one the system's device manager publishes for the
// mounted device (the links of /dev/disk/by-label); a volume without one has the empty label. The
// file system's name is the mount table's ("ext4", "vfat", "iso9660", "udf", "tmpfs" ...). The
// serial number is the file system's identifier, cut to 32 bits. Names are case-sensitive and
// case-preserving, in Unicode; a volume mounted read-only has FILE_READ_ONLY_VOLUME.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001u
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
#define FILE_UNICODE_ON_DISK 0x00000004u
#define FILE_READ_ONLY_VOLUME 0x00080000u

// Every pointer may be null. A name buffer too small fails with ERROR_BAD_LENGTH.
PLATFORM_API BOOL GetVolumeInformationW(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
                                        LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                                        LPDWORD fileSystemFlags, LPWSTR fileSystemNameBuffer,
                                        DWORD fileSystemNameSize);

#define ERROR_BAD_LENGTH 24L

namespace Platform {
// The folder of label links (/dev/disk/by-label); tests point it at a fixture. Returns the
// previous folder; the empty text puts the machine's own back.
PLATFORM_API std::string SetDiskLabelFolder(const std::string& path);
} // namespace Platform
