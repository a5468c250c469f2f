#include "platform/vcl/SysUtilsFiles.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class SysUtilsFilesTest : public ::testing::Test
{
protected:
    UnicodeString In(const std::string& name) const { return UnicodeString(root_ + "/" + name); }
    void Write(const std::string& name) const { std::ofstream(root_ + "/" + name) << "data"; }

    TestSupport::ScratchFolder scratch_{"sysutilsfiles"};
    std::string root_ = scratch_.Path().string();
};

TEST_F(SysUtilsFilesTest, ExistenceOfFilesFoldersAndLinks)
{
    Write("file");
    fs::create_directory(root_ + "/folder");
    fs::create_symlink(root_ + "/file", root_ + "/filelink");
    fs::create_directory_symlink(root_ + "/folder", root_ + "/folderlink");
    struct Case
    {
        const char* name;
        bool file;
        bool folder;
    } cases[] = {{"file", true, false},       {"folder", false, true},   {"filelink", true, false},
                 {"folderlink", false, true}, {"missing", false, false}, {"folder/", false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(In(c.name)), c.file) << c.name;
        EXPECT_EQ(DirectoryExists(In(c.name)), c.folder) << c.name;
    }
    EXPECT_EQ(FileGetAttr(In("file")), faNormal);
    EXPECT_EQ(FileGetAttr(In("folderlink")), faDirectory | faSymLink);
    EXPECT_EQ(FileGetAttr(In("missing")), -1);
    TDateTime age = 0;
    EXPECT_TRUE(FileAge(In("file"), age));
    EXPECT_NEAR(age, Now(), 1.0);
    EXPECT_FALSE(FileAge(In("folder"), age));
}

TEST_F(SysUtilsFilesTest, FoldersAreMadeRenamedAndRemoved)
{
    EXPECT_TRUE(ForceDirectories(In("a/b/c/")));
    EXPECT_TRUE(DirectoryExists(In("a/b/c")));
    EXPECT_TRUE(ForceDirectories(In("a/b")));
    EXPECT_THROW(ForceDirectories(u""), EInOutError);
    Write("a/blocker");
    EXPECT_FALSE(ForceDirectories(In("a/blocker/sub")));
    EXPECT_FALSE(CreateDir(In("a")));
    EXPECT_FALSE(RemoveDir(In("a")));
    EXPECT_TRUE(RemoveDir(In("a/b/c")));

    Write("one");
    Write("two");
    EXPECT_FALSE(RenameFile(In("one"), In("two"))); // never replaces
    EXPECT_TRUE(RenameFile(In("one"), In("three")));
    EXPECT_TRUE(FileExists(In("three")));
    EXPECT_TRUE(DeleteFile(In("three")));
    EXPECT_FALSE(DeleteFile(In("three")));
    EXPECT_FALSE(DeleteFile(In("a"))); // a folder is not a file
}

TEST_F(SysUtilsFilesTest, SearchesFindHiddenEntriesAndFoldersOnlyWhenAsked)
{
    Write("visible");
    Write(".hidden");
    fs::create_directory(root_ + "/folder");
    auto names = [&](int attr) {
        std::set<std::string> found;
        TSearchRec rec;
        if (FindFirst(In("*.*"), attr, rec) == 0) {
            do {
                found.insert(rec.Name.ToUtf8());
            } while (FindNext(rec) == 0);
            FindClose(rec);
        }
        return found;
    };
    EXPECT_EQ(names(0), (std::set<std::string>{"visible"}));
    EXPECT_EQ(names(faHidden), (std::set<std::string>{"visible", ".hidden"}));
    EXPECT_EQ(names(faDirectory), (std::set<std::string>{".", "..", "visible", "folder"}));
    EXPECT_EQ(names(faAnyFile), (std::set<std::string>{".", "..", "visible", ".hidden", "folder"}));

    TSearchRec rec;
    EXPECT_EQ(FindFirst(In("*.none"), faAnyFile, rec), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(FindFirst(In("visible"), faAnyFile, rec), 0);
    EXPECT_EQ(rec.Size, 4);
    EXPECT_NE(rec.Time, 0);
    FindClose(rec);
}

TEST_F(SysUtilsFilesTest, ExpandedNamesAreAbsoluteAndResolved)
{
    ASSERT_TRUE(SetCurrentDir(UnicodeString(root_)));
    struct Case
    {
        const char16_t* name;
        std::string expected;
    } cases[] = {
        {u"film.mp4", root_ + "/film.mp4"},
        {u"./a/../b", root_ + "/b"},
        {u"/x/./y/../z", "/x/z"},
        {u"/../..", "/"},
        {u"/a/b/", "/a/b/"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandFileName(c.name).ToUtf8(), c.expected) << UnicodeString(c.name).ToUtf8();
    }
    EXPECT_EQ(fs::path(GetCurrentDir().ToUtf8()), fs::path(root_));
    ASSERT_TRUE(SetCurrentDir(u"/"));
}

} // namespace
