#pragma once

// Version resources. Each of our binaries carries a small version record that the build embeds
// (cmake: orbelle_version_record) in the ELF section ".orbelle_version": the magic text
// "ORBVER1", then pairs of UTF-8 texts (name, value), each ended by a zero byte, closed by an
// empty name. GetFileVersionInfoW reads that section from the file's section headers (every
// offset and size is checked against the file, so a damaged file gives failure, never a crash)
// and builds a version block that VerQueryValueW answers:
//   "\"                                 VS_FIXEDFILEINFO, numbers from "FileVersion" and
//                                       "ProductVersion" ("1.2.3.4")
//   "\VarFileInfo\Translation"          one entry: U.S. English (0x0409), Unicode (1200, 0x04B0)
//   "\StringFileInfo\040904B0\<name>"   the record's value of that name (UTF-16, zero-ended)
// Block and value names compare without regard to case, as on Windows. A file without a record
// gives ERROR_RESOURCE_TYPE_NOT_FOUND.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The size of the version block of the file; 0 when it has none. *handle is set to 0.
PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Fills data (length bytes, as GetFileVersionInfoSizeW answered) with the version block.
PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// *buffer points into the block; *length is the byte size ("\", translations) or the number of
// characters with the terminator (string values). FALSE when the block does not hold the name.
PLATFORM_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
// The language's name in English ("English (United States)"), cut to fit the buffer; returns
// the characters written without the terminator.
PLATFORM_API DWORD VerLanguageNameW(DWORD language, LPWSTR buffer, DWORD size);

namespace Platform {
// The (name, value) pairs of a version record, or false when the bytes are not a whole record.
PLATFORM_API bool ParseVersionRecord(std::string_view bytes,
                                     std::vector<std::pair<std::string, std::string>>& entries);
// The bytes of the ".orbelle_version" section of an ELF file; false when it has none or the
// file is not a well-formed 64-bit little-endian ELF file.
PLATFORM_API bool ReadVersionSection(const std::string& path, std::string& bytes);
} // namespace Platform
