// File handles: CreateFileW and the calls on its handles, over host file descriptors.

#include "platform/win/WinFile.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace {

class FileObject : public Platform::Detail::KernelObject
{
public:
    explicit FileObject(int fd) : fd(fd) {}
    ~FileObject() override { ::close(fd); }
    const int fd;
};

std::shared_ptr<FileObject> LookUpFile(HANDLE handle)
{
    auto file = Platform::Detail::LookUpHandleAs<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return file;
}

BOOL FailFromErrno()
{
    SetLastError(Platform::Win32ErrorFromErrno(errno));
    return FALSE;
}

off_t OffsetOf(const OVERLAPPED& overlapped)
{
    return static_cast<off_t>((static_cast<uint64_t>(overlapped.OffsetHigh) << 32) | overlapped.Offset);
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    const std::string path =
        fileName ? Platform::Utf16ToUtf8(std::u16string_view(fileName, Platform::WideLength(fileName))) : "";
    struct stat folder
    {
    };
    if ((flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) && creationDisposition == OPEN_EXISTING &&
        !path.empty() && ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
        return Platform::Detail::OpenDirectoryHandle(path);
    }
    int flags = O_CLOEXEC;
    const bool reading = (desiredAccess & GENERIC_READ) != 0;
    const bool writing = (desiredAccess & GENERIC_WRITE) != 0;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (path.empty() || ((flags & O_TRUNC) && !writing)) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A pipe is opened without waiting for its other end, as a Windows named pipe would fail
    // rather than block; the descriptor is made blocking again for the reads and writes.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        SetLastError(error == EEXIST                        ? ERROR_FILE_EXISTS
                     : error == ENOENT && (flags & O_CREAT) ? ERROR_PATH_NOT_FOUND
                                                            : Platform::Win32ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Windows reports an existing file that OPEN_ALWAYS or CREATE_ALWAYS opened.
    SetLastError(ERROR_SUCCESS);
    return Platform::Detail::NewHandle(std::make_shared<FileObject>(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (read) {
        *read = 0;
    }
    auto object = LookUpFile(file);
    if (!object) {
        return FALSE;
    }
    if (!buffer && toRead > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < toRead) {
        const ssize_t n = overlapped
                              ? ::pread(object->fd, bytes + done, toRead - done, OffsetOf(*overlapped) + done)
                              : ::read(object->fd, bytes + done, toRead - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FailFromErrno();
        }
        if (n == 0) {
            break;
        }
        done += static_cast<DWORD>(n);
        if (!overlapped) {
            break; // a pipe or device answers what it has
        }
    }
    if (overlapped) {
        ::lseek(object->fd, OffsetOf(*overlapped) + done, SEEK_SET);
        overlapped->InternalHigh = done;
    }
    if (read) {
        *read = done;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written) {
        *written = 0;
    }
    auto object = LookUpFile(file);
    if (!object) {
        return FALSE;
    }
    if (!buffer && toWrite > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n =
            overlapped ? ::pwrite(object->fd, bytes + done, toWrite - done, OffsetOf(*overlapped) + done)
                       : ::write(object->fd, bytes + done, toWrite - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (written) {
                *written = done;
            }
            if (n == 0) {
                errno = ENOSPC;
            }
            return FailFromErrno();
        }
        done += static_cast<DWORD>(n);
    }
    if (overlapped) {
        ::lseek(object->fd, OffsetOf(*overlapped) + done, SEEK_SET);
        overlapped->InternalHigh = done;
    }
    if (written) {
        *written = done;
    }
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer, DWORD moveMethod)
{
    auto object = LookUpFile(file);
    if (!object) {
        return FALSE;
    }
    const int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
                       : moveMethod == FILE_CURRENT ? SEEK_CUR
                       : moveMethod == FILE_END     ? SEEK_END
                                                    : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const off_t position = ::lseek(object->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (position < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : Platform::Win32ErrorFromErrno(errno));
        return FALSE;
    }
    if (newPointer) {
        newPointer->QuadPart = static_cast<int64_t>(position);
    }
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    auto object = LookUpFile(file);
    if (!object) {
        return FALSE;
    }
    struct stat info
    {
    };
    if (!size || ::fstat(object->fd, &info) != 0) {
        return size ? FailFromErrno() : (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    }
    size->QuadPart = static_cast<int64_t>(info.st_size);
    return TRUE;
}

DWORD GetFileType(HANDLE file)
{
    auto object = LookUpFile(file);
    struct stat info
    {
    };
    if (!object || ::fstat(object->fd, &info) != 0) {
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode)) {
        return FILE_TYPE_DISK;
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return FILE_TYPE_CHAR;
    }
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? FILE_TYPE_PIPE : FILE_TYPE_UNKNOWN;
}

namespace Platform {

std::u16string CreatePrivateFolder(const std::u16string& parent, const std::u16string& prefix)
{
    std::string pattern = Utf16ToUtf8(parent) + Utf16ToUtf8(prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) { // mode 0700
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
        return {};
    }
    return Utf8ToUtf16(pattern);
}

} // namespace Platform
