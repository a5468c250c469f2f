// Device-change notification: a watching thread reads the mount table when it changes and the
// device events of the udev monitor as they come, and sends each registered window the mounts and
// devices that came and went.

#include "platform/vcl/Dbt.h"
#include "platform/vcl/DeviceEvents.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kPollMilliseconds = 250;

struct Registration
{
    HWND window;
    bool allClasses;
    GUID classGuid; // the one class heard of without allClasses
    bool Hears(const GUID& type) const { return allClasses || classGuid == type; }
};

struct Watcher
{
    std::mutex lock;
    std::vector<std::unique_ptr<Registration>> registrations;
    bool running = false;
    Platform::DeviceEventSourceMaker maker; // null: the udev monitor
    unsigned sourceGeneration = 0;          // counts the makers set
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

// Sends a record to the windows, each once.
void SendRecord(std::vector<HWND> windows, WPARAM event, const DEV_BROADCAST_HDR* record)
{
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    for (HWND window : windows) {
        SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
    }
}

// A record of the type whose name (a text at nameOffset) ends it.
template <class Record>
std::vector<unsigned char> NamedRecord(DWORD type, size_t nameOffset, const std::string& name,
                                       Record*& record)
{
    const std::u16string text = Platform::Utf8ToUtf16(name);
    const size_t size = nameOffset + (text.size() + 1) * sizeof(WCHAR);
    std::vector<unsigned char> block(size, 0);
    auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(block.data());
    header->dbch_size = static_cast<DWORD>(size);
    header->dbch_devicetype = type;
    std::memcpy(block.data() + nameOffset, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    record = reinterpret_cast<Record*>(block.data());
    return block;
}

void SendInterface(const std::vector<Registration>& registrations, WPARAM event, const GUID& type,
                   const std::string& name)
{
    DEV_BROADCAST_DEVICEINTERFACE_W* record = nullptr;
    std::vector<unsigned char> block = NamedRecord(
        DBT_DEVTYP_DEVICEINTERFACE, offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name), name, record);
    record->dbcc_classguid = type;
    std::vector<HWND> windows;
    for (const Registration& registration : registrations) {
        if (registration.Hears(type)) {
            windows.push_back(registration.window);
        }
    }
    SendRecord(windows, event, reinterpret_cast<const DEV_BROADCAST_HDR*>(record));
}

void SendPort(const std::vector<Registration>& registrations, WPARAM event, const std::string& name)
{
    DEV_BROADCAST_PORT_W* record = nullptr;
    std::vector<unsigned char> block =
        NamedRecord(DBT_DEVTYP_PORT, offsetof(DEV_BROADCAST_PORT_W, dbcp_name), name, record);
    std::vector<HWND> windows;
    for (const Registration& registration : registrations) {
        windows.push_back(registration.window);
    }
    SendRecord(windows, event, reinterpret_cast<const DEV_BROADCAST_HDR*>(record));
}

// What a device event tells the windows: an arrival or removal of its interface, and of its port.
void Tell(const std::vector<Registration>& registrations, const Platform::DeviceEvent& device)
{
    WPARAM event = 0;
    if (device.action == "add") {
        event = DBT_DEVICEARRIVAL;
    } else if (device.action == "remove") {
        event = DBT_DEVICEREMOVECOMPLETE;
    } else {
        return; // changes, binds and moves are no arrival or removal
    }
    GUID type{};
    if (Platform::DeviceInterfaceClassOf(device, type)) {
        SendInterface(registrations, event, type, device.devnode.empty() ? device.syspath : device.devnode);
    }
    if (Platform::IsPortDevice(device)) {
        SendPort(registrations, event, device.devnode);
    }
}

// The udev monitor: udev's own events (after its rules ran) when its daemon runs, the kernel's
// otherwise (a container or a machine without the daemon).
class UdevSource : public Platform::DeviceEventSource
{
public:
    UdevSource()
    {
        context_ = udev_new();
        if (!context_) {
            return;
        }
        struct stat control
        {
        };
        const bool daemon = ::stat("/run/udev/control", &control) == 0;
        monitor_ = udev_monitor_new_from_netlink(context_, daemon ? "udev" : "kernel");
        if (monitor_ && udev_monitor_enable_receiving(monitor_) < 0) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
    ~UdevSource() override
    {
        if (monitor_) {
            udev_monitor_unref(monitor_);
        }
        if (context_) {
            udev_unref(context_);
        }
    }
    int Descriptor() const override { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }
    std::vector<Platform::DeviceEvent> Receive() override
    {
        std::vector<Platform::DeviceEvent> events;
        if (!monitor_) {
            return events;
        }
        // The monitor's socket does not block: receiving ends when nothing more waits.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            auto text = [](const char* value) { return value ? std::string(value) : std::string(); };
            Platform::DeviceEvent event;
            event.action = text(udev_device_get_action(device));
            event.subsystem = text(udev_device_get_subsystem(device));
            event.devtype = text(udev_device_get_devtype(device));
            event.devnode = text(udev_device_get_devnode(device));
            event.syspath = text(udev_device_get_syspath(device));
            const std::string cdrom = text(udev_device_get_property_value(device, "ID_CDROM"));
            const std::string name = text(udev_device_get_sysname(device));
            event.cdrom = cdrom == "1" ||
                          (event.subsystem == "block" && event.devtype == "disk" && name.rfind("sr", 0) == 0);
            udev_device_unref(device);
            events.push_back(std::move(event));
        }
        return events;
    }

private:
    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

std::unique_ptr<Platform::DeviceEventSource> MakeSource(const Platform::DeviceEventSourceMaker& maker)
{
    if (maker) {
        return maker();
    }
    return std::make_unique<UdevSource>();
}

// Runs while any window is registered.
void Watch(std::set<std::string> known)
{
    // The kernel marks the mount table's file with an exceptional condition when it changes; a
    // table read from elsewhere (a test's) is looked at again at each poll's end.
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    std::unique_ptr<Platform::DeviceEventSource> source;
    unsigned generation = 0;
    {
        Watcher& watcher = TheWatcher();
        std::lock_guard lock(watcher.lock);
        generation = watcher.sourceGeneration;
        source = MakeSource(watcher.maker);
    }
    for (;;) {
        pollfd watched[2] = {{table, POLLPRI, 0}, {source ? source->Descriptor() : -1, POLLIN, 0}};
        if (::poll(watched, 2, kPollMilliseconds) > 0 && (watched[0].revents & POLLPRI)) {
            // The condition stays until the table is read through this descriptor again.
            char buffer[4096];
            ::lseek(table, 0, SEEK_SET);
            while (::read(table, buffer, sizeof(buffer)) > 0) {
            }
        }
        std::vector<Registration> registrations;
        Platform::DeviceEventSourceMaker maker;
        bool newSource = false;
        {
            Watcher& watcher = TheWatcher();
            std::lock_guard lock(watcher.lock);
            if (watcher.registrations.empty()) {
                watcher.running = false;
                break;
            }
            for (const auto& registration : watcher.registrations) {
                registrations.push_back(*registration);
            }
            if (watcher.sourceGeneration != generation) {
                generation = watcher.sourceGeneration;
                maker = watcher.maker;
                newSource = true;
            }
        }
        if (newSource) {
            source.reset();
            source = MakeSource(maker);
        }
        // Every event is read, so none is told late at the next pass.
        if (source) {
            for (const Platform::DeviceEvent& device : source->Receive()) {
                Tell(registrations, device);
            }
        }
        const std::set<std::string> now = MountPaths();
        for (const std::string& path : known) {
            if (!now.count(path)) {
                SendInterface(registrations, DBT_DEVICEREMOVECOMPLETE, GUID_DEVINTERFACE_VOLUME, path);
            }
        }
        for (const std::string& path : now) {
            if (!known.count(path)) {
                SendInterface(registrations, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_VOLUME, path);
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
    const bool allClasses = (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
    GUID classGuid{};
    if (!allClasses) {
        if (header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        classGuid = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter)->dbcc_classguid;
    }
    Watcher& watcher = TheWatcher();
    auto registration =
        std::make_unique<Registration>(Registration{static_cast<HWND>(recipient), allClasses, classGuid});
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

namespace Platform {

DeviceEventSourceMaker SetDeviceEventSource(DeviceEventSourceMaker maker)
{
    Watcher& watcher = TheWatcher();
    std::lock_guard lock(watcher.lock);
    ++watcher.sourceGeneration;
    return std::exchange(watcher.maker, std::move(maker));
}

bool IsPortDevice(const DeviceEvent& event)
{
    // Virtual consoles, pseudo terminals and the console live under /sys/devices/virtual.
    return event.subsystem == "tty" && !event.devnode.empty() &&
           event.syspath.find("/devices/virtual/") == std::string::npos;
}

bool DeviceInterfaceClassOf(const DeviceEvent& event, GUID& classGuid)
{
    if (event.subsystem == "net") {
        classGuid = GUID_DEVINTERFACE_NET;
        return true;
    }
    if (event.devnode.empty()) {
        return false;
    }
    if (event.subsystem == "tty") {
        if (!IsPortDevice(event)) {
            return false;
        }
        classGuid = GUID_DEVINTERFACE_COMPORT;
        return true;
    }
    if (event.subsystem == "block") {
        classGuid = event.cdrom                    ? GUID_DEVINTERFACE_CDROM
                    : event.devtype == "partition" ? GUID_DEVINTERFACE_PARTITION
                                                   : GUID_DEVINTERFACE_DISK;
        return true;
    }
    static const struct
    {
        const char* subsystem;
        const char* devtype; // null: any
        GUID type;
    } known[] = {
        {"input", nullptr, GUID_DEVINTERFACE_HID},
        {"hidraw", nullptr, GUID_DEVINTERFACE_HID},
        {"usb", "usb_device", GUID_DEVINTERFACE_USB_DEVICE},
        {"video4linux", nullptr, KSCATEGORY_CAPTURE},
        {"sound", nullptr, KSCATEGORY_AUDIO},
    };
    for (const auto& entry : known) {
        if (event.subsystem == entry.subsystem && (!entry.devtype || event.devtype == entry.devtype)) {
            classGuid = entry.type;
            return true;
        }
    }
    // Another subsystem: a class of its own, the same for each of its devices (FNV-1a of the name
    // in the first field, a fixed tail).
    uint32_t hash = 2166136261u;
    for (unsigned char c : event.subsystem) {
        hash = (hash ^ c) * 16777619u;
    }
    classGuid = Platform::GuidLiteral("{00000000-7564-4576-8000-646576696365}");
    classGuid.Data1 = hash;
    return true;
}

} // namespace Platform
