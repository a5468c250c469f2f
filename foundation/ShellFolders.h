#pragma once

// The shell part of REZOVUZI: the folder browser with its exclusions, and small functions over
// shell folders and item-id lists. Lists made here come from the shell's allocator and are
// freed with DisposePIDL.

#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinShellItems.h"
#include "platform/win/WinTypes.h"

#include <vector>

// The exclusions of the folder browser; member n is bit n of the set.
enum QivSelDirParam
{
    sdpExcludeRemovable, // its drive is a removable drive
    sdpExcludeCDROM,     // its drive is an optical drive
    sdpExcludeRAMDisk,   // its drive is a RAM disk
    sdpExcludeRemote,    // its drive is a network drive, or the drive part has no root directory
    sdpExcludeDrive,     // it is the root of its drive
    sdpExcludeLink,      // the shell marks it as a link
    sdpExcludeReadOnly,  // the shell marks it as read-only
};

namespace REZOVUZI {

// What SelectDirectory shares with its callback: the path of the selection and the exclusions.
struct BrowseFolderData
{
    WCHAR path[MAX_PATH];
    const TSet<QivSelDirParam>* exclusions;
};

// Opens the folder browser at *folder (when shorter than MAX_PATH characters); true with *folder
// set when a folder was chosen. Cancel or any failure leaves *folder unchanged and gives false.
// The owner is the program's window; the dialog opens above the active window.
bool SelectDirectory(const UnicodeString& caption, UnicodeString* folder, TSet<QivSelDirParam> exclusions,
                     void* owner);
// The browser's callback: on start makes the dialog top-most and selects the shared path; on a
// selection change refuses (disables OK for) an excluded folder, or shows an accepted folder's
// path as the status text. Always answers 0.
int BrowseFolderCallback(TBrowseFolderDialog& dialog, TBrowseFolderEvent message, const UnicodeString& path,
                         BrowseFolderData* data);

// The icon index of an item in the system image list, 0 when the shell reports nothing, -1 on a
// failure that interrupts the call.
int ImageIndex(ITEMIDLIST* item, bool large, bool open);
bool IsFolder(IShellFolder* parent, ITEMIDLIST* item);
bool HasChildrenFolders(IShellFolder* parent, ITEMIDLIST* item);
// The item's display name (the parsing form when forParsing); "0" when the folder cannot name it.
UnicodeString DisplayName(IShellFolder* parent, ITEMIDLIST* item, bool forParsing);
// The folder holding the last item of an absolute list, bound from the desktop (the desktop itself
// for a one-item list); null when it cannot be bound. The caller releases it.
IShellFolder* BindParentFolder(IShellFolder* desktop, const ITEMIDLIST* absolute);

// While one lives on a thread, BindParentFolder gives its folder for its parent list and desktop
// instead of binding again: a listing asks for the parent of every entry of the one folder it
// lists, which it has already bound. Scopes nest; the folder is held until the scope ends.
// DisplayNameABS asks the held folder too, and the name it gave last is given again for the same
// entry and form: a listing asks an entry's name several times in a row.
class ParentFolderScope
{
public:
    ParentFolderScope(IShellFolder* desktop, const ITEMIDLIST* parent, IShellFolder* folder);
    ~ParentFolderScope();
    ParentFolderScope(const ParentFolderScope&) = delete;
    ParentFolderScope& operator=(const ParentFolderScope&) = delete;

    // The folder when this scope or an outer one on the thread holds the parent list.
    static IShellFolder* Find(IShellFolder* desktop, const BYTE* parent, size_t bytes);
    // The scope on the thread that holds the parent list, or null.
    static ParentFolderScope* Holding(IShellFolder* desktop, const BYTE* parent, size_t bytes);

    // DisplayName of an item (one item with its terminator) in the held folder.
    UnicodeString NameOf(ITEMIDLIST* item, bool forParsing);

private:
    IShellFolder* desktop_;
    std::vector<BYTE> parent_; // the parent's list without its terminator
    IShellFolder* folder_;
    ParentFolderScope* outer_;
    // The name given last: the item's bytes (without the terminator) and form it was asked for.
    std::vector<BYTE> namedItem_;
    bool namedForParsing_ = false;
    bool named_ = false;
    UnicodeString name_;
};

// The name of an item given by its absolute list, asked of its parent folder.
UnicodeString DisplayNameABS(IShellFolder* desktop, ITEMIDLIST* absolute, bool forParsing);

// A zero-filled block from the shell's allocator; null when it cannot be had.
ITEMIDLIST* CreatePIDL(int size);
void DisposePIDL(ITEMIDLIST* list);
ITEMIDLIST* NextPIDL(ITEMIDLIST* item);
// 0 for null, else the terminator's 2 bytes plus every item's byte count.
int PIDLSize(ITEMIDLIST* list);
ITEMIDLIST* CopyPIDL(ITEMIDLIST* list);
// A new one-item list of the item, from the given allocator.
ITEMIDLIST* CopyITEMID(IMalloc* allocator, ITEMIDLIST* item);
// Null for null, the list itself when it is empty, else its last item.
ITEMIDLIST* StripLastID(ITEMIDLIST* list);
// A new list of first's items followed by second's (a null list counts as empty).
ITEMIDLIST* ConcatPIDLs(ITEMIDLIST* first, ITEMIDLIST* second);

} // namespace REZOVUZI
