#pragma once

// The screen's cursor as a picture (user32): which cursor shows and where (GetCursorInfo), the
// bitmaps and hot spot of a cursor or icon (GetIconInfo), drawing one into a DC (DrawIconEx), and
// the system's icons (LoadIcon with a null instance).
//
// GetCursorInfo reads the X11 session's cursor (the XFIXES extension), whatever program shows it;
// its handle stays valid for the life of the process and names the same picture each time the
// same cursor shape shows (it is the system's: DestroyCursor and DestroyIcon refuse it). These
// calls work on any thread (a screen grabber's worker draws the cursor into its frames), except
// for icons of CreateIconIndirect (platform/vcl/WinTray.h), which belong to the user-interface
// thread. On a session without X11 GetCursorInfo fails with ERROR_ACCESS_DENIED.

#include "platform/win/Export.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinTypes.h"

struct ICONINFO; // platform/vcl/WinTray.h

#define CURSOR_SHOWING 0x00000001
#define CURSOR_SUPPRESSED 0x00000002

struct CURSORINFO
{
    DWORD cbSize;
    DWORD flags;
    HCURSOR hCursor;
    POINT ptScreenPos;
};
using PCURSORINFO = CURSORINFO*;

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

// cbSize must be sizeof(CURSORINFO) (20 on 32-bit Windows: either is taken). flags is
// CURSOR_SHOWING (X shows a cursor whenever the pointer is on the screen).
PLATFORM_API BOOL GetCursorInfo(PCURSORINFO pci);
// Not of Windows: asks the session now for what the calling thread's next GetCursorInfo answers,
// without waiting. A grab that draws the cursor asks before its screen read, whose wait for the
// server then brings the cursor's answers in too; GetCursorInfo gives the cursor as it was when
// asked. Without a session it does nothing.
PLATFORM_API void AskCursorInfoAhead();

// New bitmaps the caller deletes: hbmColor a 32-bit picture (premultiplied by its alpha, as
// DrawIconEx wants it), hbmMask a 1-bit mask of the same size whose set pixels are transparent.
// fIcon is FALSE for a cursor (with its hot spot), TRUE for an icon (the hot spot in its centre).
// FALSE with ERROR_INVALID_CURSOR_HANDLE for a handle that names no cursor or icon.
PLATFORM_API BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo);

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

// Draws the icon with its top-left corner at (xLeft, yTop) in logical units, cxWidth by cyWidth
// (0 and DI_DEFAULTSIZE: the icon's own size), blended by its alpha (DI_NORMAL and DI_IMAGE; DI_MASK
// alone darkens the mask's opaque pixels). A brush in hbrFlickerFreeDraw fills the rectangle
// first. FALSE with ERROR_INVALID_CURSOR_HANDLE for a handle that names no cursor or icon.
PLATFORM_API BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                             UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
PLATFORM_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// A system icon (hInstance null) by its IDI_ id: a 32 x 32 picture of the system's, the same
// handle each time, never to be destroyed. Icons of a program's resources are not offered: null
// with ERROR_RESOURCE_TYPE_NOT_FOUND for an instance, ERROR_RESOURCE_NAME_NOT_FOUND for an unknown
// id.
PLATFORM_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
inline HICON LoadIcon(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return LoadIconW(hInstance, lpIconName);
}
