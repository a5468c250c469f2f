// What the writer reports of a drive's medium: the disc types of the media profiles, and the
// image drive's medium.

#include "suite/QivDiscWriter4Lib/DiscDrives.h"
#include "suite/QivDiscWriter4Lib/QivDiscWriter4Lib.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(DiscDrivesTest, MediaProfilesGiveTheirDiscTypes)
{
    const std::pair<int, LONG> cases[] = {
        {0x08, QivDiscCdRom},      {0x09, QivDiscCdR},        {0x0a, QivDiscCdRw},
        {0x10, QivDiscDvdRom},     {0x11, QivDiscDvdMinusR},  {0x12, QivDiscDvdRam},
        {0x13, QivDiscDvdMinusRw}, {0x14, QivDiscDvdMinusRw}, {0x15, QivDiscDvdMinusRDl},
        {0x1a, QivDiscDvdPlusRw},  {0x1b, QivDiscDvdPlusR},   {0x2a, QivDiscDvdPlusRwDl},
        {0x2b, QivDiscDvdPlusRDl}, {0x40, QivDiscBdRom},      {0x41, QivDiscBdR},
        {0x43, QivDiscBdRe},       {0x00, QivDiscUnknown},    {0xffff, QivDiscUnknown},
    };
    for (const auto& [profile, type] : cases) {
        EXPECT_EQ(DiscDrives::DiscTypeOfProfile(profile), type) << std::hex << profile;
    }
}

TEST(DiscDrivesTest, AnImageIsBlankUntilItHoldsBytesAndTakesTheSizeLimit)
{
    TestSupport::ScratchFolder scratch("discdrives");
    std::string image = scratch.File("disc.iso");
    DiscDrives::Media missing = DiscDrives::ReadImage(image, 0);
    EXPECT_EQ(missing.discType, QivDiscDvdPlusRw);
    EXPECT_EQ(missing.state, QivDiscStateEmpty);
    EXPECT_GT(missing.capacitySectors, 0);

    std::ofstream(image) << std::string(5000, 'x');
    DiscDrives::Media written = DiscDrives::ReadImage(image, 2048 * 100);
    EXPECT_EQ(written.state, QivDiscStateClosed);
    EXPECT_EQ(written.usedBytes, 5000);
    EXPECT_EQ(written.capacitySectors, 100);
}
