#pragma once

// The free space a take needs before it starts: 100 MB on the drive of the temporary folder for
// FLV and MJPEG takes, 200 MB for lossless ones. The recording start asks CheckCaptureFreeSpace
// before it changes anything and shows CaptureFreeSpaceMessage when the space is short.

#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>

class TFormQIVPCMain;

// The bytes free to the user on the volume of a folder (0 when it cannot be read).
using FreeBytesQuery = std::function<int64_t(const UnicodeString& Folder)>;

// The bytes a take of the format needs free to start: 209,715,200 for format 2, else 104,857,600.
int64_t CaptureStartBytes(int Format);

// The volume's free bytes through GetDiskFreeSpaceExW; -1 when the volume could not be asked.
int64_t DiskFreeBytesAvailable(const UnicodeString& Folder);

// Fills the window's FCaptureRoot (the drive of the temporary folder with its delimiter; on a
// path without a drive the folder itself, since the volumes of a folder tree may differ) and
// FFreeBytes (0 for a volume that could not be asked, a negative answer); 0 when the take of the
// format fits, -6 when it does not. query null: the disk.
int CheckCaptureFreeSpace(TFormQIVPCMain& Form, const UnicodeString& TempDir, int Format,
                          const FreeBytesQuery& Query = nullptr);

// The drive as the disk messages name it: its letter, or on a path without a drive the folder
// without its trailing delimiter.
UnicodeString CaptureDriveShown(const UnicodeString& Folder);

// The window's msgErrDiskSpace for a take of the format that did not fit: the drive letter (the
// folder on a path without a drive) and the megabytes missing, rounded up past the next whole one.
UnicodeString CaptureFreeSpaceMessage(const TFormQIVPCMain& Form, const UnicodeString& TempDir, int Format);
