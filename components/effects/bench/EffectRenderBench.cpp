// Rendering 300 frames of 1280x720 through the component (a mask group on the main source and
// one overlay placed by the overlay painter), sought and read frame by frame, against the ffmpeg
// command's overlay filter composing the same two clips, measured in the same run. Counters:
// ffmpeg_s (the reference's wall time), ours_s and ratio (ours / ffmpeg; below 1 is faster).

#include "components/effects/Effectdesk.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/ToolRun.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// At 25 frames per second, 300 frames fill exactly the 12 seconds that the clips and the
// document's EndTime of 12000 cover. These values have to change together, or the last seeks fall
// outside the sources.
constexpr int kFrames = 300;

std::string Scratch(const char* name)
{
    // An empty TMPDIR counts as unset, since it would otherwise put the clips in the root folder.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

bool MakeClips(const std::string& main, const std::string& overlay)
{
    // The names are the same in each run, so -y is needed to overwrite clips left by an earlier
    // one.
    return TestSupport::RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                 "testsrc=size=1280x720:rate=25:duration=12", "-pix_fmt", "yuv420p", main})
               .Succeeded() &&
           TestSupport::RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                 "testsrc2=size=320x180:rate=25:duration=12", "-pix_fmt", "yuv420p", overlay})
               .Succeeded();
}

std::u16string Wide(const std::string& text)
{
    // Each byte becomes one UTF-16 unit with no decoding, so the text has to be ASCII.
    return std::u16string(text.begin(), text.end());
}

std::u16string Document(const std::string& main, const std::string& overlay)
{
    auto sources = [](const std::string& path, const char* size) {
        return u"<VideoSources><VideoSource FilePath=\"" + Wide(path) +
               u"\" VideoTrack=\"0\" AudioTrack=\"-1\" StartTime=\"0\" EndTime=\"12000\" Speed=\"1\"/>"
               u"</VideoSources><DestinationFormat><VideoFormat FormatClass=\"CQivVideoFormat\" " +
               Wide(size) + u" FrameRate=\"25\"/></DestinationFormat>";
    };
    // The first ImageCopy saves the picture, the invert changes the working one, and the second
    // copy brings the saved picture back through the mask. The overlay is placed at 40,40 in its
    // own 320x180 size, matching the reference's overlay=40:40. The reference has no counterpart
    // to the mask group, so the ratio includes that extra work.
    return u"<EffectDocument><SingleSource>" + sources(main, "Width=\"1280\" Height=\"720\"") +
           u"<VideoTransforms><ImageCopy index-from=\"0\" index-to=\"10\"/><ImageTransform-AdjustInvert/>"
           u"<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"4\" metric=\"1\" mask-points=\"20 20 80 "
           u"80\"/>"
           u"<ImageClear index=\"10\"/></VideoTransforms></SingleSource><VideoOverlays><VideoOverlay>"
           u"<OverlaySetting StartTime=\"0\" EndTime=\"12000\" X=\"40\" Y=\"40\" Width=\"320\" "
           u"Height=\"180\"/>"
           u"<SingleSource>" +
           sources(overlay, "Width=\"320\" Height=\"180\"") +
           u"</SingleSource></VideoOverlay></VideoOverlays></EffectDocument>";
}

double RenderOurs(const std::u16string& document)
{
    // Creating the component and opening the document count towards the time, as process start-up
    // does for the ffmpeg command.
    const auto start = std::chrono::steady_clock::now();
    Com::ComPtr<IQivVideoEffectEditor> editor;
    if (FAILED(CoCreateInstance(CLSID_CQivVideoEffectEditor, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivVideoEffectEditor, editor.PutVoid()))) {
        return -1;
    }
    editor->Open(Com::Bstr(document).Get());
    int read = 0;
    for (int i = 0; i < kFrames; ++i) {
        // One frame lasts 1000 / 25 = 40 ms, so the last seek, for i = 299, goes to 11960, still
        // before the end at 12000.
        editor->Seek(i * 40.0);
        Com::ComPtr<IUnknown> frame;
        editor->ReadVideo(frame.Put());
        read += frame ? 1 : 0;
    }
    // A single missing frame voids the measurement; otherwise a run that skipped work would look
    // faster.
    if (read != kFrames) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MaskAndOverlay300Frames1280x720(benchmark::State& state)
{
    const std::string main = Scratch("effects-bench-main.mp4");
    const std::string overlay = Scratch("effects-bench-overlay.mp4");
    if (!MakeClips(main, overlay)) {
        state.SkipWithError("ffmpeg could not make the clips");
        return;
    }
    const std::u16string document = Document(main, overlay);
    for (auto _ : state) {
        const double mine = RenderOurs(document);
        // The null output discards the frames, so no encoding is timed.
        const double reference = Bench::TimedCommand(
            {"ffmpeg", "-v", "error", "-i", main, "-i", overlay, "-filter_complex",
             "[0:v]format=bgra[m];[1:v]format=bgra[o];[m][o]overlay=40:40:format=auto,format=bgra",
             "-frames:v", std::to_string(kFrames), "-f", "null", "-"});
        // Failure arrives as -1, which is clamped here because it is no valid duration; the check
        // below then reports the error.
        state.SetIterationTime(mine > 0 ? mine : 0);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ours_s"] = mine;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        if (mine < 0 || reference < 0) {
            state.SkipWithError("a renderer failed");
        }
    }
}

// One iteration already renders all 300 frames. UseManualTime makes the reported time the one set
// by SetIterationTime, leaving out the ffmpeg run.
BENCHMARK(BM_MaskAndOverlay300Frames1280x720)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Outside the test runner the build tree's registry holds the servers.
    setenv("ORBELLE_REGISTRY_DIR", ORBELLE_BUILD_DIR "/registry", 0);
    // COM has to be up before RenderOurs creates the editor, and is closed only after the
    // benchmarks have released it.
    CoInitialize(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CoUninitialize();
    return 0;
}
