#include "components/shared/CFile.h"
#include "components/shared/CGdiPlusInit.h"
#include "components/shared/CTimeMeasurer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                  ("cfile-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    std::u16string Path(const std::string& name) const
    {
        const std::string path = (folder_ / name).string();
        return std::u16string(path.begin(), path.end());
    }
    std::vector<unsigned char> Contents(const std::string& name) const
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
};

} // namespace

TEST_F(FileTest, WritesPacketsBigEndianAndReadsThemBack)
{
    {
        CFile file;
        ASSERT_FALSE(file.CreateForWrite(Path("a.m2ts")));
        EXPECT_TRUE(file.WriteValue(0x47, 1));
        EXPECT_TRUE(file.WriteValue(0x1011, 2));
        EXPECT_TRUE(file.WriteValue(0x0A0B0C0D, 4));
        EXPECT_TRUE(file.WriteFill(0xFF, 185));
        EXPECT_EQ(file.GetBuffered(), 0); // a full packet was written at once
        EXPECT_EQ(file.GetPosition(), 192u);
        EXPECT_TRUE(file.WriteFill(0x00, 10));
        EXPECT_EQ(file.GetBuffered(), 10);
    } // destruction writes the partly filled buffer: always one whole packet
    const auto bytes = Contents("a.m2ts");
    ASSERT_EQ(bytes.size(), 384u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 7),
              (std::vector<unsigned char>{0x47, 0x10, 0x11, 0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(bytes[191], 0xFF);
    EXPECT_EQ(bytes[192], 0x00);

    CFile file;
    ASSERT_FALSE(file.OpenForRead(Path("a.m2ts")));
    EXPECT_EQ(file.GetSize(), 384u);
    BYTE head[3];
    ASSERT_TRUE(file.ReadBytes(head, 3));
    EXPECT_EQ(head[2], 0x11);
    BYTE value[4];
    ASSERT_TRUE(file.ReadReversed(value, 4));
    EXPECT_EQ(value[0], 0x0D);
    EXPECT_EQ(value[3], 0x0A);
    EXPECT_EQ(file.GetPosition(), 7u);
    std::vector<BYTE> rest(400);
    EXPECT_FALSE(file.ReadBytes(rest.data(), rest.size())); // beyond the end: nothing consumed
    EXPECT_EQ(file.GetPosition(), 7u);
}

TEST_F(FileTest, SeekLimits)
{
    std::ofstream(folder_ / "s.bin", std::ios::binary) << std::string(100, 'x');
    CFile file;
    EXPECT_EQ(file.Seek(0), 1); // no file
    ASSERT_FALSE(file.OpenForRead(Path("s.bin")));
    struct Case
    {
        uint64_t position;
        int result;
    };
    for (const Case c : {Case{99, 0}, Case{100, 1}, Case{101, 1}, Case{0, 0}, Case{0x100000000ull, 1}}) {
        EXPECT_EQ(file.Seek(c.position), c.result) << c.position;
    }
    EXPECT_EQ(file.GetPosition(), 0u);
}

TEST_F(FileTest, OpenAndCreateFailures)
{
    CFile file;
    EXPECT_TRUE(file.OpenForRead(Path("missing.m2ts")));
    EXPECT_EQ(file.GetSize(), 0u);
    // A file where a folder should be.
    std::ofstream(folder_ / "plain") << "x";
    EXPECT_TRUE(file.CreateForWrite(Path("plain/inside.m2ts")));
    EXPECT_FALSE(file.WriteValue(1, 1) && file.WriteFill(0, 191));
    // An existing file is replaced; a file created and closed without writes is empty.
    std::ofstream(folder_ / "old.m2ts") << std::string(500, 'x');
    {
        CFile replaced;
        ASSERT_FALSE(replaced.CreateForWrite(Path("old.m2ts")));
    }
    EXPECT_TRUE(Contents("old.m2ts").empty());
}

TEST_F(FileTest, ReadOnlyFolderRefusesTheFile)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "a read-only folder is writable for root";
    }
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    CFile file;
    EXPECT_TRUE(file.CreateForWrite(Path("menu.m2ts")));
}

TEST_F(FileTest, FullDeviceGivesAFailingResult)
{
    CFile file;
    ASSERT_FALSE(file.CreateForWrite(u"/dev/full"));
    bool allWritten = true;
    for (int i = 0; i < 100 && allWritten; ++i) { // beyond any stdio buffer
        allWritten = file.WriteFill(0x47, 192);
    }
    EXPECT_TRUE(file.Close() || !allWritten);
    EXPECT_TRUE(file.HasFailed());
}

// The stopwatch reads the monotonic clock as std::chrono::steady_clock does: a reading taken right
// after a start or a restart is no more than the steady time measured around the two calls (a
// stopwatch that kept an older start would be 30 ms or more over it, at any machine speed).
TEST(TimeMeasurerTest, StartsNearZeroAndCounts)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    constexpr double kRounding = 0.001; // the reading's float and the clocks' reading order
    auto before = Clock::now();
    CTimeMeasurer timer;
    double read = timer.GetSeconds();
    EXPECT_GE(read, 0.0);
    EXPECT_LE(read, seconds(Clock::now() - before) + kRounding);
    usleep(30000);
    EXPECT_GE(timer.GetSeconds(), 0.029f);
    before = Clock::now();
    timer.Restart();
    read = timer.GetSeconds();
    EXPECT_GE(read, 0.0);
    EXPECT_LE(read, seconds(Clock::now() - before) + kRounding);
}

TEST(GdiPlusInitTest, StartsAndShutsDown)
{
    CGdiPlusInit init;
    EXPECT_FALSE(init.IsStarted());
    EXPECT_TRUE(init.Init());
    EXPECT_TRUE(init.IsStarted());
}
