/*
 * Runs the folder browser with its exclusions and walks, copies, joins and names item-id lists,
 * which are runs of items that each start with their own byte count and end with a zero count. The
 * browser's callback judges each new selection while the dialog is open, sharing one
 * BrowseFolderData with SelectDirectory. The list functions rest on ByteCount and NextPIDL, and
 * make their blocks through CreatePIDL or a given allocator. Naming an absolute list splits it at
 * its last item, then asks the innermost matching ParentFolderScope of the thread before binding
 * the parent from the desktop.
 */
#include "foundation/ShellFolders.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace REZOVUZI {

namespace {

// Copied out bytewise because items follow each other at whatever byte offset their sizes give, so
// the count may not be aligned for a USHORT. The count includes its own two bytes.
USHORT ByteCount(const ITEMIDLIST* item)
{
    USHORT cb = 0;
    std::memcpy(&cb, item, sizeof(cb));
    return cb;
}

IMalloc* Allocator()
{
    IMalloc* allocator = nullptr;
    return SHGetMalloc(&allocator) == S_OK ? allocator : nullptr;
}

// Whether the exclusions refuse the folder at path.
bool Excluded(const UnicodeString& path, const TSet<QivSelDirParam>& exclusions)
{
    UnicodeString drive;
    if (!path.IsEmpty() && path[1] == PathDelim) {
        drive = UnicodeString(Platform::MountPointOf(path.Std()));
    }
    // The three drive-type exclusions and the remote one are decided by the mount point alone; the
    // shell is asked further down only when links or read-only folders are excluded.
    UINT type = GetDriveTypeW(drive.c_str());
    if ((exclusions.Contains(sdpExcludeRemovable) && type == DRIVE_REMOVABLE) ||
        (exclusions.Contains(sdpExcludeCDROM) && type == DRIVE_CDROM) ||
        (exclusions.Contains(sdpExcludeRAMDisk) && type == DRIVE_RAMDISK) ||
        (exclusions.Contains(sdpExcludeRemote) && (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR))) {
        return true;
    }
    // The root matches with or without its trailing delimiter; a folder below it has a longer path
    // and passes this test.
    if (exclusions.Contains(sdpExcludeDrive) && ExcludeTrailingPathDelimiter(path) == drive) {
        return true;
    }
    if (exclusions.Contains(sdpExcludeLink) || exclusions.Contains(sdpExcludeReadOnly)) {
        SHFILEINFOW info{};
        // When the shell gives no attributes, neither of these two exclusions refuses the folder.
        if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ATTRIBUTES)) {
            if ((exclusions.Contains(sdpExcludeLink) && (info.dwAttributes & SFGAO_LINK)) ||
                (exclusions.Contains(sdpExcludeReadOnly) && (info.dwAttributes & SFGAO_READONLY))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool SelectDirectory(const UnicodeString& caption, UnicodeString* folder, TSet<QivSelDirParam> exclusions,
                     void*)
{
    if (!folder || !Allocator()) {
        return false;
    }
    // Zeroed, so a start path of MAX_PATH characters or more leaves data.path empty, and nothing
    // longer than MAX_PATH - 1 characters plus the terminator is copied in.
    BrowseFolderData data{};
    data.exclusions = &exclusions;
    if (folder->Length() < MAX_PATH) {
        std::copy(folder->c_str(), folder->c_str() + folder->Length(), data.path);
        data.path[folder->Length()] = 0;
    }
    // The choice is collected here and reaches *folder only after every failure exit has been
    // passed.
    UnicodeString chosen;
    try {
        // The leading :: names the global function, not this one. The callback holds data by
        // reference, and data points at the exclusions parameter, so it may run only while this
        // call is active.
        bool ok = ::SelectDirectory(
            caption, UnicodeString(), chosen,
            [&data](TBrowseFolderDialog& dialog, TBrowseFolderEvent event, const UnicodeString& path) {
                BrowseFolderCallback(dialog, event, path, &data);
            });
        if (!ok || chosen.IsEmpty()) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    *folder = chosen;
    return true;
}

int BrowseFolderCallback(TBrowseFolderDialog& dialog, TBrowseFolderEvent message, const UnicodeString& path,
                         BrowseFolderData* data)
{
    if (message == bfeInitialized) {
        dialog.SetTopMost();
        if (data) {
            dialog.SetSelection(UnicodeString(data->path));
        }
        return 0;
    }
    if (message != bfeSelChanged) {
        return 0;
    }
    // A path of MAX_PATH characters would leave no room for the terminator, so it is refused like
    // an empty one, and the shared path is cleared rather than keeping the previous selection.
    if (path.IsEmpty() || path.Length() >= MAX_PATH || !data) {
        if (data) {
            data->path[0] = 0;
        }
        dialog.EnableOK(false);
        return 0;
    }
    // The shared path is stored before the exclusions are checked, so it follows the selection
    // even to a folder that is then refused.
    std::copy(path.c_str(), path.c_str() + path.Length(), data->path);
    data->path[path.Length()] = 0;
    if (data->exclusions && Excluded(path, *data->exclusions)) {
        dialog.EnableOK(false);
    } else {
        dialog.SetStatusText(path);
    }
    return 0;
}

int ImageIndex(ITEMIDLIST* item, bool large, bool open)
{
    try {
        SHFILEINFOW info{};
        // SHGFI_PIDL makes the shell take the first argument as an item-id list, hence the cast to
        // a string pointer below. The large, closed icon is what it gives when no further flag is
        // set.
        UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX;
        if (open) {
            flags |= SHGFI_OPENICON;
        }
        if (!large) {
            flags |= SHGFI_SMALLICON;
        }
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item), 0, &info, sizeof(info), flags);
        return info.iIcon;
    } catch (const std::exception&) {
        return -1;
    }
}

bool IsFolder(IShellFolder* parent, ITEMIDLIST* item)
{
    if (!parent) {
        return false;
    }
    // Going in, the mask says which attributes are asked for; coming out, it holds those the item
    // has. The item must be relative to parent, not an absolute list.
    SFGAOF attributes = SFGAO_FOLDER;
    PCUITEMID_CHILD items[] = {item};
    if (FAILED(parent->GetAttributesOf(1, items, &attributes))) {
        return false;
    }
    return (attributes & SFGAO_FOLDER) != 0;
}

bool HasChildrenFolders(IShellFolder* parent, ITEMIDLIST* item)
{
    if (!parent) {
        return false;
    }
    SFGAOF attributes = SFGAO_HASSUBFOLDER;
    PCUITEMID_CHILD items[] = {item};
    if (FAILED(parent->GetAttributesOf(1, items, &attributes))) {
        return false;
    }
    return (attributes & SFGAO_HASSUBFOLDER) != 0;
}

UnicodeString DisplayName(IShellFolder* parent, ITEMIDLIST* item, bool forParsing)
{
    if (!parent) {
        return u"0";
    }
    STRRET name{};
    if (FAILED(parent->GetDisplayNameOf(item, forParsing ? SHGDN_FORPARSING : SHGDN_NORMAL, &name))) {
        return u"0";
    }
    // The shell chooses the form of the answer, and uType says which member of the STRRET is
    // filled.
    switch (name.uType) {
    case STRRET_WSTR: {
        UnicodeString text(name.pOleStr);
        if (IMalloc* allocator = Allocator()) {
            // The shell allocated this string for the caller, so it is freed once copied into
            // text.
            allocator->Free(name.pOleStr);
        }
        return text;
    }
    case STRRET_OFFSET: {
        // The 8-bit text lies inside the item; it is read no further than the item's end.
        if (!item) {
            return u"0";
        }
        USHORT cb = ByteCount(item);
        const auto* bytes = reinterpret_cast<const char*>(item);
        // An offset at or past the item's end gives an empty name, not "0". With cb 20 and offset
        // 6, at most 14 bytes are read below.
        if (name.uOffset >= cb) {
            return {};
        }
        size_t length = strnlen(bytes + name.uOffset, cb - name.uOffset);
        return UnicodeString(Platform::Utf8ToUtf16(std::string_view(bytes + name.uOffset, length)));
    }
    case STRRET_CSTR:
        return UnicodeString(
            Platform::Utf8ToUtf16(std::string_view(name.cStr, strnlen(name.cStr, MAX_PATH))));
    default:
        return u"0";
    }
}

namespace {

// Gives a reference to the thread's own pointer, so the scope's constructor and destructor can
// assign through it. Each thread has a separate chain, linked by outer_.
ParentFolderScope*& InnermostScope()
{
    thread_local ParentFolderScope* innermost = nullptr;
    return innermost;
}

} // namespace

// Takes its own reference on folder but none on desktop, which is kept only for comparing pointers
// and must outlive the scope. A null folder is allowed; such a scope is passed over in searches.
ParentFolderScope::ParentFolderScope(IShellFolder* desktop, const ITEMIDLIST* parent, IShellFolder* folder)
    : desktop_(desktop), folder_(folder), outer_(InnermostScope())
{
    if (parent) {
        const int size = PIDLSize(const_cast<ITEMIDLIST*>(parent));
        const auto* bytes = reinterpret_cast<const BYTE*>(parent);
        // The two terminator bytes are cut so that the stored bytes compare directly with the
        // front part of an absolute list. A parent with items of 20 and 30 bytes has size 52 and
        // is kept as 50 bytes.
        parent_.assign(bytes, bytes + (size >= 2 ? size - 2 : 0));
    }
    if (folder_) {
        folder_->AddRef();
    }
    InnermostScope() = this;
}

ParentFolderScope::~ParentFolderScope()
{
    // Restoring outer_ is right only when scopes end on their own thread in reverse order of their
    // creation, as local variables do.
    InnermostScope() = outer_;
    if (folder_) {
        folder_->Release();
    }
}

ParentFolderScope* ParentFolderScope::Holding(IShellFolder* desktop, const BYTE* parent, size_t bytes)
{
    for (ParentFolderScope* scope = InnermostScope(); scope; scope = scope->outer_) {
        if (scope->folder_ && scope->desktop_ == desktop && scope->parent_.size() == bytes &&
            std::equal(parent, parent + bytes, scope->parent_.begin())) {
            return scope;
        }
    }
    return nullptr;
}

// The folder is handed out without a new reference; a caller that keeps it must call AddRef, as
// BindParentFolder does.
IShellFolder* ParentFolderScope::Find(IShellFolder* desktop, const BYTE* parent, size_t bytes)
{
    ParentFolderScope* scope = Holding(desktop, parent, bytes);
    return scope ? scope->folder_ : nullptr;
}

UnicodeString ParentFolderScope::NameOf(ITEMIDLIST* item, bool forParsing)
{
    const USHORT cb = ByteCount(item);
    const auto* bytes = reinterpret_cast<const BYTE*>(item);
    // The form is part of the match because the parsing and the normal name of one item can
    // differ. A "0" from a failed naming is remembered like any other answer.
    if (named_ && namedForParsing_ == forParsing && namedItem_.size() == cb &&
        std::equal(bytes, bytes + cb, namedItem_.begin())) {
        return name_;
    }
    name_ = DisplayName(folder_, item, forParsing);
    namedItem_.assign(bytes, bytes + cb);
    namedForParsing_ = forParsing;
    named_ = true;
    return name_;
}

IShellFolder* BindParentFolder(IShellFolder* desktop, const ITEMIDLIST* absolute)
{
    if (!desktop || !absolute) {
        return nullptr;
    }
    const ITEMIDLIST* last = StripLastID(const_cast<ITEMIDLIST*>(absolute));
    // StripLastID gives the list itself for both an empty and a one-item list. The extra reference
    // on the desktop lets the caller release every result alike.
    if (!last || last == absolute) {
        desktop->AddRef();
        return desktop;
    }
    const auto* begin = reinterpret_cast<const BYTE*>(absolute);
    // The parent's items are the bytes before the last item: for items of 20 and 30 bytes this is
    // 20, and the buffer below takes 22 with the terminator.
    const size_t bytes = static_cast<size_t>(reinterpret_cast<const BYTE*>(last) - begin);
    if (IShellFolder* held = ParentFolderScope::Find(desktop, begin, bytes)) {
        held->AddRef();
        return held;
    }
    // The parent's list: the bytes before the last item and a terminator, in a buffer of this
    // call (the heap only for a very long list).
    BYTE small[512];
    std::vector<BYTE> large;
    BYTE* buffer = small;
    if (bytes + sizeof(USHORT) > sizeof(small)) {
        large.resize(bytes + sizeof(USHORT));
        buffer = large.data();
    }
    std::memcpy(buffer, begin, bytes);
    std::memset(buffer + bytes, 0, sizeof(USHORT));
    IShellFolder* folder = nullptr;
    if (FAILED(desktop->BindToObject(reinterpret_cast<ITEMIDLIST*>(buffer), nullptr, IID_IShellFolder,
                                     reinterpret_cast<void**>(&folder)))) {
        return nullptr;
    }
    return folder;
}

UnicodeString DisplayNameABS(IShellFolder* desktop, ITEMIDLIST* absolute, bool forParsing)
{
    ITEMIDLIST* last = StripLastID(absolute);
    if (desktop && last && last != absolute) {
        const size_t parentBytes = static_cast<size_t>(reinterpret_cast<const BYTE*>(last) -
                                                       reinterpret_cast<const BYTE*>(absolute));
        // The scope is asked before binding, so its remembered name can serve; NameOf takes the
        // last item alone, relative to the held folder.
        if (ParentFolderScope* scope =
                ParentFolderScope::Holding(desktop, reinterpret_cast<const BYTE*>(absolute), parentBytes)) {
            return scope->NameOf(last, forParsing);
        }
        if (IShellFolder* folder = BindParentFolder(desktop, absolute)) {
            UnicodeString name = DisplayName(folder, last, forParsing);
            folder->Release();
            return name;
        }
    }
    // Reached for a one-item list, whose parent is the desktop, and also when the parent cannot be
    // bound; the desktop then gets the whole list.
    return DisplayName(desktop, absolute, forParsing);
}

ITEMIDLIST* CreatePIDL(int size)
{
    IMalloc* allocator = Allocator();
    if (!allocator || size < 0) {
        return nullptr;
    }
    void* block = allocator->Alloc(static_cast<SIZE_T>(size));
    if (!block) {
        return nullptr;
    }
    // The zero fill also serves as a terminator: ConcatPIDLs counts on it when its second list is
    // null.
    std::memset(block, 0, static_cast<size_t>(size));
    return static_cast<ITEMIDLIST*>(block);
}

// Takes the start of a block only, never a pointer into a list such as NextPIDL or StripLastID
// returns.
void DisposePIDL(ITEMIDLIST* list)
{
    if (!list) {
        return;
    }
    if (IMalloc* allocator = Allocator()) {
        allocator->Free(list);
    }
}

// On the terminator the count is 0 and the same pointer comes back, so a loop must test ByteCount
// before stepping.
ITEMIDLIST* NextPIDL(ITEMIDLIST* item)
{
    return reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<BYTE*>(item) + ByteCount(item));
}

int PIDLSize(ITEMIDLIST* list)
{
    if (!list) {
        return 0;
    }
    int size = 2;
    for (ITEMIDLIST* item = list; ByteCount(item) != 0; item = NextPIDL(item)) {
        size += ByteCount(item);
    }
    return size;
}

ITEMIDLIST* CopyPIDL(ITEMIDLIST* list)
{
    if (!list) {
        return nullptr;
    }
    int size = PIDLSize(list);
    ITEMIDLIST* copy = CreatePIDL(size);
    if (copy) {
        std::memcpy(copy, list, static_cast<size_t>(size));
    }
    return copy;
}

// The copy belongs to the allocator passed in and has to be freed through that one.
ITEMIDLIST* CopyITEMID(IMalloc* allocator, ITEMIDLIST* item)
{
    if (!allocator || !item) {
        return nullptr;
    }
    USHORT cb = ByteCount(item);
    auto* block = static_cast<BYTE*>(allocator->Alloc(static_cast<SIZE_T>(cb) + 2));
    if (!block) {
        return nullptr;
    }
    std::memcpy(block, item, cb);
    std::memset(block + cb, 0, 2);
    return reinterpret_cast<ITEMIDLIST*>(block);
}

// Despite the name nothing is cut or copied: the result points into the caller's list and lives
// only as long as it does.
ITEMIDLIST* StripLastID(ITEMIDLIST* list)
{
    if (!list) {
        return nullptr;
    }
    ITEMIDLIST* last = list;
    for (ITEMIDLIST* item = list; ByteCount(item) != 0; item = NextPIDL(item)) {
        last = item;
    }
    return last;
}

ITEMIDLIST* ConcatPIDLs(ITEMIDLIST* first, ITEMIDLIST* second)
{
    // The first list gives up its terminator and the second brings the final one: 52 bytes and 12
    // bytes make 50 + 12 = 62.
    int size1 = first ? PIDLSize(first) - 2 : 0;
    int size2 = second ? PIDLSize(second) : 2;
    ITEMIDLIST* list = CreatePIDL(size1 + size2);
    if (!list) {
        return nullptr;
    }
    auto* bytes = reinterpret_cast<BYTE*>(list);
    if (first) {
        std::memcpy(bytes, first, static_cast<size_t>(size1));
    }
    if (second) {
        std::memcpy(bytes + size1, second, static_cast<size_t>(size2));
    }
    return list; // a null second list leaves the zeroed terminator
}

} // namespace REZOVUZI
