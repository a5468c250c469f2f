#include "capture/CaptureUseful.h"

#include "foundation/FileHelpers.h"

#include "platform/vcl/SysUtils.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinPower.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinVersion.h"

namespace XU_Useful {

namespace {

// Opens the process token and enables the shutdown privilege; false (and no token) when either
// step fails or the privilege is not held.
bool EnableShutdownPrivilege(HANDLE& token)
{
    token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        token = nullptr;
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    SetLastError(ERROR_SUCCESS);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    if (GetLastError() != ERROR_SUCCESS) {
        CloseHandle(token);
        token = nullptr;
        return false;
    }
    return true;
}

} // namespace

UnicodeString AxGetShellFolder(const UnicodeString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return UnicodeString();
    }
    // 520 bytes are read at most; the character after them stays NUL, so the text always ends
    // inside the buffer.
    WCHAR buffer[261] = {};
    DWORD size = 520;
    DWORD type = 0;
    UnicodeString value;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value = UnicodeString(buffer);
    }
    RegCloseKey(key);
    // Paths here end in the platform's delimiter; a value already ending in either is kept.
    if (!value.IsEmpty() && value[value.Length()] != u'\\' && value[value.Length()] != PathDelim) {
        value += PathDelim;
    }
    return value;
}

bool IsNetworkPath(const UnicodeString& path)
{
    return path.Length() >= 2 && path[1] == u'\\' && path[2] == u'\\';
}

int64_t DiskFreeBytes(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return 0;
    }
    if (IsNetworkPath(path)) {
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
            return 0;
        }
        return int64_t(available.QuadPart);
    }
    // A path starting with one backslash answers 209,715,200 there.
    return REZOVUZI::DiskFree(path);
}

int64_t DiskTotalBytes(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return 0;
    }
    ULARGE_INTEGER total{};
    if (IsNetworkPath(path)) {
        if (!GetDiskFreeSpaceExW(path.c_str(), nullptr, &total, nullptr)) {
            return 0;
        }
        return int64_t(total.QuadPart);
    }
    if (path[1] == u'\\') {
        return 0;
    }
    if (Platform::MountPointOf(path.c_str()).empty() ||
        !GetDiskFreeSpaceExW(path.c_str(), nullptr, &total, nullptr)) {
        return -1;
    }
    return int64_t(total.QuadPart);
}

UnicodeString MillisecondsToTimeText(double milliseconds)
{
    const auto hours = static_cast<int>(milliseconds / 3600000.0);
    const int minutes = static_cast<int>(milliseconds / 60000.0) % 60;
    const int seconds = static_cast<int>(milliseconds / 1000.0) % 60;
    UnicodeString text;
    text.sprintf(u"%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

uint64_t FileSize64(const UnicodeString& path)
{
    const int64_t size = REZOVUZI::FileSize(path);
    return size > 0 ? uint64_t(size) : 0;
}

bool ShutdownComputer()
{
    HANDLE token = nullptr;
    if (!EnableShutdownPrivilege(token)) {
        return false;
    }
    // Not forced: a program with unsaved work may still hold the shutdown off.
    const bool requested = ExitWindowsEx(EWX_SHUTDOWN, 0) != FALSE;
    CloseHandle(token);
    return requested;
}

bool SleepComputer()
{
    HANDLE token = nullptr;
    if (!EnableShutdownPrivilege(token)) {
        return false;
    }
    if (!SetSystemPowerState(FALSE, TRUE)) {
        CloseHandle(token);
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = 0;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
    return true;
}

} // namespace XU_Useful
