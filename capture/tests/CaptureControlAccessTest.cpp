// The engine's access functions over the capture control's scripted devices: device and output
// lists in the control's order, the waits while the control is busy (a scripted slow device) and
// the errors met meanwhile, the audio side of a camera, and a video file's frame and duration.

#include "ScriptedCaptureDevices.h"

#include "capture/VideoCaptureControl.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
using CaptureTests::ScriptedDevicesTest;
using Clock = std::chrono::steady_clock;

constexpr const char* kDevices = "device Studio Cam\n"
                                 "  type 2\n"
                                 "  output YUY2 640x480 30\n"
                                 "  output I420 320x240 25\n"
                                 "  output MJPG 1280x720 15\n"
                                 "device Tape Deck\n"
                                 "  type 1\n"
                                 "  output dvsd 720x576 25\n"
                                 "device Tuner Card\n"
                                 "  type 4\n"
                                 "  standard PAL_B\n"
                                 "  audio none\n";

using AccessTest = ScriptedDevicesTest;

TEST_F(AccessTest, RefreshListsTheDevicesInTheControlsOrderAndAppends)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    std::vector<CaptureDevice> list = {CaptureDevice(2, u"kept")};
    EXPECT_EQ(RefreshDeviceList(control, list), 3);
    ASSERT_EQ(list.size(), 4u);
    const std::vector<std::pair<int32_t, UnicodeString>> expected = {
        {2, u"kept"}, {2, u"Studio Cam"}, {1, u"Tape Deck"}, {4, u"Tuner Card"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i].DeviceType, expected[i].first) << i;
        EXPECT_EQ(list[i].Name, expected[i].second) << i;
    }

    // No devices: 0, and the list stays as it was.
    RewriteTable("# nothing plugged in\n");
    EXPECT_EQ(RefreshDeviceList(control, list), 0);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(AccessTest, OutputFormatsComeInOutputOrderAndTheCurrentOutputIsSelectedAgain)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    std::vector<CaptureDevice> devices;
    ASSERT_EQ(RefreshDeviceList(control, devices), 3);
    control->set_deviceNum(0);
    control->StartDevice();
    control->set_deviceOutputNum(2);
    control->ApplyDeviceSettings();
    ASSERT_EQ(control->deviceSelectedOutput(), 2);

    std::vector<CodecParam> formats;
    ReadDeviceOutputFormats(control, formats);
    ASSERT_EQ(formats.size(), 3u);
    struct Expected
    {
        int32_t width, height;
        double rate;
    };
    const Expected expected[] = {{640, 480, 30}, {320, 240, 25}, {1280, 720, 15}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(formats[i].OutputIndex, i);
        EXPECT_EQ(formats[i].Width, expected[i].width);
        EXPECT_EQ(formats[i].Height, expected[i].height);
        EXPECT_DOUBLE_EQ(formats[i].FrameRate, expected[i].rate);
        control->set_deviceOutputNum(i);
        EXPECT_EQ(formats[i].Name, control->deviceOutputName());
        EXPECT_FALSE(formats[i].CodecName.IsEmpty());
    }
    EXPECT_EQ(formats[2].FccHandler, uint32_t(Platform::FourCC("MJPG")));
    // The reading selected each output; afterwards the control's current one again.
    ReadDeviceOutputFormats(control, formats);
    EXPECT_EQ(formats.size(), 6u) << "appended, not replaced";
    EXPECT_EQ(control->deviceOutputNum(), 2);

    // An index past the last output gives nothing and selects nothing.
    control->set_deviceOutputNum(1);
    EXPECT_FALSE(GetDeviceOutputFormat(control, 3));
    EXPECT_EQ(control->deviceOutputNum(), 1);
    EXPECT_TRUE(GetDeviceOutputFormat(control, 0));
    EXPECT_EQ(control->deviceOutputNum(), 0);
}

TEST_F(AccessTest, ReadingFormatsStartsADeviceThatIsNotStarted)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    std::vector<CaptureDevice> devices;
    RefreshDeviceList(control, devices);
    control->set_deviceNum(1);
    ASSERT_FALSE(control->deviceStarted());
    std::vector<CodecParam> formats;
    ReadDeviceOutputFormats(control, formats);
    EXPECT_TRUE(control->deviceStarted());
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].FccHandler, uint32_t(Platform::FourCC("dvsd")));
    EXPECT_EQ(formats[0].Width, 720);
}

TEST_F(AccessTest, OnlyCamerasAndAVInputsHandOutTheirAudioDevice)
{
    UseTable(kDevices);
    TCVideoDxCapture4* control = MakeControl();
    std::vector<CaptureDevice> devices;
    RefreshDeviceList(control, devices);

    control->set_deviceNum(0);
    control->StartDevice();
    auto settings = GetAudioCaptureDevice(control);
    ASSERT_TRUE(settings);
    LONG size = 0;
    settings->get_sampleSize(&size);
    EXPECT_EQ(size, 16);

    control->StopDevice();
    control->set_deviceNum(1);
    control->StartDevice();
    EXPECT_FALSE(GetAudioCaptureDevice(control)) << "a DV camera";

    control->StopDevice();
    control->set_deviceNum(2);
    control->StartDevice();
    EXPECT_TRUE(GetAudioCaptureDevice(control)) << "an AV input";
}

// The reads of `operation` a scripted slow device still answers busy, read up: what a wait took
// of the reads the last start or stop gave counts its passes, however long each pass slept.
int BusyReadsLeft(TCVideoDxCapture4* control)
{
    int left = 0;
    while (control->operation() != 0) {
        ++left;
    }
    return left;
}

// A slow device keeps `operation` busy for a number of reads after each start or stop.
TEST_F(AccessTest, WaitWhileBusyWaitsForTheControlWithinItsLimit)
{
    UseTable("device Slow Cam\n  operation 5\ndevice Slower Cam\n  operation 100\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);

    // Idle on entry: at once, without sleeping. A pass sleeps 20 ms, so a wait that slept never
    // returns sooner; a busy machine may hold up any one call, so the quickest of a few counts.
    auto quickest = Clock::duration::max();
    for (int attempt = 0; attempt < 50 && quickest >= std::chrono::milliseconds(20); ++attempt) {
        const auto start = Clock::now();
        EXPECT_TRUE(WaitWhileBusy(control, 0));
        quickest = std::min(quickest, Clock::now() - start);
    }
    EXPECT_LT(quickest, std::chrono::milliseconds(20)) << "no pass slept";

    // No limit: as long as the control stays busy (five reads: the first and four passes).
    control->StartDevice();
    auto start = Clock::now();
    EXPECT_TRUE(WaitWhileBusy(control, 0));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(control->operation(), 0);

    // A limit of 100 ms ends the wait after six passes (6 x 20 > 100); it is no error.
    control->StopDevice();
    control->set_deviceNum(1);
    control->StartDevice();
    start = Clock::now();
    EXPECT_FALSE(WaitWhileBusy(control, 100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(110));
    // It took the first read and one per pass, six, of the hundred; the rest still answer busy.
    EXPECT_EQ(100 - BusyReadsLeft(control), 7) << "the limit did not end the wait";
}

TEST_F(AccessTest, AnErrorDuringTheWaitIsRaisedAsCaptureError)
{
    UseTable("device Failing Cam\n  operation 50\n  error -3 lost the link\n"
             "device Disk Cam\n  operation 50\n  error 17 \t The disk is full.\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    control->StartDevice();
    try {
        WaitWhileBusy(control, 0);
        ADD_FAILURE() << "nothing was raised";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.ErrorId, -3);
        EXPECT_EQ(e.Message(), UnicodeString(DeviceNotRespondingText) + u" ");
    }
    control->StopDevice();
    control->set_deviceNum(1);
    control->StartDevice();
    try {
        WaitForCaptureMode(control, QivCaptureModePreview);
        ADD_FAILURE() << "nothing was raised";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.ErrorId, 17);
        EXPECT_EQ(e.Message(), UnicodeString(u"The disk is full. "));
    }
    // Handed out once: the control's queue is empty now.
    int32_t code = -1;
    UnicodeString text = u"x";
    GetLastDeviceError(control, code, text);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(text.IsEmpty());
    GetLastDeviceError(nullptr, code, text);
    EXPECT_EQ(code, 0);
}

TEST_F(AccessTest, WaitForCaptureModeEndsWhenTheModeIsReached)
{
    UseTable("device Slow Cam\n  operation 200\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    control->StartDevice();
    WaitWhileBusy(control, 100);
    control->StartCapture(QivCaptureModePreview);
    WaitForCaptureMode(control, QivCaptureModePreview);
    // Of the 200 busy reads the start gave, the wait took the first and one pass's.
    EXPECT_EQ(200 - BusyReadsLeft(control), 2) << "the mode was there on the first pass";
    WaitForCaptureMode(nullptr, QivCaptureModePreview);
    control->StopCapture();
}

TEST(VideoFileTest, AFramesPictureAndTheFilesDuration)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    (void)Application;
    TestSupport::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 2;
    spec.container = ".avi";
    spec.videoCodec = "mjpeg";
    std::string error;
    const std::string clip = TestSupport::CachedClip(spec, "engine-clip", &error);
    ASSERT_FALSE(clip.empty()) << error;

    EXPECT_NEAR(GetVideoFileDuration(UnicodeString(Platform::Utf8ToUtf16(clip))), 2000.0, 80.0);
    EXPECT_EQ(GetVideoFileDuration(u""), 0.0);

    TCQivVideoFileSource source(nullptr);
    ASSERT_EQ(source.OpenFile(UnicodeString(Platform::Utf8ToUtf16(clip))), S_OK);
    std::unique_ptr<TBitmap> picture(ReadVideoFileFrame(&source));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 96);
    EXPECT_EQ(picture->Height(), 64);
    source.CloseFile();
    EXPECT_FALSE(std::unique_ptr<TBitmap>(ReadVideoFileFrame(&source))) << "no file: no picture";
}

} // namespace
