// Recording a region of the screen for five seconds at 15 frames a second into an AVI file with
// MJPEG pictures and no sound (the screen recorder's MJPEG profile), at 640x480, 1280x720 and
// 1920x1080, against ffmpeg's x11grab recording the same region with the same codec, rate and bit
// rate, measured in the same run. The pictures come at the frame rate, so the measure is the CPU
// time: this process's during our take, the child's for ffmpeg. Three pairs, run in turn; the
// medians are compared. Without a display a private Xvfb is started. Counters: ours_cpu_s,
// ffmpeg_cpu_s, frames (ours) and ratio (ours / ffmpeg; below 1 is cheaper).

#include "components/grabber/CSnapwell3.h"
#include "components/grabber/Snapwell.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"
#include "tools/bench/ScreenBench.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kSeconds = 5;

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Our take; the CPU seconds it cost, -1 on failure. frames receives the pictures written.
double RecordOurs(const std::string& path, LONG width, LONG height, int& frames)
{
    Com::ComPtr<ISnapwell3> snapwell;
    *snapwell.Put() = new CSnapwell3();
    Com::ComPtr<IVideoFile3> file;
    if (FAILED(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IVideoFile3,
                                file.PutVoid())) ||
        FAILED(file->put_VideoFileType(1))) {
        return -1;
    }
    Com::ComPtr<IQivVideoFileTemplate> output = file.As<IQivVideoFileTemplate>();
    Com::ComPtr<IUnknown> video, copy;
    if (!output || FAILED(output->availableVideoFormat(0, video.Put())) ||
        FAILED(video.As<IQivMediaFormat>()->CreateDuplicate(copy.Put()))) {
        return -1;
    }
    auto format = copy.As<IQivVideoFormat>();
    format->put_Width(width);
    format->put_Height(height);
    format->put_FrameRate(15.0);
    format->put_Bitrate(12000000);
    format->put_fccHandler(LONG(Platform::FourCC("MJPG")));
    if (FAILED(output->put_videoFormat(copy.Get())) ||
        FAILED(output->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()))) {
        return -1;
    }
    VARIANT_BOOL success = VARIANT_FALSE;
    snapwell->SetOutput(output.Get(), &success);
    snapwell->put_GrabSound(VARIANT_FALSE);
    const double before = CpuSeconds(RUSAGE_SELF);
    if (FAILED(snapwell->StartCaptureVideo2(0, 0, width, height, &success)) || success != VARIANT_TRUE) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSeconds);
    std::this_thread::sleep_until(end);
    snapwell->StopCaptureVideo(&success);
    const double cpu = CpuSeconds(RUSAGE_SELF) - before;
    DOUBLE written = 0;
    output->get_videoCurrentTime(&written);
    frames = int(written * 15.0 / 1000.0 + 0.5);
    output->CloseFile();
    return cpu;
}

double RecordFfmpeg(const std::string& path, LONG width, LONG height)
{
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    const double took =
        Bench::TimedCommand({"ffmpeg",      "-y",
                             "-v",          "error",
                             "-f",          "x11grab",
                             "-draw_mouse", "1",
                             "-framerate",  "15",
                             "-video_size", std::to_string(width) + "x" + std::to_string(height),
                             "-i",          Bench::ScreenName() + "+0,0",
                             "-t",          std::to_string(kSeconds),
                             "-c:v",        "mjpeg",
                             "-b:v",        "12M",
                             "-pix_fmt",    "yuvj420p",
                             "-an",         path});
    return took < 0 ? -1 : CpuSeconds(RUSAGE_CHILDREN) - before;
}

void BM_RecordMjpeg15fps(benchmark::State& state)
{
    const LONG width = LONG(state.range(0)), height = LONG(state.range(1));
    TestSupport::ScratchFolder scratch("screen-recording-bench");
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        int frames = 0;
        for (int pair = 0; pair < 3; ++pair) {
            const double mine = RecordOurs(scratch.File("ours.avi"), width, height, frames);
            const double reference = RecordFfmpeg(scratch.File("ffmpeg.avi"), width, height);
            if (mine < 0 || reference < 0) {
                state.SkipWithError("a recording failed");
                return;
            }
            ours.push_back(mine);
            theirs.push_back(reference);
        }
        const double mine = Median(ours), reference = Median(theirs);
        state.SetIterationTime(mine);
        state.counters["ours_cpu_s"] = mine;
        state.counters["ffmpeg_cpu_s"] = reference;
        state.counters["frames"] = frames;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
    }
}

BENCHMARK(BM_RecordMjpeg15fps)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunOnScreen(argc, argv, 151, [] { (void)Application; });
}
