// Device-change notification: windows hear of the mounts and devices that come and go, from a
// fed source of device events and from the machine's udev monitor.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Dbt.h"
#include "platform/vcl/DeviceEvents.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Heard
{
    WPARAM event;
    std::string name;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    return out << std::hex << heard.event << std::dec << " " << heard.name;
}

// A window that keeps the device changes it is sent.
class DeviceWindow
{
public:
    DeviceWindow()
    {
        window = AllocateHWnd([this](TMessage& m) {
            if (m.Msg != WM_DEVICECHANGE) {
                m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
                return;
            }
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(m.LParam);
            if (header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
                EXPECT_EQ(record->dbcc_classguid, GUID_DEVINTERFACE_VOLUME);
                heard.push_back({m.WParam, Platform::Utf16ToUtf8(record->dbcc_name)});
            }
            m.Result = TRUE;
        });
    }
    ~DeviceWindow() { DeallocateHWnd(window); }

    bool Heard(WPARAM event, const std::string& name) const
    {
        return std::find(heard.begin(), heard.end(), ::Heard{event, name}) != heard.end();
    }

    HWND window = nullptr;
    std::vector<::Heard> heard;
};

DEV_BROADCAST_DEVICEINTERFACE_W Filter(const GUID& type)
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = type;
    return filter;
}

// While it lives the watch hears of no device of the machine, only of mounts.
class QuietDevices
{
public:
    QuietDevices() : previous_(Platform::SetDeviceEventSource([] { return nullptr; })) {}
    ~QuietDevices() { Platform::SetDeviceEventSource(previous_); }

private:
    Platform::DeviceEventSourceMaker previous_;
};

void WriteTable(const fs::path& file, const std::vector<std::string>& mountPoints)
{
    {
        std::ofstream out(file.string() + ".new");
        int id = 20;
        for (const std::string& point : mountPoints) {
            out << id << " 1 8:" << id << " / " << point << " rw - ext4 /dev/sdb" << id << " rw\n";
            ++id;
        }
    }
    fs::rename(file.string() + ".new", file);
}

} // namespace

TEST(DeviceNotificationTest, WindowsHearOfMountsThatComeAndGo)
{
    QuietDevices quiet;
    TestSupport::ScratchFolder scratch("device-change");
    const fs::path table = scratch.Path() / "mountinfo";
    WriteTable(table, {"/"});
    const std::string previous = Platform::SetMountInfoFile(table.string());

    DeviceWindow all;
    DeviceWindow volumes;
    DeviceWindow printers;
    DEV_BROADCAST_DEVICEINTERFACE_W any = Filter(GUID{});
    DEV_BROADCAST_DEVICEINTERFACE_W volume = Filter(GUID_DEVINTERFACE_VOLUME);
    DEV_BROADCAST_DEVICEINTERFACE_W printer =
        Filter(Platform::GuidLiteral("{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"));
    HDEVNOTIFY first = RegisterDeviceNotificationW(
        all.window, &any, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    HDEVNOTIFY second = RegisterDeviceNotificationW(volumes.window, &volume, DEVICE_NOTIFY_WINDOW_HANDLE);
    HDEVNOTIFY third = RegisterDeviceNotificationW(printers.window, &printer, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);

    WriteTable(table, {"/", "/media/tester/HOLIDAY"});
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return volumes.Heard(DBT_DEVICEARRIVAL, "/media/tester/HOLIDAY"); }));
    WriteTable(table, {"/"});
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] { return volumes.Heard(DBT_DEVICEREMOVECOMPLETE, "/media/tester/HOLIDAY"); }));
    // Every window was sent each change in the same pass, so all have them by now.
    const std::vector<Heard> expected = {{DBT_DEVICEARRIVAL, "/media/tester/HOLIDAY"},
                                         {DBT_DEVICEREMOVECOMPLETE, "/media/tester/HOLIDAY"}};
    EXPECT_EQ(all.heard, expected);
    EXPECT_EQ(volumes.heard, expected);
    EXPECT_TRUE(printers.heard.empty());

    // An unregistered window hears nothing more.
    EXPECT_TRUE(UnregisterDeviceNotification(first));
    EXPECT_FALSE(UnregisterDeviceNotification(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    WriteTable(table, {"/", "/media/tester/SECOND"});
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return volumes.Heard(DBT_DEVICEARRIVAL, "/media/tester/SECOND"); }));
    EXPECT_EQ(all.heard.size(), 2u);
    EXPECT_TRUE(UnregisterDeviceNotification(second));
    EXPECT_TRUE(UnregisterDeviceNotification(third));
    Platform::SetMountInfoFile(previous);

    // What is not offered is refused.
    EXPECT_EQ(RegisterDeviceNotificationW(all.window, &volume, DEVICE_NOTIFY_SERVICE_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    DEV_BROADCAST_HDR handle{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_HANDLE, 0};
    EXPECT_EQ(RegisterDeviceNotificationW(all.window, &handle, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(RegisterDeviceNotificationW(all.window, nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The other process of AMountOfTheMachineIsHeard: in a mount namespace of its own it mounts a
// memory file system and takes it away again, and hears of both from the machine's mount table.
TEST(DeviceNotificationTest, ChildMountsAndUnmounts)
{
    const char* folder = std::getenv("ORBELLE_DEVICE_CHILD");
    if (!folder) {
        GTEST_SKIP() << "runs as the child of AMountOfTheMachineIsHeard";
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::printf("no mount namespace: %s\n", std::strerror(errno));
        std::fflush(stdout);
        std::_Exit(77);
    }
    QuietDevices quiet;
    DeviceWindow window;
    DEV_BROADCAST_DEVICEINTERFACE_W volume = Filter(GUID_DEVINTERFACE_VOLUME);
    HDEVNOTIFY registration =
        RegisterDeviceNotificationW(window.window, &volume, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);
    const std::string disc = std::string(folder) + "/disc";
    ASSERT_EQ(::mount("tmpfs", disc.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return window.Heard(DBT_DEVICEARRIVAL, disc); }, 30000));
    ASSERT_EQ(::umount(disc.c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return window.Heard(DBT_DEVICEREMOVECOMPLETE, disc); }, 30000));
    EXPECT_TRUE(UnregisterDeviceNotification(registration));
}

TEST(DeviceNotificationTest, AMountOfTheMachineIsHeard)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system of its own needs the superuser here";
    }
    TestSupport::ScratchFolder scratch("device-mount");
    fs::create_directory(scratch.Path() / "disc");
    const pid_t child = TestSupport::StartSelf("DeviceNotificationTest.ChildMountsAndUnmounts",
                                               {"ORBELLE_DEVICE_CHILD=" + scratch.Path().string()});
    ASSERT_GT(child, 0);
    const int code = TestSupport::WaitChild(child, 60);
    if (code == 77) {
        GTEST_SKIP() << "this machine gives the test no mount namespace of its own";
    }
    EXPECT_EQ(code, 0);
}

namespace {

// Every record a window is sent, whatever its kind.
struct Told
{
    WPARAM event;
    DWORD kind; // DBT_DEVTYP_*
    GUID type;  // of a device interface
    std::string name;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& told)
{
    return out << std::hex << told.event << " kind " << told.kind << " class " << told.type.Data1 << std::dec
               << " " << told.name;
}

class RecordWindow
{
public:
    RecordWindow()
    {
        window = AllocateHWnd([this](TMessage& m) {
            if (m.Msg != WM_DEVICECHANGE) {
                m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
                return;
            }
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(m.LParam);
            Told told{m.WParam, header->dbch_devicetype, GUID{}, ""};
            if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
                told.type = record->dbcc_classguid;
                told.name = Platform::Utf16ToUtf8(record->dbcc_name);
                EXPECT_EQ(record->dbcc_size,
                          offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                              (Platform::Utf8ToUtf16(told.name).size() + 1) * sizeof(WCHAR));
            } else if (header->dbch_devicetype == DBT_DEVTYP_PORT) {
                const auto* record = reinterpret_cast<const DEV_BROADCAST_PORT_W*>(header);
                told.name = Platform::Utf16ToUtf8(record->dbcp_name);
            }
            told_.push_back(told);
            m.Result = TRUE;
        });
    }
    ~RecordWindow() { DeallocateHWnd(window); }
    bool Heard(const Told& told) const { return std::find(told_.begin(), told_.end(), told) != told_.end(); }

    HWND window = nullptr;
    const std::vector<Told>& told() const { return told_; }

private:
    std::vector<Told> told_;
};

// A source of device events the test feeds: a pipe wakes the watch for each one. The source
// shares the queue, so a watch that ends after the feed does reads nothing freed.
class Feed
{
public:
    Feed() : shared_(std::make_shared<Shared>())
    {
        EXPECT_EQ(::pipe2(shared_->pipe, O_NONBLOCK | O_CLOEXEC), 0);
        previous_ =
            Platform::SetDeviceEventSource([shared = shared_] { return std::make_unique<Source>(shared); });
    }
    ~Feed() { Platform::SetDeviceEventSource(previous_); }
    void Push(const Platform::DeviceEvent& event)
    {
        {
            std::lock_guard lock(shared_->lock);
            shared_->queue.push_back(event);
        }
        const char wake = 1;
        EXPECT_EQ(::write(shared_->pipe[1], &wake, 1), 1);
    }

private:
    struct Shared
    {
        ~Shared()
        {
            ::close(pipe[0]);
            ::close(pipe[1]);
        }
        int pipe[2] = {-1, -1};
        std::mutex lock;
        std::vector<Platform::DeviceEvent> queue;
    };

    class Source : public Platform::DeviceEventSource
    {
    public:
        explicit Source(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        int Descriptor() const override { return shared_->pipe[0]; }
        std::vector<Platform::DeviceEvent> Receive() override
        {
            char drain[64];
            while (::read(shared_->pipe[0], drain, sizeof(drain)) > 0) {
            }
            std::lock_guard lock(shared_->lock);
            return std::exchange(shared_->queue, {});
        }

    private:
        std::shared_ptr<Shared> shared_;
    };

    std::shared_ptr<Shared> shared_;
    Platform::DeviceEventSourceMaker previous_;
};

Platform::DeviceEvent Event(const char* action, const char* subsystem, const char* devtype, const char* node,
                            const char* syspath, bool cdrom = false)
{
    return Platform::DeviceEvent{action, subsystem, devtype, node, syspath, cdrom};
}

} // namespace

TEST(DeviceEventsTest, DevicesHaveTheClassesOfTheirKinds)
{
    struct Case
    {
        const char* name;
        Platform::DeviceEvent event;
        bool hasClass;
        GUID type; // checked when not null
        bool port;
    } cases[] = {
        {"optical drive", Event("add", "block", "disk", "/dev/sr0", "/sys/devices/x/block/sr0", true), true,
         GUID_DEVINTERFACE_CDROM, false},
        {"disk", Event("add", "block", "disk", "/dev/sdb", "/sys/devices/x/block/sdb"), true,
         GUID_DEVINTERFACE_DISK, false},
        {"partition", Event("add", "block", "partition", "/dev/sdb1", "/sys/devices/x/block/sdb/sdb1"), true,
         GUID_DEVINTERFACE_PARTITION, false},
        {"serial port",
         Event("add", "tty", "", "/dev/ttyUSB0", "/sys/devices/pci0000:00/usb1/ttyUSB0/tty/ttyUSB0"), true,
         GUID_DEVINTERFACE_COMPORT, true},
        {"virtual console", Event("add", "tty", "", "/dev/tty5", "/sys/devices/virtual/tty/tty5"), false,
         GUID{}, false},
        {"event node", Event("add", "input", "", "/dev/input/event7", "/sys/devices/x/input/input9/event7"),
         true, GUID_DEVINTERFACE_HID, false},
        {"input device without a node", Event("add", "input", "", "", "/sys/devices/x/input/input9"), false,
         GUID{}, false},
        {"USB device", Event("add", "usb", "usb_device", "/dev/bus/usb/001/004", "/sys/devices/x/usb1/1-2"),
         true, GUID_DEVINTERFACE_USB_DEVICE, false},
        {"USB interface", Event("add", "usb", "usb_interface", "", "/sys/devices/x/usb1/1-2/1-2:1.0"), false,
         GUID{}, false},
        {"camera", Event("add", "video4linux", "", "/dev/video2", "/sys/devices/x/video4linux/video2"), true,
         KSCATEGORY_CAPTURE, false},
        {"sound card",
         Event("add", "sound", "", "/dev/snd/controlC1", "/sys/devices/x/sound/card1/controlC1"), true,
         KSCATEGORY_AUDIO, false},
        {"network adapter", Event("add", "net", "", "", "/sys/devices/virtual/net/eth1"), true,
         GUID_DEVINTERFACE_NET, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GUID type{};
        EXPECT_EQ(Platform::DeviceInterfaceClassOf(c.event, type), c.hasClass);
        if (c.hasClass) {
            EXPECT_EQ(type, c.type);
        }
        EXPECT_EQ(Platform::IsPortDevice(c.event), c.port);
    }
    // Another subsystem's devices share a class of their own, unlike any other subsystem's.
    GUID null{}, zero{}, misc{};
    ASSERT_TRUE(Platform::DeviceInterfaceClassOf(
        Event("add", "mem", "", "/dev/null", "/sys/devices/virtual/mem/null"), null));
    ASSERT_TRUE(Platform::DeviceInterfaceClassOf(
        Event("add", "mem", "", "/dev/zero", "/sys/devices/virtual/mem/zero"), zero));
    ASSERT_TRUE(Platform::DeviceInterfaceClassOf(
        Event("add", "misc", "", "/dev/fuse", "/sys/devices/virtual/misc/fuse"), misc));
    EXPECT_EQ(null, zero);
    EXPECT_FALSE(null == misc);
    EXPECT_FALSE(null == GUID_DEVINTERFACE_VOLUME);
}

TEST(DeviceEventsTest, ArrivalsAndRemovalsReachTheWindowsOfTheirClassesAndPortsReachAll)
{
    Feed feed;
    RecordWindow all, ports, discs, volumes;
    DEV_BROADCAST_DEVICEINTERFACE_W any = Filter(GUID{});
    DEV_BROADCAST_DEVICEINTERFACE_W port = Filter(GUID_DEVINTERFACE_COMPORT);
    DEV_BROADCAST_DEVICEINTERFACE_W disc = Filter(GUID_DEVINTERFACE_CDROM);
    DEV_BROADCAST_DEVICEINTERFACE_W volume = Filter(GUID_DEVINTERFACE_VOLUME);
    std::vector<HDEVNOTIFY> registrations = {
        RegisterDeviceNotificationW(all.window, &any,
                                    DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES),
        RegisterDeviceNotificationW(ports.window, &port, DEVICE_NOTIFY_WINDOW_HANDLE),
        RegisterDeviceNotificationW(discs.window, &disc, DEVICE_NOTIFY_WINDOW_HANDLE),
        RegisterDeviceNotificationW(volumes.window, &volume, DEVICE_NOTIFY_WINDOW_HANDLE)};
    for (HDEVNOTIFY registration : registrations) {
        ASSERT_NE(registration, nullptr);
    }
    const char* usbPort = "/sys/devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0";
    const char* drive = "/sys/devices/pci0000:00/ata2/host1/target1:0:0/1:0:0:0/block/sr0";
    for (const Platform::DeviceEvent& event : {
             Event("add", "tty", "", "/dev/ttyUSB0", usbPort),
             Event("add", "tty", "", "/dev/tty5", "/sys/devices/virtual/tty/tty5"),
             Event("add", "block", "disk", "/dev/sr0", drive, true),
             Event("change", "block", "disk", "/dev/sr0", drive, true),
             Event("add", "usb", "usb_interface", "", "/sys/devices/pci0000:00/usb1/1-2/1-2:1.0"),
             Event("add", "net", "", "", "/sys/devices/virtual/net/eth1"),
             Event("remove", "tty", "", "/dev/ttyUSB0", usbPort),
             Event("remove", "block", "disk", "/dev/sr0", drive, true),
             Event("add", "input", "", "/dev/input/event7", "/sys/devices/virtual/input/input9/event7"),
         }) {
        feed.Push(event);
    }
    // The events are told in order: once the last is heard, all are.
    const Told last{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_HID,
                    "/dev/input/event7"};
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return all.Heard(last); }));

    const Told portArrives{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_COMPORT,
                           "/dev/ttyUSB0"};
    const Told portBroadcast{DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, GUID{}, "/dev/ttyUSB0"};
    const Told discArrives{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_CDROM,
                           "/dev/sr0"};
    const Told adapter{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_NET,
                       "/sys/devices/virtual/net/eth1"};
    const Told portGoes{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_COMPORT,
                        "/dev/ttyUSB0"};
    const Told portGone{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, GUID{}, "/dev/ttyUSB0"};
    const Told discGoes{DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, GUID_DEVINTERFACE_CDROM,
                        "/dev/sr0"};
    EXPECT_EQ(all.told(), (std::vector<Told>{portArrives, portBroadcast, discArrives, adapter, portGoes,
                                             portGone, discGoes, last}));
    EXPECT_EQ(ports.told(), (std::vector<Told>{portArrives, portBroadcast, portGoes, portGone}));
    EXPECT_EQ(discs.told(), (std::vector<Told>{portBroadcast, discArrives, portGone, discGoes}));
    EXPECT_EQ(volumes.told(), (std::vector<Told>{portBroadcast, portGone}));
    for (HDEVNOTIFY registration : registrations) {
        EXPECT_TRUE(UnregisterDeviceNotification(registration));
    }
}

// The machine's own monitor: the kernel makes an event of a device when its uevent file is
// written (the superuser's right); a synthetic arrival of the null device is harmless, as udev
// runs its rules for such events at every start. The test listens to the kernel beside the
// window, so a machine whose kernel tells this namespace nothing skips rather than fails.
TEST(DeviceEventsTest, AnArrivalOfTheMachineIsHeard)
{
    const char* uevent = "/sys/devices/virtual/mem/null/uevent";
    if (::geteuid() != 0 || ::access(uevent, W_OK) != 0) {
        GTEST_SKIP() << "making a device event needs the superuser and a writable sysfs";
    }
    const int listener = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1; // the kernel's events
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        GTEST_SKIP() << "no kernel event socket here";
    }
    RecordWindow all;
    DEV_BROADCAST_DEVICEINTERFACE_W any = Filter(GUID{});
    HDEVNOTIFY registration = RegisterDeviceNotificationW(
        all.window, &any, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    ASSERT_NE(registration, nullptr);
    GUID mem{};
    ASSERT_TRUE(Platform::DeviceInterfaceClassOf(
        Event("add", "mem", "", "/dev/null", "/sys/devices/virtual/mem/null"), mem));
    const Told arrival{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, mem, "/dev/null"};

    // The monitor opens when the watch starts; an event written before that is missed, so it is
    // written again until the window hears it or the kernel's own listener shows none come.
    bool kernelTold = false;
    const bool heard = TestSupport::PumpUntil([&] {
        if (all.Heard(arrival)) {
            return true;
        }
        std::ofstream(uevent) << "add";
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, 100) > 0) {
            char buffer[8192];
            while (::recv(listener, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
                kernelTold = true;
            }
        }
        return false;
    });
    ::close(listener);
    EXPECT_TRUE(UnregisterDeviceNotification(registration));
    if (!heard && !kernelTold) {
        GTEST_SKIP() << "the kernel tells this namespace of no device event";
    }
    EXPECT_TRUE(heard);
}
