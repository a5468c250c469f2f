// Ten seconds of 1280 x 720 at 25 frames per second from the test-picture device (with its tone)
// captured into an MP4 file with the H.264 format of the file type, against the ffmpeg command
// encoding the same test source with the same coders and bitrates, in the same run. The capture
// runs in real time, so both are compared by the CPU time they use: ours is this process's
// (reading, decoding and encoding threads), the reference's that of the ffmpeg child. Counters:
// cpu_s, ffmpeg_cpu_s and ratio (ours / ffmpeg; aim: at most 1.2).

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivDxGrab4/TCVideoDxCapture4.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

double CpuSeconds(int who)
{
    rusage use{};
    getrusage(who, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void BM_Capture10s1280x720H264(benchmark::State& state)
{
    CoInitialize(nullptr);
    (void)Application;
    TestSupport::ScratchFolder folder("capture-bench");
    const std::string table = folder.File("devices.txt");
    std::ofstream(table) << "device Bench Source\n  type 2\n  output I420 1280x720 25\n  audio tone\n";
    setenv("ORBELLE_CAPTURE_DEVICES", table.c_str(), 1);
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    for (auto _ : state) {
        TCVideoDxCapture4 control(nullptr);
        control.DetectDevices(7);
        control.set_deviceNum(0);
        control.StartDevice();
        Com::ComPtr<IUnknown> object = control.GetControlInterface(QivControlVideoFile);
        Com::ComPtr<IVideoFile3> file = object ? object.As<IVideoFile3>() : nullptr;
        Com::ComPtr<IVideoFile3Writer> writer = file ? file.As<IVideoFile3Writer>() : nullptr;
        if (!writer || FAILED(file->put_VideoFileType(20))) {
            state.SkipWithError("the video-file component is not there");
            break;
        }
        Com::ComPtr<IUnknown> video, audio;
        file->get_availableVideoFormat(0, video.Put());
        file->get_availableAudioFormat(0, audio.Put());
        writer->put_videoFormat(video.Get());
        writer->put_audioFormat(audio.Get());
        LONG videoRate = 0, audioRate = 0;
        video.As<IQivVideoFormat>()->get_Bitrate(&videoRate);
        audio.As<IQivAudioFormat>()->get_Bitrate(&audioRate);
        const std::string path = folder.File("ours.mp4");
        control.set_captureFileName(UnicodeString(Platform::Utf8ToUtf16(path)));
        control.set_captureFormatNative(false);
        const double before = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        control.StartCapture(2);
        std::this_thread::sleep_until(start + std::chrono::seconds(10));
        control.StopCapture();
        const double mine = CpuSeconds(RUSAGE_SELF) - before;
        control.StopDevice();

        const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
        const auto reference = TestSupport::RunTool({"ffmpeg",
                                                     "-y",
                                                     "-v",
                                                     "error",
                                                     "-f",
                                                     "lavfi",
                                                     "-i",
                                                     "testsrc2=size=1280x720:rate=25,format=yuv420p",
                                                     "-f",
                                                     "lavfi",
                                                     "-i",
                                                     "sine=frequency=440:sample_rate=44100",
                                                     "-t",
                                                     "10",
                                                     "-c:v",
                                                     "libx264",
                                                     "-b:v",
                                                     std::to_string(videoRate),
                                                     "-g",
                                                     "12",
                                                     "-c:a",
                                                     "aac",
                                                     "-b:a",
                                                     std::to_string(audioRate),
                                                     "-ac",
                                                     "2",
                                                     folder.File("ffmpeg.mp4")});
        const double theirs = CpuSeconds(RUSAGE_CHILDREN) - childBefore;
        if (!reference.Succeeded()) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(mine);
        state.counters["cpu_s"] = mine;
        state.counters["ffmpeg_cpu_s"] = theirs;
        state.counters["ratio"] = theirs > 0 ? mine / theirs : 0;
    }
    unsetenv("ORBELLE_CAPTURE_DEVICES");
}

BENCHMARK(BM_Capture10s1280x720H264)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
