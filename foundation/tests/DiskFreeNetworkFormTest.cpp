// Free space of a path in the network form ("\\server\share\..."): a fixed answer, given before
// anything is asked, so neither the current folder nor the machine's mounts play a part. (A path
// on a network mount gets the same answer, found from the mount table; FileHelpersTest shows it.)

#include "foundation/FileHelpers.h"

#include "platform/win/WinDisk.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A machine without network mounts and without a current folder: the mount table is a fixture
// that lists "/" alone, as a local disc, and the current folder is one that was removed. Every
// question about free space is then answered from "/", with its real free space. Both come back
// at the end.
class NoNetworkAnywhere
{
public:
    NoNetworkAnywhere()
    {
        char cwd[PATH_MAX];
        previousFolder_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = fs::path(tmp && *tmp ? tmp : "/tmp");
        const fs::path gone = base / ("disk-free-gone-" + std::to_string(getpid()));
        mountInfo_ = base / ("disk-free-mountinfo-" + std::to_string(getpid()));
        std::ofstream(mountInfo_) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        previousMounts_ = Platform::SetMountInfoFile(mountInfo_.string());
        fs::create_directories(gone);
        removedFolder_ = chdir(gone.c_str()) == 0 && fs::remove(gone);
    }
    ~NoNetworkAnywhere()
    {
        Platform::SetMountInfoFile(previousMounts_);
        std::error_code ignored;
        fs::remove(mountInfo_, ignored);
        if (chdir(previousFolder_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previousFolder_;
        }
    }
    bool Ready() const { return removedFolder_; }

private:
    std::string previousFolder_;
    std::string previousMounts_;
    fs::path mountInfo_;
    bool removedFolder_ = false;
};

TEST(DiskFreeNetworkFormTest, TheNetworkFormGetsTheFixedAnswerWithoutAsking)
{
    NoNetworkAnywhere machine;
    ASSERT_TRUE(machine.Ready());
    // A path that is asked about gets the real free space of "/", which is not the fixed value
    // (when it happens to be, the comparison below would prove nothing).
    const int64_t asked = REZOVUZI::DiskFree(u"server/share/x");
    ASSERT_GT(asked, 0);
    if (asked == 209715200) {
        GTEST_SKIP() << "the root's free space is the fixed value itself";
    }
    for (const char16_t* path :
         {u"\\\\server\\share\\x", u"\\\\SERVER\\Share\\films\\cut.mp4", u"\\\\server", u"\\x"}) {
        EXPECT_EQ(REZOVUZI::DiskFree(path), 209715200) << Platform::Utf16ToUtf8(path);
    }
}

} // namespace
