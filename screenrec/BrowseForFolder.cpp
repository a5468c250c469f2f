#include "screenrec/BrowseForFolder.h"

#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinDisk.h"

void BrowseForFolderEvent(TBrowseFolderDialog& dialog, TBrowseFolderEvent event, const UnicodeString& path,
                          const UnicodeString& start, bool fixedDisksOnly)
{
    if (event == bfeInitialized) {
        if (!start.IsEmpty()) {
            dialog.SetSelection(start);
        }
        return;
    }
    if (!fixedDisksOnly) {
        dialog.SetStatusText(path);
        return;
    }
    bool accepted = !path.IsEmpty() && DirectoryExists(path);
    if (accepted) {
        const UINT type = GetDriveTypeW(path.c_str());
        accepted = type == DRIVE_FIXED || type == DRIVE_RAMDISK;
    }
    if (accepted) {
        dialog.SetStatusText(path);
    }
    // OK comes back for the next accepted folder, so one refusal does not lock the browser.
    dialog.EnableOK(accepted);
}

bool BrowseForFolder(const UnicodeString& title, UnicodeString& folder, HWND, bool fixedDisksOnly)
{
    const UnicodeString start = folder.Length() < 260 ? folder : UnicodeString();
    UnicodeString chosen = start;
    const bool confirmed = SelectDirectory(
        title, UnicodeString(), chosen,
        [&](TBrowseFolderDialog& dialog, TBrowseFolderEvent event, const UnicodeString& path) {
            BrowseForFolderEvent(dialog, event, path, start, fixedDisksOnly);
        });
    if (!confirmed || chosen.IsEmpty()) {
        return false;
    }
    folder = chosen;
    return true;
}
