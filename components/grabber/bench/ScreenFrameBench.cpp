// Recording frames of a 1920x1080 region with the cursor and click marks drawn in (rectangle
// grab into a kept bitmap, overlays, its rows read into a reused picture, as the recording engine
// takes them), against ffmpeg's x11grab with -draw_mouse 1 taking the same number of frames of
// the same display, measured in the same run. Without a display a private Xvfb is started.
// Counters: ffmpeg_s (the reference's wall time), ours_s, per-frame times and ratio (ours /
// ffmpeg; below 1 is faster).

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/ScreenFrameCapture.h"

#include "components/shared/CGdiPlusInit.h"
#include "components/shared/CTimeMeasurer.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/win/gdi/WinGdi.h"
#include "tools/bench/ScreenBench.h"
#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kFrames = 200;
constexpr int kWidth = 1920, kHeight = 1080;

double GrabOurs()
{
    ClickAnimator animator;
    animator.SetOptions(513, 1, 0xFF0000, -1.0, 0, 0);
    animator.SetOptions(516, 3, 0x0000FF, -1.0, 0, 0);
    ClickMarks marks;
    Grabber::CPictureOverlays overlays(animator, marks);
    overlays.mouseEventsHighLight = true;
    overlays.markAgeing = 40.0;
    Grabber::CFrameGrabber grabber(Grabber::GrabMemory::Kept);
    grabber.SetRect(0, 0, kWidth, kHeight);
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IQivUncompressedVideoFrame, picture.PutVoid()))) {
        return -1;
    }
    picture->put_Width(kWidth);
    picture->put_Height(kHeight);
    picture->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    picture->SetDefaultStrides();
    picture->AllocateBuffer(-1);

    CTimeMeasurer clock;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % 8 == 0) { // a click now and then, so two marks are mostly animating
            marks.Arm(513, 400 + frame, 300);
            marks.Arm(516, 900, 500 + frame);
        }
        if (!grabber.GrabRectInto(&overlays, picture.Get())) {
            return -1;
        }
    }
    return clock.GetSeconds();
}

void BM_Region1920x1080WithCursorAndClickMarks(benchmark::State& state)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
    for (auto _ : state) {
        const double mine = GrabOurs();
        const double reference = Bench::TimedCommand(
            {"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "1", "-framerate", "1000",
             "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i",
             Bench::ScreenName() + "+0,0", "-frames:v", std::to_string(kFrames), "-f", "null", "-"});
        state.SetIterationTime(mine > 0 ? mine : 0);
        state.counters["ffmpeg_s"] = reference;
        state.counters["ours_s"] = mine;
        state.counters["ours_ms_per_frame"] = mine * 1000 / kFrames;
        state.counters["ffmpeg_ms_per_frame"] = reference * 1000 / kFrames;
        state.counters["ratio"] = reference > 0 ? mine / reference : 0;
        if (mine < 0 || reference < 0) {
            state.SkipWithError("a grabber failed");
        }
    }
}

BENCHMARK(BM_Region1920x1080WithCursorAndClickMarks)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunOnScreen(argc, argv, 150);
}
