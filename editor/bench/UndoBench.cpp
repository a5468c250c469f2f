// One recorded edit of a timeline of 10,000 clips: trimming a clip (the recorder keeps the
// document before and after as XML), then taking it back and doing it again, against writing
// the document as XML once (what a step costs at least).

#include "editor/TimeLineUndoRecorder.h"
#include "editor/UndoManager.h"

#include "platform/com/ComRuntime.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void BM_UndoStepOf10000Clips(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        TimeLineEditing::TimeLine timeLine;
        TimeLineEditing::SourceLine* line = timeLine.GetSourceLine();
        for (int i = 0; i < 10000; ++i) {
            line->AppendObject(new TimeLineEditing::SourceLineObject(
                TimeLineEditing::VideoSource::FromValues(u"clip.mp4", 0, 1000), true));
        }
        Undo::UndoManager manager;
        TimeLineUndoRecorder recorder(&timeLine, &manager);
        double reference = 0;
        int n = 0;
        for (auto _ : state) {
            const auto begin = Clock::now();
            TimeLineEditing::BaseLineObject* last = line->GetLast();
            line->SetObjectEnd(last, last->GetEnd() - 10);
            manager.Undo();
            manager.Redo();
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
            const auto start = Clock::now();
            benchmark::DoNotOptimize(TimeLineUndoRecorder::Snapshot(&timeLine));
            reference += std::chrono::duration<double>(Clock::now() - start).count();
            ++n;
        }
        state.counters["snapshot_ms"] = reference * 1000 / n;
        state.counters["steps"] = manager.GetCount();
    }
    CoUninitialize();
}
BENCHMARK(BM_UndoStepOf10000Clips)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
