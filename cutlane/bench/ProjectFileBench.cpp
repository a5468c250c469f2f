// Saving and opening a project of 1 000 clips, each with its picture in the thumbnail store, as
// the project commands do (the timeline, the clip pictures as PNG in Base64, the summary and the
// disc-menu part; opening decodes every picture back into the store), against libxml2 parsing and
// writing the same file directly. The "save_ratio" and "load_ratio" counters (wall time) and their
// "_cpu_" twins (processor time) are measured in the same run; the aim is at most 3. The first save
// encodes every picture; later saves write again the pictures the store still holds.
//
// BM_SaveAndOpenProject names clip files that do not exist, so the project picture has no frame to
// show; BM_SaveAndOpenProjectOfMediaFiles names ten small clips made with ffmpeg at its start, each
// used by 100 clips in a row, so the project picture renders a real frame as in a user's project.
//
// Before its first save, the timeline is shown in the preview once, as the program shows every
// timeline it opens or builds before the user can save it (ShowInPreview). Each libxml2 save's file
// is put on disc untimed after it (PutOnDisc), so that the next durable save of ours does not wait
// for it.

#include "cutlane/ProjectInfo.h"
#include "cutlane/bench/BenchPictures.h"

#include "editor/TimeLineFrames.h"
#include "editor/XMLSourcePlayer.h"
#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WinString.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 1000;
constexpr int kMediaFiles = 10;

std::string Folder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The process's processor time in seconds: the durable save waits for the disc (fsync), which a
// busy machine stretches, so the ratios are given for processor time too.
double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Lets the C library merge, untimed, the small blocks the steps before freed: it does so at the
// next request of a large block, which would otherwise fall inside the save timed next, so each
// save would pay for the previous round's frees (the opened project and libxml2's tree).
void SettleHeap()
{
    void* large = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// Writes out, untimed, the data of the file libxml2 has just written again. ext4 writes out the
// data of a file rewritten from its start at the next commit of its journal, which is the next
// durable save's fsync: the save timed next would otherwise wait for libxml2's file too.
void PutOnDisc(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// The picture of that index as the thumbnail a clip carries.
Com::ComPtr<IUnknown> Picture(int index)
{
    TBitmap bitmap(CutlaneBench::kPictureWidth, CutlaneBench::kPictureHeight);
    CutlaneBench::PaintPicture(bitmap, index);
    Com::ComPtr<IUnknown> frame;
    PX3::BitmapToVideoData(&bitmap, frame.Put(), false, false);
    return frame;
}

// The clip files of the media variant, made once: 4 s of 320 x 180 MPEG-4 at 25 frames per
// second, so that every clip's range (1 s to 3 s) lies inside its file. Empty when ffmpeg is
// missing or failed.
const std::vector<std::u16string>& MediaFiles()
{
    static TestSupport::ScratchFolder folder("project-bench-media");
    static const std::vector<std::u16string> files = [] {
        std::vector<std::u16string> made;
        for (int i = 0; i < kMediaFiles; ++i) {
            const std::string path = (folder.Path() / ("clip" + std::to_string(i) + ".mp4")).string();
            if (!TestSupport::MakeMedia({"-f", "lavfi", "-i",
                                         "testsrc=s=320x180:r=25:d=4,hue=h=" + std::to_string(i * 30), "-c:v",
                                         "mpeg4", "-pix_fmt", "yuv420p"},
                                        path)) {
                return std::vector<std::u16string>();
            }
            made.push_back(Platform::Utf8ToUtf16(path));
        }
        return made;
    }();
    return files;
}

// What the program does with a timeline before the user can save it: its preview shows the picture
// at the editor's cursor, from the timeline's description in an XML video source of its own. The
// description asks the files cache for every clip's file, and the source loads its components.
// False when the source could not be made.
bool ShowInPreview(TimeLine& timeline)
{
    Com::Bstr text;
    if (FAILED(timeline.ExportXml(text.Out(), nullptr)) || !text) {
        return false;
    }
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(PX3::XMLSourcePlayer::CreateSource(UnicodeString(text.View()), source.Put())) ||
        FAILED(source->SetPosition(0))) {
        return false;
    }
    // Clips whose files are missing give no picture; the source was still made and read.
    Com::ComPtr<IUnknown> frame;
    source->GetNextVideoFrame(frame.Put());
    return true;
}

// Saves and opens the project of kClips clips whose file names come from clipFile(index).
void SaveAndOpen(benchmark::State& state, bool pictures, const std::function<std::u16string(int)>& clipFile)
{
    static const bool initialised = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        (void)Application;
        return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }();
    static Init init;
    // The program makes the files caches' components once its window shows, before any save.
    static const bool made = [] {
        gVideoFilesCache->MakeComponent();
        gImageFilesCache->MakeComponent();
        return true;
    }();
    (void)made;
    if (!initialised) {
        state.SkipWithError("COM did not start");
        return;
    }
    TimeLine timeline;
    TimeLineFrames frames;
    SourceLine* line = timeline.GetSourceLine();
    for (int i = 0; i < kClips; ++i) {
        const std::u16string name = clipFile(i);
        auto* clip = new SourceLineObject(VideoSource::FromValues(name.c_str(), 1000, 3000), true);
        clip->Shift(2000.0 * i, true);
        line->AddObject(clip);
        if (pictures && !frames.SetSource(clip, Picture(i).Get())) {
            state.SkipWithError("no picture could be made (are the media components built?)");
            return;
        }
    }
    if (!ShowInPreview(timeline)) {
        state.SkipWithError("the timeline's preview source could not be made");
        return;
    }
    const std::string path = Folder() + "/project-bench.ctp";
    const std::string rawPath = Folder() + "/project-bench-raw.ctp";
    const UnicodeString widePath(path);
    KE::ProjectInfo project;
    project.SetPath(widePath);
    double save = 0, load = 0, rawSave = 0, rawLoad = 0;
    double saveCpu = 0, loadCpu = 0, rawSaveCpu = 0, rawLoadCpu = 0;
    for (auto _ : state) {
        SettleHeap();
        auto start = Clock::now();
        double cpu = CpuSeconds();
        if (!project.SaveTo(&timeline, &frames, widePath)) {
            state.SkipWithError("saving failed");
            return;
        }
        save += Seconds(start);
        saveCpu += CpuSeconds() - cpu;
        {
            // The opened project is freed before libxml2 parses, so both parse on the same heap.
            start = Clock::now();
            cpu = CpuSeconds();
            TimeLine opened;
            TimeLineFrames openedFrames;
            KE::ProjectInfo reopened;
            reopened.SetPath(widePath);
            if (!reopened.LoadFrom(&opened, &openedFrames, widePath, false) ||
                opened.GetSourceLine()->GetCount() != kClips) {
                state.SkipWithError("opening failed");
                return;
            }
            load += Seconds(start);
            loadCpu += CpuSeconds() - cpu;
            KE::ProjectInfo::ForgetPictures(&opened, &openedFrames);
        }
        start = Clock::now();
        cpu = CpuSeconds();
        xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        rawLoad += Seconds(start);
        rawLoadCpu += CpuSeconds() - cpu;
        SettleHeap();
        start = Clock::now();
        cpu = CpuSeconds();
        xmlSaveFile(rawPath.c_str(), document);
        rawSave += Seconds(start);
        rawSaveCpu += CpuSeconds() - cpu;
        xmlFreeDoc(document);
        PutOnDisc(rawPath);
    }
    KE::ProjectInfo::ForgetPictures(&timeline, &frames);
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = save / n * 1000;
    state.counters["load_ms"] = load / n * 1000;
    state.counters["libxml2_save_ms"] = rawSave / n * 1000;
    state.counters["libxml2_load_ms"] = rawLoad / n * 1000;
    state.counters["save_ratio"] = save / rawSave;
    state.counters["load_ratio"] = load / rawLoad;
    state.counters["save_cpu_ratio"] = saveCpu / rawSaveCpu;
    state.counters["load_cpu_ratio"] = loadCpu / rawLoadCpu;
}
void BM_SaveAndOpenProject(benchmark::State& state)
{
    SaveAndOpen(state, state.range(0) != 0, [](int i) {
        return u"/home/user/Videos/clip_" + Platform::Utf8ToUtf16(std::to_string(i)) + u".mp4";
    });
}

void BM_SaveAndOpenProjectOfMediaFiles(benchmark::State& state)
{
    if (!TestSupport::ToolInstalled("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed: the clip files cannot be made");
        return;
    }
    const std::vector<std::u16string>& files = MediaFiles();
    if (files.size() != static_cast<size_t>(kMediaFiles)) {
        state.SkipWithError("ffmpeg could not make the clip files");
        return;
    }
    // Each file's clips follow one another, as when a recording is cut into clips: the timeline's
    // files cache keeps only the last few files, so clips alternating between ten files would have
    // every file parsed again at each clip.
    const int clipsPerFile = kClips / kMediaFiles;
    SaveAndOpen(state, true, [&](int i) { return files[static_cast<size_t>(i / clipsPerFile)]; });
}

// 1: every clip with its picture; 0: the same project without pictures, for comparison.
BENCHMARK(BM_SaveAndOpenProject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveAndOpenProjectOfMediaFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
