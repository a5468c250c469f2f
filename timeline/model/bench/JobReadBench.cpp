// Reading the render job of a 1 000-clip timeline's description, as the project picture of a
// save does: from the markup tree the description's text was written from ("tree_ms"), against
// parsing that text with libxml2 and reading the job from the parsed document ("text_ms"); the
// "ratio" counter is the median of the rounds' own tree / text ratios. Each round reads afresh:
// the reader keeps nothing between reads. "first_tree_ms" is the process's first read from a
// tree, as a user's first save meets it (its memory not yet taken from the system).

#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/win/WinString.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 1000;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_ReadJobOfDescription(benchmark::State& state)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    (void)initialised;
    TimeLine timeline;
    SourceLine* line = timeline.GetSourceLine();
    for (int i = 0; i < kClips; ++i) {
        const std::u16string name =
            u"/home/user/Videos/clip_" + Platform::Utf8ToUtf16(std::to_string(i)) + u".mp4";
        auto* clip = new SourceLineObject(VideoSource::FromValues(name.c_str(), 1000, 3000), true);
        clip->Shift(2000.0 * i, true);
        line->AddObject(clip);
    }
    Com::Bstr text;
    MsXml::MarkupTree* tree = nullptr;
    if (FAILED(timeline.ExportXmlAndTree(text.Out(), &tree)) || !tree) {
        state.SkipWithError("the description could not be made");
        return;
    }
    const std::u16string copy(text.View());
    double treeSeconds = 0;
    double textSeconds = 0;
    std::vector<double> ratios;
    double firstTree = 0;
    for (auto _ : state) {
        Qiv::RenderJob fromTree;
        Qiv::RenderJob fromText;
        std::u16string error;
        auto start = Clock::now();
        const bool treeRead = Qiv::ReadRenderJob(*tree, text.View(), fromTree, error);
        const double treeTime = Seconds(start);
        start = Clock::now();
        const bool textRead = Qiv::ReadRenderJob(copy, fromText, error);
        const double textTime = Seconds(start);
        if (!treeRead || !textRead || fromTree.mainSources.size() != static_cast<size_t>(kClips) ||
            !(fromTree == fromText)) {
            state.SkipWithError("the job read differs from the text's");
            break;
        }
        if (ratios.empty()) {
            firstTree = treeTime;
        }
        treeSeconds += treeTime;
        textSeconds += textTime;
        ratios.push_back(treeTime / textTime);
    }
    tree->Release();
    if (ratios.empty()) {
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tree_ms"] = treeSeconds / n * 1000;
    state.counters["text_ms"] = textSeconds / n * 1000;
    state.counters["first_tree_ms"] = firstTree * 1000;
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(BM_ReadJobOfDescription)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
