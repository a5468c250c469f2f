#pragma once

// What the machine is: processors, the product, the locale's country and language, the graphics
// devices, and the debugger output.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - The processor architecture is the host's (uname); the processor count is the number of
//   processors online; level and revision come from /proc/cpuinfo (family; model and stepping).
// - The product type follows the Windows version of WinVersion.h: a workstation is "Pro"
//   (PRODUCT_PROFESSIONAL), a server "Server Standard" (PRODUCT_STANDARD_SERVER).
// - The user's and the system's default locale are the locale of the environment (LC_ALL, else
//   LANG); when that names no territory (C, POSIX), the machine's setting (/etc/locale.conf,
//   /etc/default/locale); when neither does, English (United States), the locale Windows is
//   installed with. English country names are the common names of the ISO 3166 table of the
//   iso-codes package, spelled as Windows spells those it names differently ("Korea", "Russia").
// - Display devices are the graphics cards of /sys/class/drm (card0, card1 ...), named from the
//   PCI identity table (pci.ids) when the machine has one, else by their vendor and device
//   numbers; the first is the primary device. A card's monitors are its connected connectors.
// - Debugger output goes to standard error, unless a sink was set (SetDebugOutputSink).

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <string>
#include <string_view>

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

struct SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// The suite runs as native code, so both give the same.
PLATFORM_API void GetSystemInfo(LPSYSTEM_INFO info);
PLATFORM_API void GetNativeSystemInfo(LPSYSTEM_INFO info);

#define PRODUCT_UNDEFINED 0x00000000u
#define PRODUCT_STANDARD_SERVER 0x00000007u
#define PRODUCT_PROFESSIONAL 0x00000030u
// FALSE with PRODUCT_UNDEFINED for versions before 6.0, as Windows answers.
PLATFORM_API BOOL GetProductInfo(DWORD osMajor, DWORD osMinor, DWORD spMajor, DWORD spMinor,
                                 PDWORD productType);

using LCTYPE = DWORD;
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SENGLISHLANGUAGENAME 0x00001001u
#define LOCALE_SENGCOUNTRY 0x00001002u
#define LOCALE_SENGLISHCOUNTRYNAME 0x00001002u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
// The characters written including the terminating zero; with size 0, the characters needed.
// 0 with ERROR_INSUFFICIENT_BUFFER when the buffer is too small, ERROR_INVALID_PARAMETER for a
// locale other than the two defaults, ERROR_INVALID_FLAGS for another kind of information.
PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001u
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004u
#define DISPLAY_DEVICE_ACTIVE 0x00000001u
#define DISPLAY_DEVICE_ATTACHED 0x00000002u
#define DISPLAY_DEVICE_MIRRORING_DRIVER 0x00000008u

struct DISPLAY_DEVICEW
{
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};
using PDISPLAY_DEVICEW = DISPLAY_DEVICEW*;

// With a null device, the graphics devices: DeviceName "\\.\DISPLAY<n>" (n from 1), DeviceString
// the card's name, DeviceID "PCI\VEN_xxxx&DEV_xxxx" (the hexadecimal identity numbers). With a
// device name, that device's monitors: DeviceName "\\.\DISPLAY<n>\Monitor<m>" (m from 0),
// DeviceString the connector ("HDMI-A-1"). FALSE when the index is past the last one.
PLATFORM_API BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice,
                                      DWORD flags);
using DISPLAY_DEVICE = DISPLAY_DEVICEW;
inline BOOL EnumDisplayDevices(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice, DWORD flags)
{
    return EnumDisplayDevicesW(device, index, displayDevice, flags);
}

PLATFORM_API void OutputDebugStringW(LPCWSTR text);
PLATFORM_API void OutputDebugStringA(LPCSTR text);
inline void OutputDebugString(LPCWSTR text)
{
    OutputDebugStringW(text);
}

namespace Platform {

// Receives the debugger output; returns the previous sink, an empty one puts standard error back.
using DebugOutputSink = std::function<void(std::u16string_view text)>;
PLATFORM_API DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// Where the graphics devices are read from: the folder of /sys/class/drm and the PCI identity
// table (empty: /usr/share/misc/pci.ids, else /usr/share/hwdata/pci.ids). Empty texts put the
// machine's back; tests give a folder of their own.
PLATFORM_API void SetDisplayDeviceSources(const std::string& drmFolder, const std::string& pciIds);

} // namespace Platform
