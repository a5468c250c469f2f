// The engine's two worker threads against the capture control's scripted devices: the error
// poll hands each error once to the user-interface thread (a device removed during preview
// among them), and the snapshot thread brings back a picture of the running preview.

#include "ScriptedCaptureDevices.h"

#include "capture/TCaptureExecuteThread.h"
#include "capture/TSnapShotThread.h"
#include "capture/VideoCaptureControl.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/win/WinString.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
using TestSupport::PumpUntil;

using ErrorPollTest = CaptureTests::ScriptedDevicesTest;

TEST_F(ErrorPollTest, AThreadWithoutControlEndsAtOnce)
{
    TCaptureExecuteThread thread(true, nullptr);
    int errors = 0;
    thread.OnError = [&] { ++errors; };
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return thread.Finished(); }, 30000));
    EXPECT_EQ(thread.Polls(), 0);
    EXPECT_EQ(errors, 0);
}

// Each error reaches OnError once on the user-interface thread; the same error read again at the
// next poll is not reported again until a poll reads another error or none.
TEST_F(ErrorPollTest, EachErrorIsHandedOverOnceOnTheUserInterfaceThread)
{
    UseTable("device Noisy Cam\n  error 17 The disk is full.\n  error 17 The disk is full.\n"
             "  error 23 \tThe file cannot be written. \n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    std::vector<std::pair<int32_t, UnicodeString>> reported;
    bool onMainThread = true;
    TCaptureExecuteThread thread(true, control);
    thread.OnError = [&] {
        onMainThread = onMainThread && TThread::IsMainThread();
        reported.emplace_back(thread.ErrorCode, thread.ErrorText);
    };
    thread.Start();
    {
        CaptureWaitHolder hold(EngineLock());
        control->StartDevice();
    }
    ASSERT_TRUE(PumpUntil([&] { return reported.size() >= 2; }, 30000));
    // Five polls more, each of which would have reported the error again.
    const int polls = thread.Polls();
    ASSERT_TRUE(PumpUntil([&] { return thread.Polls() > polls + 5; }, 30000));
    const std::vector<std::pair<int32_t, UnicodeString>> expected = {{17, u"The disk is full."},
                                                                     {23, u"The file cannot be written."}};
    EXPECT_EQ(reported, expected);
    EXPECT_TRUE(onMainThread);

    // Cleared in between: the same error again is a new report.
    control->StopDevice();
    {
        CaptureWaitHolder hold(EngineLock());
        control->StartDevice();
    }
    ASSERT_TRUE(PumpUntil([&] { return reported.size() >= 4; }, 30000));
    EXPECT_EQ(reported[2].first, 17);
    EXPECT_EQ(reported[3].first, 23);
    thread.Terminate();
    thread.WaitFor();
}

TEST_F(ErrorPollTest, WithoutAHandlerErrorsAreReadAndDropped)
{
    UseTable("device Noisy Cam\n  error 17 The disk is full.\n  error 5 Another one.\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    control->StartDevice();
    TCaptureExecuteThread thread(false, control);
    ASSERT_TRUE(PumpUntil([&] { return thread.Polls() >= 3; }, 30000));
    thread.Terminate();
    thread.WaitFor();
    int32_t code = -1;
    UnicodeString text;
    GetLastDeviceError(control, code, text);
    EXPECT_EQ(code, 0) << "the poll took them off the queue";
}

TEST_F(ErrorPollTest, ADeviceRemovedDuringPreviewReachesOnError)
{
    UseTable("device Fake Cam\n  output I420 320x240 25\ndevice Other Cam\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    control->StartDevice();
    control->StartCapture(QivCaptureModePreview);
    ASSERT_EQ(control->captureMode(), QivCaptureModePreview);
    std::vector<std::pair<int32_t, UnicodeString>> reported;
    TCaptureExecuteThread thread(true, control);
    thread.OnError = [&] { reported.emplace_back(thread.ErrorCode, thread.ErrorText); };
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return thread.Polls() >= 2; }, 30000));
    EXPECT_TRUE(reported.empty());

    RewriteTable("device Other Cam\n");
    ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }, 30000)) << "no error reached OnError";
    EXPECT_EQ(reported[0].first, QivErrorDeviceNotResponding);
    EXPECT_EQ(reported[0].second, UnicodeString(u"The capture device was removed."));
    // The engine turns it into its error with the fixed text.
    try {
        RaiseDeviceError(reported[0].first, reported[0].second);
        ADD_FAILURE() << "nothing was raised";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e.Message(), UnicodeString(DeviceNotRespondingText) + u" ");
    }
    thread.Terminate();
    thread.WaitFor();
}

// --- Snapshots ---

using SnapshotTest = CaptureTests::ScriptedDevicesTest;

// Colours of the test picture's bars along its top rows at 320 x 240 (red, green dimmed; yellow,
// blue, magenta, cyan full). The picture's moving parts cross one of these points at a time for
// a frame or two, so one point may disagree.
struct BarPoint
{
    int x, y;
    int r, g, b;
};
constexpr BarPoint kBars[] = {
    {30, 3, 62, 0, 0},   {70, 3, 0, 62, 0},     {130, 3, 253, 253, 0},
    {170, 3, 0, 0, 254}, {230, 3, 254, 0, 253}, {290, 3, 0, 255, 255},
};

int MatchingBars(TBitmap* picture, std::string& report)
{
    int matching = 0;
    for (const BarPoint& p : kBars) {
        const TColor c = picture->Canvas()->Pixels(p.x, p.y);
        const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
        const bool near = std::abs(r - p.r) <= 24 && std::abs(g - p.g) <= 24 && std::abs(b - p.b) <= 24;
        matching += near ? 1 : 0;
        report += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")=" + std::to_string(r) + "/" +
                  std::to_string(g) + "/" + std::to_string(b) + " ";
    }
    return matching;
}

TEST_F(SnapshotTest, TheThreadBringsBackAPictureOfTheRunningPreview)
{
    UseTable("device Fake Cam\n  output I420 320x240 25\n  audio none\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    control->StartDevice();
    control->StartCapture(QivCaptureModePreview);

    auto* thread = new TSnapShotThread(true, control);
    std::unique_ptr<TBitmap> picture;
    bool ended = false;
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [&](TObject*) {
        picture = std::move(thread->Bitmap);
        ended = true;
    };
    thread->Start();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 30000));
    ASSERT_TRUE(picture) << "no snapshot";
    EXPECT_EQ(picture->Width(), 320);
    EXPECT_EQ(picture->Height(), 240);
    std::string report;
    EXPECT_GE(MatchingBars(picture.get(), report), 5) << report;

    TestSupport::ScratchFolder scratch("snapshot");
    const std::string file = (scratch.Path() / "snapshot.bmp").string();
    picture->SaveToFile(UnicodeString(Platform::Utf8ToUtf16(file)));
    TestSupport::KeepArtifact(file, "capture-snapshot-of-preview.bmp");
    control->StopCapture();
}

// The machine's own list (no table): the virtual device comes last, after any camera the machine
// has; its outputs read in the control's order and a snapshot of its preview shows the picture.
TEST_F(SnapshotTest, TheVirtualDeviceListsItsOutputsAndItsPreviewIsSnapped)
{
    TCVideoDxCapture4* control = MakeControl();
    std::vector<CaptureDevice> devices;
    const int32_t count = RefreshDeviceList(control, devices);
    ASSERT_GE(count, 1);
    EXPECT_EQ(devices.back().Name, UnicodeString(u"Virtual Camera (test picture and tone)"));
    EXPECT_EQ(devices.back().DeviceType, 2);
    control->set_deviceNum(count - 1);
    std::vector<CodecParam> formats;
    ReadDeviceOutputFormats(control, formats);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].Width, 320);
    EXPECT_EQ(formats[0].Height, 240);
    EXPECT_EQ(formats[1].Width, 640);
    EXPECT_EQ(formats[1].OutputIndex, 1);
    EXPECT_EQ(control->deviceOutputNum(), 0) << "the current output selected again";

    control->StartCapture(QivCaptureModePreview);
    std::unique_ptr<TBitmap> picture(GetSnapShotBitmap(control));
    ASSERT_TRUE(picture) << "no snapshot";
    EXPECT_EQ(picture->Width(), 320);
    std::string report;
    EXPECT_GE(MatchingBars(picture.get(), report), 5) << report;
    control->StopCapture();
}

// The player core waits about five seconds for a picture that never comes.
TEST_F(SnapshotTest, WithoutAPreviewNoPictureComes)
{
    EXPECT_EQ(GetSnapShotBitmap(nullptr), nullptr);
    UseTable("device Fake Cam\n");
    TCVideoDxCapture4* control = MakeControl();
    control->DetectDevices(7);
    EXPECT_EQ(GetSnapShotBitmap(control), nullptr);
}

} // namespace
