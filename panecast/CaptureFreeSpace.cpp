/*
 * Decides whether a take may start by comparing a fixed minimum per format with the free bytes of
 * the temporary folder's volume. CheckCaptureFreeSpace leaves its reading in the form, and
 * CaptureFreeSpaceMessage computes the shortfall from it, so the check must run first, with the
 * same format.
 */
#include "panecast/CaptureFreeSpace.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/TFormQIVPCMain.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"

#include <algorithm>

namespace {

constexpr int64_t Megabyte = 1048576;

} // namespace

UnicodeString CaptureDriveShown(const UnicodeString& Folder)
{
    return ExtractFileDrive(Folder).IsEmpty() ? ExcludeTrailingPathDelimiter(Folder) : Folder.SubString(1, 1);
}

int64_t CaptureStartBytes(int Format)
{
    return Format == 2 ? 200 * Megabyte : 100 * Megabyte;
}

int64_t DiskFreeBytesAvailable(const UnicodeString& Folder)
{
    ULARGE_INTEGER available{};
    // The first output counts the bytes available to the calling user, which a disk quota can make
    // smaller than the volume's total free space.
    if (!GetDiskFreeSpaceExW(Folder.c_str(), &available, nullptr, nullptr)) {
        return -1;
    }
    return static_cast<int64_t>(available.QuadPart);
}

int CheckCaptureFreeSpace(TFormQIVPCMain& Form, const UnicodeString& TempDir, int Format,
                          const FreeBytesQuery& Query)
{
    const UnicodeString drive = ExtractFileDrive(TempDir);
    Form.FCaptureRoot = IncludeTrailingPathDelimiter(drive.IsEmpty() ? TempDir : drive);
    const int64_t free = Query ? Query(Form.FCaptureRoot) : DiskFreeBytesAvailable(Form.FCaptureRoot);
    Form.FFreeBytes = std::max<int64_t>(free, 0);
    // Exactly the required amount still passes.
    return CaptureStartBytes(Format) > Form.FFreeBytes ? -6 : 0;
}

UnicodeString CaptureFreeSpaceMessage(const TFormQIVPCMain& Form, const UnicodeString& TempDir, int Format)
{
    // With 100 MB needed, 30.5 MB free gives 69 + 1 = 70, and exactly 30 MB free gives 71.
    const int64_t missing = (CaptureStartBytes(Format) - Form.FFreeBytes) / Megabyte + 1;
    return SafeFormat(Form.msgErrDiskSpace, CaptureDriveShown(TempDir), static_cast<int>(missing));
}
