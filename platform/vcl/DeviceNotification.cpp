// Device-change notification: a watching thread reads the mount table when it changes and sends
// each registered window the mounts that came and went.

#include "platform/vcl/Dbt.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPollMilliseconds = 250;

struct Registration
{
    HWND window;
    bool volumes; // false for a class other than volumes, which never comes here
};

struct Watcher
{
    std::mutex lock;
    std::vector<std::unique_ptr<Registration>> registrations;
    bool running = false;
};

Watcher& TheWatcher()
{
    static auto* watcher = new Watcher;
    return *watcher;
}

std::set<std::string> MountPaths()
{
    std::set<std::string> paths;
    for (const Platform::MountPoint& mount : Platform::CurrentMounts()) {
        paths.insert(mount.path);
    }
    return paths;
}

void Send(const std::vector<HWND>& windows, WPARAM event, const std::string& path)
{
    const std::u16string name = Platform::Utf8ToUtf16(path);
    const size_t size =
        offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(WCHAR);
    std::vector<unsigned char> block(size, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(block.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_classguid = GUID_DEVINTERFACE_VOLUME;
    std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    for (HWND window : windows) {
        SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
    }
}

// Runs while any window is registered.
void Watch(std::set<std::string> known)
{
    // The kernel marks the mount table's file with an exceptional condition when it changes; a
    // table read from elsewhere (a test's) is looked at again at each poll's end.
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    for (;;) {
        pollfd watched{table, POLLPRI, 0};
        if (::poll(&watched, table >= 0 ? 1 : 0, kPollMilliseconds) > 0) {
            // The condition stays until the table is read through this descriptor again.
            char buffer[4096];
            ::lseek(table, 0, SEEK_SET);
            while (::read(table, buffer, sizeof(buffer)) > 0) {
            }
        }
        std::vector<HWND> windows;
        {
            Watcher& watcher = TheWatcher();
            std::lock_guard lock(watcher.lock);
            if (watcher.registrations.empty()) {
                watcher.running = false;
                break;
            }
            for (const auto& registration : watcher.registrations) {
                if (registration->volumes) {
                    windows.push_back(registration->window);
                }
            }
        }
        const std::set<std::string> now = MountPaths();
        for (const std::string& path : known) {
            if (!now.count(path)) {
                Send(windows, DBT_DEVICEREMOVECOMPLETE, path);
            }
        }
        for (const std::string& path : now) {
            if (!known.count(path)) {
                Send(windows, DBT_DEVICEARRIVAL, path);
            }
        }
        known = now;
    }
    if (table >= 0) {
        ::close(table);
    }
}

} // namespace

HDEVNOTIFY RegisterDeviceNotificationW(void* recipient, LPVOID filter, DWORD flags)
{
    if (flags & DEVICE_NOTIFY_SERVICE_HANDLE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
    if (!recipient || !header || header->dbch_size < sizeof(DEV_BROADCAST_HDR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    bool volumes = true;
    if (!(flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES)) {
        if (header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Only volumes come and go here; another class is accepted and never heard of.
        volumes = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter)->dbcc_classguid ==
                  GUID_DEVINTERFACE_VOLUME;
    }
    Watcher& watcher = TheWatcher();
    auto registration = std::make_unique<Registration>(Registration{static_cast<HWND>(recipient), volumes});
    HDEVNOTIFY handle = registration.get();
    std::lock_guard lock(watcher.lock);
    watcher.registrations.push_back(std::move(registration));
    if (!watcher.running) {
        try {
            // The mounts as they are now: only later changes are told.
            std::thread(Watch, MountPaths()).detach();
            watcher.running = true;
        } catch (const std::system_error&) {
            watcher.registrations.pop_back();
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    return handle;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    Watcher& watcher = TheWatcher();
    std::lock_guard lock(watcher.lock);
    auto it = std::find_if(watcher.registrations.begin(), watcher.registrations.end(),
                           [&](const auto& registration) { return registration.get() == handle; });
    if (it == watcher.registrations.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    watcher.registrations.erase(it);
    return TRUE;
}
