#pragma once

// The shell namespace over the file system: the desktop folder and the folders bound from it.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - The desktop folder is the root of the namespace and stands for the root folder "/": the empty
//   item-id list names it, and an absolute item-id list (WinShellItems.h) is a list relative to
//   it. A folder bound from it stands for one folder of the file system; its child items are
//   one-item lists naming one entry.
// - Parsing takes a path: an absolute one from any folder (it must lie inside that folder), a
//   relative one from the folder itself. The entry must exist.
// - Listing yields the entries in byte order of their names; hidden entries are the dot files.
//   A linked folder is a folder and a link.
// - While a listing's enumerator lives, the status of its folder and entries (type, attributes,
//   access) is the one the listing read, as the shell's item lists carry the find data of the
//   directory read (WinShellListing.h); a file changed through this process ends that.
// - Sorting (CompareIDs) puts folders before other entries, then compares names without regard
//   to case (case decides a tie); column 1 compares sizes and column 3 last write times, with the
//   name deciding a tie. SHCIDS_CANONICALONLY compares names exactly.
// - The normal display name of an item is its entry name ("/" for the root); the parsing name
//   is the full path (the entry name with SHGDN_INFOLDER).
// - Special-folder locations are the item-id lists of the special folders' paths (WinShell.h);
//   the desktop and the computer are the root; the recycle bin is the user's trash
//   ($XDG_DATA_HOME/Trash/files); the network, printers, control panel and the start-menu
//   folders have no place here and fail with E_FAIL.

#include "platform/win/WinShellItems.h"

#define SHCONTF_INIT_ON_FIRST_NEXT 0x0100u

#define SHCIDS_ALLFIELDS 0x80000000u
#define SHCIDS_CANONICALONLY 0x10000000u
#define SHCIDS_COLUMNMASK 0x0000FFFFu

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000a
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_NETHOOD 0x0013

// A new reference to the desktop folder.
PLATFORM_API HRESULT SHGetDesktopFolder(IShellFolder** folder);
// The absolute item-id list of a special folder (free it with ILFree or the shell allocator).
PLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list);
