#include "foundation/FileHelpers.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

UnicodeString S(const std::string& s)
{
    return UnicodeString(s);
}

std::string TempRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A scratch folder per test, with a sibling "outside" folder that nothing may touch.
class FileHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(base_.empty());
        root_ = base_ + "/work";
        outside_ = base_ + "/outside";
        fs::create_directories(root_);
        fs::create_directories(outside_);
        Write(outside_ + "/victim.txt", "keep me");
    }

    static void Write(const std::string& path, const std::string& content = "x")
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string In(const std::string& name) const { return root_ + "/" + name; }
    void ExpectOutsideIntact() const
    {
        std::ifstream in(outside_ + "/victim.txt");
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "keep me");
    }

    TestSupport::ScratchFolder scratch_{"filehelpers"};
    std::string base_ = scratch_.Path().string();
    std::string root_;
    std::string outside_;
};

TEST_F(FileHelpersTest, FileExistsTellsFilesFromFoldersAndMatchesPatterns)
{
    Write(In("a.txt"));
    Write(In("folder/inner.sys"));
    fs::create_directories(In("dirs.only/sub"));
    struct Case
    {
        std::string path;
        int kind;
    } cases[] = {
        {In("a.txt"), 1}, {In("folder"), 2},       {In("folder/"), 2}, {In("missing"), 0},
        {In("*.txt"), 1}, {In("folder/*.sys"), 1}, {In("dirs.*"), 2},  {In("*.none"), 0},
        {"", 0},          {In("folder//"), 2}, // one delimiter removed, the folder still named
    };
    for (const Case& c : cases) {
        EXPECT_EQ(REZOVUZI::FileExists(S(c.path)), c.kind) << c.path;
    }
    EXPECT_TRUE(REZOVUZI::DirectoryExists(S(In("folder"))));
    EXPECT_FALSE(REZOVUZI::DirectoryExists(S(In("a.txt"))));
    EXPECT_FALSE(REZOVUZI::DirectoryExists(u""));
    Write(In("sized"), std::string(1234, 'z'));
    EXPECT_EQ(REZOVUZI::FileSize(S(In("sized"))), 1234);
    EXPECT_EQ(REZOVUZI::FileSize(S(In("missing"))), 0);
}

TEST_F(FileHelpersTest, TreeMeasuresSkipDotFoldersAndLinkedFolders)
{
    Write(In("tree/a"), std::string(100, 'a'));
    Write(In("tree/.hiddenfile"), std::string(10, 'h'));
    Write(In("tree/sub/b"), std::string(1000, 'b'));
    Write(In("tree/.svn/entries"), std::string(5000, 's'));
    fs::create_directory_symlink(outside_, In("tree/linked"));

    EXPECT_EQ(REZOVUZI::DirectorySize(S(In("tree"))), 1110u);
    EXPECT_EQ(REZOVUZI::FileCount(S(In("tree")), false), 2);
    EXPECT_EQ(REZOVUZI::FileCount(S(In("tree/")), true), 3);
    EXPECT_EQ(REZOVUZI::DirectorySize(S(In("missing"))), 0u);

    fs::create_directory(In("empty"));
    Write(In("one/file"));
    struct Case
    {
        std::string path;
        bool empty;
    } cases[] = {{In("empty"), true}, {In("one"), false}, {In("missing"), true}, {In("tree/a"), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(REZOVUZI::IsDirectoryEmpty(S(c.path)), c.empty) << c.path;
    }
}

TEST_F(FileHelpersTest, DeleteDirectoryLeavesDotFoldersAndReportsIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        bool keepFolder;
        bool result;
        bool folderRemains;
        std::vector<std::string> remaining;
    } cases[] = {
        {"plain tree", {"a", "sub/b", "sub/deeper/c", ".hiddenfile"}, false, true, false, {}},
        {"kept folder", {"a", "sub/b"}, true, true, true, {}},
        {"dot-folder",
         {"a", ".svn/entries", "sub/.git/HEAD", "sub/c"},
         false,
         false,
         true,
         {".svn/entries", "sub/.git/HEAD"}},
        {"dot-folder kept", {"a", ".svn/entries"}, true, true, true, {".svn/entries"}},
    };
    for (const Case& c : cases) {
        std::string tree = In("tree");
        for (const auto& f : c.files) {
            Write(tree + "/" + f);
        }
        EXPECT_EQ(REZOVUZI::DeleteDirectory(S(tree), c.keepFolder), c.result) << c.what;
        EXPECT_EQ(fs::exists(tree), c.folderRemains) << c.what;
        std::vector<std::string> left;
        if (fs::exists(tree)) {
            for (auto& e : fs::recursive_directory_iterator(tree)) {
                if (e.is_regular_file()) {
                    left.push_back(fs::relative(e.path(), tree).string());
                }
            }
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.remaining) << c.what;
        fs::remove_all(tree);
    }
    EXPECT_TRUE(REZOVUZI::DeleteDirectory(S(In("missing")), false)); // nothing found, nothing removed
}

TEST_F(FileHelpersTest, NoFolderNameMakesDeleteDirectoryReachOutside)
{
    std::string tree = In("tree");
    // Names a careless join or a shell would read as paths or patterns.
    for (const char* name :
         {"..\\..\\outside\\victim.txt", "*", "*.*", "-rf", " ", "a\\b", "~", "$HOME", "..a"}) {
        Write(tree + "/" + name);
    }
    Write(tree + "/?*/inside");
    fs::create_directory_symlink(outside_, tree + "/link-to-outside");
    fs::create_symlink(outside_ + "/victim.txt", tree + "/file-link");
    fs::create_directory_symlink("../../outside", tree + "/relative-link");
    fs::create_directories(tree + "/sub");
    fs::create_directory_symlink(base_, tree + "/sub/link-to-base");

    EXPECT_TRUE(REZOVUZI::DeleteDirectory(S(tree), false));
    EXPECT_FALSE(fs::exists(tree));
    ExpectOutsideIntact();
    EXPECT_TRUE(fs::exists(root_));

    // A pattern in the folder name is the folder of that name, not the folders it would match.
    Write(In("shots/keep.png"));
    Write(In("sh*/gone.png"));
    EXPECT_TRUE(REZOVUZI::DeleteDirectory(S(In("sh*")), false));
    EXPECT_FALSE(fs::exists(In("sh*")));
    EXPECT_TRUE(fs::exists(In("shots/keep.png")));
    EXPECT_TRUE(REZOVUZI::DeleteDirectory(S(In("sho?s/")), true)); // no such folder: nothing happens
    EXPECT_TRUE(fs::exists(In("shots/keep.png")));

    // Typed names that climb or jump: the helper works on what the name resolves to, and the
    // caller's CheckFileName refuses them first.
    for (const char* typed : {"../outside", "/", "a/../..", "..\\outside"}) {
        EXPECT_FALSE(REZOVUZI::CheckFileName(S(typed))) << typed;
    }
    ExpectOutsideIntact();
}

TEST_F(FileHelpersTest, GeneratedNamesTakeTheFirstFreeCounter)
{
    Write(In("shot_001.png"));
    Write(In("b_1.png"));
    Write(In("a.png"));
    struct Case
    {
        const char* name;
        int max;
        std::string expected;
    } cases[] = {
        {"shot", 1000, In("shot_002.png")},
        {"shot", 10, In("shot_1.png")},
        {"shot", 100, In("shot_002.png")},
        {"z", 100, In("z_001.png")},
        {"b", 10, In("b_2.png")},
        {"shot", 1, ""},
        {"shot", 0, ""},
        {"shot", -5, ""},
        {"c", 2, In("c_1.png")},
        {"a.b", 1000, ""}, // every counter becomes "a.png", which exists
        {"d.e", 1000, In("d.png")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(REZOVUZI::GenerateFileName(S(root_), S(c.name), u".png", c.max), S(c.expected))
            << c.name << " " << c.max;
    }
    for (int i = 1; i < 10; ++i) {
        Write(In("full_" + std::to_string(i) + ".png"));
    }
    EXPECT_EQ(REZOVUZI::GenerateFileName(S(root_ + "/"), u"full", u".png", 10), UnicodeString());
}

TEST_F(FileHelpersTest, FreeSpaceComesFromTheMountHoldingThePath)
{
    EXPECT_EQ(REZOVUZI::DiskFree(u""), 0);
    int64_t free = REZOVUZI::DiskFree(S(root_));
    struct statvfs info
    {
    };
    ASSERT_EQ(statvfs(root_.c_str(), &info), 0);
    int64_t expected = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
    EXPECT_GT(free, 0);
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);
    // A path that does not exist yet still lies on a drive.
    EXPECT_GT(REZOVUZI::DiskFree(S(In("not/made/yet.mp4"))), 0);
    uint64_t bytes = 0;
    EXPECT_TRUE(REZOVUZI::GetDiskFreeSpaceW(S(root_), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(REZOVUZI::GetDiskFreeSpaceW(S(In("missing")), bytes));

    UnicodeString drive = UnicodeString(Platform::MountPointOf(S(root_).Std()));
    EXPECT_EQ(REZOVUZI::ExtractDrive(S(root_)), u"/");
    EXPECT_EQ(REZOVUZI::ExtractDrive(u"relative/x"), u"");
    EXPECT_EQ(REZOVUZI::ExcludeDrive(S(root_)), S(root_).SubString(drive.Length() + 1, 4096));
    EXPECT_EQ(REZOVUZI::ExcludeDrive(u"relative/x"), u"relative/x");
}

// Mounts described by a fixture: the scratch folder's "nas" is a network share, "cd" a disc.
class MountFixture
{
public:
    MountFixture(const std::string& folder, const std::string& file)
    {
        std::ofstream(file) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                            << "40 22 0:60 / " << folder << "/nas rw - nfs4 server:/films rw\n"
                            << "41 22 11:0 / " << folder << "/cd ro - iso9660 /dev/sr0 ro\n";
        previous_ = Platform::SetMountInfoFile(file);
    }
    ~MountFixture() { Platform::SetMountInfoFile(previous_); }

private:
    std::string previous_;
};

TEST_F(FileHelpersTest, NetworkDrivesAreNotAskedForFreeSpace)
{
    fs::create_directories(In("nas/films"));
    fs::create_directories(In("cd"));
    MountFixture mounts(root_, base_ + "/mountinfo");
    EXPECT_EQ(GetDriveTypeW(S(In("nas/films")).c_str()), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeW(S(In("cd")).c_str()), DRIVE_CDROM);
    EXPECT_EQ(REZOVUZI::DiskFree(S(In("nas/films/x.mp4"))), 209715200);
    EXPECT_EQ(REZOVUZI::DiskFree(S(In("nas"))), 209715200);
    EXPECT_GT(REZOVUZI::DiskFree(S(In("cd"))), -2);
    EXPECT_NE(REZOVUZI::DiskFree(S(root_)), 209715200);
    EXPECT_EQ(REZOVUZI::ExcludeDrive(S(In("nas/films/x.mp4"))), u"/films/x.mp4");
    EXPECT_EQ(REZOVUZI::ExtractDrive(S(In("nas/films/x.mp4"))), u"/");
    EXPECT_EQ(REZOVUZI::ExcludeDrive(S(In("a"))), S(In("a")).SubString(2, 4096)); // below "/"
}

struct TreeProgress
{
    static inline std::vector<int64_t> transferred;
    static inline int64_t total = 0;
    static inline int* cancel = nullptr;
    static inline size_t cancelAt = 0;
};

DWORD CALLBACK RecordTree(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                          DWORD, HANDLE, HANDLE, LPVOID)
{
    TreeProgress::total = total.QuadPart;
    TreeProgress::transferred.push_back(transferred.QuadPart);
    if (TreeProgress::cancel && TreeProgress::transferred.size() == TreeProgress::cancelAt) {
        *TreeProgress::cancel = 1;
    }
    return PROGRESS_CANCEL; // ignored: only the cancel flag stops a tree copy
}

TEST_F(FileHelpersTest, TreeCopyReportsTheWholeTreeAndStopsOnCancel)
{
    Write(In("src/a"), std::string(70000, 'a'));
    Write(In("src/sub/b"), std::string(300, 'b'));
    Write(In("src/.hidden"), std::string(5, 'h'));
    Write(In("src/.svn/entries"), "skip");
    fs::create_directory_symlink(outside_, In("src/linked"));

    TreeProgress::transferred.clear();
    TreeProgress::cancel = nullptr;
    int cancel = 0;
    ASSERT_TRUE(REZOVUZI::CopyDirectory(S(In("src")), S(In("dst/deep")), RecordTree, &cancel, 0, 0));
    EXPECT_EQ(TreeProgress::total, 70305);
    ASSERT_FALSE(TreeProgress::transferred.empty());
    EXPECT_EQ(TreeProgress::transferred.back(), 70305);
    EXPECT_TRUE(std::is_sorted(TreeProgress::transferred.begin(), TreeProgress::transferred.end()));
    EXPECT_EQ(fs::file_size(In("dst/deep/a")), 70000u);
    EXPECT_EQ(fs::file_size(In("dst/deep/sub/b")), 300u);
    EXPECT_TRUE(fs::exists(In("dst/deep/.hidden")));
    EXPECT_FALSE(fs::exists(In("dst/deep/.svn")));
    EXPECT_FALSE(fs::exists(In("dst/deep/linked")));

    // The flag set during the first file's copy stops the tree.
    TreeProgress::transferred.clear();
    TreeProgress::cancel = &cancel;
    TreeProgress::cancelAt = 2;
    EXPECT_FALSE(REZOVUZI::CopyDirectory(S(In("src")), S(In("again")), RecordTree, &cancel, 0, 0));
    EXPECT_FALSE(fs::exists(In("again/a")));
    EXPECT_FALSE(fs::exists(In("again/sub/b")));

    cancel = 0;
    TreeProgress::cancel = nullptr;
    EXPECT_FALSE(REZOVUZI::CopyDirectory(S(In("src")), S(In("src/sub/inner")), nullptr, &cancel, 0, 0));
    EXPECT_FALSE(fs::exists(In("src/sub/inner")));
    EXPECT_TRUE(REZOVUZI::CopyFileW(S(In("src/a")), S(In("single")), nullptr, &cancel, 0));
    EXPECT_FALSE(
        REZOVUZI::CopyFileW(S(In("src/a")), S(In("single")), nullptr, &cancel, COPY_FILE_FAIL_IF_EXISTS));
    ExpectOutsideIntact();
}

TEST(FileHelpersTextTest, TextsOfSizesNamesAndDrives)
{
    struct Size
    {
        int64_t bytes;
        const char16_t* text;
    } sizes[] = {
        {0, u"0 bytes"},       {1023, u"1023 bytes"},    {-5, u"-5 bytes"},
        {1024, u"1 kb"},       {1048575, u"1023 kb"},    {1101005, u"1.05 Mb"},
        {1101004, u"1.04 Mb"}, // hundredths are truncated: 4.99998 gives 4
        {1048576, u"1.00 Mb"}, {1610612736, u"1.50 Gb"}, {1073741824ll * 1100, u"1100.00 Gb"},
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(REZOVUZI::MinimizeFileSize(s.bytes), s.text) << s.bytes;
    }
    struct Name
    {
        const char16_t* name;
        bool ok;
    } names[] = {{u"", true},    {u"film 1.mp4", true}, {u"a?b", false},   {u"a/b", false}, {u"a\\b", false},
                 {u"c:", false}, {u"*", false},         {u"\"q\"", false}, {u"<>", false},  {u"a|b", false}};
    for (const Name& n : names) {
        EXPECT_EQ(REZOVUZI::CheckFileName(n.name), n.ok) << Platform::Utf16ToUtf8(n.name);
    }
    EXPECT_EQ(REZOVUZI::FirstDriveFromMask(4), u'C');
    EXPECT_EQ(REZOVUZI::FirstDriveFromMask(0), u'[');
    EXPECT_EQ(REZOVUZI::FirstDriveFromMask(0x18), u'D');
    EXPECT_EQ(REZOVUZI::FirstDriveFromMask(1ul << 26), u'[');
    EXPECT_FALSE(REZOVUZI::ValidFileTime(FILETIME{0, 0}));
    EXPECT_TRUE(REZOVUZI::ValidFileTime(FILETIME{0, 1}));
    EXPECT_TRUE(REZOVUZI::ValidFileTime(FILETIME{1, 0}));
}

UnicodeString SelfPath()
{
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return UnicodeString(path);
}

TEST_F(FileHelpersTest, VersionTextsComeFromTheBinarysRecord)
{
    UnicodeString self = SelfPath();
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"CompanyName", true), u"Orbelle");
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"CompanyName", false), u"Orbelle");
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"ProductName", false), u"foundation_tests");
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"Language", false), u"English");
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"companyname", false), u"0.0.0.0"); // keys are exact
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"Version", false), u"0.0.0.0");
    EXPECT_EQ(REZOVUZI::GetVersionInfo(self, u"LegalTrademarks", false), u"0.0.0.0"); // not in the record
    EXPECT_EQ(REZOVUZI::GetVersionInfo(S(root_), u"CompanyName", false), u"0.0.0.0");
    Write(In("plain.txt"), "no record here");
    EXPECT_EQ(REZOVUZI::FileVersion(S(In("plain.txt")), true), u"0.0.0.0");

    // A copy of this binary whose record says "5.1".
    std::ifstream in(self.ToUtf8(), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UnicodeString version = REZOVUZI::FileVersion(self, false);
    std::string old = std::string("FileVersion") + '\0' + version.ToUtf8() + '\0';
    size_t at = image.find(old);
    ASSERT_NE(at, std::string::npos);
    std::string replacement = std::string("FileVersion") + '\0' + "5.1" + '\0';
    replacement.resize(old.size(), '\0'); // the record ends after it
    image.replace(at, old.size(), replacement);
    std::ofstream(In("five"), std::ios::binary) << image;

    struct Case
    {
        UnicodeString file;
        long parts;
        UnicodeString expected;
    } cases[] = {
        {S(In("five")), 1, u"5"},        {S(In("five")), 2, u"5.1"}, {S(In("five")), 3, u"5.1.0"},
        {S(In("five")), 4, u"5.1"},      {S(In("five")), 0, u"5.1"}, {self, 4, version},
        {S(In("plain.txt")), 2, u"0.0"}, // "0.0.0.0" is read as numbers too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(REZOVUZI::FileVersion(c.file, c.parts), c.expected) << c.parts;
    }
    int parts[4] = {};
    ASSERT_EQ(
        std::sscanf(version.ToUtf8().c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
    EXPECT_EQ(REZOVUZI::FileVersion(self, 2L),
              Platform::FormatInt(parts[0]) + u"." + Platform::FormatInt(parts[1]));
}

TEST_F(FileHelpersTest, TemporaryFilesAndShutdown)
{
    UnicodeString folder;
    ASSERT_TRUE(REZOVUZI::GetTempPathW(folder));
    EXPECT_EQ(folder, IncludeTrailingPathDelimiter(S(TempRoot())));
    UnicodeString a;
    UnicodeString b;
    ASSERT_TRUE(REZOVUZI::GetTempFileNameW(a));
    ASSERT_TRUE(REZOVUZI::GetTempFileNameW(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(ExtractFileName(a).SubString(1, 3), u"Qiv");
    EXPECT_EQ(ExtractFilePath(a), folder);
    EXPECT_TRUE(fs::exists(a.ToUtf8()));
    fs::remove(a.ToUtf8());
    fs::remove(b.ToUtf8());

    std::vector<std::vector<std::u16string>> runs;
    auto previous = Platform::SetPowerCommandRunner([&](const std::vector<std::u16string>& argv) {
        runs.push_back(argv);
        return true;
    });
    EXPECT_TRUE(REZOVUZI::ShutdownWindows(true, false));
    EXPECT_TRUE(REZOVUZI::ShutdownWindows(false, true));
    Platform::SetPowerCommandRunner(previous);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::u16string>{u"systemctl", u"reboot"}));
    EXPECT_EQ(runs[1], (std::vector<std::u16string>{u"systemctl", u"poweroff", u"--ignore-inhibitors"}));
}

} // namespace
