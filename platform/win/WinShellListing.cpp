#include "platform/win/WinShellListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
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
    // stat's answer where it differs from lstat's (a link); Target() gives the one that holds.
    std::unique_ptr<struct stat> linkTarget;
    // The entry's own file attributes as statx gave them, and which of them the file system
    // reports (a bit missing from the mask is unknown).
    uint64_t attributes = 0;
    uint64_t attributesMask = 0;
    // access answers by mode (F_OK, X_OK, W_OK, R_OK and their sums): -1 not asked yet, else the
    // errno of the answer (0: allowed).
    int access[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

const struct stat& Target(const Facts& facts)
{
    return facts.linkTarget ? *facts.linkTarget : facts.link;
}

struct Entry
{
    std::string name;
    Facts facts;
};

// What a write check (access with W_OK) runs with: the real user and group and the supplementary
// groups, the capabilities of a real superuser, none for anyone else.
struct WriteRules
{
    // The answer follows from an entry's status for this process (false: always ask the kernel).
    bool byMode = false;
    // A real superuser whose checks override the permission bits: every write is allowed.
    bool overrides = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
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
    std::chrono::nanoseconds readAt{0}; // CoarseNow() when the folder was read
    bool forgotten = false;
    // The folder's file system decides execute access by the permission bits and ACLs alone,
    // never granting it to a file without an execute bit (not even to root).
    bool execByMode = false;
    // The folder's file system decides write access by the permission bits and ACLs alone (no
    // check of its own) and the folder's volume is writable: see WriteByMode.
    bool writeVolume = false;
    // The credentials a write check runs with, read at the first write question.
    bool writeRulesRead = false;
    WriteRules write;
    Facts own;
    // In the byte order of their names.
    std::vector<Entry> entries;
    // The entry asked about last: the shell asks several questions of one entry in a row, and of
    // the entries in their order.
    size_t last = 0;

    // The entry of a name, or null.
    Entry* Lookup(std::string_view name)
    {
        if (last < entries.size() && entries[last].name == name) {
            return &entries[last];
        }
        if (last + 1 < entries.size() && entries[last + 1].name == name) {
            return &entries[++last];
        }
        const auto at =
            std::lower_bound(entries.begin(), entries.end(), name,
                             [](const Entry& entry, std::string_view key) { return entry.name < key; });
        if (at == entries.end() || at->name != name) {
            return nullptr;
        }
        last = static_cast<size_t>(at - entries.begin());
        return &*at;
    }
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

#ifndef STATX_ATTR_IMMUTABLE
#define STATX_ATTR_IMMUTABLE 0x00000010
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

// Whether the security modules of the running kernel leave a write check to the permission bits,
// ACLs and capabilities. The ones that judge file access or capabilities themselves (SELinux,
// Smack, TOMOYO, an AppArmor profile that confines this process) or any module not known here
// mean the kernel is asked; unknown when the kernel cannot tell, which means the same.
bool SecurityModulesLeaveWritesToModes()
{
    static const bool leave = [] {
        bool apparmor = false;
        bool known = false;
        std::vector<uint64_t> ids(32);
#if defined(__x86_64__) || defined(__aarch64__)
        // lsm_list_modules: the active modules' ids (Linux 6.8 and later).
        uint32_t size = static_cast<uint32_t>(ids.size() * sizeof(uint64_t));
        const long count = ::syscall(461, ids.data(), &size, 0u);
        if (count >= 0) {
            known = true;
            for (long i = 0; i < count && i < static_cast<long>(ids.size()); ++i) {
                switch (ids[i]) {
                case 100: // capability
                case 105: // Yama
                case 106: // LoadPin
                case 107: // SafeSetID
                case 108: // Lockdown
                case 109: // BPF: its programs are the administrator's; one that refuses writes
                          // on the permission hook is not seen here
                case 110: // Landlock: restricts opening, not access checks
                case 111: // IMA
                case 112: // EVM
                case 113: // IPE
                    break;
                case 104:
                    apparmor = true;
                    break;
                default:
                    return false;
                }
            }
        }
#endif
        if (!known) {
            // Older kernels: the list securityfs shows, when it is mounted.
            if (FILE* list = std::fopen("/sys/kernel/security/lsm", "re")) {
                char text[512] = {};
                const size_t read = std::fread(text, 1, sizeof(text) - 1, list);
                std::fclose(list);
                std::string_view names(text, read);
                known = true;
                while (!names.empty()) {
                    const size_t comma = names.find(',');
                    const std::string_view name = names.substr(0, comma);
                    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
                    if (name == "apparmor") {
                        apparmor = true;
                    } else if (name != "capability" && name != "yama" && name != "loadpin" &&
                               name != "safesetid" && name != "lockdown" && name != "bpf" &&
                               name != "landlock" && name != "integrity" && name != "ima" && name != "evm" &&
                               name != "ipe" && !name.empty() && name != "\n") {
                        return false;
                    }
                }
            }
        }
        if (!known) {
            return false;
        }
        if (apparmor) {
            // Only an unconfined process: a profile may refuse capabilities.
            FILE* attr = std::fopen("/proc/self/attr/apparmor/current", "re");
            if (!attr) {
                attr = std::fopen("/proc/self/attr/current", "re");
            }
            if (!attr) {
                return false;
            }
            char text[64] = {};
            const size_t read = std::fread(text, 1, sizeof(text) - 1, attr);
            std::fclose(attr);
            std::string_view label(text, read);
            while (!label.empty() && (label.back() == '\n' || label.back() == '\0')) {
                label.remove_suffix(1);
            }
            return label == "unconfined";
        }
        return true;
    }();
    return leave;
}

// The overflow ids the kernel shows for owners it cannot map: their checks are the kernel's.
bool UnmappedOwner(const struct stat& info)
{
    static const std::pair<long, long> overflow = [] {
        auto read = [](const char* path) {
            long value = 65534;
            if (FILE* file = std::fopen(path, "re")) {
                if (std::fscanf(file, "%ld", &value) != 1) {
                    value = 65534;
                }
                std::fclose(file);
            }
            return value;
        };
        return std::pair(read("/proc/sys/kernel/overflowuid"), read("/proc/sys/kernel/overflowgid"));
    }();
    return static_cast<long>(info.st_uid) == overflow.first ||
           static_cast<long>(info.st_gid) == overflow.second;
}

// The credentials of the calling process as a write check sees them: access checks use the real
// user and group (and the supplementary groups); a real superuser keeps the permitted
// capabilities, anyone else has none (unless the process asked otherwise, which the kernel then
// decides).
WriteRules ReadWriteRules(bool volume)
{
    WriteRules rules;
    if (!volume || !SecurityModulesLeaveWritesToModes()) {
        return rules;
    }
    const int securebits = ::prctl(PR_GET_SECUREBITS);
    if (securebits < 0 || (securebits & (1 << 2)) != 0) { // SECURE_NO_SETUID_FIXUP
        return rules;
    }
    rules.uid = ::getuid();
    rules.gid = ::getgid();
    if (rules.uid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0 ||
            (data[0].permitted & (1u << CAP_DAC_OVERRIDE)) == 0) {
            return rules; // a superuser without the override: left to the kernel
        }
        rules.overrides = true;
        rules.byMode = true;
        return rules;
    }
    const int count = ::getgroups(0, nullptr);
    if (count < 0) {
        return rules;
    }
    rules.groups.resize(static_cast<size_t>(count));
    if (count > 0 && ::getgroups(count, rules.groups.data()) != count) {
        return rules;
    }
    rules.byMode = true;
    return rules;
}

// The answer of access(W_OK) for an entry of a listing from its status, where the kernel's answer
// follows from it: 0 (allowed), EACCES, or -1 when only the kernel can tell. The kernel checks in
// this order: a read-only volume (the listing's volume is writable), an immutable file, owners it
// cannot map, the file system's own check (none on the volumes chosen), the permission bits with
// the ACL (the owner's bits decide for the owner; an ACL can matter to anyone else only when the
// group bits are not all clear), then the override capability, and the security modules.
int WriteByMode(const WriteRules& rules, const Facts& facts, dev_t volume)
{
    if (!rules.byMode || facts.linkError != 0) {
        return -1;
    }
    const struct stat& info = facts.link;
    if (!(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) || info.st_dev != volume) {
        return -1; // links, devices, other volumes
    }
    constexpr uint64_t kSeen = STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
    if ((facts.attributesMask & kSeen) != kSeen || (facts.attributes & kSeen) != 0) {
        return -1; // an immutable file, a mount on the entry, or a file system that does not say
    }
    if (UnmappedOwner(info)) {
        return -1;
    }
    if (rules.overrides) {
        return 0;
    }
    if (info.st_uid == rules.uid) {
        return (info.st_mode & S_IWUSR) ? 0 : EACCES;
    }
    if ((info.st_mode & S_IRWXG) != 0) {
        return -1; // an ACL may decide
    }
    // Group bits all clear: a member of the group gets none, anyone else the others' bits.
    bool member = info.st_gid == rules.gid;
    for (size_t i = 0; !member && i < rules.groups.size(); ++i) {
        member = rules.groups[i] == info.st_gid;
    }
    return !member && (info.st_mode & S_IWOTH) ? 0 : EACCES;
}

// The status of an entry without following a link (fstatat with AT_SYMLINK_NOFOLLOW) together with
// its file attributes, in one call; 0 or errno.
int StatEntry(int dir, const char* name, Facts& facts)
{
    static std::atomic<bool> noStatx{false};
    if (!noStatx.load(std::memory_order_relaxed)) {
        struct statx x
        {
        };
        if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &x) == 0) {
            if ((x.stx_mask & STATX_BASIC_STATS) == STATX_BASIC_STATS) {
                struct stat& s = facts.link;
                s = {};
                s.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
                s.st_ino = x.stx_ino;
                s.st_nlink = x.stx_nlink;
                s.st_mode = x.stx_mode;
                s.st_uid = x.stx_uid;
                s.st_gid = x.stx_gid;
                s.st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
                s.st_size = static_cast<off_t>(x.stx_size);
                s.st_blksize = static_cast<blksize_t>(x.stx_blksize);
                s.st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
                s.st_atim = {x.stx_atime.tv_sec, x.stx_atime.tv_nsec};
                s.st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
                s.st_ctim = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
                facts.attributes = x.stx_attributes;
                facts.attributesMask = x.stx_attributes_mask;
                return 0;
            }
        } else if (errno == ENOSYS || errno == EPERM) {
            // A kernel or a filter without statx: the status alone from now on.
            noStatx.store(true, std::memory_order_relaxed);
        } else {
            return errno;
        }
    }
    facts.attributes = 0;
    facts.attributesMask = 0;
    return ::fstatat(dir, name, &facts.link, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Sorts entries in the byte order of their names: by their first eight bytes as one number, the
// rest only for names that share those, so most comparisons of a large folder's names touch no
// text.
void SortEntries(std::vector<Entry>& entries)
{
    struct Key
    {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Key> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t prefix = 0;
        const std::string& name = entries[i].name;
        for (size_t k = 0; k < 8; ++k) {
            prefix = (prefix << 8) | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        }
        keys[i] = {prefix, static_cast<uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&entries](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        return entries[a.index].name < entries[b.index].name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const Key& key : keys) {
        sorted.push_back(std::move(entries[key.index]));
    }
    entries.swap(sorted);
}

// The monotonic clock at the kernel's tick: every shell call about a listed entry asks the age of
// the listing, and a lifetime of seconds needs no finer clock.
std::chrono::nanoseconds CoarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Follows a link's target once the link itself is known.
void FillTarget(int dir, const char* name, Facts& facts)
{
    if (facts.linkError != 0) {
        facts.targetError = facts.linkError;
    } else if (S_ISLNK(facts.link.st_mode)) {
        facts.linkTarget = std::make_unique<struct stat>();
        if (::fstatat(dir, name, facts.linkTarget.get(), 0) != 0) {
            facts.targetError = errno;
        }
    }
}

// The status of every entry, each written by one thread only. A large folder's entries are asked
// in a few slices side by side: each answer costs a name lookup in the kernel that waits on
// nothing else, so the slices take a fraction of the time one after another would.
void StatEntries(int dir, std::vector<Entry>& entries)
{
    constexpr size_t kSlice = 1024; // fewer entries than this are asked on the calling thread
    constexpr size_t kMostThreads = 4;
    auto statRange = [dir, &entries](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Entry& entry = entries[i];
            entry.facts.linkError = StatEntry(dir, entry.name.c_str(), entry.facts);
            // Nothing may leave a slice: an exception on a helper thread would end the program,
            // and one on this thread would leave the helpers unjoined. A link whose target's
            // status finds no memory reads as a link whose target cannot be reached.
            try {
                FillTarget(dir, entry.name.c_str(), entry.facts);
            } catch (const std::bad_alloc&) {
                entry.facts.linkTarget.reset();
                entry.facts.targetError = ENOMEM;
            }
        }
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t slices = std::min({entries.size() / kSlice, kMostThreads, cores});
    if (slices < 2) {
        statRange(0, entries.size());
        return;
    }
    const size_t per = (entries.size() + slices - 1) / slices;
    std::vector<std::thread> helpers;
    helpers.reserve(slices - 1);
    for (size_t s = 1; s < slices; ++s) {
        const size_t from = std::min(entries.size(), s * per);
        const size_t to = std::min(entries.size(), from + per);
        try {
            helpers.emplace_back(statRange, from, to);
        } catch (const std::system_error&) {
            statRange(from, to); // no thread to be had: this one asks
        }
    }
    statRange(0, std::min(entries.size(), per));
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

// The facts of this thread's live listing for a path, or none (the lock held by the caller);
// Name is the entry's name in the listing's folder (empty for the folder itself).
Facts* Find(Registry& registry, std::string_view path, ShellListing** owner = nullptr,
            const std::string** name = nullptr)
{
    const std::chrono::nanoseconds now = CoarseNow();
    const std::thread::id self = std::this_thread::get_id();
    const void* lastSlash = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
    const size_t slash = lastSlash ? static_cast<size_t>(static_cast<const char*>(lastSlash) - path.data())
                                   : std::string_view::npos;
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
        Entry* entry = listing->Lookup(path.substr(slash + 1));
        if (!entry) {
            continue;
        }
        if (owner) {
            *owner = listing;
            *name = &entry->name;
        }
        return &entry->facts;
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
        // Btrfs checks writes itself (read-only snapshots); a read-only volume answers before the
        // permission bits or after them, so it is left to the kernel as well.
        listing->writeVolume =
            (type == kExt || type == kTmpfs || type == kXfs) && (volume.f_flags & ST_RDONLY) == 0;
    }
    // The folder was opened through any links on its path: its own status is the target's; a
    // link's own status is asked of the file system.
    listing->own.linkTarget = std::make_unique<struct stat>(listing->own.link);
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
        listing->entries.push_back({name, Facts()});
    }
    StatEntries(fd, listing->entries);
    listing->dir = dir;
    SortEntries(listing->entries);
    listing->readAt = CoarseNow();
    Registry& registry = Listings();
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.live.push_back(listing);
        ++registry.count;
    }
    return std::shared_ptr<ShellListing>(listing, Unregister);
}

size_t ShellListingCount(const ShellListing& listing)
{
    return listing.entries.size();
}

const std::string& ShellListingName(const ShellListing& listing, size_t index)
{
    return listing.entries[index].name;
}

int ShellListingStat(const ShellListing& listing, size_t index, struct stat& target)
{
    const Facts& facts = listing.entries[index].facts;
    if (facts.targetError != 0) {
        errno = facts.targetError;
        return -1;
    }
    target = Target(facts);
    return 0;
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
            info = Follow ? Target(*facts) : facts->link;
            return 0;
        }
    }
    return Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
}

int ShellStatBoth(const std::string& path, struct stat& link, struct stat& target, int& targetError)
{
    Registry& registry = Listings();
    if (registry.count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> hold(registry.lock);
        if (const Facts* facts = Find(registry, path)) {
            if (facts->linkError != 0) {
                targetError = facts->linkError;
                errno = facts->linkError;
                return -1;
            }
            link = facts->link;
            target = Target(*facts);
            targetError = facts->targetError;
            return 0;
        }
    }
    if (::lstat(path.c_str(), &link) != 0) {
        targetError = errno;
        return -1;
    }
    targetError = 0;
    if (!S_ISLNK(link.st_mode)) {
        target = link;
    } else if (::stat(path.c_str(), &target) != 0) {
        targetError = errno;
    }
    return 0;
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
                facts->link.st_dev == Target(owner->own).st_dev && (facts->link.st_mode & 0111) == 0) {
                answer = EACCES;
            }
            if (answer < 0 && mode == W_OK && name && owner->own.targetError == 0) {
                if (!owner->writeRulesRead) {
                    owner->write = ReadWriteRules(owner->writeVolume);
                    owner->writeRulesRead = true;
                }
                answer = WriteByMode(owner->write, *facts, Target(owner->own).st_dev);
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
