#pragma once

// The class library's folder browser: a folder dialog of its own (non-native, so it looks and
// behaves the same on every desktop). The variant with a callback lets the caller watch the
// selection, enable or disable OK and show a status text, as the shell's folder browser does.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <functional>

// The open dialog as a selection callback sees it.
class TBrowseFolderDialog
{
public:
    virtual void EnableOK(bool Enabled) = 0;
    virtual void SetStatusText(const UnicodeString& Text) = 0;
    // Shows the folder as the current selection.
    virtual void SetSelection(const UnicodeString& Path) = 0;
    // Keeps the dialog above other windows.
    virtual void SetTopMost() = 0;

protected:
    ~TBrowseFolderDialog() = default;
};

enum TBrowseFolderEvent
{
    bfeInitialized,
    bfeSelChanged
};

// Path is the selected folder for bfeSelChanged (empty when the selection is no folder of the
// file system), empty for bfeInitialized.
using TBrowseFolderCallback =
    std::function<void(TBrowseFolderDialog& Dialog, TBrowseFolderEvent Event, const UnicodeString& Path)>;

// True with Directory set to the chosen folder; Cancel leaves Directory unchanged. Directory
// names the start folder when it is not empty. Root is accepted for the class library's
// signature; the dialog always shows the whole file system. OK stays refused while the
// callback keeps it disabled. Needs the application object; without one the result is false.
PLATFORM_API bool SelectDirectory(const UnicodeString& Caption, const UnicodeString& Root,
                                  UnicodeString& Directory);
PLATFORM_API bool SelectDirectory(const UnicodeString& Caption, const UnicodeString& Root,
                                  UnicodeString& Directory, TBrowseFolderCallback Callback);

namespace Platform {
// Registers the shell's folder browser (SHBrowseForFolderW) of platform/win with this dialog as its
// window; the application object calls it once at its start.
void InstallFolderBrowser();
} // namespace Platform
