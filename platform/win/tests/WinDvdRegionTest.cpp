// The drive region over DVD_AUTH: a fake drive in place of the device node sees the records the
// calls send and answers as the CD-ROM driver passes a drive's answer back.

#include "platform/win/WinDvdRegion.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <linux/cdrom.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a drive keeps of its region and how it answers.
struct Drive
{
    int type = 0;                 // the RPC state's type code
    int vendorResets = 4;         // vra
    int userChanges = 5;          // ucca
    unsigned char refused = 0xFF; // region mask: a bit set for each region it will not play
    int scheme = 1;               // RPC phase II
    int refuseSetWith = 0;        // an errno the drive's set answers with
    int refuseOpenWith = 0;       // an errno opening the node fails with
    std::vector<unsigned long> requests;
    std::vector<dvd_authinfo> sent; // the records as they arrived
    std::vector<std::string> opened;
};

class FakeDrive : public Platform::DeviceControl
{
public:
    explicit FakeDrive(Drive& drive) : drive_(drive) {}
    int Control(unsigned long request, void* argument) override
    {
        drive_.requests.push_back(request);
        auto* info = static_cast<dvd_authinfo*>(argument);
        drive_.sent.push_back(*info);
        if (request != DVD_AUTH) {
            errno = ENOTTY;
            return -1;
        }
        switch (info->type) {
        case DVD_LU_SEND_RPC_STATE:
            std::memset(info, 0, sizeof(*info));
            info->lrpcs.type = static_cast<__u8>(drive_.type);
            info->lrpcs.vra = static_cast<__u8>(drive_.vendorResets);
            info->lrpcs.ucca = static_cast<__u8>(drive_.userChanges);
            info->lrpcs.region_mask = drive_.refused;
            info->lrpcs.rpc_scheme = static_cast<__u8>(drive_.scheme);
            return 0;
        case DVD_HOST_SEND_RPC_STATE:
            if (drive_.refuseSetWith != 0 || drive_.userChanges == 0) {
                // The drive answers the command with a check condition; the driver says EIO.
                errno = drive_.refuseSetWith != 0 ? drive_.refuseSetWith : EIO;
                return -1;
            }
            drive_.refused = info->hrpcs.pdrc;
            drive_.userChanges -= 1;
            drive_.type = drive_.userChanges == 0 ? 3 : 1;
            return 0;
        default:
            errno = EINVAL;
            return -1;
        }
    }

private:
    Drive& drive_;
};

class WinDvdRegionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = Platform::SetDeviceOpener(
            [this](const std::string& path) -> std::unique_ptr<Platform::DeviceControl> {
                drive.opened.push_back(path);
                if (drive.refuseOpenWith != 0) {
                    errno = drive.refuseOpenWith;
                    return nullptr;
                }
                return std::make_unique<FakeDrive>(drive);
            });
    }
    void TearDown() override { Platform::SetDeviceOpener(previous_); }

    Drive drive;

private:
    Platform::DeviceOpener previous_;
};

} // namespace

TEST_F(WinDvdRegionTest, TheStateIsAskedWithOneRecordAndReadFromTheAnswer)
{
    struct Case
    {
        const char* name;
        int type, vra, ucca;
        unsigned char refused;
        int scheme;
        Platform::DriveRegion::State state;
        int region;
        unsigned char playable;
    } cases[] = {
        {"no region set", 0, 4, 5, 0xFF, 1, Platform::DriveRegion::NoRegion, 0, 0x00},
        {"region 2 with changes left", 1, 4, 3, 0xFD, 1, Platform::DriveRegion::RegionSet, 2, 0x02},
        {"region 8 for good", 3, 0, 0, 0x7F, 1, Platform::DriveRegion::Permanent, 8, 0x80},
        {"a drive that plays every region", 0, 0, 0, 0x00, 0, Platform::DriveRegion::NoRegion, 0, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive = Drive{};
        drive.type = c.type;
        drive.vendorResets = c.vra;
        drive.userChanges = c.ucca;
        drive.refused = c.refused;
        drive.scheme = c.scheme;
        Platform::DriveRegion region;
        ASSERT_EQ(Platform::QueryDriveRegion("/dev/sr1", region), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(drive.sent.size(), 1u);
        EXPECT_EQ(drive.opened, std::vector<std::string>{"/dev/sr1"});
        EXPECT_EQ(drive.requests[0], static_cast<unsigned long>(DVD_AUTH));
        dvd_authinfo expected{};
        expected.type = DVD_LU_SEND_RPC_STATE;
        EXPECT_EQ(std::memcmp(&drive.sent[0], &expected, sizeof(expected)), 0);
        EXPECT_EQ(region.state, c.state);
        EXPECT_EQ(region.region, c.region);
        EXPECT_EQ(region.playable, c.playable);
        EXPECT_EQ(region.userChangesLeft, c.ucca);
        EXPECT_EQ(region.vendorResetsLeft, c.vra);
        EXPECT_EQ(region.enforced, c.scheme == 1);
    }
}

TEST_F(WinDvdRegionTest, ASetSendsTheMaskOfTheOtherRegionsAndUsesAChange)
{
    drive.userChanges = 2;
    for (int wanted : {1, 5, 8}) {
        SCOPED_TRACE(wanted);
        drive.sent.clear();
        drive.userChanges = 2;
        ASSERT_EQ(Platform::SetDriveRegion("/dev/sr0", wanted), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(drive.sent.size(), 1u);
        dvd_authinfo expected{};
        expected.type = DVD_HOST_SEND_RPC_STATE;
        expected.hrpcs.pdrc = static_cast<__u8>(~(1u << (wanted - 1)));
        EXPECT_EQ(std::memcmp(&drive.sent[0], &expected, sizeof(expected)), 0);
        Platform::DriveRegion region;
        ASSERT_EQ(Platform::QueryDriveRegion("/dev/sr0", region), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(region.region, wanted);
        EXPECT_EQ(region.userChangesLeft, 1);
        EXPECT_EQ(region.state, Platform::DriveRegion::RegionSet);
    }
}

TEST_F(WinDvdRegionTest, RefusalsAndBadNumbersAreErrors)
{
    // A number outside 1 to 8 never reaches the drive.
    for (int wrong : {0, 9, -1}) {
        EXPECT_EQ(Platform::SetDriveRegion("/dev/sr0", wrong), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_TRUE(drive.sent.empty());

    // A drive with no changes left refuses, and keeps its region.
    drive.userChanges = 0;
    drive.type = 3;
    drive.refused = 0xFE;
    EXPECT_NE(Platform::SetDriveRegion("/dev/sr0", 2), static_cast<DWORD>(ERROR_SUCCESS));
    Platform::DriveRegion region;
    ASSERT_EQ(Platform::QueryDriveRegion("/dev/sr0", region), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(region.region, 1);
    EXPECT_EQ(region.state, Platform::DriveRegion::Permanent);

    // A refused set with changes left, a device that is no DVD drive, a node that cannot be opened.
    drive = Drive{};
    drive.refuseSetWith = EIO;
    EXPECT_EQ(Platform::SetDriveRegion("/dev/sr0", 3), Platform::Win32ErrorFromErrno(EIO));
    EXPECT_EQ(drive.userChanges, 5);
    drive.refuseSetWith = 0;
    for (int notDvd : {ENOSYS, ENOTTY}) {
        drive.refuseSetWith = notDvd;
        EXPECT_EQ(Platform::SetDriveRegion("/dev/sr0", 3), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    }
    drive.refuseOpenWith = EACCES;
    EXPECT_EQ(Platform::QueryDriveRegion("/dev/sr0", region), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    drive.refuseOpenWith = ENOENT;
    EXPECT_EQ(Platform::SetDriveRegion("/dev/sr0", 3), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WinDvdRegionDevice, TheDriveOfAPathIsTheBlockDeviceOfItsDiscMount)
{
    TestSupport::ScratchFolder scratch("dvd-region");
    namespace fs = std::filesystem;
    fs::create_directories(scratch.Path() / "disc" / "VIDEO_TS");
    fs::create_directories(scratch.Path() / "disk");
    const std::string root = fs::canonical(scratch.Path()).string();
    {
        std::ofstream table(scratch.Path() / "mountinfo");
        table << "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        table << "30 20 250:7 / " << root << "/disc ro - udf /dev/sr7 ro\n";
        table << "31 20 8:17 / " << root << "/disk rw - ext4 /dev/sdb1 rw\n";
    }
    const std::string previous = Platform::SetMountInfoFile((scratch.Path() / "mountinfo").string());
    const std::string device = Platform::DriveDeviceOfPath(Platform::Utf8ToUtf16(root + "/disc/VIDEO_TS"));
    // The kernel names the device numbers where it knows them; otherwise their node under /dev/block.
    std::string named = "/dev/block/250:7";
    std::ifstream uevent("/sys/dev/block/250:7/uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line.rfind("DEVNAME=", 0) == 0) {
            named = "/dev/" + line.substr(8);
        }
    }
    EXPECT_EQ(device, named);
    EXPECT_EQ(Platform::DriveDeviceOfPath(Platform::Utf8ToUtf16(root + "/disk")), "");
    EXPECT_EQ(Platform::DriveDeviceOfPath(u"relative/path"), "");
    Platform::SetMountInfoFile(previous);
}
