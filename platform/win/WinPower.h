#pragma once

// Suspending the machine and the privileges a program enables before it shuts down or suspends.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - SetSystemPowerState goes through the same power service and the same command runner as
//   ExitWindowsEx (WinShell.h): `systemctl suspend` or `systemctl hibernate`, a forced request
//   ignoring the inhibitors that programs hold. Tests replace the runner, so no test suspends.
// - The power service checks the user's right itself, so a process token holds every privilege
//   LookupPrivilegeValueW knows, disabled until AdjustTokenPrivileges enables it; enabling one
//   succeeds with the last error ERROR_SUCCESS. The token only records the state.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#define ERROR_NO_SUCH_PRIVILEGE 1313L
#define ERROR_NOT_ALL_ASSIGNED 1300L

#define TOKEN_QUERY 0x0008u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define SE_PRIVILEGE_ENABLED_BY_DEFAULT 0x00000001u
#define SE_PRIVILEGE_ENABLED 0x00000002u
#define SE_PRIVILEGE_REMOVED 0x00000004u

#define SE_SHUTDOWN_NAME u"SeShutdownPrivilege"
#define SE_DEBUG_NAME u"SeDebugPrivilege"
#define SE_INC_BASE_PRIORITY_NAME u"SeIncreaseBasePriorityPrivilege"

struct LUID
{
    DWORD LowPart;
    LONG HighPart;
};
using PLUID = LUID*;

struct LUID_AND_ATTRIBUTES
{
    LUID Luid;
    DWORD Attributes;
};

struct TOKEN_PRIVILEGES
{
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;

// The token of the calling process (GetCurrentProcess) only; close it with CloseHandle.
PLATFORM_API BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);
// The local machine's privileges only (a null or empty system name).
PLATFORM_API BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid);
inline BOOL LookupPrivilegeValue(LPCWSTR systemName, LPCWSTR name, PLUID luid)
{
    return LookupPrivilegeValueW(systemName, name, luid);
}
// Enables or disables the privileges of newState (or disables all); previousState, when given,
// receives the changed privileges' earlier states. The token needs TOKEN_ADJUST_PRIVILEGES.
PLATFORM_API BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                        DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                                        PDWORD returnLength);

// Suspends (suspend TRUE) or hibernates the machine; TRUE when the power service accepted it.
PLATFORM_API BOOL SetSystemPowerState(BOOL suspend, BOOL force);
