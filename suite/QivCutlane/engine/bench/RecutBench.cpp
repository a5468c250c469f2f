// Recutting a 60-second 720p clip (H.264 and AAC) into two files of 30 seconds each, H.264 and
// AAC in MP4, against the ffmpeg command doing the same cuts with the same encoders and settings,
// measured in the same run. Counters: ffmpeg_s (the reference's wall time) and ratio (ours /
// ffmpeg; below 1 is faster).
//
// The same recut of a 60-second 1080p clip asked for no re-encoding, against `ffmpeg -ss -t -c
// copy` twice: three pairs run in turn, the medians compared.

#include "suite/QivCutlane/engine/RenderEngine.h"

#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string Scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

std::string Clip()
{
    std::string clip = Scratch("recut-bench-720p.mp4");
    if (!std::filesystem::exists(clip)) {
        Bench::TimedCommand({"ffmpeg",    "-y",      "-v",       "error",
                             "-f",        "lavfi",   "-i",       "testsrc2=size=1280x720:rate=25:duration=60",
                             "-f",        "lavfi",   "-i",       "sine=frequency=440:duration=60",
                             "-c:v",      "libx264", "-preset",  "veryfast",
                             "-b:v",      "4M",      "-pix_fmt", "yuv420p",
                             "-c:a",      "aac",     "-b:a",     "128k",
                             "-shortest", clip});
    }
    return clip;
}

std::string Clip1080()
{
    std::string clip = Scratch("recut-bench-1080p.mp4");
    if (!std::filesystem::exists(clip)) {
        Bench::TimedCommand(
            {"ffmpeg",   "-y",      "-v",        "error",
             "-f",       "lavfi",   "-i",        "testsrc2=size=1920x1080:rate=25:duration=60",
             "-f",       "lavfi",   "-i",        "sine=frequency=440:duration=60",
             "-c:v",     "libx264", "-preset",   "veryfast",
             "-g",       "50",      "-b:v",      "8M",
             "-pix_fmt", "yuv420p", "-c:a",      "aac",
             "-b:a",     "128k",    "-shortest", clip});
    }
    return clip;
}

std::string Job(const std::string& clip, double startMs, double endMs, const std::string& destination,
                bool copy = false)
{
    const std::string audio = "<AudioFormat FormatClass=\"CQivAudioFormat\" SampleRate=\"44100\" "
                              "Channels=\"2\" Bitrate=\"128000\"/>";
    return std::string("<Cutlane ThreadPriority=\"0\"") + (copy ? " SuppressReencoding=\"1\"" : "") +
           "><MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
           "\" AudioTrack=\"0\" VideoTrack=\"0\" SPTrack=\"-1\" StartTime=\"" + std::to_string(startMs) +
           "\" EndTime=\"" + std::to_string(endMs) +
           "\" Speed=\"1\"/></VideoSources><DestinationFormat><VideoFormat "
           "FormatClass=\"CQivH264VideoFormat\" "
           "Width=\"1280\" Height=\"720\" FrameRate=\"25\" Bitrate=\"4000000\"/>" +
           audio + "</DestinationFormat></SingleSource></MultiSource><Destination FilePath=\"" + destination +
           "\" FileType=\"19\">" + audio + "<AdditionalParam/></Destination></Cutlane>";
}

// Renders one job and waits for its end; false when it did not finish.
bool Render(const std::string& job)
{
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false, finished = false;
    Qiv::RenderEngine::Callbacks callbacks;
    callbacks.error = [&](int, const std::u16string&) {
        std::lock_guard lock(mutex);
        ended = true;
        done.notify_all();
    };
    callbacks.finished = [&] {
        std::lock_guard lock(mutex);
        ended = finished = true;
        done.notify_all();
    };
    Qiv::RenderEngine engine(callbacks);
    if (!engine.Start(Platform::Utf8ToUtf16(job))) {
        return false;
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return ended; });
    return finished;
}

void BM_Recut60s720pIntoTwoParts(benchmark::State& state)
{
    const std::string clip = Clip();
    const double parts[2][2] = {{0, 30000}, {30000, 60000}};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < 2; ++p) {
            std::string out = Scratch("recut-bench-ours-" + std::to_string(p) + ".mp4");
            if (!Render(Job(clip, parts[p][0], parts[p][1], out))) {
                state.SkipWithError("the engine did not finish a part");
                return;
            }
        }
        double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double reference = 0;
        for (int p = 0; p < 2; ++p) {
            double took = Bench::TimedCommand({"ffmpeg",
                                               "-y",
                                               "-v",
                                               "error",
                                               "-ss",
                                               std::to_string(parts[p][0] / 1000),
                                               "-t",
                                               std::to_string((parts[p][1] - parts[p][0]) / 1000),
                                               "-i",
                                               clip,
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "veryfast",
                                               "-b:v",
                                               "4M",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-c:a",
                                               "aac",
                                               "-b:a",
                                               "128k",
                                               "-ar",
                                               "44100",
                                               "-ac",
                                               "2",
                                               Scratch("recut-bench-ffmpeg-" + std::to_string(p) + ".mp4")});
            if (took < 0) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
            reference += took;
        }
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ratio"] = mine / reference;
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Recut60s1080pWithoutReencoding(benchmark::State& state)
{
    const std::string clip = Clip1080();
    const double parts[2][2] = {{0, 30000}, {30000, 60000}};
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int pair = 0; pair < 3; ++pair) {
            auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < 2; ++p) {
                std::string out = Scratch("recut-copy-ours-" + std::to_string(p) + ".mp4");
                if (!Render(Job(clip, parts[p][0], parts[p][1], out, true))) {
                    state.SkipWithError("the engine did not finish a part");
                    return;
                }
            }
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            double reference = 0;
            for (int p = 0; p < 2; ++p) {
                double took = Bench::TimedCommand(
                    {"ffmpeg", "-y", "-v", "error", "-ss", std::to_string(parts[p][0] / 1000), "-t",
                     std::to_string((parts[p][1] - parts[p][0]) / 1000), "-i", clip, "-c", "copy",
                     Scratch("recut-copy-ffmpeg-" + std::to_string(p) + ".mp4")});
                if (took < 0) {
                    state.SkipWithError("ffmpeg failed");
                    return;
                }
                reference += took;
            }
            theirs.push_back(reference);
        }
        const double mine = Median(ours);
        const double reference = Median(theirs);
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ratio"] = mine / reference;
    }
}

} // namespace

BENCHMARK(BM_Recut60s1080pWithoutReencoding)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Recut60s720pIntoTwoParts)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
