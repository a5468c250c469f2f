// Device-change notification: windows hear of the mounts that come and go.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Dbt.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
