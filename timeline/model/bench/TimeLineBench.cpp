// The timeline document at project scale: saving and loading a 10 000- and a 100 000-clip
// project against libxml2 parsing and writing the same file directly (the "ratio" counters are
// measured in the same run: of the totals, and the median of the rounds' own), and inserting a clip at the
// front of a main line of 1 000, 5 000 and 10 000 clips, whose ripple moves every clip after it (the
// "us_per_clip" counter stays flat when the time per insert grows linearly with the line's length).

#include "timeline/model/ColorSource.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using Clock = std::chrono::steady_clock;

std::string Folder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

void InitialiseCom()
{
    static bool initialised = SUCCEEDED(CoInitialize(nullptr));
    (void)initialised;
}

// Lets the C library merge, untimed, the small blocks the steps before freed: it does so at the
// next request of a large block, which would otherwise fall inside whichever timed step comes
// next, so each step would pay for its predecessor's frees. The memory stays with the process
// (nothing is given back to the system that the next step would fault in again).
void SettleHeap()
{
    void* large = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// Keeps the memory the heap was given: freed memory at its top is not handed back to the system,
// which would have the next step touch it afresh.
void KeepHeap()
{
    static const bool kept = mallopt(M_TRIM_THRESHOLD, INT_MAX);
    (void)kept;
}

// Page faults so far: memory the step took from the system and touched for the first time.
long Faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A project whose main line holds count clips of 2 s, one after the other, each with its
// video file and media range; every tenth clip has an effect.
std::unique_ptr<TimeLine> Project(int count)
{
    auto timeLine = std::make_unique<TimeLine>();
    SourceLine* line = timeLine->GetSourceLine();
    for (int i = 0; i < count; ++i) {
        std::u16string name = u"/home/user/Videos/clip_" + Platform::Utf8ToUtf16(std::to_string(i)) + u".mp4";
        auto* clip = new SourceLineObject(VideoSource::FromValues(name.c_str(), 1000, 3000), true);
        clip->Shift(2000.0 * i, true);
        if (i % 10 == 0) {
            clip->GetVideoEffects().Add();
        }
        line->AddObject(clip);
    }
    return timeLine;
}

// One round of the project benchmark: our save, our load (the loaded project freed before
// libxml2 parses, so both parse on the same heap), libxml2's parse and write of the same file.
struct ProjectRound
{
    double save = 0, load = 0, rawSave = 0, rawLoad = 0;
    long loadFaults = 0, rawLoadFaults = 0;
};

const char* RunProjectRound(TimeLine& project, int count, const std::string& path, const std::string& rawPath,
                            ProjectRound& round)
{
    const std::u16string widePath = Platform::Utf8ToUtf16(path);
    SettleHeap();
    auto start = Clock::now();
    if (!project.SaveToFile(widePath.c_str())) {
        return "saving failed";
    }
    round.save += Seconds(start);

    {
        SettleHeap();
        start = Clock::now();
        long faults = Faults();
        TimeLine loaded;
        if (!loaded.LoadFromFile(widePath.c_str()) || loaded.GetSourceLine()->GetCount() != count) {
            return "loading failed";
        }
        round.load += Seconds(start);
        round.loadFaults += Faults() - faults;
    }

    // libxml2 parses on a heap that has held its own tree of the file: an untimed parse and free
    // first, so its figure, like our load's, holds no touching of memory new to the process (the
    // heap keeps what it held, see KeepHeap).
    xmlFreeDoc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    SettleHeap();
    start = Clock::now();
    long faults = Faults();
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    round.rawLoad += Seconds(start);
    round.rawLoadFaults += Faults() - faults;
    SettleHeap();
    start = Clock::now();
    xmlSaveFile(rawPath.c_str(), document);
    round.rawSave += Seconds(start);
    xmlFreeDoc(document);
    return nullptr;
}

void BM_SaveAndLoadProject(benchmark::State& state)
{
    InitialiseCom();
    KeepHeap();
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<TimeLine> project = Project(count);
    const std::string path = Folder() + "/timeline-bench.ctp";
    const std::string rawPath = Folder() + "/timeline-bench-raw.ctp";
    // A first round, untimed, takes from the system the memory a loaded project needs. Without
    // it our first load alone would pay for touching that memory (about 23,000 page faults at
    // 10,000 clips) and libxml2's parse, coming after it, would reuse it for free; after it,
    // both parse on a heap that has held a loaded project. The "first_load" counters give that
    // cold round's figures.
    ProjectRound cold;
    if (const char* error = RunProjectRound(*project, count, path, rawPath, cold)) {
        state.SkipWithError(error);
        return;
    }
    ProjectRound timed;
    // Each round's own ratios too: ours and libxml2's steps of one round run back to back, so a
    // burst of other work on the machine spoils that round's ratio only, and the median of the
    // rounds' ratios passes it over.
    std::vector<double> saveRatios;
    std::vector<double> loadRatios;
    for (auto _ : state) {
        const ProjectRound before = timed;
        if (const char* error = RunProjectRound(*project, count, path, rawPath, timed)) {
            state.SkipWithError(error);
            return;
        }
        saveRatios.push_back((timed.save - before.save) / (timed.rawSave - before.rawSave));
        loadRatios.push_back((timed.load - before.load) / (timed.rawLoad - before.rawLoad));
    }
    double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = timed.save / n * 1000;
    state.counters["load_ms"] = timed.load / n * 1000;
    state.counters["libxml2_save_ms"] = timed.rawSave / n * 1000;
    state.counters["libxml2_load_ms"] = timed.rawLoad / n * 1000;
    state.counters["save_ratio"] = timed.save / timed.rawSave;
    state.counters["load_ratio"] = timed.load / timed.rawLoad;
    state.counters["save_ratio_median"] = Median(saveRatios);
    state.counters["load_ratio_median"] = Median(loadRatios);
    state.counters["load_faults"] = static_cast<double>(timed.loadFaults) / n;
    state.counters["libxml2_load_faults"] = static_cast<double>(timed.rawLoadFaults) / n;
    state.counters["first_load_ms"] = cold.load * 1000;
    state.counters["first_load_faults"] = static_cast<double>(cold.loadFaults);
}
BENCHMARK(BM_SaveAndLoadProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading the project file named by ORBELLE_BENCH_PROJECT (skipped without it), alone in its
// process: run this one benchmark under "/usr/bin/time -v" next to "xmllint --noout" on the same
// file to compare their peak memory.
void BM_LoadSavedProject(benchmark::State& state)
{
    InitialiseCom();
    const char* file = std::getenv("ORBELLE_BENCH_PROJECT");
    if (!file || !*file) {
        state.SkipWithError("ORBELLE_BENCH_PROJECT names no project file");
        return;
    }
    const std::u16string path = Platform::Utf8ToUtf16(file);
    for (auto _ : state) {
        TimeLine loaded;
        if (!loaded.LoadFromFile(path.c_str())) {
            state.SkipWithError("loading failed");
            return;
        }
        state.counters["clips"] = loaded.GetSourceLine() ? loaded.GetSourceLine()->GetCount() : 0;
    }
}
BENCHMARK(BM_LoadSavedProject)->Iterations(1)->Unit(benchmark::kMillisecond);

// Building a project clip by clip, as an import or a script does: the "us_per_clip" counter
// stays the same from 10,000 to 100,000 clips when appending costs one step per clip.
void BM_AppendClipsOneAtATime(benchmark::State& state)
{
    InitialiseCom();
    const int count = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::unique_ptr<TimeLine> project = Project(count);
        total += Seconds(start);
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_clip"] = total / static_cast<double>(state.iterations()) / count * 1e6;
}
BENCHMARK(BM_AppendClipsOneAtATime)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InsertAtFrontWithRipple(benchmark::State& state)
{
    InitialiseCom();
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<TimeLine> project = Project(count);
    SourceLine* line = project->GetSourceLine();
    double total = 0;
    for (auto _ : state) {
        auto* clip = new SourceLineObject(ColorSource::Create(0), true);
        clip->SetEndRaw(500, true);
        auto start = Clock::now();
        line->MoveObject(clip, 0);
        double elapsed = Seconds(start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (line->GetFirst() != clip || line->GetCount() != count + 1) {
            state.SkipWithError("the clip did not go to the front");
            return;
        }
        clip->Delete(); // ripples back, so every iteration starts from the same line
    }
    state.counters["us_per_clip"] = total / static_cast<double>(state.iterations()) / count * 1e6;
}
BENCHMARK(BM_InsertAtFrontWithRipple)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
