// The capture program's disk, duration, shell-folder and power functions.

#include "capture/CaptureUseful.h"

#include "foundation/QivRegistry.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char16_t* const kShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(CaptureUsefulTest, NetworkPathsStartWithTwoBackslashes)
{
    const struct
    {
        const char16_t* path;
        bool network;
    } cases[] = {
        {u"\\\\server\\share\\a.avi", true},
        {u"\\\\", true},
        {u"\\a.avi", false},
        {u"C:\\a.avi", false},
        {u"\\", false},
        {u"", false},
        {u"/home/a.avi", false},
        {u"a\\\\b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XU_Useful::IsNetworkPath(c.path), c.network) << UnicodeString(c.path);
    }
}

TEST(CaptureUsefulTest, DurationsPrintTruncatedAndUnwrappedHours)
{
    const struct
    {
        double ms;
        const char16_t* text;
    } cases[] = {
        {0, u"00:00:00"},       {999.9, u"00:00:00"},      {3723000, u"01:02:03"},  {3723999, u"01:02:03"},
        {3599999, u"00:59:59"}, {360000000, u"100:00:00"}, {86399000, u"23:59:59"}, {90061500.5, u"25:01:01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XU_Useful::MillisecondsToTimeText(c.ms), UnicodeString(c.text)) << c.ms;
    }
}

TEST(CaptureUsefulTest, DiskMeasuresOfTheSpecialPathForms)
{
    const struct
    {
        const char16_t* path;
        int64_t freeBytes;
        int64_t totalBytes;
    } cases[] = {
        {u"", 0, 0},
        {u"\\a.avi", 209715200, 0},
        // The share is not reachable as a host path: both calls fail and measure 0.
        {u"\\\\server\\share\\a.avi", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XU_Useful::DiskFreeBytes(c.path), c.freeBytes) << UnicodeString(c.path);
        EXPECT_EQ(XU_Useful::DiskTotalBytes(c.path), c.totalBytes) << UnicodeString(c.path);
    }
}

TEST(CaptureUsefulTest, DiskOfAFolderIsTheMountHoldingIt)
{
    TestSupport::ScratchFolder folder("capture-useful");
    const UnicodeString path = UnicodeString(folder.Path().string()) + u"/video";
    ULARGE_INTEGER total{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(UnicodeString(folder.Path().string()).c_str(), nullptr, &total, nullptr));
    // A file not yet written is measured on the mount that will hold it.
    std::ofstream(folder.File("video")) << "x";
    EXPECT_EQ(XU_Useful::DiskTotalBytes(path), int64_t(total.QuadPart));
    EXPECT_GT(XU_Useful::DiskFreeBytes(path), 0);
    EXPECT_LE(XU_Useful::DiskFreeBytes(path), int64_t(total.QuadPart));
    // No mount holds a relative path: the disk does not exist.
    EXPECT_EQ(XU_Useful::DiskTotalBytes(u"C:\\video"), -1);
}

TEST(CaptureUsefulTest, FileSizeOfTheFirstMatch)
{
    TestSupport::ScratchFolder folder("capture-useful");
    std::ofstream(folder.File("clip.avi"), std::ios::binary) << std::string(1234, 'a');
    const UnicodeString base = UnicodeString(folder.Path().string());
    EXPECT_EQ(XU_Useful::FileSize64(base + u"/clip.avi"), 1234u);
    EXPECT_EQ(XU_Useful::FileSize64(base + u"/*.avi"), 1234u);
    EXPECT_EQ(XU_Useful::FileSize64(base + u"/none.avi"), 0u);
    EXPECT_EQ(XU_Useful::FileSize64(u""), 0u);
}

TEST(CaptureUsefulTest, ShellFolderGetsOneTrailingDelimiter)
{
    // Before anything is stored the user's own folder answers.
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"My Video"), UnicodeString(std::getenv("HOME")) + u"/Videos/");
    QivRegistry folders(HKEY_CURRENT_USER, kShellFolders);
    folders.WriteString(u"My Video", u"/home/me/Videos");
    folders.WriteString(u"My Pictures", u"/home/me/Pictures\\");
    folders.WriteString(u"Personal", u"/home/me/");
    folders.WriteString(u"Empty", u"");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"My Video"), u"/home/me/Videos/");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Personal"), u"/home/me/");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"My Pictures"), u"/home/me/Pictures\\");
    // A missing or empty value is no folder, not a lone backslash.
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Missing"), u"");
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Empty"), u"");
}

TEST(CaptureUsefulTest, ShellFolderReadsAtMost520Bytes)
{
    QivRegistry folders(HKEY_CURRENT_USER, kShellFolders);
    const UnicodeString longest(std::u16string(258, u'a') + u"\\");
    folders.WriteString(u"Longest", longest);
    folders.WriteString(u"TooLong", UnicodeString(std::u16string(260, u'b')));
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Longest"), longest);
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"TooLong"), u"");

    // A value stored without its terminating NUL fills the whole buffer and still ends in it.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::u16string full(260, u'c');
    ASSERT_EQ(
        RegSetValueExW(key, u"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(full.data()), 520),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(XU_Useful::AxGetShellFolder(u"Unterminated"), UnicodeString(full + u"/"));
}

TEST(CaptureUsefulTest, PowerRequestsGoThroughTheRunner)
{
    std::vector<std::vector<std::u16string>> runs;
    bool answer = true;
    auto previous = Platform::SetPowerCommandRunner([&](const std::vector<std::u16string>& argv) {
        runs.push_back(argv);
        return answer;
    });
    EXPECT_TRUE(XU_Useful::ShutdownComputer());
    EXPECT_TRUE(XU_Useful::SleepComputer());
    answer = false;
    EXPECT_FALSE(XU_Useful::ShutdownComputer());
    EXPECT_FALSE(XU_Useful::SleepComputer());
    Platform::SetPowerCommandRunner(previous);
    ASSERT_EQ(runs.size(), 4u);
    // The shutdown is not forced past the programs that hold it off.
    EXPECT_EQ(runs[0], (std::vector<std::u16string>{u"systemctl", u"poweroff"}));
    EXPECT_EQ(runs[1].at(1), u"hibernate");
}

} // namespace
