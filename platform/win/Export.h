#pragma once

// Symbols of the platform's shared libraries are hidden unless marked; PLATFORM_API marks the
// ones the system's code and the servers call.
#define PLATFORM_API __attribute__((visibility("default")))

// Calling-convention words of the Windows headers; they mean nothing on this platform.
#define WINAPI
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define CALLBACK
#define APIENTRY
#define __stdcall
#define __cdecl
