#include "platform/win/WinFile.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellListing.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

std::string HostPath(LPCWSTR path)
{
    return path ? Platform::Utf16ToUtf8(std::u16string_view(path, Platform::WideLength(path)))
                : std::string();
}

BOOL FailWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL FailFromErrno()
{
    return FailWith(Platform::Win32ErrorFromErrno(errno));
}

// Windows file times count 100-nanosecond steps since 1601-01-01.
FILETIME FileTimeOf(const timespec& t)
{
    constexpr uint64_t secondsFrom1601To1970 = 11644473600ull;
    uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + secondsFrom1601To1970) * 10000000ull +
                     static_cast<uint64_t>(t.tv_nsec) / 100u;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The attributes of an entry from its own status; a link's target is asked for unless the caller
// knows it already (knownTarget, the link itself for a dangling one).
DWORD AttributesOf(const std::string& path, std::string_view name, const struct stat& link,
                   const struct stat* knownTarget = nullptr)
{
    DWORD attributes = 0;
    struct stat target = link;
    if (S_ISLNK(link.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (knownTarget) {
            target = *knownTarget;
        } else if (Platform::Detail::ShellStat(path, target) != 0) {
            target = link; // a dangling link shows as a file
        }
    }
    if (S_ISDIR(target.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (Platform::Detail::ShellAccess(path, W_OK) != 0 && errno != ENOENT) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (attributes == 0) {
        attributes = FILE_ATTRIBUTE_NORMAL;
    }
    return attributes;
}

std::string LastPart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FillFindData(const std::string& path, const std::string& name, WIN32_FIND_DATAW* data)
{
    struct stat link
    {
    };
    if (lstat(path.c_str(), &link) != 0) {
        return false;
    }
    std::u16string wide = Platform::Utf8ToUtf16(name);
    if (wide.size() >= MAX_PATH) {
        return false;
    }
    struct stat target = link;
    if (S_ISLNK(link.st_mode) && stat(path.c_str(), &target) != 0) {
        target = link;
    }
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = AttributesOf(path, name, link);
    data->ftCreationTime = FileTimeOf(target.st_ctim);
    data->ftLastAccessTime = FileTimeOf(target.st_atim);
    data->ftLastWriteTime = FileTimeOf(target.st_mtim);
    uint64_t size = S_ISDIR(target.st_mode) ? 0 : static_cast<uint64_t>(target.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::copy(wide.begin(), wide.end(), data->cFileName);
    data->cFileName[wide.size()] = 0;
    return true;
}

// Windows wildcard matching: '*' any run, '?' one character.
bool Match(const char* pattern, const char* name)
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == 0;
}

bool MatchesWindowsPattern(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*" || pattern == "*") {
        return true;
    }
    if (Match(pattern.c_str(), name.c_str())) {
        return true;
    }
    // "name.*" also finds "name", as the dot of a name without extension is implied on Windows.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos) {
        return Match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    }
    return false;
}

struct FindState
{
    std::string folder; // with a trailing '/', or empty for the current folder
    std::vector<std::string> names;
    size_t next = 0;
};

std::mutex& FindMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<FindState*>& LiveSearches()
{
    static std::unordered_set<FindState*> searches;
    return searches;
}

FindState* LookUp(HANDLE handle)
{
    auto* state = reinterpret_cast<FindState*>(handle);
    std::lock_guard<std::mutex> lock(FindMutex());
    return LiveSearches().count(state) ? state : nullptr;
}

bool NextEntry(FindState& state, WIN32_FIND_DATAW* data)
{
    while (state.next < state.names.size()) {
        const std::string& name = state.names[state.next++];
        if (FillFindData(state.folder + name, name, data)) {
            return true;
        }
    }
    return false;
}

bool Exists(const std::string& path)
{
    struct stat s
    {
    };
    return lstat(path.c_str(), &s) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat s
    {
    };
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// The copy of one file into a scratch file beside the target, put in the target's place at the end.
class FileCopy
{
public:
    FileCopy(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
    ~FileCopy()
    {
        if (in_ >= 0) {
            close(in_);
        }
    }

    BOOL Run(LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, DWORD flags)
    {
        in_ = open(from_.c_str(), O_RDONLY | O_CLOEXEC);
        if (in_ < 0) {
            return FailFromErrno();
        }
        struct stat source
        {
        };
        if (fstat(in_, &source) != 0) {
            return FailFromErrno();
        }
        if (S_ISDIR(source.st_mode)) {
            return FailWith(ERROR_ACCESS_DENIED);
        }
        struct stat target
        {
        };
        if (stat(to_.c_str(), &target) == 0) {
            if (flags & COPY_FILE_FAIL_IF_EXISTS) {
                return FailWith(ERROR_FILE_EXISTS);
            }
            if (S_ISDIR(target.st_mode)) {
                return FailWith(ERROR_ACCESS_DENIED);
            }
            if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
                return FailWith(ERROR_SHARING_VIOLATION); // a file copied onto itself
            }
        }
        if (!out_.Open(to_, 0600)) {
            return FALSE;
        }

        LARGE_INTEGER total{};
        total.QuadPart = source.st_size;
        LARGE_INTEGER done{};
        bool quiet = progress == nullptr;
        auto report = [&](DWORD reason) -> bool {
            if (quiet) {
                return true;
            }
            DWORD answer = progress(total, done, total, done, 1, reason, nullptr, nullptr, data);
            if (answer == PROGRESS_QUIET) {
                quiet = true;
            }
            return answer != PROGRESS_CANCEL && answer != PROGRESS_STOP;
        };
        auto cancelled = [&] { return cancel && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0; };

        if (cancelled() || !report(CALLBACK_STREAM_SWITCH)) {
            return FailWith(ERROR_REQUEST_ABORTED);
        }
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            if (cancelled()) {
                return FailWith(ERROR_REQUEST_ABORTED);
            }
            ssize_t got = read(in_, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return FailFromErrno();
            }
            if (got == 0) {
                break;
            }
            if (!out_.Write(buffer.data(), static_cast<size_t>(got))) {
                return FALSE;
            }
            done.QuadPart += got;
            if (!report(CALLBACK_CHUNK_FINISHED)) {
                return FailWith(ERROR_REQUEST_ABORTED);
            }
        }
        out_.SetFinalMode(source.st_mode & 07777);
        timespec times[2] = {source.st_atim, source.st_mtim};
        futimens(out_.Descriptor(), times);
        return (flags & COPY_FILE_FAIL_IF_EXISTS) ? out_.CommitWithoutReplacing() : out_.Commit();
    }

private:
    std::string from_;
    std::string to_;
    int in_ = -1;
    Platform::AtomicFile out_; // abandoned (scratch removed) unless committed
};

} // namespace

namespace Platform {

DWORD Win32ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EIO:
        return ERROR_WRITE_FAULT;
    case ELOOP:
        return ERROR_CANTOPEN;
    case EXDEV:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

namespace {

// The folder of the running program (its real path, links resolved), without a trailing '/'.
std::string ProgramFolderOnDisk()
{
    char resolved[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length <= 0) {
        return ".";
    }
    std::string exe(resolved, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : exe.substr(0, slash);
}

std::u16string InstalledFolder(const char* below)
{
    const std::string program = ProgramFolderOnDisk();
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos && program.compare(slash + 1, std::string::npos, "bin") == 0) {
        const std::string folder = program.substr(0, slash) + "/" + below;
        struct stat st
        {
        };
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return Platform::Utf8ToUtf16(folder + "/");
        }
    }
    return Platform::Utf8ToUtf16(program == "/" ? program : program + "/");
}

} // namespace

std::u16string ProgramDataFolder()
{
    return InstalledFolder("share/orbelle");
}

std::u16string ProgramModuleFolder()
{
    return InstalledFolder("lib/orbelle");
}

std::u16string ModulePathOfAddress(const void* address)
{
    struct Search
    {
        uintptr_t address;
        bool found = false;
        bool main = false;
        std::string name;
    } search{reinterpret_cast<uintptr_t>(address), false, false, {}};
    if (!address) {
        return {};
    }
    // The first object listed is the main program, named by its command rather than its file.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& segment = info->dlpi_phdr[i];
                uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && s->address >= begin &&
                    s->address < begin + segment.p_memsz) {
                    s->found = true;
                    s->main = info->dlpi_name == nullptr || *info->dlpi_name == 0;
                    s->name = info->dlpi_name ? info->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    if (!search.found) {
        return {};
    }
    char resolved[PATH_MAX];
    if (search.main) {
        ssize_t n = readlink("/proc/self/exe", resolved, sizeof(resolved) - 1);
        return n > 0 ? Utf8ToUtf16(std::string_view(resolved, static_cast<size_t>(n))) : std::u16string();
    }
    if (realpath(search.name.c_str(), resolved)) {
        return Utf8ToUtf16(resolved);
    }
    return Utf8ToUtf16(search.name);
}

} // namespace Platform

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    std::string path = HostPath(fileName);
    if (path.empty() || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<FindState>();
    std::string pattern = LastPart(path);
    state->folder = path.substr(0, path.size() - pattern.size());
    if (pattern.find_first_of("*?") == std::string::npos) {
        // No wildcard: the entry itself ("folder/" names the folder's own entry).
        std::string entry = path;
        while (entry.size() > 1 && entry.back() == '/') {
            entry.pop_back();
        }
        std::string name = LastPart(entry);
        if (name.empty()) {
            name = entry;
        }
        if (!FillFindData(entry, name, findData)) {
            SetLastError(Exists(entry) ? ERROR_FILENAME_EXCED_RANGE : ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        state->folder.clear();
    } else {
        std::string folder = state->folder.empty() ? std::string(".") : state->folder;
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                             : Platform::Win32ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (MatchesWindowsPattern(pattern, name)) {
                names.push_back(name);
            }
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
            return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
        });
        state->names = std::move(names);
        if (!NextEntry(*state, findData)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    FindState* raw = state.release();
    std::lock_guard<std::mutex> lock(FindMutex());
    LiveSearches().insert(raw);
    return reinterpret_cast<HANDLE>(raw);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData)
{
    FindState* state = LookUp(findFile);
    if (!state || !findData) {
        return FailWith(ERROR_INVALID_HANDLE);
    }
    if (!NextEntry(*state, findData)) {
        return FailWith(ERROR_NO_MORE_FILES);
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    auto* state = reinterpret_cast<FindState*>(findFile);
    {
        std::lock_guard<std::mutex> lock(FindMutex());
        if (!LiveSearches().erase(state)) {
            return FailWith(ERROR_INVALID_HANDLE);
        }
    }
    delete state;
    return TRUE;
}

namespace {

// The last part of a path, without the delimiters that end it.
std::string_view EntryName(const std::string& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') {
        --end;
    }
    const size_t slash = path.find_last_of('/', end - 1);
    return slash == std::string::npos ? std::string_view(path).substr(0, end)
                                      : std::string_view(path).substr(slash + 1, end - slash - 1);
}

} // namespace

DWORD Platform::Detail::FileAttributesOfHost(const std::string& path)
{
    struct stat link
    {
    };
    if (path.empty() || Platform::Detail::ShellStat(path, link, false) != 0) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : Platform::Win32ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(path, EntryName(path), link);
}

DWORD Platform::Detail::FileAttributesOfStatus(const std::string& path, const struct stat& link,
                                               const struct stat& target)
{
    return AttributesOf(path, EntryName(path), link, &target);
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    return Platform::Detail::FileAttributesOfHost(HostPath(fileName));
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    Platform::Detail::ForgetShellListings();
    std::string path = HostPath(fileName);
    struct stat link
    {
    };
    if (path.empty() || lstat(path.c_str(), &link) != 0) {
        return path.empty() ? FailWith(ERROR_PATH_NOT_FOUND) : FailFromErrno();
    }
    if (S_ISDIR(link.st_mode)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    return unlink(path.c_str()) == 0 ? TRUE : FailFromErrno();
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    Platform::Detail::ForgetShellListings();
    std::string path = HostPath(pathName);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat link
    {
    };
    if (path.empty() || lstat(path.c_str(), &link) != 0) {
        return path.empty() ? FailWith(ERROR_PATH_NOT_FOUND) : FailFromErrno();
    }
    if (S_ISLNK(link.st_mode)) {
        if (!IsFolder(path)) {
            return FailWith(ERROR_DIRECTORY);
        }
        return unlink(path.c_str()) == 0 ? TRUE : FailFromErrno();
    }
    if (!S_ISDIR(link.st_mode)) {
        return FailWith(ERROR_DIRECTORY);
    }
    return rmdir(path.c_str()) == 0 ? TRUE : FailFromErrno();
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    Platform::Detail::ForgetShellListings();
    std::string path = HostPath(pathName);
    if (path.empty()) {
        return FailWith(ERROR_PATH_NOT_FOUND);
    }
    if (mkdir(path.c_str(), 0777) == 0) {
        return TRUE;
    }
    return errno == ENOENT ? FailWith(ERROR_PATH_NOT_FOUND) : FailFromErrno();
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    Platform::Detail::ForgetShellListings();
    std::string from = HostPath(existingFileName);
    std::string to = HostPath(newFileName);
    if (from.empty() || to.empty()) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    if (!Exists(from)) {
        return FailWith(ERROR_FILE_NOT_FOUND);
    }
    struct stat target
    {
    };
    if (lstat(to.c_str(), &target) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode)) {
            return FailWith(ERROR_ALREADY_EXISTS);
        }
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        return TRUE;
    }
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !IsFolder(from)) {
        if (!CopyFileExW(existingFileName, newFileName, nullptr, nullptr, nullptr, 0)) {
            return FALSE;
        }
        return unlink(from.c_str()) == 0 ? TRUE : FailFromErrno();
    }
    return FailFromErrno();
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, LPPROGRESS_ROUTINE progressRoutine,
                 LPVOID data, LPBOOL cancel, DWORD copyFlags)
{
    Platform::Detail::ForgetShellListings();
    std::string from = HostPath(existingFileName);
    std::string to = HostPath(newFileName);
    if (from.empty() || to.empty()) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    FileCopy copy(from, to);
    return copy.Run(progressRoutine, data, cancel, copyFlags);
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    return CopyFileExW(existingFileName, newFileName, nullptr, nullptr, nullptr,
                       failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    std::u16string wide = Platform::Utf8ToUtf16(folder);
    if (!buffer || bufferLength < wide.size() + 1) {
        return static_cast<DWORD>(wide.size() + 1);
    }
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder(pathName, Platform::WideLength(pathName));
    if (folder.empty()) {
        folder = u".";
    }
    if (folder.back() != u'/') {
        folder += u'/';
    }
    std::u16string prefix =
        prefixString ? std::u16string(prefixString, Platform::WideLength(prefixString)) : u"";
    prefix = prefix.substr(0, 3);

    auto nameFor = [&](UINT number) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%X", number & 0xFFFFu);
        return folder + prefix + Platform::Utf8ToUtf16(hex) + u".tmp";
    };
    auto give = [&](const std::u16string& name) -> bool {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::copy(name.begin(), name.end(), tempFileName);
        tempFileName[name.size()] = 0;
        return true;
    };

    if (unique != 0) {
        return give(nameFor(unique)) ? (unique & 0xFFFFu) : 0;
    }
    if (!IsFolder(Platform::Utf16ToUtf8(folder))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::random_device random;
    UINT start = (random() % 0xFFFFu) + 1;
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        UINT number = ((start + i - 1) % 0xFFFFu) + 1;
        std::u16string name = nameFor(number);
        int fd = open(Platform::Utf16ToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return give(name) ? number : 0;
        }
        if (errno != EEXIST) {
            SetLastError(Platform::Win32ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::u16string path;
    if (!module) {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n > 0) {
            path = Platform::Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(n)));
        }
    } else {
        path = Platform::ModulePathOfAddress(reinterpret_cast<const void*>(module));
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        std::copy(path.begin(), path.begin() + (size - 1), fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), fileName);
    fileName[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
