#include "platform/win/WinRegistry.h"

#include "platform/win/RegistryHive.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

// An opened key: the root it lives in, its path below the root and the rights it was opened
// with. The key itself is looked up again on every call, so a key deleted by another handle or
// process is noticed (ERROR_KEY_DELETED).
struct HKEY__
{
    HKEY root;
    std::u16string path;
    REGSAM access;
};

namespace {

using Platform::RegistryHive;

constexpr REGSAM kDeleteAccess = 0x00010000u;

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<HKEY__*>& OpenKeys()
{
    static std::set<HKEY__*> keys;
    return keys;
}

const char16_t* RootName(HKEY root)
{
    if (root == HKEY_CURRENT_USER) {
        return u"HKEY_CURRENT_USER";
    }
    if (root == HKEY_LOCAL_MACHINE) {
        return u"HKEY_LOCAL_MACHINE";
    }
    if (root == HKEY_CLASSES_ROOT) {
        return u"HKEY_CLASSES_ROOT";
    }
    return nullptr;
}

std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder of the machine-wide hives. In an installation this library is in <prefix>/lib/orbelle/
// and the hives are in <prefix>/etc/orbelle/ (/etc/orbelle/ for the system's own prefix /usr); in the
// build tree it is in lib/ and the hives in registry/ beside it.
const std::string& MachineHiveFolder()
{
    static const std::string folder = [] {
        Dl_info info{};
        std::string library;
        if (::dladdr(reinterpret_cast<void*>(&MachineHiveFolder), &info) != 0 && info.dli_fname) {
            library = info.dli_fname;
        } else {
            library = "/proc/self/exe";
        }
        char resolved[PATH_MAX];
        if (::realpath(library.c_str(), resolved)) {
            library = resolved;
        }
        const std::string libraries = ParentFolder(library);
        const std::string above = ParentFolder(libraries);
        const auto named = [](const std::string& path, const char* name) {
            const size_t slash = path.rfind('/');
            return slash != std::string::npos && path.compare(slash + 1, std::string::npos, name) == 0;
        };
        if (named(libraries, "orbelle") && named(above, "lib")) {
            const std::string prefix = ParentFolder(above);
            return prefix == "/usr" ? std::string("/etc/orbelle")
                                    : (prefix == "/" ? "" : prefix) + "/etc/orbelle";
        }
        return above + "/registry";
    }();
    return folder;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    struct passwd pw
    {
    };
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "/tmp";
}

// Read on every call, so a test (or a tool) may point the registry elsewhere at any time.
std::string HivePath(HKEY root)
{
    const char16_t* name = RootName(root);
    if (!name) {
        return {};
    }
    const std::string file = Platform::Utf16ToUtf8(name) + ".reg";
    const char* dir = std::getenv("ORBELLE_REGISTRY_DIR");
    if (dir && *dir) {
        return std::string(dir) + "/" + file;
    }
    if (root == HKEY_CURRENT_USER) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const std::string base = config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
        return base + "/orbelle/registry/" + file;
    }
    return MachineHiveFolder() + "/" + file;
}

// The user's hive is the user's alone, as on Windows; the machine-wide ones are readable by all.
unsigned NewHiveMode(HKEY root)
{
    return root == HKEY_CURRENT_USER ? 0600 : 0644;
}

// The parsed state of a hive file, reused while the file is unchanged. The descriptor of the
// cached file stays open so its inode number cannot be reused by a later version of the hive,
// which makes device + inode + size + times a safe test for "unchanged".
struct CachedHive
{
    int fd = -1;
    struct stat st
    {
    };
    RegistryHive hive;
    bool damaged = false;

    void Forget()
    {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
        damaged = false;
    }
};

std::map<std::string, CachedHive>& Cache()
{
    static std::map<std::string, CachedHive> cache;
    return cache;
}

std::set<std::string>& ReportedDamage()
{
    static std::set<std::string> reported;
    return reported;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void ReportDamage(const std::string& path, const std::string& rootName, const std::string& why)
{
    if (ReportedDamage().insert(path).second) {
        std::fprintf(stderr,
                     "orbelle: the registry hive \"%s\" is damaged (%s). %s cannot be read or written until "
                     "the file is repaired or removed; the file is left unchanged.\n",
                     path.c_str(), why.c_str(), rootName.c_str());
    }
}

bool ReadAll(int fd, std::string& out)
{
    out.clear();
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Brings the cache of `path` up to the file's current state. The caller holds the registry mutex
// and the hive's file lock.
LSTATUS LoadHive(const std::string& path, const char16_t* rootName, CachedHive*& result)
{
    CachedHive& cached = Cache()[path];
    result = &cached;
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            return RegistryHive::ErrorFromErrno(errno);
        }
        // No file yet: an empty hive.
        cached.Forget();
        cached.hive = RegistryHive();
        cached.hive.AddRoot(rootName);
        return ERROR_SUCCESS;
    }
    if (cached.fd >= 0 && SameFile(cached.st, st)) {
        return cached.damaged ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
    }
    cached.Forget();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            cached.hive = RegistryHive();
            cached.hive.AddRoot(rootName);
            return ERROR_SUCCESS;
        }
        return RegistryHive::ErrorFromErrno(errno);
    }
    std::string bytes;
    if (::fstat(fd, &cached.st) != 0 || !ReadAll(fd, bytes)) {
        const int e = errno;
        ::close(fd);
        return RegistryHive::ErrorFromErrno(e);
    }
    cached.fd = fd;
    std::string why;
    RegistryHive hive;
    bool ok = hive.Parse(bytes, why);
    if (ok) {
        for (size_t i = 0; i < hive.RootCount(); ++i) {
            if (!Platform::EqualNoCase(hive.RootAt(i).Name(), rootName)) {
                ok = false;
                why = "it holds keys of " + Platform::Utf16ToUtf8(hive.RootAt(i).Name());
                break;
            }
        }
    }
    if (!ok) {
        cached.damaged = true;
        cached.hive = RegistryHive();
        ReportDamage(path, Platform::Utf16ToUtf8(rootName), why);
        return ERROR_REGISTRY_CORRUPT;
    }
    hive.AddRoot(rootName);
    cached.hive = std::move(hive);
    ReportedDamage().erase(path);
    return ERROR_SUCCESS;
}

// Runs `read(rootKey, cached)` on the current state of the hive, under a shared file lock.
template <typename Read> LSTATUS ReadHive(HKEY root, Read&& read)
{
    const std::string path = HivePath(root);
    const char16_t* rootName = RootName(root);
    RegistryHive::FileLock lock;
    lock.LockShared(path);
    CachedHive* cached = nullptr;
    if (LSTATUS rc = LoadHive(path, rootName, cached)) {
        return rc;
    }
    return read(*cached->hive.FindRoot(rootName), *cached);
}

// Runs `change(rootKey, changed)` on the current state of the hive under the exclusive file lock
// and, when it changed something, replaces the file. `change` must leave the hive untouched when
// it fails.
template <typename Change> LSTATUS ChangeHive(HKEY root, Change&& change)
{
    const std::string path = HivePath(root);
    const char16_t* rootName = RootName(root);
    RegistryHive::FileLock lock;
    if (LSTATUS rc = lock.LockExclusive(path)) {
        return rc;
    }
    CachedHive* cached = nullptr;
    if (LSTATUS rc = LoadHive(path, rootName, cached)) {
        return rc;
    }
    bool changed = false;
    LSTATUS rc = change(*cached->hive.FindRoot(rootName), changed);
    if (rc != ERROR_SUCCESS || !changed) {
        return rc;
    }
    int newFd = -1;
    rc = RegistryHive::ReplaceFile(path, cached->hive.Write(), NewHiveMode(root), &newFd);
    cached->Forget();
    if (rc != ERROR_SUCCESS) {
        return rc; // the next call reads the file again: the change is not kept in memory
    }
    if (::fstat(newFd, &cached->st) == 0) {
        cached->fd = newFd;
    } else {
        ::close(newFd);
    }
    return ERROR_SUCCESS;
}

struct Target
{
    HKEY root = nullptr;
    std::u16string path;
    REGSAM access = 0;
};

// Caller holds the registry mutex.
LSTATUS Resolve(HKEY key, Target& target)
{
    if (RootName(key)) {
        target.root = key;
        target.path.clear();
        target.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (!key || OpenKeys().count(key) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    target.root = key->root;
    target.path = key->path;
    target.access = key->access;
    return ERROR_SUCCESS;
}

// A subkey path as callers pass it: null or empty is the key itself, one trailing '\' is
// allowed, empty names inside it are not.
LSTATUS NormalizeSubKey(LPCWSTR subKey, std::u16string& out)
{
    out = subKey ? std::u16string(subKey) : std::u16string();
    if (!out.empty() && out.back() == u'\\') {
        out.pop_back();
        if (out.empty()) {
            return ERROR_BAD_PATHNAME;
        }
    }
    if (!out.empty() && (out.front() == u'\\' || out.find(u"\\\\") != std::u16string::npos)) {
        return ERROR_BAD_PATHNAME;
    }
    return ERROR_SUCCESS;
}

std::u16string JoinPath(const std::u16string& base, const std::u16string& sub)
{
    if (base.empty()) {
        return sub;
    }
    if (sub.empty()) {
        return base;
    }
    return base + u"\\" + sub;
}

// Splits "a\b\c" into "a\b" and "c".
void SplitLast(const std::u16string& path, std::u16string& parent, std::u16string& last)
{
    const size_t sep = path.rfind(u'\\');
    if (sep == std::u16string::npos) {
        parent.clear();
        last = path;
    } else {
        parent = path.substr(0, sep);
        last = path.substr(sep + 1);
    }
}

LSTATUS NewHandle(const Target& target, const std::u16string& path, REGSAM desired, PHKEY result)
{
    auto* key = new HKEY__{target.root, path, desired};
    OpenKeys().insert(key);
    *result = key;
    return ERROR_SUCCESS;
}

// The user's shell folders. Windows keeps them under these two keys of HKEY_CURRENT_USER from
// the profile's creation on, and programs read them there; a hive of ours starts empty, so a
// value the hive does not hold is answered from the folders SHGetFolderPathW knows. A value
// written there is kept and read back as written.
bool IsShellFoldersKey(HKEY root, const std::u16string& path)
{
    if (root != HKEY_CURRENT_USER) {
        return false;
    }
    std::u16string lower;
    for (char16_t c : path) {
        lower += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    }
    return lower == u"software\\microsoft\\windows\\currentversion\\explorer\\shell folders" ||
           lower == u"software\\microsoft\\windows\\currentversion\\explorer\\user shell folders";
}

bool ShellFolderValue(const std::u16string& name, RegistryHive::Value& value)
{
    static const struct
    {
        const char16_t* name;
        int folder;
    } kFolders[] = {
        {u"Personal", CSIDL_PERSONAL},
        {u"My Video", CSIDL_MYVIDEO},
        {u"My Music", CSIDL_MYMUSIC},
        {u"My Pictures", CSIDL_MYPICTURES},
        {u"Desktop", CSIDL_DESKTOPDIRECTORY},
        {u"Templates", CSIDL_TEMPLATES},
        {u"AppData", CSIDL_APPDATA},
        {u"Local AppData", CSIDL_LOCAL_APPDATA},
        {u"Fonts", CSIDL_FONTS},
        {u"Cache", CSIDL_INTERNET_CACHE},
    };
    const auto same = [](const std::u16string& a, const char16_t* b) {
        const std::u16string other(b);
        if (a.size() != other.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            const auto fold = [](char16_t c) {
                return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
            };
            if (fold(a[i]) != fold(other[i])) {
                return false;
            }
        }
        return true;
    };
    for (const auto& entry : kFolders) {
        std::u16string path;
        if (same(name, entry.name) && Platform::UserShellFolderPath(entry.folder, path)) {
            value.name = entry.name;
            value.type = REG_SZ;
            const auto* bytes = reinterpret_cast<const BYTE*>(path.c_str());
            value.data.assign(bytes, bytes + (path.size() + 1) * sizeof(char16_t));
            return true;
        }
    }
    return false;
}

FILETIME FileTimeOf(const CachedHive& cached)
{
    FILETIME ft{0, 0};
    if (cached.fd < 0) {
        return ft;
    }
    const uint64_t ticks = (static_cast<uint64_t>(cached.st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(cached.st.st_mtim.tv_nsec) / 100;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Copies a name with its terminating zero into a buffer of `*chars` characters.
LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD chars)
{
    if (!buffer || !chars) {
        return ERROR_INVALID_PARAMETER;
    }
    if (name.size() + 1 > *chars) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = 0;
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The size rules of value data: no buffer asks for the size, a small buffer gets ERROR_MORE_DATA
// and the size, otherwise the data as stored.
LSTATUS CopyData(const RegistryHive::Value& value, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data && !dataSize) {
        return ERROR_INVALID_PARAMETER;
    }
    if (type) {
        *type = value.type;
    }
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (!dataSize) {
        return ERROR_SUCCESS;
    }
    if (data) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        if (size > 0) {
            std::memcpy(data, value.data.data(), size);
        }
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result)
{
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    std::u16string sub;
    if (LSTATUS rc = NormalizeSubKey(subKey, sub)) {
        return rc;
    }
    return ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive&) -> LSTATUS {
        RegistryHive::Key* base = rootKey.FindPath(target.path);
        if (!base) {
            return ERROR_KEY_DELETED;
        }
        if (!base->FindPath(sub) && !IsShellFoldersKey(target.root, JoinPath(target.path, sub))) {
            return ERROR_FILE_NOT_FOUND;
        }
        return NewHandle(target, JoinPath(target.path, sub), desired, result);
    });
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*className*/, DWORD /*options*/,
                        REGSAM desired, const SECURITY_ATTRIBUTES* /*security*/, PHKEY result,
                        LPDWORD disposition)
{
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    std::u16string sub;
    if (LSTATUS rc = NormalizeSubKey(subKey, sub)) {
        return rc;
    }
    const std::u16string path = JoinPath(target.path, sub);

    // An existing key is opened without a write, so a read-only hive folder still opens it.
    bool exists = false;
    LSTATUS rc = ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive&) -> LSTATUS {
        if (!rootKey.FindPath(target.path)) {
            return ERROR_KEY_DELETED;
        }
        exists = rootKey.FindPath(path) != nullptr;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    bool created = false;
    if (!exists) {
        if ((target.access & KEY_CREATE_SUB_KEY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        rc = ChangeHive(target.root, [&](RegistryHive::Key& rootKey, bool& changed) -> LSTATUS {
            RegistryHive::Key* k = rootKey.FindPath(target.path);
            if (!k) {
                return ERROR_KEY_DELETED;
            }
            // Check every name before creating any, so a refusal leaves the hive as it was.
            std::u16string_view rest(sub);
            while (!rest.empty()) {
                const size_t sep = rest.find(u'\\');
                if (!RegistryHive::StorableName(rest.substr(0, sep))) {
                    return ERROR_INVALID_PARAMETER;
                }
                rest = sep == std::u16string_view::npos ? std::u16string_view() : rest.substr(sep + 1);
            }
            rest = sub;
            while (!rest.empty()) {
                const size_t sep = rest.find(u'\\');
                bool made = false;
                k = &k->AddSubkey(rest.substr(0, sep), &made);
                created = created || made;
                rest = sep == std::u16string_view::npos ? std::u16string_view() : rest.substr(sep + 1);
            }
            changed = created;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
    }
    if (disposition) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return NewHandle(target, path, desired, result);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (RootName(key)) {
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(RegistryMutex());
    if (!key || OpenKeys().erase(key) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    const std::u16string name = valueName ? std::u16string(valueName) : std::u16string();
    return ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive&) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        const RegistryHive::Value* value = k ? k->FindValue(name) : nullptr;
        if (!value && IsShellFoldersKey(target.root, target.path)) {
            RegistryHive::Value folder;
            return ShellFolderValue(name, folder) ? CopyData(folder, type, data, dataSize)
                                                  : ERROR_FILE_NOT_FOUND;
        }
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        if (!value) {
            return ERROR_FILE_NOT_FOUND;
        }
        return CopyData(*value, type, data, dataSize);
    });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                       DWORD dataSize)
{
    if (!data && dataSize > 0) {
        return ERROR_NOACCESS;
    }
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    const std::u16string name = valueName ? std::u16string(valueName) : std::u16string();
    if (!RegistryHive::StorableName(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<BYTE> bytes(data, data + dataSize);
    return ChangeHive(target.root, [&](RegistryHive::Key& rootKey, bool& changed) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        // The same value again leaves the file as it is: no new file, no wait for the disk.
        const RegistryHive::Value* before = k->FindValue(name);
        if (before && before->type == type && before->data == bytes) {
            return ERROR_SUCCESS;
        }
        k->SetValue(name, type, std::move(bytes));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    const std::u16string name = valueName ? std::u16string(valueName) : std::u16string();
    return ChangeHive(target.root, [&](RegistryHive::Key& rootKey, bool& changed) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        if (!k->RemoveValue(name)) {
            return ERROR_FILE_NOT_FOUND;
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    std::u16string sub;
    if (LSTATUS rc = NormalizeSubKey(subKey, sub)) {
        return rc;
    }
    const std::u16string path = JoinPath(target.path, sub);
    if (path.empty()) {
        return ERROR_ACCESS_DENIED; // a root cannot be deleted
    }
    return ChangeHive(target.root, [&](RegistryHive::Key& rootKey, bool& changed) -> LSTATUS {
        if (!rootKey.FindPath(target.path)) {
            return ERROR_KEY_DELETED;
        }
        RegistryHive::Key* victim = rootKey.FindPath(path);
        if (!victim) {
            return sub.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        }
        if (victim->SubkeyCount() > 0) {
            return ERROR_ACCESS_DENIED;
        }
        std::u16string parentPath, last;
        SplitLast(path, parentPath, last);
        rootKey.FindPath(parentPath)->RemoveSubkey(last);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    std::u16string sub;
    if (LSTATUS rc = NormalizeSubKey(subKey, sub)) {
        return rc;
    }
    // The rights Windows asks of the handle: enumerate and read what it deletes, delete, and set
    // values when the key itself is emptied.
    REGSAM needed = kDeleteAccess | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
    if (sub.empty()) {
        needed |= KEY_SET_VALUE;
    }
    if ((target.access & needed) != needed) {
        return ERROR_ACCESS_DENIED;
    }
    return ChangeHive(target.root, [&](RegistryHive::Key& rootKey, bool& changed) -> LSTATUS {
        RegistryHive::Key* base = rootKey.FindPath(target.path);
        if (!base) {
            return ERROR_KEY_DELETED;
        }
        if (sub.empty()) {
            changed = base->SubkeyCount() > 0 || base->ValueCount() > 0;
            base->Clear();
            return ERROR_SUCCESS;
        }
        if (!base->FindPath(sub)) {
            return ERROR_FILE_NOT_FOUND;
        }
        std::u16string parentPath, last;
        SplitLast(sub, parentPath, last);
        base->FindPath(parentPath)->RemoveSubkey(last);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD /*reserved*/,
                      LPWSTR className, LPDWORD classChars, FILETIME* lastWrite)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_ENUMERATE_SUB_KEYS) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive& cached) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        if (index >= k->SubkeyCount()) {
            return ERROR_NO_MORE_ITEMS;
        }
        if (LSTATUS rc = CopyName(k->SubkeyAt(index).Name(), name, nameChars)) {
            return rc;
        }
        if (className && classChars && *classChars > 0) {
            className[0] = 0;
        }
        if (classChars) {
            *classChars = 0;
        }
        if (lastWrite) {
            *lastWrite = FileTimeOf(cached);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameChars, LPDWORD /*reserved*/,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive&) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        if (index >= k->ValueCount()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const RegistryHive::Value& value = k->ValueAt(index);
        if (LSTATUS rc = CopyName(value.name, valueName, valueNameChars)) {
            return rc;
        }
        return CopyData(value, type, data, dataSize);
    });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classChars, LPDWORD /*reserved*/,
                         LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                         LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                         FILETIME* lastWrite)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (LSTATUS rc = Resolve(key, target)) {
        return rc;
    }
    if ((target.access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return ReadHive(target.root, [&](RegistryHive::Key& rootKey, const CachedHive& cached) -> LSTATUS {
        RegistryHive::Key* k = rootKey.FindPath(target.path);
        if (!k) {
            return ERROR_KEY_DELETED;
        }
        DWORD longestKey = 0;
        for (size_t i = 0; i < k->SubkeyCount(); ++i) {
            longestKey = std::max(longestKey, static_cast<DWORD>(k->SubkeyAt(i).Name().size()));
        }
        DWORD longestName = 0;
        DWORD largestData = 0;
        for (size_t i = 0; i < k->ValueCount(); ++i) {
            longestName = std::max(longestName, static_cast<DWORD>(k->ValueAt(i).name.size()));
            largestData = std::max(largestData, static_cast<DWORD>(k->ValueAt(i).data.size()));
        }
        if (className && classChars && *classChars > 0) {
            className[0] = 0;
        }
        if (classChars) {
            *classChars = 0;
        }
        if (subKeys) {
            *subKeys = static_cast<DWORD>(k->SubkeyCount());
        }
        if (maxSubKeyLen) {
            *maxSubKeyLen = longestKey;
        }
        if (maxClassLen) {
            *maxClassLen = 0;
        }
        if (values) {
            *values = static_cast<DWORD>(k->ValueCount());
        }
        if (maxValueNameLen) {
            *maxValueNameLen = longestName;
        }
        if (maxValueLen) {
            *maxValueLen = largestData;
        }
        if (securityDescriptor) {
            *securityDescriptor = 0;
        }
        if (lastWrite) {
            *lastWrite = FileTimeOf(cached);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegFlushKey(HKEY key)
{
    // Every write is already on disk when it returns.
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    return Resolve(key, target);
}

namespace Platform {

std::string RegistryHivePath(HKEY root)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Target target;
    if (Resolve(root, target) != ERROR_SUCCESS) {
        return {};
    }
    return HivePath(target.root);
}

} // namespace Platform
