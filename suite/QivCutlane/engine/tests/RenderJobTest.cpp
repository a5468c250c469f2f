// Reading a render-job document: whole-number attributes written as numbers beyond what a
// 64-bit integer holds take the end of their range, so the limits of each field still apply
// (converting such a number directly is undefined).

#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Qiv::RenderJob Read(const std::string& xml)
{
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(Platform::Utf8ToUtf16(xml), job, error)) << Platform::Utf16ToUtf8(error);
    return job;
}

} // namespace

TEST(RenderJobTest, IntegersBeyondTheirTypeTakeTheLimitsOfTheirField)
{
    const Qiv::RenderJob job = Read(
        "<Cutlane><MultiSource><SingleSource><VideoSources>"
        "<VideoSource FilePath=\"/a.mp4\" AudioTrack=\"-2e+118\" VideoTrack=\"2e+118\" EndTime=\"1000\"/>"
        "</VideoSources><DestinationFormat><VideoFormat Width=\"1e300\" Height=\"-1e300\" "
        "Bitrate=\"9.3e18\"/><AudioFormat SampleRate=\"3e19\" Channels=\"2.5\"/></DestinationFormat>"
        "</SingleSource></MultiSource><Destination FilePath=\"/b.mp4\" FileType=\"-1e40\"/></Cutlane>");
    ASSERT_EQ(job.mainSources.size(), 1u);
    EXPECT_EQ(job.mainSources[0].audioTrack, -1);
    EXPECT_EQ(job.mainSources[0].videoTrack, 1000);
    EXPECT_EQ(job.video.width, 16384);
    EXPECT_EQ(job.video.height, 0);
    EXPECT_EQ(job.video.bitrate, 9223372036854775807LL);
    EXPECT_EQ(job.audio.sampleRate, 384000);
    EXPECT_EQ(job.audio.channels, 2);
    EXPECT_EQ(job.fileType, -1);
}
