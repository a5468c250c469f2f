#pragma once

// Drives and media through libburn. An optical drive is named by its device address
// ("/dev/sr0"); an image drive by the image file's path (named as libburn's "stdio:"
// pseudo-drive, but written and read as a file). libburn's drive management is not
// thread-safe, so every call here runs under one process-wide lock (DriveLock).

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn

namespace DiscDrives {

struct DriveInfo
{
    std::string address; // device address, or the image file's path
    std::string vendor;
    std::string model;
    bool image = false;
    // The drive has a way to write some disc (libburn's write capabilities); an image always has.
    bool writes = true;
};

// What a drive holds, in the writer's terms (`discType`, `cdState`).
struct Media
{
    LONG discType = 0;
    LONG state = 0;
    int64_t capacitySectors = 0; // 2,048-byte sectors the medium takes in all
    int64_t usedBytes = 0;
    std::vector<LONG> speeds; // write speeds in KB/s, slowest first
};

std::recursive_mutex& DriveLock();

// The writer's `discType` of an MMC media profile (libburn's profile number); QivDiscUnknown
// for profiles it has no type for.
LONG DiscTypeOfProfile(int profile);

// libburn started once for the process; false when it cannot start.
bool Initialise();

// The optical drives on the machine (libburn's scan). The scan needs read and write access
// to the device files; drives the user may not open are not listed.
std::vector<DriveInfo> ScanOptical();

// The image drive of `path`: vendor "stdio" (libburn's pseudo-drive), the file name as model.
DriveInfo ImageDrive(const std::string& path);

// A drive held for an operation; released (and ejected when asked) when it goes.
class Grabbed
{
public:
    // Null with a text in `error` when the drive cannot be opened.
    static std::unique_ptr<Grabbed> Open(const std::string& libburnAddress, std::string* error);
    ~Grabbed();
    Grabbed(const Grabbed&) = delete;
    Grabbed& operator=(const Grabbed&) = delete;

    burn::burn_drive* Drive() const { return drive_; }
    void EjectOnRelease() { eject_ = true; }

private:
    Grabbed() = default;
    burn::burn_drive_info* info_ = nullptr;
    burn::burn_drive* drive_ = nullptr;
    bool eject_ = false;
};

// The medium of an optical drive that is held.
Media ReadOptical(burn::burn_drive* drive);
// The one write speed of an image drive in KB/s (DVD 8x): an image is written as fast as its disk
// takes it, whatever speed is chosen.
inline constexpr LONG kImageWriteSpeed = 11080;

// The medium an image file stands for: blank while missing or empty, closed otherwise; its
// capacity is what the folder's file system has free (plus the image's own size), or
// `sizeLimitBytes` when that is set and smaller.
Media ReadImage(const std::string& path, int64_t sizeLimitBytes);

// The oldest libburn message at or above "SORRY" severity, for error texts; empty when none.
std::string TakeMessage();

} // namespace DiscDrives
