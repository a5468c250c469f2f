#include "platform/win/WinDisk.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Mount points in mountinfo escape blanks, tabs, new lines and backslashes as octal ("\040").
std::string Unescape(std::string_view field)
{
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

struct MountInfoSource
{
    std::mutex mutex;
    std::string path = "/proc/self/mountinfo";
};

MountInfoSource& TheMountInfoSource()
{
    static MountInfoSource source;
    return source;
}

std::vector<Platform::MountPoint> MachineMounts()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(TheMountInfoSource().mutex);
        path = TheMountInfoSource().path;
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return Platform::ParseMountInfo(text.str());
}

std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) {
        return {};
    }
    return std::string(cwd) + "/" + path;
}

// The kernel marks removable media on the disk; a partition asks its parent disk.
bool IsRemovableDevice(unsigned major, unsigned minor)
{
    if (major == 0) {
        return false; // not a block device (virtual or network file system)
    }
    std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    for (const char* candidate : {"/removable", "/../removable"}) {
        std::ifstream file(base + candidate);
        char flag = 0;
        if (file.get(flag)) {
            return flag == '1';
        }
    }
    return false;
}

std::string HostPathOrCurrent(LPCWSTR path)
{
    if (!path) {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) : std::string();
    }
    return Platform::Utf16ToUtf8(std::u16string_view(path, Platform::WideLength(path)));
}

} // namespace

namespace Platform {

std::vector<MountPoint> ParseMountInfo(std::string_view text)
{
    std::vector<MountPoint> mounts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::vector<std::string_view> fields = Fields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        if (fields.size() < 7) {
            continue;
        }
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        if (separator + 1 >= fields.size()) {
            continue;
        }
        MountPoint mount;
        mount.path = Unescape(fields[4]);
        mount.fileSystem = std::string(fields[separator + 1]);
        std::string devices(fields[2]);
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(devices.c_str(), "%u:%u", &major, &minor) == 2) {
            mount.major = major;
            mount.minor = minor;
        }
        if (mount.path.empty() || mount.path[0] != '/') {
            continue;
        }
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

UINT DriveTypeOfFileSystem(std::string_view fileSystem)
{
    static constexpr std::array<std::string_view, 18> remote = {
        "nfs",   "nfs4",        "cifs",   "smb3",       "smbfs", "sshfs",     "fuse.sshfs",
        "9p",    "afs",         "ceph",   "ncpfs",      "coda",  "glusterfs", "fuse.glusterfs",
        "davfs", "fuse.davfs2", "lustre", "fuse.rclone"};
    for (std::string_view name : remote) {
        if (fileSystem == name) {
            return DRIVE_REMOTE;
        }
    }
    if (fileSystem == "iso9660" || fileSystem == "udf") {
        return DRIVE_CDROM;
    }
    if (fileSystem == "tmpfs" || fileSystem == "ramfs") {
        return DRIVE_RAMDISK;
    }
    return DRIVE_FIXED;
}

bool MountOf(const std::vector<MountPoint>& mounts, std::string_view absolutePath, MountPoint& mount)
{
    if (absolutePath.empty() || absolutePath[0] != '/') {
        return false;
    }
    bool found = false;
    size_t best = 0;
    // Later mounts over the same point hide earlier ones, so ties go to the later line.
    for (const MountPoint& candidate : mounts) {
        std::string_view point = candidate.path;
        bool holds =
            point == "/" || (absolutePath.substr(0, point.size()) == point &&
                             (absolutePath.size() == point.size() || absolutePath[point.size()] == '/'));
        if (holds && point.size() >= best) {
            best = point.size();
            mount = candidate;
            found = true;
        }
    }
    return found;
}

std::string SetMountInfoFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(TheMountInfoSource().mutex);
    std::string previous = TheMountInfoSource().path;
    TheMountInfoSource().path = path.empty() ? std::string("/proc/self/mountinfo") : path;
    return previous;
}

std::vector<MountPoint> CurrentMounts()
{
    return MachineMounts();
}

std::u16string MountPointOf(std::u16string_view path)
{
    std::string host = Utf16ToUtf8(path);
    if (host.empty() || host[0] != '/') {
        return {};
    }
    MountPoint mount;
    if (!MountOf(MachineMounts(), host, mount)) {
        return u"/";
    }
    return Utf8ToUtf16(mount.path);
}

} // namespace Platform

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes)
{
    std::string path = HostPathOrCurrent(directoryName);
    struct statvfs info
    {
    };
    if (path.empty() || statvfs(path.c_str(), &info) != 0) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (freeBytesAvailableToCaller) {
        freeBytesAvailableToCaller->QuadPart = static_cast<uint64_t>(info.f_bavail) * unit;
    }
    if (totalNumberOfBytes) {
        totalNumberOfBytes->QuadPart = static_cast<uint64_t>(info.f_blocks) * unit;
    }
    if (totalNumberOfFreeBytes) {
        totalNumberOfFreeBytes->QuadPart = static_cast<uint64_t>(info.f_bfree) * unit;
    }
    return TRUE;
}

UINT GetDriveTypeW(LPCWSTR rootPathName)
{
    std::string path = Absolute(HostPathOrCurrent(rootPathName));
    struct stat s
    {
    };
    if (path.empty() || stat(path.c_str(), &s) != 0) {
        return DRIVE_NO_ROOT_DIR;
    }
    // The mount is found from the resolved path, so a link into another file system counts there.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) {
        path = resolved;
    }
    Platform::MountPoint mount;
    if (!Platform::MountOf(MachineMounts(), path, mount)) {
        return DRIVE_UNKNOWN;
    }
    UINT type = Platform::DriveTypeOfFileSystem(mount.fileSystem);
    if (type == DRIVE_FIXED && IsRemovableDevice(mount.major, mount.minor)) {
        return DRIVE_REMOVABLE;
    }
    return type;
}
