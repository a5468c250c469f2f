// The recut job document of a 1 000-, 10 000- and 100 000-clip project against saving the same
// project ("job_us_per_clip" stays flat when building the job is linear): each
// iteration builds the job (the deleted stretches cut from a private copy, as Recutter::Start
// does) and saves the project, so the "ratio" counter (job time over save time) is measured in
// the same run. The clips are audio files, so no media file is opened while the job is built;
// every tenth clip overlaps its predecessor (a transition) and every hundredth leaves a gap.

#include "timeline/model/Recutter.h"

#include "timeline/model/ChapterList.h"
#include "timeline/model/Init.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/XMLBuilder.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace TimeLineEditing;
using Clock = std::chrono::steady_clock;

std::u16string ProjectText(int clips)
{
    std::string s = "<TimeLine version=\"1\" timebinding=\"1\" resizetype=\"1\"><SourceGroup enabled=\"1\" "
                    "volume=\"80\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>";
    char buffer[1024];
    double t = 0;
    for (int i = 0; i < clips; ++i) {
        double begin = t - (i % 10 == 9 ? 500 : 0) + (i % 100 == 50 ? 1000 : 0);
        double end = begin + 4000;
        std::snprintf(
            buffer, sizeof buffer,
            "<Object begin=\"%.0f\" end=\"%.0f\" caption=\"\" speed=\"1\" loop=\"0\" loopbegin=\"0\" "
            "mute=\"0\"><AudioEffects><Effect id=\"900\" begin=\"0\" end=\"1\" fadein=\"0\" "
            "fadeout=\"1\" enabled=\"1\"><Properties/><Mask type=\"0\"/></Effect></AudioEffects>"
            "<Source sourcetype=\"audio\" filename=\"/home/user/Music/clip_%d.wav\" sourcebegin=\"0\" "
            "sourceend=\"4000\" audiotrack=\"0\"/><VideoCompose id=\"1\" htiles=\"1\" vtiles=\"1\" "
            "randomnumber=\"%d\"/><AudioCompose id=\"2\"/></Object>",
            begin, end, i, i);
        s += buffer;
        t = end;
    }
    s += "</Objects></Line></Lines></SourceGroup><DeletionGroup enabled=\"1\"><Lines><Line enabled=\"1\" "
         "locked=\"0\"><Objects>";
    for (int i = 0; i < 20; ++i) {
        std::snprintf(buffer, sizeof buffer, "<Object begin=\"%d\" end=\"%d\" caption=\"\"/>",
                      i * 100000 + 1000, i * 100000 + 3000);
        s += buffer;
    }
    s += "</Objects></Line></Lines></DeletionGroup></TimeLine>";
    return std::u16string(s.begin(), s.end());
}

std::u16string SavePath()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/recut-bench-project.xml";
    return std::u16string(path.begin(), path.end());
}

void BM_RecutJobAgainstSave(benchmark::State& state)
{
    static Init init;
    XML::XMLDocumentWrapper project;
    if (!project.LoadXML(ProjectText(static_cast<int>(state.range(0))).c_str())) {
        state.SkipWithError("the generated project does not load");
        return;
    }
    TimeLine timeline;
    timeline.ReadXML(project.GetRootNode());
    Recutter job(&timeline, CLSID_CQivVideoFormat); // no component: only the document is built
    job.SetDestination(u"/home/user/Videos/out.mp4");
    job.SetFileType(5);
    for (int i = 0; i < 50; ++i) {
        job.GetChapters()->Add()->SetTime(i * 60000.0);
    }
    const std::u16string path = SavePath();
    double build = 0;
    double save = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        XMLBuilder builder;
        Com::Bstr text;
        bool built = builder.BuildRecutJobXML(&job, text.Out());
        auto t1 = Clock::now();
        bool saved = timeline.SaveToFile(path.c_str());
        auto t2 = Clock::now();
        if (!built || !saved) {
            state.SkipWithError("building or saving failed");
            return;
        }
        bytes = text.Length();
        build += std::chrono::duration<double>(t1 - t0).count();
        save += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["job_ms"] = build / n * 1000;
    state.counters["save_ms"] = save / n * 1000;
    state.counters["ratio"] = build / save;
    state.counters["job_chars"] = static_cast<double>(bytes);
    state.counters["job_us_per_clip"] = build / n / static_cast<double>(state.range(0)) * 1e6;
}
BENCHMARK(BM_RecutJobAgainstSave)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
