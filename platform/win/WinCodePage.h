#pragma once

// 8-bit code pages: conversion between UTF-16 and the single- and double-byte code pages of
// Windows (through the C library's iconv). The system's ANSI code page is 1252 unless the
// environment variable ORBELLE_ACP names another one (tests of other code pages use it); the
// OEM code page is 437.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_COMPOSITECHECK 0x00000200u
#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define WC_ERR_INVALID_CHARS 0x00000080u

PLATFORM_API UINT GetACP();
PLATFORM_API UINT GetOEMCP();
// Whether conversions to and from the code page are available.
PLATFORM_API BOOL IsValidCodePage(UINT CodePage);

// As on Windows: a source length of -1 converts up to and including the terminating zero; a
// destination size of 0 only returns the size needed; 0 means failure (GetLastError:
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER for a bad argument or an unknown code page,
// ERROR_INVALID_FLAGS, ERROR_NO_UNICODE_TRANSLATION for a byte sequence the code page does not
// define when MB_ERR_INVALID_CHARS is given). Without that flag such bytes become U+FFFD.
// UTF-8 accepts no flag but MB_ERR_INVALID_CHARS.
PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                     LPWSTR lpWideCharStr, int cchWideChar);
// As on Windows, with the same length rules. A character the code page cannot hold becomes the
// default character (lpDefaultChar's first byte, else '?'; no best-fit mapping) and sets
// *lpUsedDefaultChar. UTF-8 takes neither (ERROR_INVALID_PARAMETER) and writes unpaired
// surrogates as U+FFFD unless WC_ERR_INVALID_CHARS makes them fail (ERROR_NO_UNICODE_TRANSLATION).
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                     LPBOOL lpUsedDefaultChar);
