// Grabbing the whole 1920 x 1080 screen of a private Xvfb into a bottom-up 32-bit DIB section, as
// the screen recorder does for every frame (BitBlt from the desktop window's DC into a kept memory
// DC), against ffmpeg's x11grab taking frames of the same display in the same run. Counters:
// ours_ms, x11grab_bottom_up_ms (its frames turned over and copied out, the rows in a DIB's
// order) and x11grab_ms (its frames as it takes them) per frame; ratio (ours / x11grab_bottom_up;
// below 1 is faster) and ratio_top_down (ours / x11grab).
//
// How it measures, and why (tools/bench/X11grabTurns.h): the sides take turns, kRounds rounds of
// kFrames frames each, each side's figure the median of its rounds' times per frame; x11grab is
// timed by its own frame stamps and asked for more frames than it can take, so that it never
// paces itself. Ours leaves out the same first kWarmup frames of a round as x11grab does.

#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"
#include "tools/bench/X11grabTurns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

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
    Bench::TakeTurnsWithX11grab(state, oursSecondsPerFrame,
                                {Display(), kWidth, kHeight, 0, 0, false, kFrames, kWarmup},
                                "BitBlt from the screen failed");
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(GetDesktopWindow(), screen);
}

} // namespace

BENCHMARK(FullScreenIntoDibVersusX11grab)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);
