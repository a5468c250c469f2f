// Detecting the scenes of a 60-second 1280 x 720 clip at 25 pictures per second (six stretches of
// test patterns and colours, mpeg4 in AVI) through the preview source and the detector, as the
// multi-trim dialog's run does, against ffmpeg's own scene filter on the same file in the same
// run. Counters: ffmpeg_s (the reference's wall time), cuts (the scenes found less one) and ratio
// (ours / ffmpeg; aim: at most 1.5).

#include "cutlane/transitions/MultiTrimSceneDetect.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Makes the clip once, then in each iteration times DetectScenes by hand and runs ffmpeg over the
// same file. Making the clip, creating the COM objects and loading the description stay outside
// the measured time.
void BM_DetectScenes60s720p(benchmark::State& state)
{
    CoInitialize(nullptr);
    TestSupport::ScratchFolder folder("scene-bench");
    const std::string clip = folder.File("clip.avi");
    std::vector<std::string> args;
    // Each prefix ends in "=" or ":" so that the common options can follow it, as in
    // "color=c=red:s=1280x720:r=25:d=10". Six inputs of 10 seconds give the 60 seconds, and 1500
    // pictures at 25 per second.
    for (const char* source :
         {"testsrc=", "color=c=red:", "smptebars=", "rgbtestsrc=", "color=c=blue:", "testsrc2="}) {
        args.insert(args.end(), {"-f", "lavfi", "-i", std::string(source) + "s=1280x720:r=25:d=10"});
    }
    // The concat filter names exactly the six inputs above, in their order; another source needs
    // another label and a larger n.
    args.insert(args.end(), {"-filter_complex", "[0][1][2][3][4][5]concat=n=6:v=1:a=0", "-c:v", "mpeg4",
                             "-q:v", "4", "-pix_fmt", "yuv420p"});
    std::string error;
    if (!TestSupport::MakeMedia(args, clip, &error)) {
        state.SkipWithError(("ffmpeg could not make the clip: " + error).c_str());
        CoUninitialize();
        return;
    }
    // EndTime is in milliseconds and has to agree with the length of the clip and with the
    // argument of DetectScenes below.
    const std::string xml =
        "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
        "\" VideoTrack=\"0\" AudioTrack=\"-1\" StartTime=\"0\" EndTime=\"60000\" "
        "Speed=\"1\"/></VideoSources><DestinationFormat><VideoFormat Width=\"1280\" "
        "Height=\"720\" FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" Channels=\"2\"/>"
        "</DestinationFormat></SingleSource></MultiSource>";
    // The source and the detector are declared inside the loop, so their references are gone,
    // after a break too, before CoUninitialize runs.
    for (auto _ : state) {
        Com::ComPtr<IQivXMLVideoSource> source;
        Com::ComPtr<ICommercialDetect3> detector;
        if (FAILED(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                    __uuidof(IQivXMLVideoSource), source.PutVoid())) ||
            FAILED(CoCreateInstance(CLSID_CommercialDetect, nullptr, CLSCTX_ALL, __uuidof(ICommercialDetect3),
                                    detector.PutVoid()))) {
            state.SkipWithError("the source or the detector could not be made");
            break;
        }
        const std::u16string text = Platform::Utf8ToUtf16(xml);
        const HRESULT loaded = source->LoadDescription(Com::Bstr(text).Get());
        if (FAILED(loaded)) {
            state.SkipWithError("the description was refused");
            break;
        }
        MultiTrimSceneDetect::Host host;
        // Nothing else uses the source here, so the host grants the lock at once.
        host.lockSource = [] { return true; };
        MultiTrimSceneDetect run(source.Get(), detector.Get(), 0.5f, host);
        const auto start = std::chrono::steady_clock::now();
        run.DetectScenes(60000);
        const double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double reference =
            Bench::TimedCommand({"ffmpeg", "-v", "info", "-hide_banner", "-i", clip, "-vf",
                                 "select='gt(scene,0.4)',showinfo", "-f", "null", "-"});
        // A negative time means that the command failed; a zero time passes here and is caught
        // where the ratio is computed.
        if (reference < 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(mine);
        state.counters["ffmpeg_s"] = reference;
        // Five cuts part six scenes. The size becomes a double before the subtraction, so an empty
        // list gives -1 and not a huge unsigned number. The counters are assigned, not summed, so
        // the last iteration's values are reported.
        state.counters["cuts"] = static_cast<double>(run.Scenes().size()) - 1;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
    }
    CoUninitialize();
}

} // namespace

// Manual time makes the library use the value given to SetIterationTime, which keeps ffmpeg's run
// out of the reported time.
BENCHMARK(BM_DetectScenes60s720p)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
