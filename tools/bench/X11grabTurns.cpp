#include "tools/bench/X11grabTurns.h"

#include "platform/testing/ToolRun.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace Bench {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double X11grabSecondsPerFrameFromProgress(const std::string& progress, int warmup, int frames)
{
    // Each report is a block of key=value lines closed by "progress=..."; out_time_us is the last
    // frame's stamp, counted from the first frame's.
    long long firstFrame = -1, firstMicros = 0, lastFrame = -1, lastMicros = 0;
    long long frame = -1, micros = -1;
    std::istringstream lines(progress);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frame=", 0) == 0) {
            frame = std::atoll(line.c_str() + 6);
        } else if (line.rfind("out_time_us=", 0) == 0) {
            micros = line.compare(12, std::string::npos, "N/A") == 0 ? -1 : std::atoll(line.c_str() + 12);
        } else if (line.rfind("progress=", 0) == 0) {
            if (frame >= warmup && micros >= 0) {
                if (firstFrame < 0) {
                    firstFrame = frame;
                    firstMicros = micros;
                }
                lastFrame = frame;
                lastMicros = micros;
            }
            frame = micros = -1;
        }
    }
    if (firstFrame < 0 || lastFrame - firstFrame < frames / 2 || lastFrame == firstFrame) {
        return -1;
    }
    return static_cast<double>(lastMicros - firstMicros) * 1e-6 / static_cast<double>(lastFrame - firstFrame);
}

double X11grabSecondsPerFrame(const X11grabRegion& region, bool bottomUp)
{
    std::vector<std::string> command = {"ffmpeg",
                                        "-v",
                                        "error",
                                        "-nostats",
                                        "-stats_period",
                                        "0.01",
                                        "-progress",
                                        "pipe:1",
                                        "-f",
                                        "x11grab",
                                        "-draw_mouse",
                                        region.drawMouse ? "1" : "0",
                                        "-framerate",
                                        "100000",
                                        "-video_size",
                                        std::to_string(region.width) + "x" + std::to_string(region.height),
                                        "-i",
                                        region.display + "+" + std::to_string(region.x) + "," +
                                            std::to_string(region.y),
                                        "-frames:v",
                                        std::to_string(region.warmup + region.frames)};
    if (bottomUp) {
        command.insert(command.end(), {"-vf", "vflip", "-c:v", "rawvideo"});
    }
    command.insert(command.end(), {"-f", "null", "-"});
    const TestSupport::ToolResult run = TestSupport::RunTool(command);
    std::cerr << run.err;
    if (!run.Succeeded()) {
        return -1;
    }
    return X11grabSecondsPerFrameFromProgress(run.out, region.warmup, region.frames);
}

void TakeTurnsWithX11grab(benchmark::State& state, const SecondsPerFrame& ours, const X11grabRegion& region,
                          const char* oursFailed)
{
    // The three sides of a round, the one going first moving on by one each round.
    enum Side
    {
        kOurs,
        kBottomUp,
        kTopDown,
        kSides
    };
    std::vector<double> times[kSides];
    for (auto _ : state) {
        const size_t round = times[kOurs].size();
        double seconds[kSides] = {};
        for (size_t turn = 0; turn < kSides; ++turn) {
            const size_t side = (round + turn) % kSides;
            seconds[side] = side == kOurs ? ours() : X11grabSecondsPerFrame(region, side == kBottomUp);
        }
        if (seconds[kOurs] < 0 || seconds[kBottomUp] < 0 || seconds[kTopDown] < 0) {
            state.SkipWithError(seconds[kOurs] < 0 ? oursFailed : "ffmpeg x11grab did not run");
            break;
        }
        for (size_t side = 0; side < kSides; ++side) {
            times[side].push_back(seconds[side]);
        }
        state.SetIterationTime(seconds[kOurs]);
    }
    if (times[kOurs].empty()) {
        return;
    }
    const double perFrame = Median(times[kOurs]);
    const double bottomUp = Median(times[kBottomUp]);
    const double topDown = Median(times[kTopDown]);
    state.counters["ours_ms"] = perFrame * 1e3;
    state.counters["x11grab_bottom_up_ms"] = bottomUp * 1e3;
    state.counters["x11grab_ms"] = topDown * 1e3;
    state.counters["ratio"] = bottomUp > 0 ? perFrame / bottomUp : 0;
    state.counters["ratio_top_down"] = topDown > 0 ? perFrame / topDown : 0;
}

} // namespace Bench
