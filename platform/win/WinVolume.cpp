#include "platform/win/WinVolume.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace {

struct LabelFolder
{
    std::mutex mutex;
    std::string path = "/dev/disk/by-label";
};

LabelFolder& TheLabelFolder()
{
    static auto* folder = new LabelFolder;
    return *folder;
}

// The device manager writes characters outside the portable set of a label as "\xHH".
std::string UnescapeLabel(const std::string& name)
{
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const std::string hex = name.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                text.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        text.push_back(name[i]);
    }
    return text;
}

// The label of the device with these numbers, or the empty text.
std::string LabelOf(unsigned major, unsigned minor)
{
    std::string folder;
    {
        std::lock_guard lock(TheLabelFolder().mutex);
        folder = TheLabelFolder().path;
    }
    std::string label;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return label;
    }
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat device
        {
        };
        if (::stat((folder + "/" + name).c_str(), &device) == 0 &&
            (S_ISBLK(device.st_mode) || S_ISCHR(device.st_mode)) && ::major(device.st_rdev) == major &&
            ::minor(device.st_rdev) == minor) {
            label = UnescapeLabel(name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}

bool CopyName(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    if (!buffer) {
        return true;
    }
    if (size < text.size() + 1) {
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

} // namespace

namespace Platform {

std::string SetDiskLabelFolder(const std::string& path)
{
    std::lock_guard lock(TheLabelFolder().mutex);
    std::string previous = TheLabelFolder().path;
    TheLabelFolder().path = path.empty() ? std::string("/dev/disk/by-label") : path;
    return previous;
}

} // namespace Platform

BOOL GetVolumeInformationW(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
                           LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPWSTR fileSystemNameBuffer, DWORD fileSystemNameSize)
{
    std::string path =
        rootPathName
            ? Platform::Utf16ToUtf8(std::u16string_view(rootPathName, Platform::WideLength(rootPathName)))
            : std::string(".");
    char resolved[PATH_MAX];
    if (path.empty() || !::realpath(path.c_str(), resolved)) {
        SetLastError(path.empty() || errno == ENOENT || errno == ENOTDIR
                         ? ERROR_PATH_NOT_FOUND
                         : Platform::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    struct statvfs info
    {
    };
    if (::statvfs(resolved, &info) != 0) {
        SetLastError(Platform::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    Platform::MountPoint mount;
    const bool mounted = Platform::MountOf(Platform::CurrentMounts(), resolved, mount);
    const std::u16string label = mounted ? Platform::Utf8ToUtf16(LabelOf(mount.major, mount.minor)) : u"";
    const std::u16string fileSystem = mounted ? Platform::Utf8ToUtf16(mount.fileSystem) : u"";
    if (!CopyName(label, volumeNameBuffer, volumeNameSize) ||
        !CopyName(fileSystem, fileSystemNameBuffer, fileSystemNameSize)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (volumeSerialNumber) {
        const uint64_t id = info.f_fsid;
        *volumeSerialNumber = static_cast<DWORD>(id ^ (id >> 32));
    }
    if (maximumComponentLength) {
        *maximumComponentLength = static_cast<DWORD>(info.f_namemax);
    }
    if (fileSystemFlags) {
        *fileSystemFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                           ((info.f_flag & ST_RDONLY) ? FILE_READ_ONLY_VOLUME : 0u);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
