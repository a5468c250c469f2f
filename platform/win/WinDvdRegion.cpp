// The region of a DVD drive through the CD-ROM driver's DVD_AUTH control.

#include "platform/win/WinDvdRegion.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

namespace {

class NodeControl : public Platform::DeviceControl
{
public:
    explicit NodeControl(int fd) : fd_(fd) {}
    ~NodeControl() override { ::close(fd_); }
    int Control(unsigned long request, void* argument) override { return ::ioctl(fd_, request, argument); }

private:
    int fd_;
};

std::unique_ptr<Platform::DeviceControl> OpenNode(const std::string& devicePath)
{
    // Non-blocking: a drive without a disc opens too, and the region needs no disc.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<NodeControl>(fd);
}

struct OpenerSlot
{
    std::mutex lock;
    Platform::DeviceOpener opener;
};

OpenerSlot& TheOpener()
{
    static auto* slot = new OpenerSlot;
    return *slot;
}

std::unique_ptr<Platform::DeviceControl> Open(const std::string& devicePath)
{
    Platform::DeviceOpener opener;
    {
        std::lock_guard lock(TheOpener().lock);
        opener = TheOpener().opener;
    }
    return opener ? opener(devicePath) : OpenNode(devicePath);
}

// The error of a failed open or control.
DWORD ErrorOf(int error)
{
    switch (error) {
    case ENOTTY:  // not a CD-ROM device
    case ENOSYS:  // a CD-ROM drive that is no DVD drive
    case EINVAL:  // the driver does not know the request
    case ENOTSUP: // the drive does not know the command
        return ERROR_NOT_SUPPORTED;
    case ENOMEDIUM:
        return ERROR_NOT_READY;
    default:
        return Platform::Win32ErrorFromErrno(error);
    }
}

} // namespace

namespace Platform {

DeviceOpener SetDeviceOpener(DeviceOpener opener)
{
    std::lock_guard lock(TheOpener().lock);
    return std::exchange(TheOpener().opener, std::move(opener));
}

DWORD QueryDriveRegion(const std::string& devicePath, DriveRegion& region)
{
    region = DriveRegion{};
    std::unique_ptr<DeviceControl> device = Open(devicePath);
    if (!device) {
        return ErrorOf(errno);
    }
    dvd_authinfo info{};
    info.type = DVD_LU_SEND_RPC_STATE;
    if (device->Control(DVD_AUTH, &info) != 0) {
        return ErrorOf(errno);
    }
    // The answer overwrites the request's type byte with the state's bit fields.
    region.state = static_cast<DriveRegion::State>(info.lrpcs.type);
    region.vendorResetsLeft = info.lrpcs.vra;
    region.userChangesLeft = info.lrpcs.ucca;
    region.enforced = info.lrpcs.rpc_scheme == 1;
    // The drive's mask has a bit set for each region it refuses.
    region.playable = static_cast<unsigned char>(~info.lrpcs.region_mask);
    for (int n = 0; n < 8; ++n) {
        if (region.playable == (1u << n)) {
            region.region = n + 1;
        }
    }
    return ERROR_SUCCESS;
}

DWORD SetDriveRegion(const std::string& devicePath, int region)
{
    if (region < 1 || region > 8) {
        return ERROR_INVALID_PARAMETER;
    }
    std::unique_ptr<DeviceControl> device = Open(devicePath);
    if (!device) {
        return ErrorOf(errno);
    }
    dvd_authinfo info{};
    info.type = DVD_HOST_SEND_RPC_STATE;
    // The preferred region is sent as the mask of the regions refused: all but the one.
    info.hrpcs.pdrc = static_cast<__u8>(~(1u << (region - 1)));
    if (device->Control(DVD_AUTH, &info) != 0) {
        return ErrorOf(errno);
    }
    return ERROR_SUCCESS;
}

std::string DriveDeviceOfPath(std::u16string_view path)
{
    std::string host = Utf16ToUtf8(path);
    char resolved[PATH_MAX];
    if (::realpath(host.c_str(), resolved)) {
        host = resolved;
    }
    MountPoint mount;
    if (!MountOf(CurrentMounts(), host, mount) || DriveTypeOfFileSystem(mount.fileSystem) != DRIVE_CDROM ||
        mount.major == 0) {
        return {};
    }
    const std::string numbers = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    std::ifstream uevent("/sys/dev/block/" + numbers + "/uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line.rfind("DEVNAME=", 0) == 0) {
            return "/dev/" + line.substr(8);
        }
    }
    return "/dev/block/" + numbers;
}

} // namespace Platform
