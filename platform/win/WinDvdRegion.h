#pragma once

// The region of a DVD drive: asking it and setting it.
//
// A drive that keeps a region (RPC phase II) plays only discs of that region, and lets its user
// change the region a few times before it keeps the last one for good. The kernel's CD-ROM driver
// asks and sets it through the DVD_AUTH control of the drive's device node: DVD_LU_SEND_RPC_STATE
// answers the state, the region mask and the changes left, DVD_HOST_SEND_RPC_STATE sends a new
// region mask. The drive of a path is the block device of the mount that holds it
// (/dev/<name> as the kernel names the device numbers in /sys/dev/block).
//
// Every control goes through a DeviceControl made by the current opener, so tests put a fake
// drive in place of the device node and see the exact records sent to it.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// An open device node: the one thing done with it is ioctl.
class DeviceControl
{
public:
    virtual ~DeviceControl() = default;
    // ioctl(request, argument) on the device: 0 on success, -1 with errno set.
    virtual int Control(unsigned long request, void* argument) = 0;
};

// Opens a device node for controls: the device, or null with errno set.
using DeviceOpener = std::function<std::unique_ptr<DeviceControl>(const std::string& devicePath)>;

// Replaces the opener (null: the machine's own, open(2) read-only and non-blocking); returns the
// previous one.
PLATFORM_API DeviceOpener SetDeviceOpener(DeviceOpener opener);

struct DriveRegion
{
    enum State
    {
        NoRegion = 0,   // the drive has no region yet
        RegionSet = 1,  // a region is set and may be changed
        LastChange = 2, // a region is set; the vendor's resets are used up
        Permanent = 3   // the region is set for good
    };
    State state = NoRegion;
    int region = 0;             // 1 to 8; 0 when none or more than one is playable
    unsigned char playable = 0; // bit n set: region n + 1 plays
    int userChangesLeft = 0;    // changes the user may still make
    int vendorResetsLeft = 0;   // resets only the vendor may make
    bool enforced = false;      // the drive keeps regions (RPC phase II)
};

// The region state of the drive at the device node. ERROR_SUCCESS, or the error of opening or
// asking the device (ERROR_NOT_SUPPORTED for a device that is no DVD drive).
PLATFORM_API DWORD QueryDriveRegion(const std::string& devicePath, DriveRegion& region);
// Makes region (1 to 8) the drive's region; a change used up on the drive. ERROR_SUCCESS, or
// ERROR_INVALID_PARAMETER for another number, or the error of the drive's refusal.
PLATFORM_API DWORD SetDriveRegion(const std::string& devicePath, int region);

// The device node of the optical drive holding a path: the block device of the mount of an
// optical-disc file system. Empty when the path is not on such a drive.
PLATFORM_API std::string DriveDeviceOfPath(std::u16string_view path);

} // namespace Platform
