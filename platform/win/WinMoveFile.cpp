/*
 * Moves a file, link or folder by renaming it, and falls back to copy and delete only when the
 * rename reports that source and target lie on different file systems. Windows paths become UTF-8
 * for the POSIX calls, and failures of those calls come back as a Win32 last error with FALSE or
 * 0. The long path query only checks that the path exists and hands the same text back.
 */
#include "platform/win/WinMoveFile.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A null path gives an empty string, so callers need just one test for both null and empty.
std::string HostPath(LPCWSTR path)
{
    return path ? Platform::Utf16ToUtf8(std::u16string_view(path, Platform::WideLength(path)))
                : std::string();
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", the current folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// A rename or removal changes the folder's entries, not the file's data, so it is the folder that
// has to be synced.
bool FlushFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// A link moved to another file system: the same link made there, then the old one removed.
BOOL MoveLink(const std::string& from, const std::string& to)
{
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so a completely filled buffer counts as too
    // long; 4095 bytes is the longest target accepted.
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
        return Fail(length < 0 ? Platform::Win32ErrorFromErrno(errno) : ERROR_FILENAME_EXCED_RANGE);
    }
    // readlink writes no terminator, so the length bounds the text.
    const std::string text(target.data(), static_cast<size_t>(length));
    // The caller has checked that an existing target may be replaced.
    if ((::unlink(to.c_str()) != 0 && errno != ENOENT) || ::symlink(text.c_str(), to.c_str()) != 0) {
        return Fail(Platform::Win32ErrorFromErrno(errno));
    }
    if (::unlink(from.c_str()) != 0) {
        // Kept before the cleanup unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(to.c_str());
        return Fail(Platform::Win32ErrorFromErrno(error));
    }
    return TRUE;
}

} // namespace

BOOL MoveFileWithProgressW(LPCWSTR existingFileName, LPCWSTR newFileName, LPPROGRESS_ROUTINE progressRoutine,
                           LPVOID data, DWORD flags)
{
    const std::string from = HostPath(existingFileName);
    const std::string to = HostPath(newFileName);
    constexpr DWORD known = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (from.empty() || to.empty() || (flags & ~known)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat source
    {
    };
    // lstat does not follow links, so a dangling link can be moved and the link test further down
    // sees the link itself.
    if (::lstat(from.c_str(), &source) != 0) {
        return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
    }
    struct stat target
    {
    };
    // A target with the source's device and inode is not a conflict, so moving a path onto itself
    // needs no replace flag.
    if (::lstat(to.c_str(), &target) == 0 &&
        !(source.st_dev == target.st_dev && source.st_ino == target.st_ino)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode)) {
            return Fail(ERROR_ALREADY_EXISTS);
        }
    }
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    if (::rename(from.c_str(), to.c_str()) == 0) {
        // The target's folder is flushed first, so the new name is on disk before the old one's
        // removal is forced out.
        if (writeThrough && (!FlushFolder(to) || !FlushFolder(from))) {
            return Fail(Platform::Win32ErrorFromErrno(errno));
        }
        return TRUE;
    }
    if (errno != EXDEV) {
        // The source was found above, so ENOENT here points to the target's folder.
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
    }
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(source.st_mode)) {
        return Fail(ERROR_NOT_SAME_DEVICE);
    }
    if (S_ISLNK(source.st_mode)) {
        if (!MoveLink(from, to)) {
            return FALSE;
        }
    } else {
        // The copy replaces the target only once it is complete, so a failed copy keeps it.
        if (!CopyFileExW(existingFileName, newFileName, progressRoutine, data, nullptr, 0)) {
            // The last error stays as the copy left it.
            return FALSE;
        }
        if (::unlink(from.c_str()) != 0) {
            // The source cannot go: the move did not happen, so the copy goes instead.
            const int error = errno;
            ::unlink(to.c_str());
            return Fail(Platform::Win32ErrorFromErrno(error));
        }
    }
    if (writeThrough && (!FlushFolder(to) || !FlushFolder(from))) {
        return Fail(Platform::Win32ErrorFromErrno(errno));
    }
    return TRUE;
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength)
{
    if (!shortPath || !*shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string path(shortPath, Platform::WideLength(shortPath));
    struct stat info
    {
    };
    if (::lstat(Platform::Utf16ToUtf8(path).c_str(), &info) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
        return 0;
    }
    // A 10-unit path needs 11 with its terminator: a buffer of 10 returns 11 and stays untouched,
    // a buffer of 11 is filled and returns 10.
    if (!longPath || bufferLength < path.size() + 1) {
        return static_cast<DWORD>(path.size() + 1);
    }
    // The buffer may be the path itself: copying onto itself changes nothing.
    if (longPath != shortPath) {
        std::copy(path.begin(), path.end(), longPath);
    }
    longPath[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
