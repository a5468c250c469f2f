#pragma once

// Choosing a folder for the settings (the temporary and the snapshot folder) with the folder
// browser: it opens on the current folder, shows the selected folder's path as its status text
// and, when only fixed disks are allowed, refuses folders that do not exist or lie elsewhere.

#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

// True with folder set to the chosen folder; otherwise folder stays as it was. The owner is the
// active window the browser opens above.
bool BrowseForFolder(const UnicodeString& title, UnicodeString& folder, HWND owner, bool fixedDisksOnly);

// What the browser's callback does for one event; start is the folder the browser opens on
// (empty: none).
void BrowseForFolderEvent(TBrowseFolderDialog& dialog, TBrowseFolderEvent event, const UnicodeString& path,
                          const UnicodeString& start, bool fixedDisksOnly);
