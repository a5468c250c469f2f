#pragma once

// Cursors: the user32 cursor calls (LoadCursor from the program's resources or the system's
// shapes, DestroyCursor) and the class library's `HInstance`. The screen's cursor table, which
// controls' Cursor numbers index, is TScreen::Cursors (Forms.h). All calls belong on the
// user-interface thread.

#include "platform/win/Export.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinTypes.h"

// The system's cursors, for LoadCursor with a null instance.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// The running program's module, whose resources LoadCursor and FindResource read.
PLATFORM_API extern const HINSTANCE HInstance;

// A cursor of the program's resources by name (Instance not null), or a system cursor by its
// IDC_ id (Instance null). Null with ERROR_RESOURCE_NAME_NOT_FOUND when there is none, or
// ERROR_INVALID_DATA when the resource is no picture.
PLATFORM_API HCURSOR LoadCursorW(HINSTANCE Instance, LPCWSTR CursorName);
inline HCURSOR LoadCursor(HINSTANCE Instance, LPCWSTR CursorName)
{
    return LoadCursorW(Instance, CursorName);
}
// Frees a cursor LoadCursor made; false for a handle that is no cursor.
PLATFORM_API BOOL DestroyCursor(HCURSOR Cursor);
