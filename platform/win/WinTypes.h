/*
 * Gives code written against the Windows API its basic vocabulary on this platform: fixed-width
 * integer names, pointer aliases, handles, plain structures and the macros that pack and unpack
 * them. The integers are built on the fixed-width types, since a plain long has 64 bits on 64-bit
 * Linux and would change the size of structures. Handles are pointers to types that are only
 * declared here, so the compiler keeps unrelated kinds apart while their content stays hidden. The
 * structures hold data without behaviour; GUID alone gets comparison functions.
 */
#pragma once

// The common Windows types. Sizes follow the 32-bit Windows design: LONG, DWORD and ULONG are
// 32 bits, WPARAM and LPARAM are pointer-sized, texts are UTF-16 (char16_t).

#include "platform/win/Export.h"

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using BOOLEAN = uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using OLECHAR = char16_t;
using TCHAR = char16_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using WORD = uint16_t;
using INT = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using QWORD = uint64_t;
using FLOAT = float;
using DOUBLE = double;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using SSIZE_T = ptrdiff_t;
using HRESULT = int32_t;
using SCODE = int32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using VOID = void;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPTSTR = WCHAR*;
using LPCTSTR = const WCHAR*;

#ifndef TRUE
// Guarded, like the next two, because other headers may already define these common names.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#define INFINITE 0xFFFFFFFFu

// Kernel objects (events, mutexes, file mappings, threads) are handles to objects of the
// platform; a handle is an opaque pointer. INVALID_HANDLE_VALUE is -1 as on Windows.
struct PlatformHandleObject;
using HANDLE = PlatformHandleObject*;
using PHANDLE = HANDLE*;
// A macro, since a reinterpret_cast can't initialize a constexpr constant. The value isn't null,
// so a test for null doesn't detect it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Window handles are 32-bit values from the platform's window table, unique across the user's
// processes, so they survive a trip through a command line or a 32-bit field.
struct HWND__;
using HWND = HWND__*;

// Registry keys: the predefined roots are small constants, opened keys are platform objects.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;

// Loaded modules (shared libraries).
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// GDI objects.
struct HDC__;
using HDC = HDC__*;
// The GDI handles below are all aliases of one pointer type, so the compiler doesn't tell a brush
// from a pen, and functions can't be overloaded on them.
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
// Icons and cursors share one type, so either can be passed where the other is expected.
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HMENU__;
using HMENU = HMENU__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;

// 16 bytes without padding (4 + 2 + 2 + 8). The first three fields are integers in the byte order
// of the machine, so on a little-endian one the bytes in memory differ from the order of the
// written form.
struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;

// IID and CLSID are aliases of GUID, so this one comparison serves them all, including the IsEqual
// functions below.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}
inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b)
{
    return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return a == b;
}

// By Windows convention right and bottom lie just outside the area, so the width is right - left:
// 10 to 30 is 20 wide.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT
{
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE
{
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

// A 64-bit count of 100-nanosecond steps since 1601, in two halves. The structure is aligned for
// 32 bits only, so combine the halves through ULARGE_INTEGER instead of casting the pointer.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

// Months count from 1 and days of the week from 0, which is Sunday.
struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// The low half comes first, which matches QuadPart on little-endian machines. Only the high half
// carries the sign: -1 is LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
// The unsigned counterpart: HighPart 1 with LowPart 0 is 4294967296.
union ULARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct MSG
{
    HWND hwnd;
    UINT message;
    // Both parameters are pointer-sized, so a message can carry an address.
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// The upper half is shifted as a DWORD, so bit 31 can be set without overflowing a signed type.
// The result is a LONG and is negative when that bit is set.
#define MAKELONG(a, b)                                                                                       \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
// Yields bits 16 to 31, also for a 64-bit argument: 0x12345678 gives 0x1234. The result is
// unsigned, so signed coordinates need a cast to SHORT.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// Red is in the lowest byte, the reverse of the usual RRGGBB notation: RGB(0x11, 0x22, 0x33) is
// 0x00332211. Each component is cut to 8 bits.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
// The cast keeps the lower 16 bits, green and red, and the shift drops red: 0x00332211 becomes
// 0x2211, then 0x22.
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
