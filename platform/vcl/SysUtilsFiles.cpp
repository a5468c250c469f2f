#include "platform/vcl/SysUtilsFiles.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <vector>

namespace {

DWORD Attributes(const UnicodeString& name)
{
    return GetFileAttributesW(name.c_str());
}

// The local date and time of a Windows file time.
TDateTime DateTimeOf(const FILETIME& time)
{
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    time_t seconds = static_cast<time_t>(ticks / 10000000ull) - static_cast<time_t>(11644473600ll);
    struct tm local
    {
    };
    localtime_r(&seconds, &local);
    // Days from 1899-12-30 to the local date, by the civil-from-days rule.
    int y = local.tm_year + 1900;
    int m = local.tm_mon + 1;
    int d = local.tm_mday;
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days1970 = static_cast<long>(era) * 146097 + doe - 719468;
    double fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    return static_cast<double>(days1970 + 25569) + fraction;
}

int DosTimeOf(const FILETIME& time)
{
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    time_t seconds = static_cast<time_t>(ticks / 10000000ull) - static_cast<time_t>(11644473600ll);
    struct tm local
    {
    };
    localtime_r(&seconds, &local);
    if (local.tm_year < 80) {
        return 0;
    }
    unsigned date = ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday;
    unsigned clock = (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2);
    return static_cast<int>((date << 16) | clock);
}

bool Wanted(const TSearchRec& F)
{
    return (static_cast<int>(F.FindData.dwFileAttributes) & F.ExcludeAttr) == 0;
}

void Fill(TSearchRec& F)
{
    F.Name = UnicodeString(F.FindData.cFileName);
    F.Attr = static_cast<int>(F.FindData.dwFileAttributes);
    F.Size = (static_cast<Int64>(F.FindData.nFileSizeHigh) << 32) | F.FindData.nFileSizeLow;
    F.Time = DosTimeOf(F.FindData.ftLastWriteTime);
    F.TimeStamp = DateTimeOf(F.FindData.ftLastWriteTime);
}

} // namespace

bool FileExists(const UnicodeString& FileName)
{
    DWORD a = Attributes(FileName);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const UnicodeString& Directory)
{
    DWORD a = Attributes(Directory);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const UnicodeString& Dir)
{
    if (Dir.IsEmpty()) {
        throw EInOutError(u"Unable to create directory");
    }
    UnicodeString folder = ExcludeTrailingPathDelimiter(Dir);
    if (DirectoryExists(folder)) {
        return true;
    }
    UnicodeString parent = ExtractFileDir(folder);
    if (!parent.IsEmpty() && parent != folder && !ForceDirectories(parent)) {
        return false;
    }
    return CreateDir(folder) || DirectoryExists(folder);
}

bool CreateDir(const UnicodeString& Dir)
{
    return CreateDirectoryW(Dir.c_str(), nullptr) != FALSE;
}

bool RemoveDir(const UnicodeString& Dir)
{
    return RemoveDirectoryW(Dir.c_str()) != FALSE;
}

bool DeleteFile(const UnicodeString& FileName)
{
    return DeleteFileW(FileName.c_str()) != FALSE;
}

bool RenameFile(const UnicodeString& OldName, const UnicodeString& NewName)
{
    return MoveFileExW(OldName.c_str(), NewName.c_str(), 0) != FALSE;
}

bool FileAge(const UnicodeString& FileName, TDateTime& FileDateTime)
{
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(FileName.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(h);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return false;
    }
    FileDateTime = DateTimeOf(data.ftLastWriteTime);
    return true;
}

int FileGetAttr(const UnicodeString& FileName)
{
    DWORD a = Attributes(FileName);
    return a == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(a);
}

UnicodeString GetCurrentDir()
{
    std::vector<char> buffer(PATH_MAX);
    if (!getcwd(buffer.data(), buffer.size())) {
        return {};
    }
    return UnicodeString(std::string(buffer.data()));
}

bool SetCurrentDir(const UnicodeString& Dir)
{
    return chdir(Dir.ToUtf8().c_str()) == 0;
}

UnicodeString ExpandFileName(const UnicodeString& FileName)
{
    if (FileName.IsEmpty()) {
        return {};
    }
    std::u16string path = FileName.Std();
    if (path[0] != u'/') {
        path = IncludeTrailingPathDelimiter(GetCurrentDir()).Std() + path;
    }
    bool trailing = path.size() > 1 && path.back() == u'/';
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t end = path.find(u'/', i);
        if (end == std::u16string::npos) {
            end = path.size();
        }
        std::u16string part = path.substr(i, end - i);
        if (part == u"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::u16string result;
    for (const auto& part : parts) {
        result += u'/';
        result += part;
    }
    if (result.empty()) {
        return UnicodeString(u"/");
    }
    if (trailing) {
        result += u'/';
    }
    return UnicodeString(result);
}

int FindFirst(const UnicodeString& Path, int Attr, TSearchRec& F)
{
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faDirectory);
    F.FindHandle = FindFirstFileW(Path.c_str(), &F.FindData);
    if (F.FindHandle == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    while (!Wanted(F)) {
        if (!FindNextFileW(F.FindHandle, &F.FindData)) {
            int error = static_cast<int>(GetLastError());
            FindClose(F);
            return error;
        }
    }
    Fill(F);
    return 0;
}

int FindNext(TSearchRec& F)
{
    do {
        if (!FindNextFileW(F.FindHandle, &F.FindData)) {
            return static_cast<int>(GetLastError());
        }
    } while (!Wanted(F));
    Fill(F);
    return 0;
}

void FindClose(TSearchRec& F)
{
    if (F.FindHandle != INVALID_HANDLE_VALUE) {
        ::FindClose(F.FindHandle);
        F.FindHandle = INVALID_HANDLE_VALUE;
    }
}
