// A recording on a machine whose every core is busy: the test starts a spinning child process
// for each core, records a region of a private X display for twenty seconds at 15 frames a
// second into an AVI file with MJPEG pictures (the screen recorder's MJPEG profile), and reads
// the file back with ffprobe. The file holds exactly the frames the recording's time holds, and
// the frames the engine says it wrote: none is lost on the way.

#include "GrabberFixtures.h"

#include "components/grabber/CSnapwell3.h"
#include "components/grabber/Snapwell.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

#include "platform/testing/CpuHog.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Com::ComPtr;

constexpr const char* kChild = "ORBELLE_GRABBER_LOAD_CHILD";
constexpr LONG kWidth = 640, kHeight = 480;
constexpr double kRate = 15.0;

TEST(RecordingUnderLoadXvfbChild, EveryFrameOfTheTimeIsWrittenWhileEveryCoreIsBusy)
{
    if (!GrabberTest::IsChild(kChild)) {
        GTEST_SKIP() << "runs only as the child of RecordingUnderLoadXvfbTest";
    }
    (void)Application;
    TestSupport::ScratchFolder scratch("recording-under-load");
    const std::string path = scratch.File("take.avi");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<ISnapwell3> snapwell;
        *snapwell.Put() = new CSnapwell3();
        ComPtr<IVideoFile3> file;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IVideoFile3,
                                         file.PutVoid()));
        ASSERT_EQ(S_OK, file->put_VideoFileType(1));
        ComPtr<IQivVideoFileTemplate> output = file.As<IQivVideoFileTemplate>();
        ComPtr<IUnknown> video, copy;
        ASSERT_EQ(S_OK, output->availableVideoFormat(0, video.Put()));
        ASSERT_EQ(S_OK, video.As<IQivMediaFormat>()->CreateDuplicate(copy.Put()));
        auto format = copy.As<IQivVideoFormat>();
        format->put_Width(kWidth);
        format->put_Height(kHeight);
        format->put_FrameRate(kRate);
        format->put_Bitrate(12000000);
        format->put_fccHandler(LONG(Platform::FourCC("MJPG")));
        ASSERT_EQ(S_OK, output->put_videoFormat(copy.Get()));
        ASSERT_EQ(S_OK, output->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
        VARIANT_BOOL success = VARIANT_FALSE;
        ASSERT_EQ(S_OK, snapwell->SetOutput(output.Get(), &success));
        ASSERT_EQ(S_OK, snapwell->put_GrabSound(VARIANT_FALSE));

        TestSupport::CpuHog hog;
        ASSERT_GT(hog.Count(), 0u);
        // Twenty seconds (300 frames) by this thread's clock. The engine's own clock starts
        // after StartCaptureVideo2 is called and reads its end before StopCaptureVideo returns,
        // so its time lies between the inner and the outer span measured here.
        const auto beforeStart = std::chrono::steady_clock::now();
        ASSERT_EQ(S_OK, snapwell->StartCaptureVideo2(0, 0, kWidth, kHeight, &success));
        ASSERT_EQ(VARIANT_TRUE, success);
        const auto afterStart = std::chrono::steady_clock::now();
        const auto end = afterStart + std::chrono::seconds(20);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return std::chrono::steady_clock::now() >= end; },
                                         std::chrono::seconds(60)));
        const auto beforeStop = std::chrono::steady_clock::now();
        snapwell->StopCaptureVideo(&success);
        const auto afterStop = std::chrono::steady_clock::now();
        const double inner = std::chrono::duration<double>(beforeStop - afterStart).count();
        const double outer = std::chrono::duration<double>(afterStop - beforeStart).count();

        DOUBLE written = 0;
        output->get_videoCurrentTime(&written);
        ASSERT_EQ(S_OK, output->CloseFile());
        const int engineFrames = int(std::lround(written * kRate / 1000.0));

        auto probe = TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v",
                                           "-show_entries", "stream=codec_name,nb_read_frames", "-of",
                                           "csv=p=0", path});
        ASSERT_EQ(0, probe.exitCode) << probe.err;
        char codec[32] = {};
        int frames = 0;
        ASSERT_EQ(2, std::sscanf(probe.out.c_str(), "%31[^,],%d", codec, &frames)) << probe.out;
        EXPECT_STREQ("mjpeg", codec);
        EXPECT_EQ(frames, engineFrames) << "every frame the engine wrote is in the file";
        // One frame for each interval the engine's clock ran, the first at 0.
        EXPECT_GE(frames, int(std::floor(inner * kRate))) << "in " << inner << " to " << outer << " s";
        EXPECT_LE(frames, int(std::ceil(outer * kRate)) + 1) << "in " << inner << " to " << outer << " s";
    }
    CoUninitialize();
}

} // namespace

TEST(RecordingUnderLoadXvfbTest, EveryFrameOfTheTimeIsWrittenWhileEveryCoreIsBusy)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("RecordingUnderLoadXvfbChild.*", {std::string(kChild) + "=1"},
                                             "1024x768x24", 240, 320));
}
