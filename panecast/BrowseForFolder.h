#pragma once

// Choosing a folder for the settings (the temporary and the snapshot folder) with the shell's
// folder browser: it opens on the current folder, shows the selected folder's path as its status
// text and, when only fixed disks are allowed, refuses folders that do not exist or lie elsewhere.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinShellBrowse.h"
#include "platform/win/WinTypes.h"

// True with folder set to the chosen folder; otherwise folder stays as it was. The owner is the
// window the browser opens above.
bool BrowseForFolder(const UnicodeString& title, UnicodeString& folder, HWND owner, bool fixedDisksOnly);

// What the browser's callback is handed in lpData: the folder it opens on (empty: none) and the
// variant.
struct BrowseForFolderData
{
    WCHAR Path[MAX_PATH];
    bool FixedDisksOnly;
};

// The browser's callback; lpData points to a BrowseForFolderData.
int CALLBACK BrowseForFolderCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
