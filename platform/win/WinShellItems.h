#pragma once

// The shell's item-id lists (PIDLs), its memory allocator, the shell-folder interface and the
// file information the system asks about items.
//
// An item-id list has the Windows layout: items that each begin with a 16-bit byte count that
// includes the count, ended by a 16-bit zero. The platform's own lists name file-system paths:
// each item holds one part of the path as UTF-16 characters (no terminator), from the root
// folder down; the empty list names the root "/". The system image list is a fixed set:
// 0 a document, 2 a program, 3 a closed folder, 4 an open folder, 8 a drive (a mount point).
// The shell's allocator is the C heap, the same one CoTaskMemAlloc uses.
//
// Only the interface declarations are taken from COM here (types, no calls), so this unit of
// the kernel library does not depend on the COM runtime.

#include "platform/win/Unknwn.h"
#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct SHITEMID
{
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST
{
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const ITEMIDLIST**;
using PIDLIST_RELATIVE = ITEMIDLIST*;
using PCUIDLIST_RELATIVE = const ITEMIDLIST*;

struct IMalloc : IUnknown
{
    virtual void* STDMETHODCALLTYPE Alloc(SIZE_T size) = 0;
    virtual void* STDMETHODCALLTYPE Realloc(void* memory, SIZE_T size) = 0;
    virtual void STDMETHODCALLTYPE Free(void* memory) = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetSize(void* memory) = 0;
    virtual int STDMETHODCALLTYPE DidAlloc(void* memory) = 0;
    virtual void STDMETHODCALLTYPE HeapMinimize() = 0;
};
using LPMALLOC = IMalloc*;
COM_INTERFACE_IID(IMalloc, "{00000002-0000-0000-C000-000000000046}")

// The shell's allocator (one object for the process; AddRef and Release change nothing).
PLATFORM_API HRESULT SHGetMalloc(IMalloc** malloc);

// The kinds of a returned display name.
#define STRRET_WSTR 0x0000u
#define STRRET_OFFSET 0x0001u
#define STRRET_CSTR 0x0002u
struct STRRET
{
    UINT uType;
    union {
        LPWSTR pOleStr;
        UINT uOffset;
        char cStr[MAX_PATH];
    };
};
using LPSTRRET = STRRET*;

#define SHGDN_NORMAL 0x0000u
#define SHGDN_INFOLDER 0x0001u
#define SHGDN_FOREDITING 0x1000u
#define SHGDN_FORADDRESSBAR 0x4000u
#define SHGDN_FORPARSING 0x8000u
using SHGDNF = DWORD;

#define SFGAO_CANCOPY 0x00000001u
#define SFGAO_CANMOVE 0x00000002u
#define SFGAO_CANLINK 0x00000004u
#define SFGAO_CANRENAME 0x00000010u
#define SFGAO_CANDELETE 0x00000020u
#define SFGAO_COMPRESSED 0x04000000u
#define SFGAO_LINK 0x00010000u
#define SFGAO_SHARE 0x00020000u
#define SFGAO_READONLY 0x00040000u
#define SFGAO_HIDDEN 0x00080000u
#define SFGAO_FILESYSANCESTOR 0x10000000u
#define SFGAO_FOLDER 0x20000000u
#define SFGAO_FILESYSTEM 0x40000000u
#define SFGAO_HASSUBFOLDER 0x80000000u
using SFGAOF = ULONG;

#define SHCONTF_FOLDERS 0x0020u
#define SHCONTF_NONFOLDERS 0x0040u
#define SHCONTF_INCLUDEHIDDEN 0x0080u
using SHCONTF = DWORD;

struct IBindCtx;

struct IEnumIDList : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumIDList** copy) = 0;
};
COM_INTERFACE_IID(IEnumIDList, "{000214F2-0000-0000-C000-000000000046}")

struct IShellFolder : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND window, IBindCtx* bindContext, LPWSTR displayName,
                                                       ULONG* eaten, PIDLIST_RELATIVE* item,
                                                       ULONG* attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumObjects(HWND window, SHCONTF flags, IEnumIDList** items) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE item, IBindCtx* bindContext,
                                                   REFIID riid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE item, IBindCtx* bindContext,
                                                    REFIID riid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                                                 PCUIDLIST_RELATIVE second) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateViewObject(HWND owner, REFIID riid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items,
                                                      SFGAOF* attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY items,
                                                    REFIID riid, UINT* reserved, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNameOf(HWND window, PCUITEMID_CHILD item, LPCWSTR name, SHGDNF flags,
                                                PITEMID_CHILD* newItem) = 0;
};
using LPSHELLFOLDER = IShellFolder*;
COM_INTERFACE_IID(IShellFolder, "{000214E6-0000-0000-C000-000000000046}")

#define SHGFI_ICON 0x000000100u
#define SHGFI_DISPLAYNAME 0x000000200u
#define SHGFI_TYPENAME 0x000000400u
#define SHGFI_ATTRIBUTES 0x000000800u
#define SHGFI_SYSICONINDEX 0x000004000u
#define SHGFI_LARGEICON 0x000000000u
#define SHGFI_SMALLICON 0x000000001u
#define SHGFI_OPENICON 0x000000002u
#define SHGFI_USEFILEATTRIBUTES 0x000000010u
#define SHGFI_PIDL 0x000000008u

struct SHFILEINFOW
{
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

// The system image lists, small (16 x 16) and large (32 x 32): fixed handles that the class
// library's image lists take as their Handle, to be filled with the desktop's icons (ImgList.h).
struct SystemImageList_;
using HIMAGELIST = SystemImageList_*;

// Fills the system icon index (SHGFI_SYSICONINDEX), the display name (the last part of the
// path) and the attributes (SFGAO_ bits) of a path, or of an item-id list with SHGFI_PIDL.
// Returns 0 when the item does not exist; otherwise, with SHGFI_SYSICONINDEX, the handle of the
// system image list the index belongs to (the small one with SHGFI_SMALLICON), else 1.
PLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize,
                                      UINT flags);
// The file-system path an item-id list names; path holds MAX_PATH characters.
PLATFORM_API BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
// The item-id list of a path (allocated with the shell's allocator); null for a relative path.
PLATFORM_API PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
PLATFORM_API void ILFree(PIDLIST_RELATIVE list);

namespace Platform {
// The handle of the small or the large system image list.
PLATFORM_API HIMAGELIST SystemImageList(bool small);
} // namespace Platform

struct stat;

namespace Platform::Detail {
// The names of a list's items, in order; false for a damaged list.
bool ItemListParts(PCUIDLIST_RELATIVE list, std::vector<std::u16string>& parts);
// A new list (shell allocator) of items with these names; null when a name is too long.
PIDLIST_RELATIVE MakeItemList(const std::vector<std::u16string>& parts);
PIDLIST_RELATIVE MakeItemList(const std::u16string* parts, size_t count);
PIDLIST_RELATIVE MakeItemList(const std::u16string_view* parts, size_t count);
// What an item-id list names below a folder: how many items it has and the full path, in UTF-16
// and in host form.
struct ResolvedItemList
{
    size_t count = 0;
    std::u16string path;
    std::string host;
    // The last item's name; empty for the empty list.
    std::u16string_view Last() const
    {
        return count == 0 ? std::u16string_view() : std::u16string_view(path).substr(path.rfind(u'/') + 1);
    }
};
// The names and paths of a list below a folder (path and host form), null for a damaged list;
// the last lists asked about are answered without splitting and converting them again.
std::shared_ptr<const ResolvedItemList>
ResolveItemList(const std::u16string& folder, const std::string& folderHost, PCUIDLIST_RELATIVE list);
// The SFGAO_ bits of an existing entry (0 when it does not exist). SFGAO_COMPRESSED and
// SFGAO_HASSUBFOLDER cost an extra look at the entry and are found only when `asked` holds them.
SFGAOF ShellAttributesOf(const std::u16string& path, SFGAOF asked);
// The same of a host (UTF-8) path.
SFGAOF ShellAttributesOf(const std::string& host, SFGAOF asked);
// The same of a host path whose status the caller has found (ShellStatBoth: lstat's and stat's
// answers, targetError stat's errno).
SFGAOF ShellAttributesOfStatus(const std::string& host, SFGAOF asked, const struct stat& link,
                               const struct stat& target, int targetError);
} // namespace Platform::Detail
