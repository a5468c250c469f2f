#include "platform/win/WinShellFolder.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinShellListing.h"
#include "platform/win/WinString.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Platform::Detail::ItemListParts;
using Platform::Detail::MakeItemList;

std::string Host(const std::u16string& path)
{
    return Platform::Utf16ToUtf8(path);
}

std::u16string Join(const std::u16string& folder, const std::vector<std::u16string>& parts)
{
    std::u16string path = folder == u"/" ? std::u16string() : folder;
    for (const auto& part : parts) {
        path += u'/';
        path += part;
    }
    return path.empty() ? std::u16string(u"/") : path;
}

// The host form of Join: the folder's host path with each part converted, the same text as
// Host(Join(folder, parts)) without converting the folder's part again.
std::string HostJoin(const std::string& folderHost, const std::vector<std::u16string>& parts)
{
    std::string path = folderHost == "/" ? std::string() : folderHost;
    for (const auto& part : parts) {
        path += '/';
        Platform::AppendUtf16AsUtf8(path, part);
    }
    return path.empty() ? std::string("/") : path;
}

bool IsAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The bytes of a list with its terminator, and where its last item begins; 0 when the walk meets
// a damaged item.
size_t ListBytes(PCUIDLIST_RELATIVE list, size_t& lastItem)
{
    const BYTE* at = reinterpret_cast<const BYTE*>(list);
    size_t size = 0;
    lastItem = 0;
    for (int guard = 0; guard < 4096; ++guard) {
        USHORT cb = 0;
        std::memcpy(&cb, at + size, sizeof(cb));
        if (cb == 0) {
            return size + 2;
        }
        if (cb < 2) {
            return 0;
        }
        lastItem = size;
        size += cb;
    }
    return 0;
}

// The lists resolved last, for each thread: callers ask several questions about one entry in a
// row, each through a folder bound anew, and each question would split the list, join the path
// and convert it again. What a list names below a folder depends on nothing else, so each thread
// keeps its own lists and a listing's questions take no lock.
struct ResolvedMemo
{
    struct Slot
    {
        std::u16string folder;
        std::string key; // the list's bytes with its terminator
        std::shared_ptr<Platform::Detail::ResolvedItemList> item;
        unsigned long used = 0;
    };
    Slot slots[8];
    // A list dropped from the slots that nobody else held, kept to be filled anew: its texts keep
    // their room, so a new entry's paths need no allocation.
    std::shared_ptr<Platform::Detail::ResolvedItemList> spare;
    size_t last = 0; // the slot that answered last
    unsigned long clock = 0;
};

ResolvedMemo& Memo()
{
    thread_local ResolvedMemo memo;
    return memo;
}

bool SameUnits(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Appends the items of a list (its bytes without the terminator, each a valid item as ListBytes
// found) to a resolved list's paths, each name after a delimiter; false for an item that does not
// name exactly one entry of its folder.
bool AppendItems(std::string_view items, Platform::Detail::ResolvedItemList& item)
{
    size_t at = 0;
    while (at < items.size()) {
        USHORT cb = 0;
        std::memcpy(&cb, items.data() + at, sizeof(cb));
        if (cb < 2 || (cb - 2) % 2 != 0 || at + cb > items.size()) {
            return false;
        }
        const size_t units = (cb - 2u) / 2;
        const size_t from = item.path.size() + 1;
        item.path.resize(from + units);
        item.path[from - 1] = u'/';
        std::memcpy(item.path.data() + from, items.data() + at + 2, cb - 2u);
        const std::u16string_view name(item.path.data() + from, units);
        if (name.empty() || name == u"." || name == u".." || name.find(u'/') != std::u16string_view::npos) {
            return false;
        }
        item.host += '/';
        Platform::AppendUtf16AsUtf8(item.host, name);
        ++item.count;
        at += cb;
    }
    return true;
}

// The memo's entry for the list whose items are these bytes (without the terminator).
std::shared_ptr<const Platform::Detail::ResolvedItemList>
Remembered(ResolvedMemo& memo, const std::u16string& folder, std::string_view items)
{
    // The slot that answered last first: a caller asks about one entry several times in a row.
    // The lists of one folder's entries share their first items and often their length: the
    // last bytes tell most of them apart before the whole list is compared.
    const size_t tail = std::min<size_t>(items.size(), 8);
    auto matches = [&](const ResolvedMemo::Slot& slot) {
        return slot.item && slot.key.size() == items.size() + 2 &&
               std::memcmp(slot.key.data() + items.size() - tail, items.data() + items.size() - tail, tail) ==
                   0 &&
               std::memcmp(slot.key.data(), items.data(), items.size()) == 0 &&
               SameUnits(slot.folder, folder);
    };
    if (matches(memo.slots[memo.last])) {
        memo.slots[memo.last].used = ++memo.clock;
        return memo.slots[memo.last].item;
    }
    for (size_t i = 0; i < std::size(memo.slots); ++i) {
        if (matches(memo.slots[i])) {
            memo.slots[i].used = ++memo.clock;
            memo.last = i;
            return memo.slots[i].item;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<const Platform::Detail::ResolvedItemList>
Platform::Detail::ResolveItemList(const std::u16string& folder, const std::string& folderHost,
                                  PCUIDLIST_RELATIVE list)
{
    if (!list) {
        return nullptr;
    }
    size_t lastItem = 0;
    const size_t size = ListBytes(list, lastItem);
    if (size == 0) {
        return nullptr; // a damaged list
    }
    const std::string_view items(reinterpret_cast<const char*>(list), size - 2);
    ResolvedMemo& memo = Memo();
    std::shared_ptr<const ResolvedItemList> parent;
    std::shared_ptr<ResolvedItemList> item;
    {
        if (auto known = Remembered(memo, folder, items)) {
            return known;
        }
        if (lastItem > 0) {
            parent = Remembered(memo, folder, items.substr(0, lastItem));
        }
        item = std::move(memo.spare);
    }
    if (item) {
        item->count = 0;
        item->path.clear();
        item->host.clear();
    } else {
        item = std::make_shared<ResolvedItemList>();
    }
    // When the list's folder is known, only its last item is added to the folder's path.
    const std::u16string& base = parent ? parent->path : folder;
    const std::string& baseHost = parent ? parent->host : folderHost;
    const std::string_view added = parent ? items.substr(lastItem) : items;
    item->count = parent ? parent->count : 0;
    item->path.reserve(base.size() + added.size() / 2 + 1);
    if (base != u"/") {
        item->path = base;
    }
    item->host.reserve(baseHost.size() + added.size() + 1);
    if (baseHost != "/") {
        item->host = baseHost;
    }
    if (!AppendItems(added, *item)) {
        return nullptr;
    }
    if (item->path.empty()) {
        item->path = u"/";
    }
    if (item->host.empty()) {
        item->host = "/";
    }
    {
        ResolvedMemo::Slot* oldest = &memo.slots[0];
        for (auto& slot : memo.slots) {
            if (slot.used < oldest->used) {
                oldest = &slot;
            }
        }
        oldest->folder = folder;
        oldest->key.assign(reinterpret_cast<const char*>(list), size);
        std::swap(oldest->item, item);
        // The list dropped: nobody but the memo can reach it when it holds the only reference.
        if (item && item.use_count() == 1 && !memo.spare) {
            memo.spare = std::move(item);
        }
        item = oldest->item;
        oldest->used = ++memo.clock;
        memo.last = static_cast<size_t>(oldest - memo.slots);
    }
    return item;
}

namespace {

using Platform::Detail::ResolvedItemList;

std::shared_ptr<const ResolvedItemList> Resolve(const std::u16string& folder, const std::string& folderHost,
                                                PCUIDLIST_RELATIVE list)
{
    return Platform::Detail::ResolveItemList(folder, folderHost, list);
}

bool Stat(const std::u16string& path, struct stat& info)
{
    return Platform::Detail::ShellStat(Host(path), info) == 0;
}

bool IsFolderPath(const std::u16string& path)
{
    struct stat info
    {
    };
    return Stat(path, info) && S_ISDIR(info.st_mode);
}

HRESULT ErrorFromErrno()
{
    return HRESULT_FROM_WIN32(Platform::Win32ErrorFromErrno(errno));
}

// A CompareIDs result: the sign in the code field, as the shell gives it.
HRESULT CompareResult(int order)
{
    return MAKE_HRESULT(0, 0, static_cast<USHORT>(static_cast<short>(order < 0 ? -1 : order > 0 ? 1 : 0)));
}

int CompareText(const std::u16string& a, const std::u16string& b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

template <class Base> class RefCounted : public Base
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            Free();
        }
        return left;
    }

protected:
    virtual ~RefCounted() = default;
    // The last reference went away.
    virtual void Free() { delete this; }
    // A freed object taken back into use: one reference again.
    void Revive() { references_ = 1; }

    HRESULT Answer(REFIID riid, const GUID& own, void** object)
    {
        if (!object) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == own) {
            *object = static_cast<Base*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
};

// The entries of one listing; while it lives, the listing's facts answer the shell calls that
// ask about them (WinShellListing.h).
// The names of a listing's chosen entries, one after another in one text: a large folder's
// names take no allocation each.
struct ChosenNames
{
    std::u16string text;
    std::vector<size_t> ends; // where each name ends in text

    size_t Count() const { return ends.size(); }
    std::u16string_view Name(size_t i) const
    {
        const size_t from = i == 0 ? 0 : ends[i - 1];
        return std::u16string_view(text).substr(from, ends[i] - from);
    }
};

class ItemEnumerator final : public RefCounted<IEnumIDList>
{
public:
    ItemEnumerator(std::shared_ptr<const ChosenNames> names,
                   std::shared_ptr<Platform::Detail::ShellListing> listing, size_t next = 0)
        : names_(std::move(names)), listing_(std::move(listing)), next_(next)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, IID_IEnumIDList, object);
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) override
    {
        if (!items || (count > 1 && !fetched)) {
            return E_POINTER;
        }
        ULONG done = 0;
        while (done < count && next_ < names_->Count()) {
            const std::u16string_view name = names_->Name(next_);
            PITEMID_CHILD item = MakeItemList(&name, 1);
            if (!item) {
                break;
            }
            items[done++] = item;
            ++next_;
        }
        if (fetched) {
            *fetched = done;
        }
        return done == count ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        const size_t left = names_->Count() - next_;
        next_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        next_ = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IEnumIDList** copy) override
    {
        if (!copy) {
            return E_POINTER;
        }
        *copy = new ItemEnumerator(names_, listing_, next_);
        return S_OK;
    }

private:
    std::shared_ptr<const ChosenNames> names_;
    std::shared_ptr<Platform::Detail::ShellListing> listing_;
    size_t next_;
};

class FileSystemFolder;

// Folders whose last reference went away, kept for the next bind of the same path: callers bind
// an entry's folder anew for each question about the entry, and release it at once.
struct ParkedFolders
{
    std::mutex lock;
    FileSystemFolder* folders[4] = {};
    size_t next = 0;
};

ParkedFolders& Parked()
{
    static ParkedFolders parked;
    return parked;
}

class FileSystemFolder final : public RefCounted<IShellFolder>
{
public:
    // A folder for a path: a parked one of the same path when there is one, else a new one.
    static FileSystemFolder* Make(const std::u16string& path, const std::string& host)
    {
        ParkedFolders& parked = Parked();
        {
            std::lock_guard<std::mutex> hold(parked.lock);
            for (FileSystemFolder*& folder : parked.folders) {
                if (folder && SameUnits(folder->path_, path)) {
                    FileSystemFolder* found = folder;
                    folder = nullptr;
                    found->Revive();
                    return found;
                }
            }
        }
        return new FileSystemFolder(path, host);
    }

    FileSystemFolder(std::u16string path, std::string host) : path_(std::move(path)), host_(std::move(host))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, IID_IShellFolder, object);
    }

    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, ULONG* eaten,
                                               PIDLIST_RELATIVE* item, ULONG* attributes) override
    {
        if (!item) {
            return E_POINTER;
        }
        *item = nullptr;
        if (!displayName) {
            return E_INVALIDARG;
        }
        const std::u16string text(displayName, Platform::WideLength(displayName));
        std::vector<std::u16string> parts;
        if (!SplitPath(text, parts)) {
            return E_INVALIDARG;
        }
        struct stat info
        {
        };
        const std::string host = HostJoin(host_, parts);
        if (Platform::Detail::ShellStat(host, info) != 0) {
            return ErrorFromErrno();
        }
        *item = MakeItemList(parts);
        if (!*item) {
            return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        }
        if (eaten) {
            *eaten = static_cast<ULONG>(text.size());
        }
        if (attributes) {
            *attributes &= Platform::Detail::ShellAttributesOf(host, *attributes);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF flags, IEnumIDList** items) override
    {
        if (!items) {
            return E_POINTER;
        }
        *items = nullptr;
        std::shared_ptr<Platform::Detail::ShellListing> listing = Platform::Detail::ReadShellListing(host_);
        if (!listing) {
            return ErrorFromErrno();
        }
        const size_t count = Platform::Detail::ShellListingCount(*listing);
        auto chosen = std::make_shared<ChosenNames>();
        chosen->ends.reserve(count);
        const std::string base = host_ == "/" ? std::string() : host_;
        std::string host;
        for (size_t i = 0; i < count; ++i) {
            const std::string& name = Platform::Detail::ShellListingName(*listing, i);
            if (name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)) {
                continue;
            }
            struct stat info
            {
            };
            bool folder = false;
            std::u16string wide;
            const bool ascii = IsAscii(name);
            if (ascii) {
                // The entry as the listing read it: what its path answers while the listing lives.
                folder = Platform::Detail::ShellListingStat(*listing, i, info) == 0 && S_ISDIR(info.st_mode);
            } else {
                // The entry's path as the item names it: a name that is not valid UTF-8 goes through
                // its UTF-16 form, as every later call naming the item will.
                wide = Platform::Utf8ToUtf16(name);
                host.assign(base);
                host += '/';
                Platform::AppendUtf16AsUtf8(host, wide);
                folder = Platform::Detail::ShellStat(host, info) == 0 && S_ISDIR(info.st_mode);
            }
            if (folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS)) {
                if (ascii) {
                    chosen->text.append(name.begin(), name.end()); // each byte one unit
                } else {
                    chosen->text += wide;
                }
                chosen->ends.push_back(chosen->text.size());
            }
        }
        *items = new ItemEnumerator(std::move(chosen), std::move(listing));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE item, IBindCtx*, REFIID riid,
                                           void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        const std::shared_ptr<const ResolvedItemList> resolved = Resolve(path_, host_, item);
        if (!resolved || resolved->count == 0) {
            return E_INVALIDARG;
        }
        if (riid != IID_IShellFolder) {
            return E_NOINTERFACE;
        }
        struct stat info
        {
        };
        if (Platform::Detail::ShellStat(resolved->host, info) != 0) {
            return ErrorFromErrno();
        }
        if (!S_ISDIR(info.st_mode)) {
            return E_INVALIDARG;
        }
        *object = static_cast<IShellFolder*>(FileSystemFolder::Make(resolved->path, resolved->host));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** object) override
    {
        if (object) {
            *object = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                                         PCUIDLIST_RELATIVE second) override
    {
        std::vector<std::u16string> a;
        std::vector<std::u16string> b;
        if (!ItemListParts(first, a) || !ItemListParts(second, b)) {
            return E_INVALIDARG;
        }
        const auto flags = static_cast<uint32_t>(column);
        std::vector<std::u16string> at;
        // Item by item from the top: the first items that differ decide, a shorter list first.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i]) {
                at.push_back(a[i]);
                const std::u16string left = Join(path_, at);
                at.back() = b[i];
                const std::u16string right = Join(path_, at);
                if (flags & SHCIDS_CANONICALONLY) {
                    return CompareResult(CompareText(a[i], b[i]));
                }
                return CompareResult(CompareEntries(flags & SHCIDS_COLUMNMASK, left, a[i], right, b[i]));
            }
            at.push_back(a[i]);
        }
        return CompareResult(a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0);
    }

    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void** object) override
    {
        if (object) {
            *object = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items,
                                              SFGAOF* attributes) override
    {
        if (!attributes || (count > 0 && !items)) {
            return E_POINTER;
        }
        if (count == 0) {
            // The folder itself.
            *attributes &= Platform::Detail::ShellAttributesOf(host_, *attributes);
            return S_OK;
        }
        SFGAOF common = *attributes;
        for (UINT i = 0; i < count; ++i) {
            const std::shared_ptr<const ResolvedItemList> resolved = Resolve(path_, host_, items[i]);
            if (!resolved) {
                return E_INVALIDARG;
            }
            struct stat link
            {
            };
            struct stat target
            {
            };
            int targetError = 0;
            if (Platform::Detail::ShellStatBoth(resolved->host, link, target, targetError) != 0) {
                return ErrorFromErrno();
            }
            common &= Platform::Detail::ShellAttributesOfStatus(resolved->host, *attributes, link, target,
                                                                targetError);
        }
        *attributes = common;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*,
                                            void** object) override
    {
        if (object) {
            *object = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) override
    {
        if (!name) {
            return E_POINTER;
        }
        const std::shared_ptr<const ResolvedItemList> resolved = Resolve(path_, host_, item);
        if (!resolved) {
            return E_INVALIDARG;
        }
        std::u16string_view text;
        if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
            text = resolved->path;
        } else {
            text = resolved->count == 0 ? std::u16string_view(path_).substr(path_.find_last_of(u'/') + 1)
                                        : resolved->Last();
            if (text.empty()) {
                text = u"/";
            }
        }
        IMalloc* allocator = nullptr;
        SHGetMalloc(&allocator);
        auto* copy = static_cast<WCHAR*>(allocator->Alloc((text.size() + 1) * sizeof(WCHAR)));
        if (!copy) {
            return E_OUTOFMEMORY;
        }
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = 0;
        name->uType = STRRET_WSTR;
        name->pOleStr = copy;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF,
                                        PITEMID_CHILD* newItem) override
    {
        if (newItem) {
            *newItem = nullptr;
        }
        return E_NOTIMPL;
    }

private:
    // The parts of a parsed name below this folder; false for a name outside it.
    bool SplitPath(const std::u16string& text, std::vector<std::u16string>& parts) const
    {
        std::u16string rest = text;
        if (!rest.empty() && rest[0] == u'/') {
            if (path_ != u"/") {
                if (rest.compare(0, path_.size(), path_) != 0 ||
                    (rest.size() > path_.size() && rest[path_.size()] != u'/')) {
                    return false;
                }
                rest.erase(0, path_.size());
            }
        } else if (rest.empty()) {
            return false;
        }
        size_t i = 0;
        while (i <= rest.size()) {
            size_t end = rest.find(u'/', i);
            if (end == std::u16string::npos) {
                end = rest.size();
            }
            std::u16string part = rest.substr(i, end - i);
            if (part == u"..") {
                if (parts.empty()) {
                    return false;
                }
                parts.pop_back();
            } else if (!part.empty() && part != u".") {
                parts.push_back(part);
            }
            i = end + 1;
        }
        return true;
    }

    static int CompareEntries(uint32_t column, const std::u16string& leftPath, const std::u16string& leftName,
                              const std::u16string& rightPath, const std::u16string& rightName)
    {
        struct stat left
        {
        };
        struct stat right
        {
        };
        const bool haveLeft = Stat(leftPath, left);
        const bool haveRight = Stat(rightPath, right);
        const bool leftFolder = haveLeft && S_ISDIR(left.st_mode);
        const bool rightFolder = haveRight && S_ISDIR(right.st_mode);
        if (leftFolder != rightFolder) {
            return leftFolder ? -1 : 1;
        }
        int order = 0;
        if (column == 1 && haveLeft && haveRight) {
            order = left.st_size < right.st_size ? -1 : left.st_size > right.st_size ? 1 : 0;
        } else if (column == 3 && haveLeft && haveRight) {
            const auto l = std::pair(left.st_mtim.tv_sec, left.st_mtim.tv_nsec);
            const auto r = std::pair(right.st_mtim.tv_sec, right.st_mtim.tv_nsec);
            order = l < r ? -1 : l > r ? 1 : 0;
        }
        if (order == 0) {
            order = Platform::CompareNoCase(leftName, rightName);
        }
        return order != 0 ? order : CompareText(leftName, rightName);
    }

    void Free() override
    {
        FileSystemFolder* dropped = this;
        {
            ParkedFolders& parked = Parked();
            std::lock_guard<std::mutex> hold(parked.lock);
            std::swap(dropped, parked.folders[parked.next]);
            parked.next = (parked.next + 1) % std::size(parked.folders);
        }
        delete dropped;
    }

    std::u16string path_;
    std::string host_; // path_ in host form
};

} // namespace

HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder) {
        return E_POINTER;
    }
    // One desktop for the process, as the shell has: every caller holds the same object, so a
    // folder held for a listing's entries (by whoever asked through the desktop) answers them all.
    // The first reference is never given back.
    static FileSystemFolder* const desktop = new FileSystemFolder(u"/", "/");
    desktop->AddRef();
    *folder = desktop;
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list)
{
    if (!list) {
        return E_POINTER;
    }
    *list = nullptr;
    std::u16string path;
    switch (folder & ~CSIDL_FLAG_MASK) {
    case CSIDL_DESKTOP:
    case CSIDL_DRIVES:
        *list = MakeItemList({});
        return *list ? S_OK : E_OUTOFMEMORY;
    case CSIDL_BITBUCKET: {
        WCHAR data[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(owner, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, data))) {
            return E_FAIL;
        }
        path = std::u16string(data, Platform::WideLength(data)) + u"/Trash/files";
        if (!IsFolderPath(path)) {
            return E_FAIL;
        }
        break;
    }
    default: {
        WCHAR data[MAX_PATH] = {};
        const HRESULT result = SHGetFolderPathW(owner, folder, nullptr, SHGFP_TYPE_CURRENT, data);
        if (FAILED(result)) {
            return result == E_INVALIDARG ? E_FAIL : result;
        }
        path.assign(data, Platform::WideLength(data));
        break;
    }
    }
    *list = ILCreateFromPathW(path.c_str());
    return *list ? S_OK : E_OUTOFMEMORY;
}
