#include "foundation/FileHelpers.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinFileVersion.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <vector>

namespace REZOVUZI {

namespace {

// The running totals of the one tree copy a process may run at a time.
struct TreeCopy
{
    uint64_t copied = 0;
    uint64_t total = 0;
    LPPROGRESS_ROUTINE progress = nullptr;
};

TreeCopy& CurrentTreeCopy()
{
    static TreeCopy copy;
    return copy;
}

// Runs a "*.*" search of a folder (given with its trailing delimiter); the visitor answers
// false to stop. Returns false when the search found nothing.
template <typename Visit> bool ForEachEntry(const UnicodeString& folder, Visit visit)
{
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW((folder + u"*.*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    do {
        if (!visit(data)) {
            break;
        }
    } while (FindNextFileW(h, &data));
    ::FindClose(h);
    return true;
}

bool IsFolderEntry(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
bool IsLink(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool StartsWithDot(const WIN32_FIND_DATAW& data)
{
    return data.cFileName[0] == u'.';
}
uint64_t SizeOf(const WIN32_FIND_DATAW& data)
{
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The drive part of a path: the mount point holding its absolute form ("" for the empty text).
UnicodeString DrivePart(const UnicodeString& path)
{
    if (path.IsEmpty() || path[1] != PathDelim) {
        return {};
    }
    return UnicodeString(Platform::MountPointOf(path.Std()));
}

// Whether inner names the folder outer or a folder below it.
bool IsInside(const UnicodeString& inner, const UnicodeString& outer)
{
    UnicodeString a = IncludeTrailingPathDelimiter(ExpandFileName(inner));
    UnicodeString b = IncludeTrailingPathDelimiter(ExpandFileName(outer));
    return a.Length() >= b.Length() && a.SubString(1, b.Length()) == b;
}

const char16_t* const versionKeys[] = {
    u"LegalCopyright", u"ProductName",     u"FileVersion",      u"FileDescription", u"CompanyName",
    u"InternalName",   u"LegalTrademarks", u"OriginalFileName", u"ProductVersion",  u"Comments",
};

UnicodeString ZeroPadded(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*d", width, value);
    return UnicodeString(text);
}

} // namespace

int FileExists(const UnicodeString& path)
{
    UnicodeString search = path;
    if (search.Length() > 1 && search[search.Length()] == PathDelim) {
        search.SetLength(search.Length() - 1);
    }
    if (search.IsEmpty()) {
        return 0;
    }
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(search.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        return 0;
    }
    ::FindClose(h);
    return IsFolderEntry(data) ? 2 : 1;
}

bool DirectoryExists(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSize(const UnicodeString& path)
{
    if (path.IsEmpty()) {
        return 0;
    }
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        return 0;
    }
    ::FindClose(h);
    return static_cast<int64_t>(SizeOf(data));
}

uint64_t DirectorySize(UnicodeString folder)
{
    folder = IncludeTrailingPathDelimiter(folder);
    uint64_t sum = 0;
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (IsFolderEntry(data)) {
            if (!StartsWithDot(data) && !IsLink(data)) {
                sum += DirectorySize(folder + data.cFileName);
            }
        } else {
            sum += SizeOf(data);
        }
        return true;
    });
    return sum;
}

bool IsDirectoryEmpty(UnicodeString folder)
{
    folder = IncludeTrailingPathDelimiter(folder);
    if (!REZOVUZI::DirectoryExists(folder)) {
        return true;
    }
    int entries = 0;
    if (!ForEachEntry(folder, [&](const WIN32_FIND_DATAW&) { return ++entries <= 2; })) {
        return false;
    }
    return entries == 2;
}

int FileCount(UnicodeString folder, bool recursive)
{
    folder = IncludeTrailingPathDelimiter(folder);
    int count = 0;
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (!IsFolderEntry(data)) {
            ++count;
        } else if (recursive && !StartsWithDot(data) && !IsLink(data)) {
            count += FileCount(folder + data.cFileName, true);
        }
        return true;
    });
    return count;
}

int64_t DiskFree(UnicodeString path)
{
    if (path.IsEmpty()) {
        return 0;
    }
    // The network form ("\\server\share\...") names no drive of this machine; it gets the fixed
    // answer before anything is asked, rather than being taken as a path below the current folder.
    if (path[1] == u'\\') {
        return 209715200;
    }
    UnicodeString drive = DrivePart(ExpandFileName(path));
    if (drive.IsEmpty()) {
        return -1;
    }
    // Network drives are not asked: a share that does not answer would hold the caller up.
    if (GetDriveTypeW(drive.c_str()) == DRIVE_REMOTE) {
        return 209715200;
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(drive.c_str(), &available, nullptr, nullptr)) {
        return -1;
    }
    return static_cast<int64_t>(available.QuadPart);
}

bool GetDiskFreeSpaceW(const UnicodeString& path, uint64_t& bytes)
{
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) {
        return false;
    }
    bytes = available.QuadPart;
    return true;
}

bool CopyFileW(const UnicodeString& from, const UnicodeString& to, LPPROGRESS_ROUTINE progress, int* cancel,
               unsigned long flags)
{
    return CopyFileExW(from.c_str(), to.c_str(), progress, nullptr, cancel, static_cast<DWORD>(flags)) !=
           FALSE;
}

DWORD CALLBACK CopyDirectoryProgress(LARGE_INTEGER, LARGE_INTEGER totalBytesTransferred,
                                     LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                     DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                     HANDLE destinationFile, LPVOID data)
{
    TreeCopy& copy = CurrentTreeCopy();
    if (copy.progress) {
        LARGE_INTEGER total{};
        total.QuadPart = static_cast<LONGLONG>(copy.total);
        LARGE_INTEGER done{};
        done.QuadPart = static_cast<LONGLONG>(copy.copied) + totalBytesTransferred.QuadPart;
        copy.progress(total, done, streamSize, streamBytesTransferred, streamNumber, callbackReason,
                      sourceFile, destinationFile, data);
    }
    return PROGRESS_CONTINUE;
}

bool CopyDirectory(UnicodeString from, UnicodeString to, LPPROGRESS_ROUTINE progress, int* cancel,
                   unsigned long flags, long level)
{
    from = IncludeTrailingPathDelimiter(from);
    to = IncludeTrailingPathDelimiter(to);
    if (level == 0 && IsInside(to, from)) {
        return false;
    }
    if (!REZOVUZI::DirectoryExists(to)) {
        try {
            if (!ForceDirectories(to)) {
                return false;
            }
        } catch (const Exception&) {
            return false;
        }
    }
    if (level == 0) {
        TreeCopy& copy = CurrentTreeCopy();
        copy.copied = 0;
        copy.total = DirectorySize(from);
        copy.progress = progress;
    }
    bool ok = true;
    ForEachEntry(from, [&](const WIN32_FIND_DATAW& data) {
        UnicodeString name = data.cFileName;
        if (IsFolderEntry(data)) {
            if (!StartsWithDot(data) && !IsLink(data) &&
                !CopyDirectory(from + name + PathDelim, to + name + PathDelim, progress, cancel, flags,
                               level + 1)) {
                ok = false;
            }
        } else if (!CopyFileW(from + name, to + name, CopyDirectoryProgress, cancel, flags)) {
            ok = false;
        } else {
            CurrentTreeCopy().copied += SizeOf(data);
        }
        return ok;
    });
    return ok;
}

bool DeleteDirectory(UnicodeString folder, bool keepFolder)
{
    folder = IncludeTrailingPathDelimiter(folder);
    bool success = true;
    if (!ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
            UnicodeString entry = folder + data.cFileName;
            if (IsFolderEntry(data)) {
                if (IsLink(data)) {
                    // The link goes, what it points to stays.
                    success = RemoveDirectoryW(entry.c_str()) != FALSE && success;
                } else if (!StartsWithDot(data)) {
                    success = DeleteDirectory(entry, false) && success;
                }
                // A dot-folder is left alone; removing its parent then fails.
            } else {
                success = DeleteFileW(entry.c_str()) != FALSE && success;
            }
            return true;
        })) {
        return true;
    }
    if (!keepFolder) {
        success = RemoveDirectoryW(folder.c_str()) != FALSE && success;
    }
    return success;
}

UnicodeString GetVersionInfo(const UnicodeString& file, const UnicodeString& key, bool useEnglish)
{
    const UnicodeString none = u"0.0.0.0";
    if (REZOVUZI::FileExists(file) != 1) {
        return none;
    }
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) {
        return none;
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data())) {
        return none;
    }
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
        return none;
    }
    WORD language = static_cast<const WORD*>(value)[0];
    WORD codePage = static_cast<const WORD*>(value)[1];
    if (key == u"Language") {
        WCHAR name[8];
        VerLanguageNameW(language, name, 8);
        return UnicodeString(name);
    }
    bool known = false;
    for (const char16_t* k : versionKeys) {
        known = known || key == k;
    }
    if (!known) {
        return none;
    }
    char translation[16];
    std::snprintf(translation, sizeof(translation), "%04x%04x", language, codePage);
    UnicodeString query = UnicodeString(u"\\StringFileInfo\\") +
                          (useEnglish ? UnicodeString(u"040904b0") : UnicodeString(translation)) + u"\\" +
                          key;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
        return none;
    }
    return UnicodeString(static_cast<const char16_t*>(value), static_cast<int>(length) - 1);
}

UnicodeString FileVersion(const UnicodeString& file, bool useEnglish)
{
    return GetVersionInfo(file, u"FileVersion", useEnglish);
}

UnicodeString FileVersion(const UnicodeString& file, long parts)
{
    UnicodeString text = FileVersion(file, false);
    int n[4] = {0, 0, 0, 0};
    int read = std::sscanf(text.ToUtf8().c_str(), "%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3]);
    if (read < 1) {
        return text;
    }
    switch (parts) {
    case 1:
        return Platform::FormatInt(n[0]);
    case 2:
        return Platform::FormatInt(n[0]) + u"." + Platform::FormatInt(n[1]);
    case 3:
        return Platform::FormatInt(n[0]) + u"." + Platform::FormatInt(n[1]) + u"." +
               Platform::FormatInt(n[2]);
    default:
        return text;
    }
}

char16_t FirstDriveFromMask(unsigned long mask)
{
    int bit = 0;
    while (bit < 26 && !(mask & (1ul << bit))) {
        ++bit;
    }
    return static_cast<char16_t>(u'A' + bit);
}

UnicodeString ExtractDrive(UnicodeString path)
{
    return DrivePart(path).SubString(1, 1);
}

UnicodeString ExcludeDrive(const UnicodeString& path)
{
    UnicodeString drive = DrivePart(path);
    return path.SubString(drive.Length() + 1, path.Length() - drive.Length());
}

bool CheckFileName(const UnicodeString& name)
{
    static const std::u16string forbidden = u"\\/:*?\"<>|";
    return name.Std().find_first_of(forbidden) == std::u16string::npos;
}

UnicodeString GenerateFileName(const UnicodeString& folder, const UnicodeString& name,
                               const UnicodeString& extension, int max)
{
    if (max <= 0) {
        return {};
    }
    int width = 0;
    for (int rest = max - 1; rest > 0; rest /= 10) {
        ++width;
    }
    if (max == 100) {
        ++width;
    }
    UnicodeString base = IncludeTrailingPathDelimiter(folder) + name + u"_";
    for (int i = 1; i < max; ++i) {
        UnicodeString candidate = ChangeFileExt(base + ZeroPadded(i, width), extension);
        if (REZOVUZI::FileExists(candidate) == 0) {
            return candidate;
        }
    }
    return {};
}

UnicodeString MinimizeFileSize(int64_t bytes)
{
    constexpr int64_t kb = 1024;
    constexpr int64_t mb = 1048576;
    constexpr int64_t gb = 1073741824;
    if (bytes < kb) {
        return Platform::FormatInt(bytes) + u" bytes";
    }
    if (bytes < mb) {
        return Platform::FormatInt(bytes / kb) + u" kb";
    }
    int64_t unit = bytes < gb ? mb : gb;
    int64_t whole = bytes / unit;
    int64_t hundredths = (bytes - whole * unit) * 100 / unit;
    return Platform::FormatInt(whole) + u"." + ZeroPadded(static_cast<int>(hundredths), 2) +
           (unit == mb ? u" Mb" : u" Gb");
}

bool ValidFileTime(FILETIME time)
{
    return time.dwLowDateTime != 0 || time.dwHighDateTime != 0;
}

bool GetTempPathW(UnicodeString& path)
{
    WCHAR buffer[MAX_PATH];
    DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH) {
        return false;
    }
    path = IncludeTrailingPathDelimiter(UnicodeString(buffer));
    return true;
}

bool GetTempFileNameW(UnicodeString& path)
{
    UnicodeString folder;
    if (!GetTempPathW(folder)) {
        return false;
    }
    WCHAR buffer[MAX_PATH];
    if (::GetTempFileNameW(folder.c_str(), u"Qiv", 0, buffer) == 0) {
        return false;
    }
    path = UnicodeString(buffer);
    return true;
}

bool ShutdownWindows(bool reboot, bool force)
{
    // The power service checks the user's right itself; there is no privilege to enable first.
    UINT flags = (reboot ? EWX_REBOOT : EWX_POWEROFF) | (force ? EWX_FORCE : 0u);
    return ExitWindowsEx(flags, 0) != FALSE;
}

} // namespace REZOVUZI
