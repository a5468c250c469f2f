#include "platform/win/WinVersion.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

struct WindowsVersion
{
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    bool server = false;
};

bool ParseNumber(std::string_view& text, DWORD& value)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc{} || r.ptr == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(r.ptr - text.data()));
    return true;
}

bool ParseDot(std::string_view& text)
{
    if (text.empty() || text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// ORBELLE_WINVER is "major.minor.build" with an optional ".server"; any other text leaves the
// default, so a mistyped setting never yields a half-read version.
WindowsVersion CurrentVersion()
{
    WindowsVersion fallback;
    const char* setting = std::getenv("ORBELLE_WINVER");
    if (!setting || !*setting) {
        return fallback;
    }
    std::string_view text(setting);
    WindowsVersion v;
    if (!ParseNumber(text, v.major) || !ParseDot(text) || !ParseNumber(text, v.minor) || !ParseDot(text) ||
        !ParseNumber(text, v.build) || v.major > 255 || v.minor > 255 || v.build > 0x7FFF) {
        return fallback;
    }
    if (text == ".server") {
        v.server = true;
    } else if (!text.empty()) {
        return fallback;
    }
    return v;
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WindowsVersion v = CurrentVersion();
    const DWORD size = info->dwOSVersionInfoSize;
    if (size == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        std::memset(ex, 0, sizeof *ex);
        ex->wProductType = v.server ? VER_NT_SERVER : VER_NT_WORKSTATION;
    } else {
        std::memset(info, 0, sizeof *info);
    }
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

DWORD GetVersion()
{
    // Low byte major, next byte minor, high word the build; the top bit stays clear on NT.
    const WindowsVersion v = CurrentVersion();
    return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
}

BOOL IsWow64Process(HANDLE, BOOL* wow64)
{
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = FALSE; // the suite runs as native 64-bit code
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

namespace Platform {

std::string RunningSystemName()
{
    std::string name;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        for (std::string line; name.empty() && std::getline(in, line);) {
            if (line.rfind("PRETTY_NAME=", 0) == 0) {
                name = line.substr(12);
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
                    name.back() == name.front()) {
                    name = name.substr(1, name.size() - 2);
                }
            }
        }
        if (!name.empty()) {
            break;
        }
    }
    utsname system{};
    if (::uname(&system) == 0) {
        const std::string kernel = std::string(system.sysname) + " " + system.release + ", " + system.machine;
        name = name.empty() ? kernel : name + ", " + kernel;
    }
    return name;
}

} // namespace Platform
