/*
 * Converts between slash-separated paths and item-id lists, and answers shell queries about the
 * entries they name. Lists are built by one template behind the MakeItemList overloads and read
 * back by ItemListParts, so these two must agree on the byte layout. List memory comes from the
 * single allocator SHGetMalloc hands out, which ILFree also uses. Attribute queries first obtain a
 * status, then turn it into SFGAO_ bits in one shared helper, doing the costly checks only when
 * the caller asks for them. SHGetFileInfoW sits on top, taking either a path or a list and filling
 * just the fields its flags select.
 */
#include "platform/win/WinShellItems.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellListing.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds no state and lives as a static in SHGetMalloc, so the reference counts are constants and
// Release never destroys it. Memory comes straight from the C heap.
class ShellAllocator final : public IMalloc
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IMalloc) {
            *object = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // A zero-byte request still asks for one byte, so a null result means failure and nothing
    // else.
    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override { return std::malloc(size ? size : 1); }
    void* STDMETHODCALLTYPE Realloc(void* memory, SIZE_T size) override { return std::realloc(memory, size); }
    void STDMETHODCALLTYPE Free(void* memory) override { std::free(memory); }
    SIZE_T STDMETHODCALLTYPE GetSize(void* memory) override
    {
        // The usable size can be larger than the size that was requested.
        return memory ? malloc_usable_size(memory) : 0;
    }
    // -1 is the interface's answer for "cannot tell"; the C heap offers no ownership test.
    int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
    void STDMETHODCALLTYPE HeapMinimize() override {}
};

// Joins the items with a slash before each: "home", "a" becomes "/home/a". A list with no items is
// the root "/". With ok false the returned text is empty and means nothing.
std::u16string PathOfList(PCIDLIST_ABSOLUTE list, bool& ok)
{
    std::vector<std::u16string> parts;
    ok = Platform::Detail::ItemListParts(list, parts);
    if (!ok) {
        return {};
    }
    std::u16string path;
    for (const auto& part : parts) {
        path += u'/';
        path += part;
    }
    return path.empty() ? std::u16string(u"/") : path;
}

} // namespace

namespace Platform::Detail {

// Each item is a 16-bit byte count that includes its own two bytes, followed by the UTF-16 name
// without a terminator; a zero count ends the list. The name "ab" is stored with count 6. On
// false, parts may still hold the items read before the bad one, so callers must check the result
// first.
bool ItemListParts(PCUIDLIST_RELATIVE list, std::vector<std::u16string>& parts)
{
    parts.clear();
    if (!list) {
        return false;
    }
    const BYTE* at = reinterpret_cast<const BYTE*>(list);
    // Bounds the walk over a list that lacks its end mark. The end mark takes a turn too, so at
    // most 4095 items are accepted.
    for (int guard = 0; guard < 4096; ++guard) {
        USHORT cb = 0;
        std::memcpy(&cb, at, sizeof(cb));
        if (cb == 0) {
            return true;
        }
        // An odd count would split a UTF-16 unit. A count of exactly 2 passes here and is refused
        // below as an empty name.
        if (cb < 2 || (cb - 2) % 2 != 0) {
            return false;
        }
        std::u16string part((cb - 2) / 2, u'\0');
        std::memcpy(part.data(), at + 2, cb - 2u);
        if (part.empty() || part == u"." || part == u".." || part.find(u'/') != std::u16string::npos) {
            return false; // an item names exactly one entry of its folder
        }
        parts.push_back(std::move(part));
        at += cb;
    }
    return false;
}

SFGAOF ShellAttributesOf(const std::u16string& path, SFGAOF asked)
{
    return ShellAttributesOf(Platform::Utf16ToUtf8(path), asked);
}

namespace {

// The SFGAO_ bits of an entry whose status (s, followed; link, its own) is known; attributes
// are its file attributes, INVALID_FILE_ATTRIBUTES when not asked for.
SFGAOF AttributesFromStatus(const std::string& host, SFGAOF asked, const struct stat& s, DWORD attributes)
{
    const bool folder = S_ISDIR(s.st_mode);
    SFGAOF result = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    if (folder) {
        result |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    }
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without this test an entry whose attributes
    // were not fetched would come out as link, read-only and hidden at once.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            result |= SFGAO_LINK;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            result |= SFGAO_READONLY;
        }
        if (attributes & FILE_ATTRIBUTE_HIDDEN) {
            result |= SFGAO_HIDDEN;
        }
    }
    if (asked & SFGAO_COMPRESSED) {
        // The file system's own compression flag (chattr +c), where the file system keeps one.
        const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            int inodeFlags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &inodeFlags) == 0 && (inodeFlags & FS_COMPR_FL)) {
                result |= SFGAO_COMPRESSED;
            }
            ::close(fd);
        }
    }
    if (folder && (asked & SFGAO_HASSUBFOLDER)) {
        // Reading the folder costs a listing, so it is done only when asked.
        if (DIR* dir = ::opendir(host.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                struct stat child
                {
                };
                // stat follows links, so a link to a folder counts as a subfolder. The first hit
                // ends the scan.
                if (::stat((host + "/" + name).c_str(), &child) == 0 && S_ISDIR(child.st_mode)) {
                    result |= SFGAO_HASSUBFOLDER;
                    break;
                }
            }
            ::closedir(dir);
        }
    }
    return result;
}

} // namespace

// Returns 0 when the status cannot be read. Otherwise asked only decides which costly bits are
// looked up; it does not mask the result, so bits the caller did not ask for, such as
// SFGAO_CANCOPY, can be present.
SFGAOF ShellAttributesOf(const std::string& host, SFGAOF asked)
{
    if (host.empty()) {
        return 0;
    }
    struct stat link
    {
    };
    struct stat s
    {
    };
    int targetError = 0;
    if (host.find('\0') != std::string::npos) {
        // The file system sees the path up to its first zero.
        if (Platform::Detail::ShellStat(host, s) != 0) {
            return 0;
        }
        const DWORD attributes = (asked & (SFGAO_LINK | SFGAO_READONLY | SFGAO_HIDDEN)) != 0
                                     ? FileAttributesOfHost(host.substr(0, host.find('\0')))
                                     : INVALID_FILE_ATTRIBUTES;
        return AttributesFromStatus(host, asked, s, attributes);
    }
    // The entry's own status and its target's from one lookup.
    if (Platform::Detail::ShellStatBoth(host, link, s, targetError) != 0) {
        return 0;
    }
    return ShellAttributesOfStatus(host, asked, link, s, targetError);
}

// For callers that already hold both statuses, sparing a second lookup. link is the entry's own
// status and target the followed one; a nonzero targetError means target is unusable and gives 0.
SFGAOF ShellAttributesOfStatus(const std::string& host, SFGAOF asked, const struct stat& link,
                               const struct stat& target, int targetError)
{
    // This cannot bounce back and forth: ShellAttributesOf deals with empty and zero-containing
    // paths itself and comes here only for the rest.
    if (host.empty() || host.find('\0') != std::string::npos) {
        return ShellAttributesOf(host, asked);
    }
    if (targetError != 0) {
        return 0;
    }
    // The file attributes cost an access check: asked for only when a bit they give is wanted.
    const DWORD attributes = (asked & (SFGAO_LINK | SFGAO_READONLY | SFGAO_HIDDEN)) != 0
                                 ? FileAttributesOfStatus(host, link, target)
                                 : INVALID_FILE_ATTRIBUTES;
    return AttributesFromStatus(host, asked, target, attributes);
}

namespace {

// Measures first, then fills one block: "usr", "lib" needs 8 + 8 bytes plus 2 for the end mark, 18
// in all. Names are not checked here, so one that ItemListParts refuses still yields a list. The
// caller owns the block and frees it with ILFree; null means a name was too long or memory ran
// out.
template <class Part> PIDLIST_RELATIVE MakeItemListOf(const Part* parts, size_t count)
{
    size_t size = 2;
    for (size_t i = 0; i < count; ++i) {
        const Part& part = parts[i];
        // The count must fit 16 bits, so the longest name is 32766 units (count 65534). The cast
        // to USHORT in the second pass relies on this test.
        if (part.size() * 2 + 2 > 0xFFFF) {
            return nullptr;
        }
        size += part.size() * 2 + 2;
    }
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    auto* block = static_cast<BYTE*>(allocator->Alloc(size));
    if (!block) {
        return nullptr;
    }
    BYTE* at = block;
    for (size_t i = 0; i < count; ++i) {
        const Part& part = parts[i];
        USHORT cb = static_cast<USHORT>(part.size() * 2 + 2);
        std::memcpy(at, &cb, 2);
        std::memcpy(at + 2, part.data(), part.size() * 2);
        at += cb;
    }
    // With no parts this end mark is the whole block, which is the list of the root.
    std::memset(at, 0, 2);
    return reinterpret_cast<PIDLIST_RELATIVE>(block);
}

} // namespace

PIDLIST_RELATIVE MakeItemList(const std::vector<std::u16string>& parts)
{
    return MakeItemListOf(parts.data(), parts.size());
}

PIDLIST_RELATIVE MakeItemList(const std::u16string* parts, size_t count)
{
    return MakeItemListOf(parts, count);
}

PIDLIST_RELATIVE MakeItemList(const std::u16string_view* parts, size_t count)
{
    return MakeItemListOf(parts, count);
}

} // namespace Platform::Detail

HIMAGELIST Platform::SystemImageList(bool small)
{
    // Two distinct addresses of this library serve as the handles; nothing is stored behind them.
    static char smallList;
    static char largeList;
    return reinterpret_cast<HIMAGELIST>(small ? &smallList : &largeList);
}

HRESULT SHGetMalloc(IMalloc** malloc)
{
    static ShellAllocator allocator;
    if (!malloc) {
        return E_POINTER;
    }
    *malloc = &allocator;
    return S_OK;
}

// The buffer must have room for MAX_PATH units. It is emptied before the list is read, so a failed
// call leaves an empty string, and a path that does not fit with its terminator fails instead of
// being cut.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    if (!path) {
        return FALSE;
    }
    path[0] = 0;
    bool ok = false;
    std::u16string text = PathOfList(list, ok);
    if (!ok || text.size() >= MAX_PATH) {
        return FALSE;
    }
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = 0;
    return TRUE;
}

// Works on the text alone: the path need not exist and links are not followed. "/a/./b//../c"
// gives the items "a", "c". A relative, empty or null path gives null.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path)
{
    std::u16string text = path ? std::u16string(path, Platform::WideLength(path)) : std::u16string();
    if (text.empty() || text[0] != u'/') {
        return nullptr;
    }
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(u'/', i);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string part = text.substr(i, end - i);
        if (part == u"..") {
            // ".." at the root stays at the root.
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        // Steps over the slash; after the last part this passes the end of the text and stops the
        // loop.
        i = end + 1;
    }
    return Platform::Detail::MakeItemList(parts);
}

void ILFree(PIDLIST_RELATIVE list)
{
    if (list) {
        IMalloc* allocator = nullptr;
        SHGetMalloc(&allocator);
        allocator->Free(list);
    }
}

// Returns 0 on failure, the image list handle when SHGFI_SYSICONINDEX is set, and 1 otherwise.
// With SHGFI_PIDL the path argument is really an absolute item-id list. The entry must exist, and
// fields whose flag is not set are left untouched.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    if (!path || !info || infoSize < sizeof(SHFILEINFOW)) {
        return 0;
    }
    std::u16string named;
    std::string namedHost;
    std::shared_ptr<const Platform::Detail::ResolvedItemList> resolved;
    if (flags & SHGFI_PIDL) {
        resolved = Platform::Detail::ResolveItemList(u"/", "/", reinterpret_cast<PCIDLIST_ABSOLUTE>(path));
        if (!resolved) {
            return 0;
        }
    } else {
        named.assign(path, Platform::WideLength(path));
        namedHost = Platform::Utf16ToUtf8(named);
    }
    // These are references into resolved or the local strings, so resolved has to stay alive until
    // the end of the function.
    const std::u16string& text = resolved ? resolved->path : named;
    const std::string& host = resolved ? resolved->host : namedHost;
    struct stat s
    {
    };
    if (host.empty() || Platform::Detail::ShellStat(host, s) != 0) {
        return 0;
    }
    bool folder = S_ISDIR(s.st_mode);
    // The icon costs a mount-point or access check: made only when asked for.
    if (flags & SHGFI_SYSICONINDEX) {
        int icon = 0;
        if (folder) {
            icon = (flags & SHGFI_OPENICON) ? 4 : 3;
            // A mount point's icon replaces the open or closed folder one. Only absolute paths are
            // tested.
            if (host[0] == '/' && Platform::MountPointOf(text) == text) {
                icon = 8;
            }
        } else if (Platform::Detail::ShellAccess(host, X_OK) == 0) {
            icon = 2;
        }
        info->iIcon = icon;
    }
    if (flags & SHGFI_DISPLAYNAME) {
        size_t slash = text.find_last_of(u'/');
        // "/home/a.txt" shows as "a.txt"; the length test keeps "/" from becoming an empty name.
        std::u16string name =
            slash == std::u16string::npos || text.size() == 1 ? text : text.substr(slash + 1);
        // A longer name is cut, leaving room for the terminator.
        name = name.substr(0, MAX_PATH - 1);
        std::copy(name.begin(), name.end(), info->szDisplayName);
        info->szDisplayName[name.size()] = 0;
    }
    if (flags & SHGFI_ATTRIBUTES) {
        // Asks for everything except the subfolder bit, which would mean reading the folder.
        info->dwAttributes = Platform::Detail::ShellAttributesOf(host, ~SFGAO_HASSUBFOLDER);
    }
    if (flags & SHGFI_SYSICONINDEX) {
        return reinterpret_cast<DWORD_PTR>(Platform::SystemImageList((flags & SHGFI_SMALLICON) != 0));
    }
    return 1;
}
