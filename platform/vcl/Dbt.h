#pragma once

// Device-change notification: WM_DEVICECHANGE for the mounts of the machine.
//
// What the Windows notions mean here, chosen once for the whole platform: a device that arrives
// or goes is a file system mounted or unmounted (a disc inserted and mounted by the desktop, a
// USB stick, a network share), as the mount table tells (/proc/self/mountinfo, read again when the
// kernel reports a change and otherwise every quarter of a second). A window registered with
// RegisterDeviceNotificationW for device interfaces (all classes, or the volume class) is sent
// WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and a
// DEV_BROADCAST_DEVICEINTERFACE_W of the volume class whose name is the mount point. The message
// is sent (SendMessage) from a watching thread, so the record lives while the window handles it.
// Service handles and handle notifications are not offered (ERROR_NOT_SUPPORTED).

#include "platform/vcl/WinUser.h"
#include "platform/win/WinError.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

#define WM_DEVICECHANGE 0x0219u

#define DBT_DEVICEARRIVAL 0x8000u
#define DBT_DEVICEREMOVECOMPLETE 0x8004u

#define DBT_DEVTYP_VOLUME 0x00000002u
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005u
#define DBT_DEVTYP_HANDLE 0x00000006u

#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000u
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001u
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004u

// The device-interface class of volumes.
inline constexpr GUID GUID_DEVINTERFACE_VOLUME =
    Platform::GuidLiteral("{53F5630D-B6BF-11D0-94F2-00A0C91EFB8B}");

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
    WCHAR dbcc_name[1]; // the mount point, ended by a zero; the record is as long as dbcc_size says
};
using PDEV_BROADCAST_DEVICEINTERFACE_W = DEV_BROADCAST_DEVICEINTERFACE_W*;

using HDEVNOTIFY = void*;

// recipient is a window (HANDLE on Windows is any pointer, so the window handle is taken as
// one); filter a DEV_BROADCAST_DEVICEINTERFACE_W naming the class (ignored with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES). Null with the last error set on failure.
PLATFORM_API HDEVNOTIFY RegisterDeviceNotificationW(void* recipient, LPVOID filter, DWORD flags);
PLATFORM_API BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
