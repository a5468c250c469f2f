#pragma once

// Libraries loaded at run time: LoadLibraryW and GetProcAddress over dlopen and dlsym.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - A library is a shared object. A name with a '/' is that file; a bare name is looked for in
//   the program's folder first, then by the system's library search. A name ending in ".dll"
//   that names no file is tried with ".so" in its place, so a program's "Helper.dll" beside it
//   may be "Helper.so".
// - The system's own libraries the programs look calls up in are built in: "kernel32.dll"
//   (GetNativeSystemInfo, GetProductInfo, GetSystemInfo, IsWow64Process) and "pdh.dll" (the
//   performance counter calls of WinPdh.h), named without regard to case, with or without
//   ".dll". Any other export of theirs is missing (ERROR_PROC_NOT_FOUND), so a caller takes its
//   path for a system without the call.
// - A module handle is an address inside the module (its load address), as GetModuleFileNameW
//   takes it. Loads are counted: the library is unloaded when FreeLibrary has been called as
//   often as LoadLibraryW.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#define ERROR_BAD_EXE_FORMAT 193L

// A function of any type: void (*)() casts to and from every function pointer without a warning.
using FARPROC = void (*)();

// Null with ERROR_MOD_NOT_FOUND when there is no such file, ERROR_BAD_EXE_FORMAT when the file is
// no library that loads here.
PLATFORM_API HMODULE LoadLibraryW(LPCWSTR fileName);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
// Null with ERROR_PROC_NOT_FOUND when the module exports no such name (ordinals are not offered).
PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A library already loaded (a built-in one, or one LoadLibraryW loaded) without counting a load;
// a null name gives the program's handle.
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
