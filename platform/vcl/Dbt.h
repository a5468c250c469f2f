#pragma once

// Device-change notification: WM_DEVICECHANGE for the mounts and the devices of the machine.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - A volume that arrives or goes is a file system mounted or unmounted (a disc inserted and
//   mounted by the desktop, a USB stick, a network share), as the mount table tells
//   (/proc/self/mountinfo, read again when the kernel reports a change and otherwise every quarter
//   of a second). It is told as a DEV_BROADCAST_DEVICEINTERFACE_W of the volume class whose name
//   is the mount point; there are no drive letters, so no DEV_BROADCAST_VOLUME unit mask is sent.
// - Any other device is told from the udev monitor (DeviceEvents.h) when it is added or removed:
//   a DEV_BROADCAST_DEVICEINTERFACE_W of its class (DeviceInterfaceClassOf) whose name is its
//   device node (/dev/sr0, /dev/ttyUSB0, /dev/input/event7), or its sysfs path for a network
//   adapter. A serial port is also told as a DEV_BROADCAST_PORT_W named by its node, to every
//   registered window, as Windows tells ports to every window.
// A window registered with RegisterDeviceNotificationW for device interfaces (all classes, or
// one class) is sent WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and the
// records of its classes. The message is sent (SendMessage) from a watching thread, so the record
// lives while the window handles it. Service handles and handle notifications are not offered
// (ERROR_NOT_SUPPORTED).

#include "platform/vcl/WinUser.h"
#include "platform/win/WinError.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

#define WM_DEVICECHANGE 0x0219u

#define DBT_DEVICEARRIVAL 0x8000u
#define DBT_DEVICEREMOVECOMPLETE 0x8004u

#define DBT_DEVTYP_VOLUME 0x00000002u
#define DBT_DEVTYP_PORT 0x00000003u
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005u
#define DBT_DEVTYP_HANDLE 0x00000006u

#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000u
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001u
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004u

// The device-interface classes of volumes and of the devices told from udev.
inline constexpr GUID GUID_DEVINTERFACE_VOLUME =
    Platform::GuidLiteral("{53F5630D-B6BF-11D0-94F2-00A0C91EFB8B}");
inline constexpr GUID GUID_DEVINTERFACE_DISK =
    Platform::GuidLiteral("{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}");
inline constexpr GUID GUID_DEVINTERFACE_CDROM =
    Platform::GuidLiteral("{53F56308-B6BF-11D0-94F2-00A0C91EFB8B}");
inline constexpr GUID GUID_DEVINTERFACE_PARTITION =
    Platform::GuidLiteral("{53F5630A-B6BF-11D0-94F2-00A0C91EFB8B}");
inline constexpr GUID GUID_DEVINTERFACE_COMPORT =
    Platform::GuidLiteral("{86E0D1E0-8089-11D0-9CE4-08003E301F73}");
inline constexpr GUID GUID_DEVINTERFACE_HID = Platform::GuidLiteral("{4D1E55B2-F16F-11CF-88CB-001111000030}");
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE =
    Platform::GuidLiteral("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
inline constexpr GUID GUID_DEVINTERFACE_NET = Platform::GuidLiteral("{CAC88484-7515-4C03-82E6-71A87ABAC361}");
inline constexpr GUID KSCATEGORY_CAPTURE = Platform::GuidLiteral("{65E8773D-8F56-11D0-A3B9-00A0C9223196}");
inline constexpr GUID KSCATEGORY_AUDIO = Platform::GuidLiteral("{6994AD04-93EF-11D0-A3CC-00A0C9223196}");

struct DEV_BROADCAST_HDR
{
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
using PDEV_BROADCAST_HDR = DEV_BROADCAST_HDR*;

struct DEV_BROADCAST_DEVICEINTERFACE_W
{
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    WCHAR dbcc_name[1]; // the mount point or device, ended by a zero; as long as dbcc_size says
};
using PDEV_BROADCAST_DEVICEINTERFACE_W = DEV_BROADCAST_DEVICEINTERFACE_W*;

struct DEV_BROADCAST_PORT_W
{
    DWORD dbcp_size;
    DWORD dbcp_devicetype;
    DWORD dbcp_reserved;
    WCHAR dbcp_name[1]; // the port's device node, ended by a zero; as long as dbcp_size says
};
using PDEV_BROADCAST_PORT_W = DEV_BROADCAST_PORT_W*;

using HDEVNOTIFY = void*;

// recipient is a window (HANDLE on Windows is any pointer, so the window handle is taken as
// one); filter a DEV_BROADCAST_DEVICEINTERFACE_W naming the class (ignored with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES). Null with the last error set on failure.
PLATFORM_API HDEVNOTIFY RegisterDeviceNotificationW(void* recipient, LPVOID filter, DWORD flags);
PLATFORM_API BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
