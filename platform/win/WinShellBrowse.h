#pragma once

// The shell's folder browser (SHBrowseForFolderW) with its callback. The window itself belongs
// to the class library, which sits above this library: it registers a host at its start
// (SetFolderBrowserHost) and the call goes to that host. Without a host (a program without the
// class library's application object) the call fails with ERROR_NOT_SUPPORTED and a null list.
//
// The callback runs on the caller's thread while the browser is open: BFFM_INITIALIZED once
// before the user can act, then BFFM_SELCHANGED with the selection's item-id list (null when the
// selection is no folder of the file system) at every change. It steers the browser by sending
// BFFM_SETSELECTIONW, BFFM_ENABLEOK and BFFM_SETSTATUSTEXTW to the window handle it was given.
// BFFM_VALIDATEFAILEDW never comes: the dialog's OK refuses a typed name that is no folder by
// itself, so BIF_VALIDATE changes nothing. pidlRoot is not used: the whole file system shows.

#include "platform/win/WinShellItems.h"
#include "platform/win/WinTypes.h"

#include <functional>

#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_STATUSTEXT 0x00000004u
#define BIF_RETURNFSANCESTORS 0x00000008u
#define BIF_EDITBOX 0x00000010u
#define BIF_VALIDATE 0x00000020u
#define BIF_NEWDIALOGSTYLE 0x00000040u
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200u

// Messages to the callback.
#define BFFM_INITIALIZED 1u
#define BFFM_SELCHANGED 2u
#define BFFM_VALIDATEFAILEDW 4u

// Messages from the callback to the browser (WM_USER + n).
#define BFFM_SETSTATUSTEXTW (0x0400u + 104u)
#define BFFM_ENABLEOK (0x0400u + 101u)
#define BFFM_SETSELECTIONW (0x0400u + 103u)
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW
#define BFFM_SETSELECTION BFFM_SETSELECTIONW

using BFFCALLBACK = int(CALLBACK*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW
{
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    // MAX_PATH characters for the chosen folder's display name, or null.
    LPWSTR pszDisplayName;
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;

// The chosen folder's item-id list (free it with ILFree or the shell's allocator), or null when
// the user cancelled or no browser could be shown.
PLATFORM_API PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);

namespace Platform {
// Shows the browser for the request and answers its chosen folder's list (null: cancelled).
using FolderBrowserHost = std::function<PIDLIST_ABSOLUTE(BROWSEINFOW& Request)>;
// Installs the host; returns the one it replaces. An empty function removes the host.
PLATFORM_API FolderBrowserHost SetFolderBrowserHost(FolderBrowserHost host);
} // namespace Platform
