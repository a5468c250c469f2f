#pragma once

// For the benchmarks that measure a screen grab against ffmpeg's x11grab in the same run. The two
// take turns in rounds, the side that goes first changing from round to round, so that both meet
// the same moments of a shared machine; each side's figure is the median of its rounds' times per
// frame, so a burst of other work in one round moves neither.
//
// x11grab's time per frame is read off its own clock, which leaves its start-up out without
// subtracting one noisy process start-up from another: it stamps every frame with the time it
// took it, and its progress reports (-progress) give the frames done with the last one's stamp,
// so the stamps from the first report at or after the warm-up's last frame to the last frame,
// over the frames between, are its time per frame. It is asked for more frames a second than it
// can take, so that it never waits between frames: at -framerate 1000 it paces itself to 1 ms a
// frame whenever its grab takes less, which times the pace rather than the grab.
//
// Our grabs hand over frames stored bottom row first, as the recorder's pictures must be; x11grab
// takes them top row first and hands its own buffer on without touching it. So the reference a
// ratio is taken against is x11grab giving the same frames: turned over (vflip) and copied out
// into frames of their own (rawvideo), as a user would have ffmpeg do to get them. x11grab as it
// takes frames runs in the same turns and is printed beside it.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace Bench {

// What x11grab takes: a region of a display, with or without the cursor drawn in, warmup frames
// left out of the figure before frames timed ones.
struct X11grabRegion
{
    std::string display;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool drawMouse = false;
    int frames = 0;
    int warmup = 0;
};

double Median(std::vector<double> values);

// x11grab's seconds per frame from its progress reports (the text of -progress), counted from the
// first report at or after frame warmup to the last one; -1 when they span fewer than half of
// frames, too little to tell.
double X11grabSecondsPerFrameFromProgress(const std::string& progress, int warmup, int frames);

// Runs x11grab over the region and answers its seconds per frame as above; -1 when it failed or
// reported too little to tell.
// bottomUp: the frames turned over and copied out, as ours are handed over (above).
double X11grabSecondsPerFrame(const X11grabRegion& region, bool bottomUp);

// One side of the turns: its seconds per frame over a round's frames after the warm-up, or a
// negative figure when it failed.
using SecondsPerFrame = std::function<double()>;

// Runs the benchmark's rounds (one per iteration of state), ours and x11grab both ways in turns,
// and sets the counters ours_ms, x11grab_bottom_up_ms and x11grab_ms (the medians per frame, in
// milliseconds, of ours and of x11grab with and without the frames turned over and copied out),
// ratio (ours / x11grab_bottom_up; below 1 is faster) and ratio_top_down (ours / x11grab);
// each round's time is ours. A failed side ends the rounds with
// oursFailed or "ffmpeg x11grab did not run" as the error.
void TakeTurnsWithX11grab(benchmark::State& state, const SecondsPerFrame& ours, const X11grabRegion& region,
                          const char* oursFailed);

} // namespace Bench
