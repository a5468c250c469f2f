// Recording frames of a 1920x1080 region with the cursor and click marks drawn in (rectangle
// grab into a kept bitmap, overlays, its rows read into a reused picture, as the recording engine
// takes them), against ffmpeg's x11grab with -draw_mouse 1 taking the same region of the same
// display in the same run. Without a display a private Xvfb is started. Counters: ours_ms,
// x11grab_bottom_up_ms (its frames turned over and copied out, the rows in the picture's order)
// and x11grab_ms (its frames as it takes them) per frame; ratio (ours / x11grab_bottom_up; below
// 1 is faster) and ratio_top_down (ours / x11grab).
//
// How it measures, and why (tools/bench/X11grabTurns.h): the sides take turns, kRounds rounds of
// kFrames frames each, the side going first changing each round, each side's figure the median of
// its rounds' times per frame, so a burst of other work on a shared machine moves neither. x11grab
// is timed by its own frame stamps, so its process start-up is left out without subtracting one
// noisy start-up from another, and it is asked for more frames a second than it can take, since
// at -framerate 1000 it paces itself to 1 ms a frame whenever its grab takes less. Both sides
// leave out their first kWarmup frames of a round.

#include "components/grabber/ClickAnimator.h"
#include "components/grabber/ClickMarks.h"
#include "components/grabber/PictureOverlays.h"
#include "components/grabber/ScreenFrameCapture.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/gdi/WinGdi.h"
#include "tools/bench/ScreenBench.h"
#include "tools/bench/X11grabTurns.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kRounds = 15;
constexpr int kFrames = 100;
constexpr int kWarmup = 10;
constexpr int kWidth = 1920, kHeight = 1080;

void BM_Region1920x1080WithCursorAndClickMarks(benchmark::State& state)
{
    CGdiPlusInit gdiPlus;
    gdiPlus.Init();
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
        state.SkipWithError("the picture could not be made");
        return;
    }
    picture->put_Width(kWidth);
    picture->put_Height(kHeight);
    picture->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    picture->SetDefaultStrides();
    picture->AllocateBuffer(-1);

    // Ours: seconds per frame over the round's frames after its warm-up; -1 when a grab failed.
    auto oursSecondsPerFrame = [&] {
        double seconds = 0;
        for (int frame = 0; frame < kWarmup + kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            if (frame % 8 == 0) { // a click now and then, so two marks are mostly animating
                marks.Arm(513, 400 + frame, 300);
                marks.Arm(516, 900, 500 + frame);
            }
            if (!grabber.GrabRectInto(&overlays, picture.Get())) {
                return -1.0;
            }
            if (frame >= kWarmup) {
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        return seconds / kFrames;
    };
    Bench::TakeTurnsWithX11grab(state, oursSecondsPerFrame,
                                {Bench::ScreenName(), kWidth, kHeight, 0, 0, true, kFrames, kWarmup},
                                "the grab with overlays failed");
}

BENCHMARK(BM_Region1920x1080WithCursorAndClickMarks)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunOnScreen(argc, argv, 150);
}
