// The free space a take needs before it starts, with the volume's free bytes given through the
// query: 150 MB start FLV and MJPEG takes and refuse a lossless one, whose message asks for the
// megabytes missing.

#include "panecast/CaptureFreeSpace.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

TEST(CaptureFreeSpace, TheStartNeedsRoomForTheFormat)
{
    Application->Initialize();
    SetPanecastArguments({});
    TFormQIVPCMain form(nullptr);
    constexpr int64_t MB = 1048576;
    struct Case
    {
        int64_t free;
        int format;
        int code;
        int missingMegabytes;
        int64_t kept; // the free bytes the window keeps
    };
    const Case cases[] = {
        {150 * MB, 0, 0, 0, 150 * MB},
        {150 * MB, 1, 0, 0, 150 * MB},
        {150 * MB, 2, -6, 51, 150 * MB},
        {100 * MB, 0, 0, 0, 100 * MB},
        {100 * MB - 1, 0, -6, 1, 100 * MB - 1},
        {200 * MB, 2, 0, 0, 200 * MB},
        {0, 1, -6, 101, 0},
        {-1, 1, -6, 101, 0}, // a volume that could not be asked has no room
    };
    const UnicodeString folder = u"/media/takes/";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.free << " bytes, format " << c.format);
        UnicodeString asked;
        const int code = CheckCaptureFreeSpace(form, folder, c.format, [&](const UnicodeString& root) {
            asked = root;
            return c.free;
        });
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(folder, asked) << "the volume of the temporary folder";
        EXPECT_EQ(folder, form.FCaptureRoot);
        EXPECT_EQ(c.kept, form.FFreeBytes);
        if (c.code != 0) {
            EXPECT_EQ(u"There is not enough free space on drive /media/takes. Please free at least " +
                          IntToStr(c.missingMegabytes) +
                          u" megabytes of disk space or use 'Settings' to select another disk to save your "
                          u"video file.",
                      CaptureFreeSpaceMessage(form, folder, c.format));
        }
    }
}

TEST(CaptureFreeSpace, TheDiskIsAskedWithoutAQuery)
{
    TestSupport::ScratchFolder scratch("free-space");
    const UnicodeString folder = UnicodeString(scratch.Path().string()) + u"/";
    EXPECT_GT(DiskFreeBytesAvailable(folder), 0);
    EXPECT_EQ(-1, DiskFreeBytesAvailable(folder + u"missing/")) << "a failed query is told from none free";
}
