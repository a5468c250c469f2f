#pragma once

// The system sounds of message boxes.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#ifndef MB_OK
#define MB_OK 0x00000000u
#endif
#ifndef MB_ICONHAND
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#endif

// Rings the desktop's bell, whatever the kind (the desktop has one sound for all of them); the
// kind 0xFFFFFFFF is the simple beep. FALSE with ERROR_NOT_SUPPORTED without an application
// object.
PLATFORM_API BOOL MessageBeep(UINT uType);
