#pragma once

// The class library's file and folder functions, on the platform's file calls (so they share
// its meaning of attributes, searches and links: platform/win/WinFile.h).

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTypes.h"

// File attributes of FileGetAttr and TSearchRec (the FILE_ATTRIBUTE_ values).
constexpr int faReadOnly = 0x00000001;
constexpr int faHidden = 0x00000002;
constexpr int faSysFile = 0x00000004;
constexpr int faDirectory = 0x00000010;
constexpr int faArchive = 0x00000020;
constexpr int faNormal = 0x00000080;
constexpr int faTemporary = 0x00000100;
constexpr int faSymLink = 0x00000400;
constexpr int faAnyFile = 0x000001FF;

// True for an existing entry that is not a folder (a link to a file counts as a file).
PLATFORM_API bool FileExists(const UnicodeString& FileName);
// True for an existing folder (also through a link).
PLATFORM_API bool DirectoryExists(const UnicodeString& Directory);
// Creates the folder and every missing parent; true when the folder exists afterwards. The
// empty name raises EInOutError, as the class library does.
PLATFORM_API bool ForceDirectories(const UnicodeString& Dir);
PLATFORM_API bool CreateDir(const UnicodeString& Dir);
PLATFORM_API bool RemoveDir(const UnicodeString& Dir);
PLATFORM_API bool DeleteFile(const UnicodeString& FileName);
// Refuses to replace an existing entry.
PLATFORM_API bool RenameFile(const UnicodeString& OldName, const UnicodeString& NewName);
// The last write time as local date and time; false when the file does not exist.
PLATFORM_API bool FileAge(const UnicodeString& FileName, TDateTime& FileDateTime);
// The attributes (fa... values), -1 when the entry does not exist.
PLATFORM_API int FileGetAttr(const UnicodeString& FileName);

PLATFORM_API UnicodeString GetCurrentDir();
PLATFORM_API bool SetCurrentDir(const UnicodeString& Dir);
// The absolute form of a name, with "." and ".." parts resolved as text (links are not
// followed).
PLATFORM_API UnicodeString ExpandFileName(const UnicodeString& FileName);

// A folder search, as the class library's: entries that are hidden, system files or folders are
// found only when Attr holds that attribute; other entries are always found.
struct TSearchRec
{
    int Time = 0; // DOS date and time of the last write
    Int64 Size = 0;
    int Attr = 0;
    UnicodeString Name;
    int ExcludeAttr = 0;
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW FindData{};
    TDateTime TimeStamp = 0;
};

// 0 on success, else the Win32 error code (ERROR_FILE_NOT_FOUND, ERROR_NO_MORE_FILES ...).
PLATFORM_API int FindFirst(const UnicodeString& Path, int Attr, TSearchRec& F);
PLATFORM_API int FindNext(TSearchRec& F);
PLATFORM_API void FindClose(TSearchRec& F);
