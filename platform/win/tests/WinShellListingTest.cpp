// The read-only attribute of a listing's entries against the kernel's own write check, for the
// owners, groups and permission bits a file manager meets, as the superuser and as an ordinary
// user, on a writable volume, on read-only mounts and for an immutable file.

#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinShellFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kUser = 12345;       // the ordinary user the checks run as
constexpr gid_t kUserGroup = 12345;  // its own group
constexpr gid_t kExtraGroup = 34567; // a supplementary group of it
constexpr uid_t kOtherUser = 23456;
constexpr gid_t kOtherGroup = 45678;

// The real user, group and supplementary groups changed for the checks (the effective ones stay
// the superuser's, so the test may still make and remove files); put back when it goes.
class RealIdentity
{
public:
    RealIdentity(uid_t uid, gid_t gid, std::vector<gid_t> groups)
    {
        const int count = ::getgroups(0, nullptr);
        groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
        if (count > 0) {
            ::getgroups(count, groups_.data());
        }
        ok_ = ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, 0, 0) == 0 &&
              ::setresuid(uid, 0, 0) == 0;
    }
    ~RealIdentity()
    {
        ::setresuid(0, 0, 0);
        ::setresgid(0, 0, 0);
        ::setgroups(groups_.size(), groups_.data());
    }
    bool Ok() const { return ok_; }

private:
    std::vector<gid_t> groups_;
    bool ok_ = false;
};

// Unmounts on the way out; the mounts live in this process's own mount namespace, so a test that
// stops halfway leaves nothing behind on the machine.
class Mounts
{
public:
    ~Mounts()
    {
        for (auto at = points_.rbegin(); at != points_.rend(); ++at) {
            ::umount2(at->c_str(), MNT_DETACH);
        }
    }
    void Add(const std::string& point) { points_.push_back(point); }

private:
    std::vector<std::string> points_;
};

class ImmutableFile
{
public:
    explicit ImmutableFile(const std::string& path) : path_(path) { ok_ = Set(FS_IMMUTABLE_FL); }
    ~ImmutableFile()
    {
        if (ok_) {
            Set(0);
        }
    }
    bool Ok() const { return ok_; }

private:
    bool Set(int flag)
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = (flags & ~FS_IMMUTABLE_FL) | flag;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::string path_;
    bool ok_ = false;
};

struct Entry
{
    std::string name;
    bool folder;
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// Files and folders of every owner, group and permission bits the checks tell apart: the owner's
// bits, a group the user is in or not, the others' bits, group bits an ACL could stand behind.
std::vector<Entry> Entries(bool root)
{
    const mode_t modes[] = {0000, 0200, 0400, 0600, 0644, 0444, 0020, 0002, 0022, 0060, 0606, 0666, 0777};
    std::vector<Entry> entries;
    const uid_t self = ::getuid();
    const gid_t selfGroup = ::getgid();
    const uid_t owners[] = {root ? kUser : self, kOtherUser, 0};
    const gid_t groups[] = {root ? kExtraGroup : selfGroup, kOtherGroup};
    for (int o = 0; o < (root ? 3 : 1); ++o) {
        for (int g = 0; g < (root ? 2 : 1); ++g) {
            for (const mode_t mode : modes) {
                for (const bool folder : {false, true}) {
                    char name[64];
                    std::snprintf(name, sizeof(name), "%s-%o-u%u-g%u", folder ? "dir" : "file", mode,
                                  owners[o], groups[g]);
                    entries.push_back({name, folder, mode, owners[o], groups[g]});
                }
            }
        }
    }
    return entries;
}

void Make(const fs::path& folder, const Entry& entry)
{
    const fs::path path = folder / entry.name;
    if (entry.folder) {
        fs::create_directory(path);
    } else {
        std::ofstream(path) << "x";
    }
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), entry.owner, entry.group), 0) << entry.name;
    }
    ASSERT_EQ(::chmod(path.c_str(), entry.mode), 0) << entry.name;
}

// For every entry of the folder: the read-only attribute while a listing of it lives, and the
// kernel's answer to a write check of the entry at the same time; both with the identity of now.
struct Seen
{
    std::string name;
    bool readOnly;
    bool kernelRefuses;
};

// The shell folder of a folder on disc, bound through the desktop; null (with a failure) when it
// cannot be bound.
IShellFolder* BindFolder(const fs::path& folder)
{
    IShellFolder* desktop = nullptr;
    EXPECT_HRESULT(S_OK, SHGetDesktopFolder(&desktop));
    if (!desktop) {
        return nullptr;
    }
    std::u16string path = Platform::Utf8ToUtf16(folder.string());
    ITEMIDLIST* list = nullptr;
    ULONG eaten = 0;
    EXPECT_HRESULT(S_OK, desktop->ParseDisplayName(nullptr, nullptr, path.data(), &eaten, &list, nullptr));
    IShellFolder* shellFolder = nullptr;
    if (list) {
        EXPECT_HRESULT(S_OK, desktop->BindToObject(list, nullptr, IID_IShellFolder,
                                                   reinterpret_cast<void**>(&shellFolder)));
        ILFree(list);
    }
    desktop->Release();
    return shellFolder;
}

// The text of a display name, its memory given back.
std::u16string TakeName(STRRET& name)
{
    std::u16string text = name.pOleStr ? std::u16string(name.pOleStr) : std::u16string();
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(name.pOleStr);
    name.pOleStr = nullptr;
    return text;
}

std::vector<Seen> Compare(const fs::path& folder)
{
    std::vector<Seen> seen;
    IShellFolder* shellFolder = BindFolder(folder);
    if (!shellFolder) {
        return seen;
    }
    IEnumIDList* items = nullptr;
    EXPECT_HRESULT(S_OK, shellFolder->EnumObjects(
                             nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(dir, 0);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const DWORD attributes = GetFileAttributesW(Platform::Utf8ToUtf16(entry.path().string()).c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
        // What the attribute means: a write check that fails for any reason but a missing entry.
        const bool refuses = ::faccessat(dir, name.c_str(), W_OK, 0) != 0 && errno != ENOENT;
        seen.push_back({name, (attributes & FILE_ATTRIBUTE_READONLY) != 0, refuses});
    }
    ::close(dir);
    if (items) {
        items->Release();
    }
    shellFolder->Release();
    return seen;
}

void ExpectSameAsKernel(const fs::path& folder, const char* who)
{
    const std::vector<Seen> seen = Compare(folder);
    EXPECT_FALSE(seen.empty());
    for (const auto& s : seen) {
        EXPECT_EQ(s.readOnly, s.kernelRefuses) << who << ": " << s.name;
    }
}

} // namespace

TEST(ShellListingTest, ReadOnlyEntriesAreThoseTheKernelRefusesToWrite)
{
    const bool root = ::geteuid() == 0;
    TestSupport::ScratchFolder scratch("shell-listing");
    const fs::path folder = scratch.Path() / "entries";
    fs::create_directory(folder);
    // Anyone may look entries up in it: the ordinary user's checks reach them.
    ::chmod(folder.c_str(), 0777);
    for (const auto& entry : Entries(root)) {
        ASSERT_NO_FATAL_FAILURE(Make(folder, entry));
    }
    fs::create_symlink("file-600-u12345-g34567", folder / "link");
    fs::create_symlink("missing", folder / "dangling");
    ::mkfifo((folder / "fifo").c_str(), 0666);

    ExpectSameAsKernel(folder, root ? "superuser" : "this user");
    if (!root) {
        GTEST_SKIP() << "other owners, groups, users and mounts need the superuser";
    }
    {
        RealIdentity user(kUser, kUserGroup, {kExtraGroup});
        ASSERT_TRUE(user.Ok());
        ExpectSameAsKernel(folder, "ordinary user");
    }
    {
        // The same user outside the supplementary group.
        RealIdentity user(kUser, kUserGroup, {});
        ASSERT_TRUE(user.Ok());
        ExpectSameAsKernel(folder, "user without the extra group");
    }
}

TEST(ShellListingTest, ImmutableFilesAndReadOnlyMountsAreReadOnlyForEveryone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "immutable files and mounts need the superuser";
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    }
    TestSupport::ScratchFolder scratch("shell-listing-mounts");
    const fs::path folder = scratch.Path() / "entries";
    fs::create_directories(folder / "bound");
    fs::create_directories(folder / "plain");
    fs::create_directories(scratch.Path() / "volume");
    ::chmod(folder.c_str(), 0777);
    std::ofstream(folder / "frozen") << "x";
    std::ofstream(folder / "bound" / "inside") << "x";
    ::chmod((folder / "frozen").c_str(), 0666);
    ::chown((folder / "frozen").c_str(), kUser, kUserGroup);
    Mounts mounts;
    // A read-only bind mount of a folder of the same volume on an entry (the entry's device is the
    // folder's), and a read-only volume listed whole.
    ASSERT_EQ(::mount((folder / "plain").c_str(), (folder / "bound").c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounts.Add((folder / "bound").string());
    ASSERT_EQ(
        ::mount(nullptr, (folder / "bound").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const fs::path volume = scratch.Path() / "volume";
    ASSERT_EQ(::mount("orbelle-test", volume.c_str(), "tmpfs", 0, "mode=0777"), 0) << std::strerror(errno);
    mounts.Add(volume.string());
    for (const auto& entry : Entries(true)) {
        ASSERT_NO_FATAL_FAILURE(Make(volume, entry));
    }
    ASSERT_EQ(::mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    ImmutableFile frozen((folder / "frozen").string());
    if (!frozen.Ok()) {
        GTEST_SKIP() << "the volume keeps no immutable flag";
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<RealIdentity> user;
        if (pass == 1) {
            user = std::make_unique<RealIdentity>(kUser, kUserGroup, std::vector<gid_t>{kExtraGroup});
            ASSERT_TRUE(user->Ok());
        }
        const char* who = pass == 0 ? "superuser" : "ordinary user";
        const std::vector<Seen> seen = Compare(folder);
        ASSERT_EQ(seen.size(), 3u);
        for (const auto& s : seen) {
            EXPECT_EQ(s.readOnly, s.kernelRefuses) << who << ": " << s.name;
            // Nobody writes the frozen file or into the read-only mount.
            if (s.name != "plain") {
                EXPECT_TRUE(s.readOnly) << who << ": " << s.name;
            }
        }
        ExpectSameAsKernel(volume, who);
        for (const auto& s : Compare(volume)) {
            EXPECT_TRUE(s.readOnly) << who << ": " << s.name;
        }
    }
}

// Names that share their first bytes, or are the start of another, and bytes beyond ASCII: the
// listing gives them in the byte order of their names.
TEST(ShellListingTest, EntriesComeInTheByteOrderOfTheirNames)
{
    TestSupport::ScratchFolder scratch("shell-listing-order");
    std::vector<std::string> names = {
        "file10",   "file1",    "file1.txt", "filename-longer-b", "filename-longer-a",
        "filename", "Z",        "z",         "\xC3\xA9t\xC3\xA9", "a",
        "ab",       "abcdefgh", "abcdefgh1", "abcdefgg",          "~"};
    for (const auto& name : names) {
        std::ofstream(scratch.Path() / name) << "x";
    }
    std::sort(names.begin(), names.end());
    IShellFolder* folder = BindFolder(scratch.Path());
    ASSERT_NE(folder, nullptr);
    IEnumIDList* items = nullptr;
    ASSERT_HRESULT(S_OK, folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &items));
    std::vector<std::string> listed;
    PITEMID_CHILD item = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK) {
        STRRET name{};
        EXPECT_HRESULT(S_OK, folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name));
        listed.push_back(Platform::Utf16ToUtf8(TakeName(name)));
        ILFree(item);
    }
    items->Release();
    folder->Release();
    EXPECT_EQ(listed, names);
}

TEST(ShellListingTest, ALargeFoldersEntriesEachAnswerForThemselves)
{
    // Enough entries that the folder is read in several slices side by side: while the listing
    // lives, every entry's answers must be its own, whichever slice read it.
    TestSupport::ScratchFolder scratch("shell-listing-large");
    enum Kind
    {
        kFile,
        kFolder,
        kLink,
        kDangling
    };
    auto kindOf = [](int i) {
        return i % 7 == 0 ? kFolder : i % 11 == 0 ? kLink : i % 13 == 0 ? kDangling : kFile;
    };
    constexpr int kEntries = 4500;
    for (int i = 0; i < kEntries; ++i) {
        const fs::path path = scratch.Path() / ("entry" + std::to_string(i));
        switch (kindOf(i)) {
        case kFolder:
            fs::create_directory(path);
            break;
        case kLink:
            fs::create_symlink("entry1", path);
            break;
        case kDangling:
            fs::create_symlink("missing", path);
            break;
        case kFile:
            std::ofstream(path) << "x";
            break;
        }
    }
    IShellFolder* folder = BindFolder(scratch.Path());
    ASSERT_NE(folder, nullptr);
    IEnumIDList* items = nullptr;
    ASSERT_HRESULT(S_OK, folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items));
    int seen = 0;
    PITEMID_CHILD item = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK) {
        STRRET name{};
        EXPECT_HRESULT(S_OK, folder->GetDisplayNameOf(item, SHGDN_FORPARSING, &name));
        const std::u16string full = TakeName(name);
        const std::string entry = Platform::Utf16ToUtf8(full.substr(full.rfind(u'/') + 1));
        const Kind kind = kindOf(std::stoi(entry.substr(5)));
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK;
        PCUITEMID_CHILD children[] = {item};
        EXPECT_HRESULT(S_OK, folder->GetAttributesOf(1, children, &attributes));
        const SFGAOF expected = kind == kFolder ? SFGAO_FOLDER : kind == kLink ? SFGAO_LINK : 0;
        EXPECT_EQ(attributes, expected) << entry;
        const DWORD file = GetFileAttributesW(full.c_str());
        EXPECT_EQ((file & FILE_ATTRIBUTE_DIRECTORY) != 0, kind == kFolder) << entry;
        EXPECT_EQ((file & FILE_ATTRIBUTE_REPARSE_POINT) != 0, kind == kLink || kind == kDangling) << entry;
        ILFree(item);
        ++seen;
    }
    items->Release();
    folder->Release();
    EXPECT_EQ(seen, kEntries);
}
