// Suspending the machine and the privileges of the process token.

#include "platform/win/WinPower.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Platform::Detail;

namespace {

// The privilege names Windows knows, with their values there.
const std::map<std::u16string, DWORD>& Privileges()
{
    static const auto* privileges = new std::map<std::u16string, DWORD>{
        {u"SeCreateTokenPrivilege", 2},
        {u"SeAssignPrimaryTokenPrivilege", 3},
        {u"SeLockMemoryPrivilege", 4},
        {u"SeIncreaseQuotaPrivilege", 5},
        {u"SeMachineAccountPrivilege", 6},
        {u"SeTcbPrivilege", 7},
        {u"SeSecurityPrivilege", 8},
        {u"SeTakeOwnershipPrivilege", 9},
        {u"SeLoadDriverPrivilege", 10},
        {u"SeSystemProfilePrivilege", 11},
        {u"SeSystemtimePrivilege", 12},
        {u"SeProfileSingleProcessPrivilege", 13},
        {u"SeIncreaseBasePriorityPrivilege", 14},
        {u"SeCreatePagefilePrivilege", 15},
        {u"SeCreatePermanentPrivilege", 16},
        {u"SeBackupPrivilege", 17},
        {u"SeRestorePrivilege", 18},
        {u"SeShutdownPrivilege", 19},
        {u"SeDebugPrivilege", 20},
        {u"SeAuditPrivilege", 21},
        {u"SeSystemEnvironmentPrivilege", 22},
        {u"SeChangeNotifyPrivilege", 23},
        {u"SeRemoteShutdownPrivilege", 24},
        {u"SeUndockPrivilege", 25},
        {u"SeManageVolumePrivilege", 28},
        {u"SeImpersonatePrivilege", 29},
        {u"SeCreateGlobalPrivilege", 30},
        {u"SeIncreaseWorkingSetPrivilege", 33},
        {u"SeTimeZonePrivilege", 34},
        {u"SeCreateSymbolicLinkPrivilege", 35},
    };
    return *privileges;
}

bool Known(const LUID& luid)
{
    if (luid.HighPart != 0) {
        return false;
    }
    for (const auto& [name, value] : Privileges()) {
        if (value == luid.LowPart) {
            return true;
        }
    }
    return false;
}

// Every token of the process shares the enabled set, as the tokens of one process do on Windows.
std::map<DWORD, bool>& EnabledPrivileges()
{
    static auto* enabled = new std::map<DWORD, bool>;
    return *enabled;
}

class Token final : public KernelObject
{
public:
    explicit Token(DWORD access) : access(access) {}
    const DWORD access;
};

} // namespace

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token)
{
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *token = NewHandle(std::make_shared<Token>(desiredAccess));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid)
{
    if (!name || !luid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (systemName && *systemName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Windows compares privilege names without regard to case.
    const std::u16string_view wanted(name, Platform::WideLength(name));
    for (const auto& [known, value] : Privileges()) {
        if (Platform::EqualNoCase(known, wanted)) {
            luid->LowPart = value;
            luid->HighPart = 0;
            return TRUE;
        }
    }
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, PDWORD returnLength)
{
    auto object = LookUpHandleAs<Token>(token);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(object->access & TOKEN_ADJUST_PRIVILEGES) || (previousState && !(object->access & TOKEN_QUERY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!disableAll && !newState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(KernelLock());
    auto& enabled = EnabledPrivileges();
    std::map<DWORD, bool> changes;
    if (disableAll) {
        for (const auto& [name, value] : Privileges()) {
            changes[value] = false;
        }
    } else {
        for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES& entry = newState->Privileges[i];
            if (!Known(entry.Luid)) {
                SetLastError(ERROR_NO_SUCH_PRIVILEGE);
                return FALSE;
            }
            if (!(entry.Attributes & SE_PRIVILEGE_REMOVED)) {
                changes[entry.Luid.LowPart] = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
            }
        }
    }
    // The earlier states of the privileges that change.
    std::vector<LUID_AND_ATTRIBUTES> before;
    for (const auto& [value, on] : changes) {
        const bool was = enabled[value];
        if (was != on) {
            before.push_back({LUID{value, 0}, was ? SE_PRIVILEGE_ENABLED : 0u});
        }
    }
    if (previousState) {
        const DWORD needed = static_cast<DWORD>(sizeof(DWORD) + before.size() * sizeof(LUID_AND_ATTRIBUTES));
        if (returnLength) {
            *returnLength = needed;
        }
        if (bufferLength < std::max<DWORD>(needed, sizeof(TOKEN_PRIVILEGES))) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        previousState->PrivilegeCount = static_cast<DWORD>(before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            previousState->Privileges[i] = before[i];
        }
    }
    for (const auto& [value, on] : changes) {
        enabled[value] = on;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL SetSystemPowerState(BOOL suspend, BOOL force)
{
    std::vector<std::u16string> argv = {u"systemctl", suspend ? u"suspend" : u"hibernate"};
    if (force) {
        argv.push_back(u"--ignore-inhibitors");
    }
    if (!Platform::RunPowerCommand(argv)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
