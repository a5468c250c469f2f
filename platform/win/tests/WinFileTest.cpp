#include "platform/win/WinFile.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinFileVersion.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}
std::string U(const WCHAR* s)
{
    return Platform::Utf16ToUtf8(std::u16string_view(s, Platform::WideLength(s)));
}

class WinFileTest : public ::testing::Test
{
protected:
    // Folders a test made read-only are opened again, so the scratch folder can go.
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    void Write(const std::string& name, const std::string& content = "x") const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::vector<std::string> Search(const std::string& pattern) const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data{};
        HANDLE h = FindFirstFileW(W(Path(pattern)).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            names.push_back(U(data.cFileName));
        } while (FindNextFileW(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }

    TestSupport::ScratchFolder scratch_{"winfile"};
    std::string root_ = scratch_.Path().string();
};

TEST_F(WinFileTest, AttributesFollowTheChosenMeaning)
{
    Write("plain");
    Write(".hidden");
    Write("locked");
    chmod(Path("locked").c_str(), 0444);
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("folder"), Path("folderlink"));
    fs::create_symlink(Path("plain"), Path("filelink"));
    struct Case
    {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL},
        {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"folder", FILE_ATTRIBUTE_DIRECTORY},
        {"folder/", FILE_ATTRIBUTE_DIRECTORY},
        {"folderlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"filelink", FILE_ATTRIBUTE_REPARSE_POINT},
        {"missing", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileAttributesW(W(Path(c.name)).c_str()), c.attributes) << c.name;
    }
    if (geteuid() != 0) { // root may write anything
        EXPECT_EQ(GetFileAttributesW(W(Path("locked")).c_str()), FILE_ATTRIBUTE_READONLY);
    }
}

TEST_F(WinFileTest, SearchMatchesWindowsPatternsInTheLastPartOnly)
{
    Write("b.txt");
    Write("a.png");
    Write("noext");
    Write(".dot");
    fs::create_directory(Path("sh*"));
    Write("sh*/inner");
    fs::create_directory(Path("shots"));
    Write("shots/other");

    EXPECT_EQ(Search("*.*"),
              (std::vector<std::string>{".", "..", ".dot", "a.png", "b.txt", "noext", "sh*", "shots"}));
    EXPECT_EQ(Search("*.txt"), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(Search("?.png"), (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(Search("noext.*"), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(Search("sh*"), (std::vector<std::string>{"sh*", "shots"}));
    // A wildcard in a folder part is a literal character.
    EXPECT_EQ(Search("sh*/*.*"), (std::vector<std::string>{".", "..", "inner"}));
    EXPECT_EQ(Search("b.txt"), (std::vector<std::string>{"b.txt"}));
    EXPECT_TRUE(Search("nothing*").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    WIN32_FIND_DATAW data{};
    EXPECT_EQ(FindFirstFileW(W(Path("missing/*.*")).c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(&data)));
}

TEST_F(WinFileTest, SearchReportsSizesAboveFourGigabytesInTwoHalves)
{
    int fd = open(Path("big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (5ll << 30) + 7), 0); // sparse
    close(fd);
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(W(Path("big")).c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, (1u << 30) + 7u);
}

TEST_F(WinFileTest, RemovingALinkNeverTouchesWhatItPointsTo)
{
    fs::create_directory(Path("target"));
    Write("target/keep");
    fs::create_symlink(Path("target"), Path("link"));
    EXPECT_FALSE(DeleteFileW(W(Path("target")).c_str())); // a folder is not a file
    EXPECT_TRUE(RemoveDirectoryW(W(Path("link")).c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("link"))));
    EXPECT_TRUE(fs::exists(Path("target/keep")));

    EXPECT_FALSE(RemoveDirectoryW(W(Path("target")).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(CreateDirectoryW(W(Path("made")).c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(W(Path("made")).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(W(Path("no/such")).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(WinFileTest, MoveRefusesToReplaceUnlessAsked)
{
    Write("a", "first");
    Write("b", "second");
    EXPECT_FALSE(MoveFileW(W(Path("a")).c_str(), W(Path("b")).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExW(W(Path("a")).c_str(), W(Path("b")).c_str(), MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(Path("b"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "first");
}

struct Progress
{
    std::vector<std::pair<int64_t, DWORD>> calls; // transferred, reason
    int64_t total = 0;
    BOOL* cancel = nullptr;
    int cancelAfter = -1;
    DWORD answer = PROGRESS_CONTINUE;
};

DWORD CALLBACK Record(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                      DWORD reason, HANDLE, HANDLE, LPVOID data)
{
    auto* p = static_cast<Progress*>(data);
    p->total = total.QuadPart;
    p->calls.emplace_back(transferred.QuadPart, reason);
    if (p->cancel && static_cast<int>(p->calls.size()) == p->cancelAfter) {
        *p->cancel = TRUE;
    }
    return p->answer;
}

TEST_F(WinFileTest, CopyReportsProgressAndKeepsTheTargetWhenCancelled)
{
    std::string content(200 * 1024 + 5, 'q');
    Write("source", content);
    Write("target", "old");

    struct Case
    {
        const char* what;
        int cancelAfter;
        DWORD answer;
        bool succeeds;
    } cases[] = {
        {"complete", -1, PROGRESS_CONTINUE, true},
        {"cancel flag after the second chunk", 3, PROGRESS_CONTINUE, false},
        {"routine cancels", -1, PROGRESS_CANCEL, false},
        {"routine stops", -1, PROGRESS_STOP, false},
    };
    for (const Case& c : cases) {
        Write("target", "old");
        BOOL cancel = FALSE;
        Progress p;
        p.cancel = &cancel;
        p.cancelAfter = c.cancelAfter;
        p.answer = c.answer;
        BOOL ok = CopyFileExW(W(Path("source")).c_str(), W(Path("target")).c_str(), Record, &p, &cancel, 0);
        EXPECT_EQ(ok != FALSE, c.succeeds) << c.what;
        std::ifstream in(Path("target"), std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, c.succeeds ? content : std::string("old")) << c.what;
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REQUEST_ABORTED)) << c.what;
        }
        ASSERT_FALSE(p.calls.empty());
        EXPECT_EQ(p.calls.front(), (std::pair<int64_t, DWORD>(0, CALLBACK_STREAM_SWITCH))) << c.what;
        EXPECT_EQ(p.total, static_cast<int64_t>(content.size()));
        if (c.succeeds) {
            EXPECT_EQ(p.calls.size(), 5u); // the switch and four chunks of 64 KiB
            EXPECT_EQ(p.calls.back().first, static_cast<int64_t>(content.size()));
        }
        // No scratch file is left beside the target.
        int entries = 0;
        for (auto& e : fs::directory_iterator(root_)) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(entries, 2) << c.what;
    }

    BOOL preset = TRUE;
    EXPECT_FALSE(
        CopyFileExW(W(Path("source")).c_str(), W(Path("fresh")).c_str(), nullptr, nullptr, &preset, 0));
    EXPECT_FALSE(fs::exists(Path("fresh")));
    EXPECT_FALSE(CopyFileW(W(Path("source")).c_str(), W(Path("target")).c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(CopyFileW(W(Path("source")).c_str(), W(Path("source")).c_str(), FALSE));
    EXPECT_EQ(fs::file_size(Path("source")), content.size());
}

TEST_F(WinFileTest, TemporaryFilesAreNewAndInTheUsersFolder)
{
    WCHAR folder[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    ASSERT_GT(n, 0u);
    const char* tmp = std::getenv("TMPDIR");
    std::string expected = std::string(tmp && *tmp ? tmp : "/tmp");
    if (expected.back() != '/') {
        expected += '/';
    }
    EXPECT_EQ(U(folder), expected);
    WCHAR tiny[2];
    EXPECT_EQ(GetTempPathW(2, tiny), expected.size() + 1);

    WCHAR first[MAX_PATH];
    WCHAR second[MAX_PATH];
    UINT a = GetTempFileNameW(W(root_).c_str(), u"Qivx", 0, first);
    UINT b = GetTempFileNameW(W(root_).c_str(), u"Qiv", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(U(first), U(second));
    EXPECT_EQ(U(first).rfind(root_ + "/Qiv", 0), 0u);
    EXPECT_EQ(fs::file_size(U(first)), 0u);
    EXPECT_EQ(fs::path(U(first)).extension(), ".tmp");
    struct stat s
    {
    };
    ASSERT_EQ(stat(U(first).c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    WCHAR named[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(W(root_).c_str(), u"Qiv", 0xABC, named), 0xABCu);
    EXPECT_EQ(U(named), root_ + "/QivABC.tmp");
    EXPECT_FALSE(fs::exists(U(named)));
    EXPECT_EQ(GetTempFileNameW(W(Path("missing")).c_str(), u"Qiv", 0, named), 0u);
}

TEST_F(WinFileTest, FreeSpaceAndDriveOfAFolder)
{
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(W(root_).c_str(), &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExW(W(Path("missing")).c_str(), &available, nullptr, nullptr));

    EXPECT_EQ(GetDriveTypeW(W(Path("missing")).c_str()), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeW(u""), DRIVE_NO_ROOT_DIR);
    EXPECT_NE(GetDriveTypeW(W(root_).c_str()), DRIVE_NO_ROOT_DIR);
    std::u16string mount = Platform::MountPointOf(W(root_));
    ASSERT_FALSE(mount.empty());
    EXPECT_EQ(W(root_).rfind(mount == u"/" ? u"/" : mount, 0), 0u);
    EXPECT_TRUE(Platform::MountPointOf(u"relative/path").empty());
}

TEST(WinDiskTest, MountInfoGivesTheDriveOfEveryPath)
{
    const char* text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                       "30 22 0:50 / /mnt/nas rw shared:5 - nfs4 server:/export rw\n"
                       "31 22 0:51 / /mnt/box rw - fuse.sshfs user@host: rw\n"
                       "32 22 0:52 / /mnt/my\\040share rw - cifs //srv/share rw\n"
                       "33 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
                       "34 22 0:30 / /dev/shm rw - tmpfs tmpfs rw\n"
                       "35 22 0:53 / /mnt/vm rw - 9p hostshare rw\n"
                       "garbage line\n"
                       "36 22 0:54 / relative rw - ext4 x rw\n";
    std::vector<Platform::MountPoint> mounts = Platform::ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 7u);
    struct Case
    {
        const char* path;
        const char* mount;
        UINT type;
    } cases[] = {
        {"/home/user/a.txt", "/", DRIVE_FIXED},           {"/mnt/nas/films/x.mp4", "/mnt/nas", DRIVE_REMOTE},
        {"/mnt/nas", "/mnt/nas", DRIVE_REMOTE},           {"/mnt/nasty/x", "/", DRIVE_FIXED},
        {"/mnt/box/x", "/mnt/box", DRIVE_REMOTE},         {"/mnt/my share/x", "/mnt/my share", DRIVE_REMOTE},
        {"/media/cd/VIDEO_TS", "/media/cd", DRIVE_CDROM}, {"/dev/shm/q", "/dev/shm", DRIVE_RAMDISK},
        {"/mnt/vm/q", "/mnt/vm", DRIVE_REMOTE},
    };
    for (const Case& c : cases) {
        Platform::MountPoint mount;
        ASSERT_TRUE(Platform::MountOf(mounts, c.path, mount)) << c.path;
        EXPECT_EQ(mount.path, c.mount) << c.path;
        EXPECT_EQ(Platform::DriveTypeOfFileSystem(mount.fileSystem), c.type) << c.path;
    }
    Platform::MountPoint mount;
    EXPECT_FALSE(Platform::MountOf(mounts, "relative/x", mount));
    EXPECT_EQ(Platform::DriveTypeOfFileSystem("smb3"), DRIVE_REMOTE);
    EXPECT_EQ(Platform::DriveTypeOfFileSystem("btrfs"), DRIVE_FIXED);
}

TEST(WinModuleTest, ModuleNamesTheExecutableOrTheLibraryHoldingAnAddress)
{
    WCHAR exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(fs::path(U(exe)).filename(), "platform_win_tests");
    WCHAR shortBuffer[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, shortBuffer, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(Platform::WideLength(shortBuffer), 3u);

    std::u16string library = Platform::ModulePathOfAddress(reinterpret_cast<const void*>(&FindFirstFileW));
    EXPECT_EQ(fs::path(Platform::Utf16ToUtf8(library)).filename(), "liborbelle_win.so");
    EXPECT_TRUE(Platform::ModulePathOfAddress(nullptr).empty());
}

std::u16string VersionString(const std::u16string& file, const char16_t* name)
{
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) {
        return u"<none>";
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        return u"<none>";
    }
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), name, &value, &length)) {
        return u"<missing>";
    }
    return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

TEST(WinFileVersionTest, RecordsAreReadBackFromBuiltBinaries)
{
    WCHAR exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::u16string self = exe;
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904B0\\CompanyName"), u"Orbelle");
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904b0\\companyname"), u"Orbelle");
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904B0\\ProductName"), u"platform_win_tests");
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904B0\\OriginalFileName"), u"platform_win_tests");
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904E4\\CompanyName"), u"<missing>");
    EXPECT_EQ(VersionString(self, u"\\StringFileInfo\\040904B0\\NoSuchName"), u"<missing>");
    std::u16string version = VersionString(self, u"\\StringFileInfo\\040904B0\\FileVersion");
    unsigned parts[4] = {};
    ASSERT_EQ(std::sscanf(Platform::Utf16ToUtf8(version).c_str(), "%u.%u.%u.%u", &parts[0], &parts[1],
                          &parts[2], &parts[3]),
              4);

    DWORD size = GetFileVersionInfoSizeW(self.c_str(), nullptr);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, size, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwFileVersionMS, (parts[0] << 16) | parts[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, (parts[2] << 16) | parts[3]);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
    EXPECT_FALSE(GetFileVersionInfoW(self.c_str(), 0, size - 1, block.data()));

    WCHAR language[8];
    EXPECT_EQ(VerLanguageNameW(0x0409, language, 8), 7u);
    EXPECT_EQ(std::u16string(language), u"English");

    std::u16string library = Platform::ModulePathOfAddress(reinterpret_cast<const void*>(&FindFirstFileW));
    EXPECT_EQ(VersionString(library, u"\\StringFileInfo\\040904B0\\OriginalFileName"), u"liborbelle_win.so");
}

TEST(WinFileVersionTest, DamagedOrForeignFilesGiveFailureNotACrash)
{
    WCHAR exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::ifstream in(U(exe), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 4096u);

    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/damaged-" + std::to_string(getpid());
    auto sizeOf = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return GetFileVersionInfoSizeW(W(path).c_str(), nullptr);
    };
    EXPECT_GT(sizeOf(image), 0u);
    EXPECT_EQ(sizeOf(""), 0u);
    EXPECT_EQ(sizeOf("plain text, not a program"), 0u);
    EXPECT_EQ(sizeOf(image.substr(0, 64)), 0u);
    EXPECT_EQ(sizeOf(image.substr(0, image.size() / 2)), 0u); // section headers cut off
    // Section header table, string table index and entry size pointing anywhere.
    for (size_t offset : {0x28u, 0x3Au, 0x3Cu, 0x3Eu}) {
        for (unsigned char value : {0x00u, 0x7Fu, 0xFFu}) {
            std::string damaged = image;
            damaged[offset] = static_cast<char>(value);
            damaged[offset + 1] = static_cast<char>(value);
            sizeOf(damaged); // any answer but a crash
        }
    }
    std::string record = "ORBVER1";
    record += '\0';
    record += "Name";
    std::vector<std::pair<std::string, std::string>> entries;
    EXPECT_FALSE(Platform::ParseVersionRecord(record, entries)); // no terminator
    EXPECT_FALSE(Platform::ParseVersionRecord("ORBVER", entries));
    unlink(path.c_str());
    EXPECT_EQ(GetFileVersionInfoSizeW(u"/no/such/file", nullptr), 0u);
}

} // namespace
