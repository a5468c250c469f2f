#pragma once

// The registry. Each root is a hive kept as a text file in the registry editor's export format
// ("Windows Registry Editor Version 5.00"):
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/orbelle/registry/HKEY_CURRENT_USER.reg (~/.config/...)
//   HKEY_LOCAL_MACHINE  <machine>/HKEY_LOCAL_MACHINE.reg
//   HKEY_CLASSES_ROOT   <machine>/HKEY_CLASSES_ROOT.reg
// where <machine> is <prefix>/etc/orbelle for an installation whose platform libraries are in
// <prefix>/lib/orbelle (/etc/orbelle for the prefix /usr), and registry/ beside the build tree's
// lib/ folder. ORBELLE_REGISTRY_DIR puts all three hives in that folder.
//
// Several processes share a hive: every write takes the hive's file lock, re-reads the file,
// changes it and replaces it atomically (write to a temporary file, fsync, rename); every read
// sees the file's current state. A hive file that cannot be parsed is never overwritten: reads
// and writes of that root fail with ERROR_REGISTRY_CORRUPT and the file stays for the user.
// Key and value names compare without regard to case; key paths use '\'.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>

using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define READ_CONTROL 0x00020000u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Opening a key that does not exist: ERROR_FILE_NOT_FOUND. Writing through a key opened without
// KEY_SET_VALUE (or creating a subkey without KEY_CREATE_SUB_KEY): ERROR_ACCESS_DENIED. A hive
// folder the user may not write (a system-wide installation) gives ERROR_ACCESS_DENIED on write.
PLATFORM_API LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
PLATFORM_API LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className,
                                     DWORD options, REGSAM desired, const SECURITY_ATTRIBUTES* security,
                                     PHKEY result, LPDWORD disposition);
PLATFORM_API LSTATUS RegCloseKey(HKEY key);
// Size rules as on Windows: a null data pointer asks for the size; a buffer too small gives
// ERROR_MORE_DATA and the needed size. REG_SZ data is returned with its terminating zero.
PLATFORM_API LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                      LPBYTE data, LPDWORD dataSize);
PLATFORM_API LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                    DWORD dataSize);
PLATFORM_API LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, as on Windows).
PLATFORM_API LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with everything below it; a null subKey empties the key itself.
PLATFORM_API LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Subkeys and values are enumerated in the order they were created.
PLATFORM_API LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                                   LPWSTR className, LPDWORD classChars, FILETIME* lastWrite);
PLATFORM_API LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars,
                                   LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
PLATFORM_API LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classChars, LPDWORD reserved,
                                      LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen,
                                      LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                                      LPDWORD securityDescriptor, FILETIME* lastWrite);
PLATFORM_API LSTATUS RegFlushKey(HKEY key);

namespace Platform {
// The file that holds a root's hive (for tools and messages).
PLATFORM_API std::string RegistryHivePath(HKEY root);
} // namespace Platform
