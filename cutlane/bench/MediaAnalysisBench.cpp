// Judging 100 clips made with ffmpeg through the media-analysis module (the suite's analyzer
// probes each one and compares it with the first) against ffprobe reading the same files, one
// run per file as a user would: the "ratio" counter is the module's time over ffprobe's,
// measured in the same run.

#include "cutlane/TMediaAnalyzer.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClips = 100;

// The clips, made once: 64 x 48 MPEG-4 in Matroska, each with its own pictures.
const std::vector<std::string>& Clips()
{
    static TestSupport::ScratchFolder folder("analysis-bench");
    static std::vector<std::string> clips = [] {
        std::vector<std::string> made;
        for (int i = 0; i < kClips; ++i) {
            const std::string path = (folder.Path() / ("clip" + std::to_string(i) + ".mkv")).string();
            if (TestSupport::MakeMedia({"-f", "lavfi", "-i",
                                        "testsrc=s=64x48:r=25:d=0.2,hue=h=" + std::to_string(i * 3), "-c:v",
                                        "mpeg4", "-pix_fmt", "yuv420p"},
                                       path)) {
                made.push_back(path);
            }
        }
        return made;
    }();
    return clips;
}

void BM_AnalyzeClipsAgainstFfprobe(benchmark::State& state)
{
    // No window is shown; without a display the application object needs no X server.
    if (!std::getenv("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    (void)Application;
    static TimeLineEditing::Init init;
    const std::vector<std::string>& clips = Clips();
    if (clips.size() != static_cast<size_t>(kClips)) {
        state.SkipWithError("ffmpeg could not make the clips");
        return;
    }
    TMediaAnalyzer analyzer(nullptr);
    double module = 0;
    double reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        analyzer.Reset();
        int accepted = 0;
        for (const std::string& clip : clips) {
            accepted += analyzer.AnalyzeFile(UnicodeString(clip)) ? 1 : 0;
        }
        const auto t1 = Clock::now();
        if (accepted != kClips) {
            state.SkipWithError("the analyzer refused a clip");
            return;
        }
        double probes = 0;
        for (const std::string& clip : clips) {
            const double seconds =
                Bench::TimedCommand({"ffprobe", "-v", "error", "-show_entries",
                                     "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0", clip});
            if (seconds < 0) {
                state.SkipWithError("ffprobe failed");
                return;
            }
            probes += seconds;
        }
        module += std::chrono::duration<double>(t1 - t0).count();
        reference += probes;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["module_ms"] = module / n * 1000;
    state.counters["ffprobe_ms"] = reference / n * 1000;
    state.counters["ratio"] = module / reference;
}
BENCHMARK(BM_AnalyzeClipsAgainstFfprobe)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
