#pragma once

// The Windows version the system believes it runs on. It comes from a setting: 10.0 build 19045,
// a workstation, unless ORBELLE_WINVER holds "major.minor.build" with an optional ".server"
// (tests use it to take the code paths of other versions).

#include "platform/win/WinTypes.h"

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;

// Fills the structure by its dwOSVersionInfoSize (the plain or the extended form); FALSE with
// ERROR_INVALID_PARAMETER when the size is neither.
PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
PLATFORM_API DWORD GetVersion();
// The machine runs 64-bit code natively (the suite's "is 64-bit Windows" question).
PLATFORM_API BOOL IsWow64Process(HANDLE process, BOOL* wow64);
PLATFORM_API HANDLE GetCurrentProcess();

#include <string>

namespace Platform {

// The system the program really runs on, for logs and reports a user sends: the distribution's
// name (PRETTY_NAME of os-release), the kernel and the machine, as "Debian GNU/Linux 12
// (bookworm), Linux 6.1.0-18-amd64, x86_64".
PLATFORM_API std::string RunningSystemName();

} // namespace Platform
