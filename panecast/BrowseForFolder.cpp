/*
 * Runs the shell's folder browser and steers it through a callback. BrowseForFolder fills a
 * BrowseForFolderData on its stack and passes its address as lParam, which the shell returns to
 * the callback as lpData. That works because SHBrowseForFolderW returns only after the dialog
 * closes. The callback sets the starting selection and, for fixed disks only, switches OK on or
 * off at each selection change.
 */
#include "panecast/BrowseForFolder.h"

#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDisk.h"

#include <algorithm>

namespace {

// The folder is an existing folder of a fixed disk or a RAM disk.
bool OnFixedDisk(const WCHAR* path)
{
    // The existence test also turns down a remembered path whose folder has since gone, before the
    // drive type is asked.
    if (path[0] == 0 || !DirectoryExists(path)) {
        return false;
    }
    const UINT type = GetDriveTypeW(path);
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

} // namespace

int CALLBACK BrowseForFolderCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData)
{
    const auto* data = reinterpret_cast<const BrowseForFolderData*>(lpData);
    switch (uMsg) {
    case BFFM_INITIALIZED:
        if (data != nullptr && data->Path[0] != 0) {
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(data->Path));
        }
        break;
    case BFFM_SELCHANGED: {
        WCHAR path[MAX_PATH] = {};
        const bool hasPath =
            lParam != 0 && SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path) != FALSE;
        // Without the restriction OK is left alone; an item with no file system path sends an
        // empty text, as path starts zeroed.
        if (data == nullptr || !data->FixedDisksOnly) {
            SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
            break;
        }
        const bool accepted = hasPath && OnFixedDisk(path);
        if (accepted) {
            SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
        }
        // OK comes back for the next accepted folder, so one refusal does not lock the browser.
        SendMessageW(hwnd, BFFM_ENABLEOK, 0, accepted ? TRUE : FALSE);
        break;
    }
    case BFFM_VALIDATEFAILEDW:
        if (data != nullptr && data->FixedDisksOnly) {
            SendMessageW(hwnd, BFFM_ENABLEOK, 0, FALSE);
        }
        break;
    default:
        break;
    }
    return 0;
}

bool BrowseForFolder(const UnicodeString& title, UnicodeString& folder, HWND owner, bool fixedDisksOnly)
{
    BrowseForFolderData data{};
    data.FixedDisksOnly = fixedDisksOnly;
    // Strictly less than MAX_PATH keeps one zeroed element as terminator, since copy_n adds none.
    // A longer folder leaves Path empty, so nothing is preselected.
    if (folder.Length() < MAX_PATH) {
        std::copy_n(folder.c_str(), folder.Length(), data.Path);
    }
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.IsEmpty() ? nullptr : title.c_str();
    // The new dialog style requires COM to be initialised on the calling thread.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseForFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(&data);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (list == nullptr) {
        return false;
    }
    WCHAR path[MAX_PATH] = {};
    const bool chosen = SHGetPathFromIDListW(list, path) != FALSE;
    // The caller owns the returned list, so it is freed before either exit below.
    ILFree(list);
    if (!chosen) {
        return false;
    }
    folder = UnicodeString(path);
    return true;
}
