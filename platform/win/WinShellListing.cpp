#include "platform/win/WinShellListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform::Detail {

namespace {

// How long a listing's facts answer for the file system: long enough for a caller to walk a
// large folder, short enough that a listing kept by mistake cannot hide later changes for long.
constexpr std::chrono::seconds kFactsLifetime{3};

struct Facts
{
    int linkError = 0; // lstat's errno, 0 when it succeeded
    struct stat link
    {
    };
    int targetError = 0; // stat's errno
    struct stat target
    {
    };
    // access answers by mode (F_OK, X_OK, W_OK, R_OK and their sums): -1 not asked yet, else the
    // errno of the answer (0: allowed).
    int access[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Entry names looked up by view: the path's last part is found without copying it.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

} // namespace

class ShellListing
{
public:
    ~ShellListing()
    {
        if (dir) {
            ::closedir(dir);
        }
    }
    // Kept open while the listing lives: access questions of its entries look the name up in it.
    DIR* dir = nullptr;
    std::string folder;
    std::thread::id thread;
    std::chrono::steady_clock::time_point readAt;
    bool forgotten = false;
    // The folder's file system decides execute access by the permission bits and ACLs alone,
    // never granting it to a file without an execute bit (not even to root).
    bool execByMode = false;
    Facts own;
    std::vector<std::string> names;
    std::unordered_map<std::string, Facts, NameHash, std::equal_to<>> entries;
    // The entry asked about last: the shell asks several questions of one entry in a row.
    const std::string* lastName = nullptr;
    Facts* lastFacts = nullptr;
};

namespace {

struct Registry
{
    std::mutex lock;
    std::vector<ShellListing*> live;
    std::atomic<int> count{0};
};

Registry& Listings()
{
    static Registry registry;
    return registry;
}

void Unregister(ShellListing* listing)
{
    Registry& registry = Listings();
    std::lock_guard<std::mutex> hold(registry.lock);
    auto at = std::find(registry.live.begin(), registry.live.end(), listing);
    if (at != registry.live.end()) {
        registry.live.erase(at);
        --registry.count;
    }
    delete listing;
}

// Follows a link's target once the link itself is known.
void FillTarget(int dir, const char* name, Facts& facts)
{
    if (facts.linkError != 0) {
        facts.targetError = facts.linkError;
    } else if (!S_ISLNK(facts.link.st_mode)) {
        facts.target = facts.link;
    } else if (::fstatat(dir, name, &facts.target, 0) != 0) {
        facts.targetError = errno;
    }
}

// The facts of this thread's live listing for a path, or none (the lock held by the caller);
// Name is the entry's name in the listing's folder (empty for the folder itself).
Facts* Find(Registry& registry, std::string_view path, ShellListing** owner = nullptr,
            const std::string** name = nullptr)
{
    const auto now = std::chrono::steady_clock::now();
    const std::thread::id self = std::this_thread::get_id();
    const size_t slash = path.find_last_of('/');
    for (auto it = registry.live.rbegin(); it != registry.live.rend(); ++it) {
        ShellListing* listing = *it;
        if (listing->forgotten || listing->thread != self || now - listing->readAt > kFactsLifetime) {
            continue;
        }
        if (path == listing->folder) {
            if (owner) {
                *owner = listing;
                *name = nullptr;
            }
            return &listing->own;
        }
        if (slash == std::string_view::npos) {
            continue;
        }
        const bool inFolder = listing->folder == "/" ? slash == 0
                                                     : slash == listing->folder.size() &&
                                                           path.compare(0, slash, listing->folder) == 0;
        if (!inFolder) {
            continue;
        }
        const std::string_view last = path.substr(slash + 1);
        Facts* facts = nullptr;
        if (listing->lastName && *listing->lastName == last) {
            facts = listing->lastFacts;
        } else {
            auto entry = listing->entries.find(last);
            if (entry == listing->entries.end()) {
                continue;
            }
            listing->lastName = &entry->first;
            listing->lastFacts = &entry->second;
            facts = &entry->second;
        }
        if (owner) {
            *owner = listing;
            *name = listing->lastName;
        }
        return facts;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<ShellListing> ReadShellListing(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return nullptr;
    }
    auto* listing = new ShellListing;
    listing->folder = folder;
    while (listing->folder.size() > 1 && listing->folder.back() == '/') {
        listing->folder.pop_back();
    }
    listing->thread = std::this_thread::get_id();
    const int fd = ::dirfd(dir);
    if (::fstat(fd, &listing->own.link) != 0) {
        listing->own.linkError = errno;
    }
    struct statfs volume
    {
    };
    if (listing->own.linkError == 0 && ::fstatfs(fd, &volume) == 0) {
        constexpr unsigned long kExt = 0xEF53, kTmpfs = 0x01021994, kBtrfs = 0x9123683E, kXfs = 0x58465342;
        const auto type = static_cast<unsigned long>(volume.f_type);
        listing->execByMode = type == kExt || type == kTmpfs || type == kBtrfs || type == kXfs;
    }
    // The folder was opened through any links on its path: its own status is the target's; a
    // link's own status is asked of the file system.
    listing->own.target = listing->own.link;
    listing->own.targetError = listing->own.linkError;
    struct stat link
    {
    };
    if (::lstat(listing->folder.c_str(), &link) == 0) {
        listing->own.link = link;
    } else {
        listing->own.linkError = errno;
    }
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        Facts facts;
        if (::fstatat(fd, name, &facts.link, AT_SYMLINK_NOFOLLOW) != 0) {
            facts.linkError = errno;
        }
        FillTarget(fd, name, facts);
        listing->names.emplace_back(name);
        listing->entries.emplace(name, facts);
    }
    listing->dir = dir;
    std::sort(listing->names.begin(), listing->names.end());
    listing->readAt = std::chrono::steady_clock::now();
    Registry& registry = Listings();
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.live.push_back(listing);
        ++registry.count;
    }
    return std::shared_ptr<ShellListing>(listing, Unregister);
}

const std::vector<std::string>& ShellListingNames(const ShellListing& listing)
{
    return listing.names;
}

void ForgetShellListings()
{
    Registry& registry = Listings();
    if (registry.count.load(std::memory_order_relaxed) == 0) {
        return;
    }
    std::lock_guard<std::mutex> hold(registry.lock);
    for (ShellListing* listing : registry.live) {
        listing->forgotten = true;
    }
}

int ShellStat(const std::string& path, struct stat& info, bool Follow)
{
    Registry& registry = Listings();
    if (registry.count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> hold(registry.lock);
        if (const Facts* facts = Find(registry, path)) {
            const int error = Follow ? facts->targetError : facts->linkError;
            if (error != 0) {
                errno = error;
                return -1;
            }
            info = Follow ? facts->target : facts->link;
            return 0;
        }
    }
    return Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
}

int ShellAccess(const std::string& path, int mode)
{
    Registry& registry = Listings();
    const bool cacheable = mode >= 0 && mode < 8;
    if (cacheable && registry.count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> hold(registry.lock);
        ShellListing* owner = nullptr;
        const std::string* name = nullptr;
        if (Facts* facts = Find(registry, path, &owner, &name)) {
            int& answer = facts->access[mode];
            // A file of such a folder's own volume without any execute bit is never executable:
            // the answer the system call would give, without asking it.
            if (answer < 0 && mode == X_OK && name && owner->execByMode && owner->own.targetError == 0 &&
                facts->linkError == 0 && S_ISREG(facts->link.st_mode) &&
                facts->link.st_dev == owner->own.target.st_dev && (facts->link.st_mode & 0111) == 0) {
                answer = EACCES;
            }
            if (answer < 0) {
                const int done = !name ? ::access(path.c_str(), mode)
                                       : ::faccessat(::dirfd(owner->dir), name->c_str(), mode, 0);
                answer = done == 0 ? 0 : errno;
            }
            if (answer != 0) {
                errno = answer;
                return -1;
            }
            return 0;
        }
    }
    return ::access(path.c_str(), mode);
}

} // namespace Platform::Detail
