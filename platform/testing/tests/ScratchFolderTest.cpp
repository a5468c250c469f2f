#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(ScratchFolderTest, LivesUnderTmpdirAndIsRemovedWithItsContents)
{
    fs::path kept;
    {
        TestSupport::ScratchFolder folder("scratch-test");
        kept = folder.Path();
        ASSERT_TRUE(fs::is_directory(kept));
        EXPECT_EQ(kept.parent_path(), TestSupport::ScratchFolder::TempRoot());
        EXPECT_EQ(kept.filename().string().rfind("scratch-test.", 0), 0u);
        fs::create_directories(kept / "sub" / "deeper");
        std::ofstream(folder.File("sub/deeper/file.txt")) << "x";
        TestSupport::ScratchFolder other("scratch-test");
        EXPECT_NE(other.Path(), kept);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchFolderTest, AMovedFolderIsRemovedOnceByItsNewOwner)
{
    fs::path kept;
    TestSupport::ScratchFolder target("scratch-target");
    const fs::path replaced = target.Path();
    {
        TestSupport::ScratchFolder source("scratch-source");
        kept = source.Path();
        target = std::move(source);
    }
    EXPECT_FALSE(fs::exists(replaced));
    EXPECT_TRUE(fs::is_directory(kept));
    EXPECT_EQ(target.Path(), kept);
}

TEST(ScratchFolderTest, ClearEmptiesButKeepsTheFolder)
{
    TestSupport::ScratchFolder folder;
    std::ofstream(folder.File("a")) << "a";
    fs::create_directory(folder.Path() / "b");
    folder.Clear();
    EXPECT_TRUE(fs::is_directory(folder.Path()));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

} // namespace
