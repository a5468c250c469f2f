// Ten seconds of 1280 x 720 at 25 frames per second from the test-picture device (with its tone)
// captured into an MP4 file with the H.264 format of the file type, against the ffmpeg command
// encoding the same test source with the same coders and bitrates, in the same run. The capture
// runs in real time, so both are compared by the CPU time they use: ours is this process's
// (reading, decoding and encoding threads), the reference's that of the ffmpeg child. Counters:
// cpu_s, ffmpeg_cpu_s and ratio (ours / ffmpeg; aim: at most 1.2).
//
// The same for twenty seconds of 1920 x 1080 from a device without sound into an MPEG-2 file,
// against ffmpeg running the device's own graph (the test picture at its rate, in real time)
// into the same coder with the same bit rate, picture group and B-pictures; three pairs, run
// in turn, the medians compared (aim: at most 1.0). Counters also give the pictures taken and
// dropped by the capture.

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivDxGrab4/TCVideoDxCapture4.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double CpuSeconds(int who)
{
    rusage use{};
    getrusage(who, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The capture's one device: the scripted test source of that size at 25 pictures a second with
// that sound ("tone" or "none"), its table in folder; the sound through the fake back end.
void UseBenchSource(const TestSupport::ScratchFolder& folder, const std::string& size,
                    const std::string& audio)
{
    CoInitialize(nullptr);
    (void)Application;
    const std::string table = folder.File("devices.txt");
    std::ofstream(table) << "device Bench Source\n  type 2\n  output I420 " << size << " 25\n  audio "
                         << audio << "\n";
    setenv("ORBELLE_CAPTURE_DEVICES", table.c_str(), 1);
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
}

void BM_Capture10s1280x720H264(benchmark::State& state)
{
    TestSupport::ScratchFolder folder("capture-bench");
    UseBenchSource(folder, "1280x720", "tone");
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Capture20s1920x1080Mpeg2(benchmark::State& state)
{
    TestSupport::ScratchFolder folder("capture-bench-mpeg2");
    UseBenchSource(folder, "1920x1080", "none");
    const long bitrate = 12000000;
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        LONG taken = 0, dropped = 0;
        for (int pair = 0; pair < 3; ++pair) {
            TCVideoDxCapture4 control(nullptr);
            control.DetectDevices(7);
            control.set_deviceNum(0);
            control.StartDevice();
            Com::ComPtr<IUnknown> object = control.GetControlInterface(QivControlVideoFile);
            Com::ComPtr<IVideoFile3> file = object ? object.As<IVideoFile3>() : nullptr;
            Com::ComPtr<IVideoFile3Writer> writer = file ? file.As<IVideoFile3Writer>() : nullptr;
            Com::ComPtr<IUnknown> video, copy;
            if (!writer || FAILED(file->put_VideoFileType(2)) ||
                FAILED(file->get_availableVideoFormat(0, video.Put())) ||
                FAILED(video.As<IQivMediaFormat>()->CreateDuplicate(copy.Put()))) {
                state.SkipWithError("the video-file component is not there");
                return;
            }
            auto format = copy.As<IQivVideoFormat>();
            format->put_Width(1920);
            format->put_Height(1080);
            format->put_FrameRate(25);
            format->put_Bitrate(bitrate);
            format->put_fccHandler(LONG(Platform::FourCC("MPG2")));
            writer->put_videoFormat(copy.Get());
            control.set_captureFileName(UnicodeString(Platform::Utf8ToUtf16(folder.File("ours.mpg"))));
            control.set_captureFormatNative(false);
            const double before = CpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            control.StartCapture(2);
            std::this_thread::sleep_until(start + std::chrono::seconds(20));
            control.StopCapture();
            ours.push_back(CpuSeconds(RUSAGE_SELF) - before);
            auto receiver = control.GetControlInterface(QivControlVideoReceiver);
            if (auto counts = receiver ? receiver.As<IQivVideoReceiver>() : nullptr) {
                counts->get_videoFramesCount(&taken);
                counts->get_videoBufferRemovedFramesCount(&dropped);
            }
            control.StopDevice();

            const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
            const auto reference = TestSupport::RunTool(
                {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                 "testsrc2=size=1920x1080:rate=25,format=yuv420p,realtime", "-t", "20", "-c:v", "mpeg2video",
                 "-b:v", std::to_string(bitrate), "-g", "12", "-bf", "2", folder.File("ffmpeg.mpg")});
            if (!reference.Succeeded()) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
            theirs.push_back(CpuSeconds(RUSAGE_CHILDREN) - childBefore);
        }
        const double mine = Median(ours), reference = Median(theirs);
        state.SetIterationTime(mine);
        state.counters["cpu_s"] = mine;
        state.counters["ffmpeg_cpu_s"] = reference;
        state.counters["taken"] = taken;
        state.counters["dropped"] = dropped;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
    }
    unsetenv("ORBELLE_CAPTURE_DEVICES");
}

BENCHMARK(BM_Capture20s1920x1080Mpeg2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Capture10s1280x720H264)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
