// Grabbing the whole 1920 x 1080 screen of a private Xvfb into a bottom-up 32-bit DIB section, as
// the screen recorder does for every frame (BitBlt from the desktop window's DC into a kept memory
// DC), against ffmpeg's x11grab taking frames of the same display in the same run. Counters:
// ours_ms and x11grab_ms per frame, ratio (ours / x11grab; below 1 is faster).
//
// How it measures, and why: the two take turns, kRounds rounds of kFrames frames each, the side
// that goes first changing from round to round, so that both meet the same moments of a shared
// machine; each side's figure is the median of its rounds' times per frame, so a burst of other
// work in one round moves neither. ffmpeg's time per frame is read off its own clock, which leaves
// its start-up out without subtracting one noisy process start-up from another: x11grab stamps
// every frame with the time it took it, and its progress reports (-progress) give the frames done
// with the last one's stamp, so the stamps from the first report at or after frame kWarmup to the
// last frame, over the frames between, are its time per frame. Ours leaves out the same first
// kWarmup frames of a round. x11grab is asked for more frames a second than it can take, so that
// it never waits between frames: at -framerate 1000 it paces itself to 1 ms a frame whenever its
// grab takes less, which timed the pace rather than the grab.

#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 15;
constexpr int kFrames = 100;
constexpr int kWarmup = 10;

// The display, started once for the run and stopped at its end; empty when Xvfb could not start.
const std::string& Display()
{
    static TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 210, "1920x1080x24");
    static const bool environment = [] {
        if (!server.Display().empty()) {
            setenv("DISPLAY", server.Display().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("XDG_SESSION_TYPE");
        }
        return true;
    }();
    (void)environment;
    return server.Display();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// x11grab's seconds per frame over kFrames frames after its warm-up, from its own stamps; -1 when
// it failed or reported too little to tell.
double X11grabSecondsPerFrame()
{
    const TestSupport::ToolResult run =
        TestSupport::RunTool({"ffmpeg",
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
                              "0",
                              "-framerate",
                              "100000",
                              "-video_size",
                              std::to_string(kWidth) + "x" + std::to_string(kHeight),
                              "-i",
                              Display(),
                              "-frames:v",
                              std::to_string(kWarmup + kFrames),
                              "-f",
                              "null",
                              "-"});
    std::cerr << run.err;
    if (!run.Succeeded()) {
        return -1;
    }
    // Each report is a block of key=value lines closed by "progress=..."; out_time_us is the last
    // frame's stamp, counted from the first frame's.
    long long firstFrame = -1, firstMicros = 0, lastFrame = -1, lastMicros = 0;
    long long frame = -1, micros = -1;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frame=", 0) == 0) {
            frame = std::atoll(line.c_str() + 6);
        } else if (line.rfind("out_time_us=", 0) == 0) {
            micros = line.compare(12, std::string::npos, "N/A") == 0 ? -1 : std::atoll(line.c_str() + 12);
        } else if (line.rfind("progress=", 0) == 0) {
            if (frame >= kWarmup && micros >= 0) {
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
    if (firstFrame < 0 || lastFrame - firstFrame < kFrames / 2) {
        return -1;
    }
    return static_cast<double>(lastMicros - firstMicros) * 1e-6 / static_cast<double>(lastFrame - firstFrame);
}

void FullScreenIntoDibVersusX11grab(benchmark::State& state)
{
    if (Display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    HDC screen = GetWindowDC(GetDesktopWindow());
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kWidth;
    bmi.bmiHeader.biHeight = kHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    // Ours: seconds per frame over the round's frames after its warm-up; -1 when a grab failed.
    auto oursSecondsPerFrame = [&] {
        double seconds = 0;
        for (int frame = 0; frame < kWarmup + kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            if (!BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY | CAPTUREBLT)) {
                return -1.0;
            }
            if (frame >= kWarmup) {
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        return seconds / kFrames;
    };
    std::vector<double> ours, reference;
    for (auto _ : state) {
        const bool oursFirst = ours.size() % 2 == 0;
        const double first = oursFirst ? oursSecondsPerFrame() : X11grabSecondsPerFrame();
        const double second = oursFirst ? X11grabSecondsPerFrame() : oursSecondsPerFrame();
        const double mine = oursFirst ? first : second;
        const double theirs = oursFirst ? second : first;
        if (mine < 0 || theirs < 0) {
            state.SkipWithError(mine < 0 ? "BitBlt from the screen failed" : "ffmpeg x11grab did not run");
            break;
        }
        ours.push_back(mine);
        reference.push_back(theirs);
        state.SetIterationTime(mine);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(GetDesktopWindow(), screen);
    if (ours.empty()) {
        return;
    }
    const double perFrame = Median(ours);
    const double x11grab = Median(reference);
    state.counters["ours_ms"] = perFrame * 1e3;
    state.counters["x11grab_ms"] = x11grab * 1e3;
    state.counters["ratio"] = x11grab > 0 ? perFrame / x11grab : 0;
}

} // namespace

BENCHMARK(FullScreenIntoDibVersusX11grab)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);
