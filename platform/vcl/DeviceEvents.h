#pragma once

// The machine's devices coming and going, as the device-change messages of Dbt.h read them: the
// events of a udev monitor (udev's own when its daemon runs, else the kernel's), one record per
// event. Tests replace the source with one they feed.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

struct DeviceEvent
{
    std::string action;    // "add", "remove", "change", "bind" ...
    std::string subsystem; // "tty", "block", "video4linux", "usb", "net" ...
    std::string devtype;   // "disk", "partition", "usb_device" ... (often empty)
    std::string devnode;   // "/dev/ttyUSB0"; empty for a device without a node
    std::string syspath;   // "/sys/devices/..."
    bool cdrom = false;    // a block device of an optical drive (udev's ID_CDROM, or a kernel "sr" disk)
};

// Where the events come from.
class DeviceEventSource
{
public:
    virtual ~DeviceEventSource() = default;
    // A descriptor that polls readable while events wait; -1 when the source has none.
    virtual int Descriptor() const = 0;
    // The events waiting now (none when nothing waits); never blocks.
    virtual std::vector<DeviceEvent> Receive() = 0;
};

// Makes the source the watching thread reads while windows are registered (null when the
// machine offers none).
using DeviceEventSourceMaker = std::function<std::unique_ptr<DeviceEventSource>()>;

// Replaces the maker (null: the udev monitor); a watch already running changes to the new source
// at its next pass. Returns the previous maker.
PLATFORM_API DeviceEventSourceMaker SetDeviceEventSource(DeviceEventSourceMaker maker);

// The device-interface class an event's device belongs to, and whether it has one: optical
// drives, disks, partitions, serial ports, human-interface devices, USB devices, capture devices,
// sound devices and network adapters have their Windows classes; any other device with a node
// has a class made from its subsystem's name (the same for every device of that subsystem).
// Devices without a node (a network adapter aside) and virtual consoles have none.
PLATFORM_API bool DeviceInterfaceClassOf(const DeviceEvent& event, GUID& classGuid);
// Whether the device is a serial port (a tty with hardware behind it), told as a port as well.
PLATFORM_API bool IsPortDevice(const DeviceEvent& event);

} // namespace Platform
