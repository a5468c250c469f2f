// Opening a project of 10,000 clips, each with its picture, in the shown main window until the
// window is painted again, as "Open Project..." does, against a window with a report list of
// 10,000 items filled and painted, in the same run (pairs interleaved). Counters: open_ms (the
// window's open and paint), list_ms (the list's), ratio (ours / the list's), file_mib (the
// project file), peak_mib (the growth of the resident memory's peak during the open) and
// memory_ratio (peak growth / file). Aims: shown within 2 s; memory at most 3 times the file.

#include "cutlane/ProjectCommands.h"
#include "cutlane/ProjectInfo.h"
#include "cutlane/TMainForm.h"
#include "cutlane/bench/BenchPictures.h"
#include "cutlane/tests/MainFormDoubles.h"

#include "editor/TimeLineFrames.h"
#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinString.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 10000;
constexpr int kDistinctPictures = 64;
constexpr int kMediaFiles = 10;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The resident memory now (VmRSS), in bytes.
size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return static_cast<size_t>(std::stoull(line.substr(6))) * 1024;
        }
    }
    return 0;
}

// Starts the peak of resident memory (VmHWM) again from the memory resident now.
void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A thumbnail-sized picture whose pixels vary as a video frame's do.
std::unique_ptr<TBitmap> Picture(int index)
{
    auto bitmap = std::make_unique<TBitmap>(CutlaneBench::kPictureWidth, CutlaneBench::kPictureHeight);
    CutlaneBench::PaintPicture(*bitmap, index);
    return bitmap;
}

// Ten clip files of 4 s of 320 x 180 MPEG-4 in folder, each used by a thousand clips in a row,
// as when recordings are cut into clips; empty when ffmpeg failed.
std::vector<std::u16string> MakeMediaFiles(const std::filesystem::path& folder)
{
    std::vector<std::u16string> made;
    for (int i = 0; i < kMediaFiles; ++i) {
        const std::string path = (folder / ("clip" + std::to_string(i) + ".mp4")).string();
        if (!TestSupport::MakeMedia({"-f", "lavfi", "-i",
                                     "testsrc=s=320x180:r=25:d=4,hue=h=" + std::to_string(i * 30), "-c:v",
                                     "mpeg4", "-pix_fmt", "yuv420p"},
                                    path)) {
            return {};
        }
        made.push_back(Platform::Utf8ToUtf16(path));
    }
    return made;
}

// Writes the project of kClips clips of the files, each with a picture, to path.
bool MakeProject(const std::string& path, const std::vector<std::u16string>& files)
{
    std::vector<std::unique_ptr<TBitmap>> pictures;
    for (int i = 0; i < kDistinctPictures; ++i) {
        pictures.push_back(Picture(i));
    }
    TimeLine timeline;
    TimeLineFrames frames;
    SourceLine* line = timeline.GetSourceLine();
    for (int i = 0; i < kClips; ++i) {
        const std::u16string& name = files[static_cast<size_t>(i / (kClips / kMediaFiles))];
        auto* clip = new SourceLineObject(VideoSource::FromValues(name.c_str(), 1000, 3000), true);
        clip->Shift(2000.0 * i, true);
        line->AddObject(clip);
        Com::ComPtr<IUnknown> frame;
        if (!PX3::BitmapToVideoData(pictures[static_cast<size_t>(i % kDistinctPictures)].get(), frame.Put(),
                                    false, false) ||
            !frames.SetSource(clip, frame.Get())) {
            return false;
        }
    }
    KE::ProjectInfo project;
    const UnicodeString widePath(path);
    project.SetPath(widePath);
    const bool saved = project.SaveTo(&timeline, &frames, widePath);
    KE::ProjectInfo::ForgetPictures(&timeline, &frames);
    return saved;
}

// The reference: a window with a report list of kClips rows of two columns, filled and painted.
double ListShown()
{
    const auto start = Clock::now();
    TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 700);
    auto* list = new TListView(&form);
    list->SetParent(&form);
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption(u"Clip");
    list->Columns()->Add()->SetCaption(u"Length");
    list->Items()->BeginUpdate();
    for (int i = 0; i < kClips; ++i) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(u"clip_" + UnicodeString(std::to_string(i)) + u".mp4");
        item->SubItems()->Add(u"00:00:02");
    }
    list->Items()->EndUpdate();
    form.Show();
    form.Repaint();
    return Seconds(start);
}

void BM_OpenProjectUntilShown(benchmark::State& state)
{
    static MainFormTesting::ProgramGlobals globals;
    static TestSupport::ScratchFolder folder("project-open-bench");
    const std::string path = (folder.Path() / "project.ctp").string();
    if (!TestSupport::ToolInstalled("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed: the clip files cannot be made");
        return;
    }
    const std::vector<std::u16string> files = MakeMediaFiles(folder.Path());
    if (files.empty()) {
        state.SkipWithError("ffmpeg could not make the clip files");
        return;
    }
    if (!MakeProject(path, files)) {
        state.SkipWithError("the project could not be made (are the media components built?)");
        return;
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    std::vector<double> ours, theirs;
    double peak = 0;
    for (auto _ : state) {
        KE::GetProjectManager()->Clear();
        auto form = std::make_unique<TMainForm>(nullptr);
        form->SetProjectCommands(new ProjectCommands(form.get(), *form, nullptr));
        form->Show();
        Application->ProcessMessages();
        form->Repaint();
        const size_t before = ResidentBytes();
        ResetPeakResident();
        auto start = Clock::now();
        if (!form->OpenProject(UnicodeString(path)) ||
            form->EditorFrame->GetTimeLine()->GetSourceLine()->GetCount() != kClips) {
            state.SkipWithError("the project did not open");
            return;
        }
        form->Repaint();
        ours.push_back(Seconds(start));
        peak = std::max(peak, static_cast<double>(TestSupport::PeakResidentBytes() - before));
        form.reset();
        KE::GetProjectManager()->Clear();
        theirs.push_back(ListShown());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double open = ours[ours.size() / 2];
    const double list = theirs[theirs.size() / 2];
    state.counters["open_ms"] = open * 1000;
    state.counters["list_ms"] = list * 1000;
    state.counters["ratio"] = open / list;
    state.counters["file_mib"] = fileBytes / (1 << 20);
    state.counters["peak_mib"] = peak / (1 << 20);
    state.counters["memory_ratio"] = peak / fileBytes;
}

} // namespace

BENCHMARK(BM_OpenProjectUntilShown)->Unit(benchmark::kMillisecond)->Iterations(3);
