#pragma once

// The program's resources: data compiled into the program image from a table the build
// generates (resources/cursors and the like), found by type and name as on Windows. Every module
// handle of the process reaches the same table: the suite's programs have one resource image
// each. Names are compared without regard to ASCII case; "#123" names the integer id 123.
//
// Data formats are ours, not Windows' binary ones: a cursor (RT_CURSOR) is the text of an XPM
// picture whose values line carries the hot spot.

#include "platform/win/Export.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
// A loaded resource is an HGLOBAL, as on Windows (the type of WinGlobalMemory.h); it stands for
// the resource's data and is only ever given to LockResource, never to the Global* calls.

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)

// Null with ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
PLATFORM_API HRSRC FindResourceW(HMODULE Module, LPCWSTR Name, LPCWSTR Type);
inline HRSRC FindResource(HMODULE Module, LPCWSTR Name, LPCWSTR Type)
{
    return FindResourceW(Module, Name, Type);
}
// The data stays valid for the whole run; nothing needs to be freed.
PLATFORM_API HGLOBAL LoadResource(HMODULE Module, HRSRC ResInfo);
PLATFORM_API LPVOID LockResource(HGLOBAL ResData);
PLATFORM_API DWORD SizeofResource(HMODULE Module, HRSRC ResInfo);
inline BOOL FreeResource(HGLOBAL /*ResData*/)
{
    return FALSE;
}
