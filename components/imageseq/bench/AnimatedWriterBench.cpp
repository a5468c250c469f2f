// Writing 300 frames of 640x360 as animated PNG and as animated GIF through the component's
// object, against the ffmpeg command writing the same frames (fed raw on its standard input) to
// the same formats, measured in the same run: three pairs run in turn, the medians compared.
// Counters: ffmpeg_s (the reference's wall time) and ratio (ours / ffmpeg; below 1 is faster).

#include "components/imageseq/Stillreel3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/ToolRun.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 300;

// A screen-like scene: a static gradient with a moving square and a changing band of bars.
const std::vector<std::vector<uint8_t>>& Frames()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> out(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            std::vector<uint8_t>& p = out[size_t(f)];
            p.resize(size_t(kWidth) * kHeight * 4);
            int sx = (f * 4) % (kWidth - 64), sy = 100 + (f * 2) % 150;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* q = p.data() + (size_t(y) * kWidth + size_t(x)) * 4;
                    uint8_t r = uint8_t(x * 255 / kWidth), g = uint8_t(y * 255 / kHeight), b = 96;
                    if (x >= sx && x < sx + 64 && y >= sy && y < sy + 64) {
                        r = 250, g = 40, b = 30;
                    } else if (y < 24) {
                        int bar = ((x / 16) + f) % 8;
                        r = g = b = uint8_t(bar * 32);
                    }
                    q[0] = b, q[1] = g, q[2] = r, q[3] = 255;
                }
            }
        }
        return out;
    }();
    return frames;
}

std::string Scratch(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ffmpeg reading raw BGRA frames from a pipe; returns its wall time.
double RunFfmpeg(const std::vector<std::string>& outputArgs)
{
    TestSupport::ToolOptions options;
    for (const auto& frame : Frames()) {
        options.input.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    std::vector<std::string> args = {
        "ffmpeg",   "-y",       "-v",   "error", "-f",
        "rawvideo", "-pix_fmt", "bgra", "-s",    std::to_string(kWidth) + "x" + std::to_string(kHeight),
        "-r",       "25",       "-i",   "-"};
    args.insert(args.end(), outputArgs.begin(), outputArgs.end());
    auto start = std::chrono::steady_clock::now();
    TestSupport::RunTool(args, options);
    return Seconds(start);
}

double WriteOurs(int fileType, const std::string& path)
{
    auto start = std::chrono::steady_clock::now();
    Com::ComPtr<IImageVideoFile4> file;
    Com::ComPtr<IQivVideoFormat> format;
    if (FAILED(CoCreateInstance(CLSID_CImageVideoFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IImageVideoFile4,
                                file.PutVoid())) ||
        FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_INPROC_SERVER, IID_IQivVideoFormat,
                                format.PutVoid()))) {
        return -1;
    }
    format->put_Width(kWidth);
    format->put_Height(kHeight);
    format->put_ColorSpace(0);
    file->put_videoFormat(format.Get());
    file->put_FileType(fileType);
    const std::u16string name(path.begin(), path.end());
    if (FAILED(file->CreateVideoFile(Com::Bstr(name).Get()))) {
        return -1;
    }
    for (const auto& pixels : Frames()) {
        Com::ComPtr<IQivUncompressedVideoFrame> frame;
        CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IQivUncompressedVideoFrame, frame.PutVoid());
        frame->put_ColorSpace(QivColorSpaceBGRA);
        frame->put_Width(kWidth);
        frame->put_Height(kHeight);
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        BYTE* buffer = nullptr;
        frame->get_Buffer(&buffer);
        std::copy(pixels.begin(), pixels.end(), buffer);
        frame->put_Duration(40);
        file->WriteVideo(frame.Get());
    }
    file->CloseFile();
    return Seconds(start);
}

void Compare(benchmark::State& state, int fileType, const char* ours,
             const std::vector<std::string>& ffmpegArgs)
{
    Frames();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (auto _ : state) {
        std::vector<double> mineRuns, referenceRuns;
        for (int pair = 0; pair < 3; ++pair) {
            mineRuns.push_back(WriteOurs(fileType, Scratch(ours)));
            referenceRuns.push_back(RunFfmpeg(ffmpegArgs));
        }
        const bool failed = *std::min_element(mineRuns.begin(), mineRuns.end()) < 0 ||
                            *std::min_element(referenceRuns.begin(), referenceRuns.end()) < 0;
        double mine = failed ? -1 : median(mineRuns);
        double reference = failed ? -1 : median(referenceRuns);
        state.SetIterationTime(mine > 0 ? mine : 0);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ours_s"] = mine;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        if (mine < 0 || reference < 0) {
            state.SkipWithError("a writer failed");
        }
    }
}

void BM_AnimatedPng300Frames640x360(benchmark::State& state)
{
    Compare(state, 2, "bench-ours.png", {"-pix_fmt", "rgb24", "-f", "apng", Scratch("bench-ffmpeg.png")});
}
void BM_AnimatedGif300Frames640x360(benchmark::State& state)
{
    Compare(state, 1, "bench-ours.gif", {"-f", "gif", Scratch("bench-ffmpeg.gif")});
}

BENCHMARK(BM_AnimatedPng300Frames640x360)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedGif300Frames640x360)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Outside the test runner the build tree's registry holds the servers.
    setenv("ORBELLE_REGISTRY_DIR", ORBELLE_BUILD_DIR "/registry", 0);
    CoInitialize(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CoUninitialize();
    return 0;
}
